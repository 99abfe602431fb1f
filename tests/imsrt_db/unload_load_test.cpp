// unload_load_test.cpp - the database run-time: hierarchical sequence, zero load, unload
// files (every fault named by its line, nothing loaded), the exact round trip, the check.
// SPDX-License-Identifier: Apache-2.0
#include <sqlite3.h>

#include "db_fixture.h"
#include "platform/imsrt/db/database_report.h"
#include "platform/imsrt/db/hierarchy_key.h"

namespace dbtest {
namespace {

using imsrt::db::Database;

// Lengths: CUSTOMER 12, ORDER 6, ITEM 5-10 (its first two bytes its length), NOTE 4.
const std::string kHeader = "IMSUNLOAD DBD=SHOPDB VERSION=1\n";
const std::string kGood = kHeader +
                          "CUSTOMER \"C001Alice   \"\n"
                          "  ORDER \"O01abc\"\n"
                          "    ITEM \"\\x00\\x05I1x\"\n"
                          "    ITEM \"\\x00\\x0AI1yyyyyy\"\n"
                          "    ITEM \"\\x00\\x06I2zz\"\n"
                          "  ORDER \"O02def\"\n"
                          "  NOTE \"n1  \"\n"
                          "  NOTE \"n0  \"\n"
                          "CUSTOMER \"C002\\\"Bob\\\\  \\xFF\"\n"
                          "END SEGMENTS=9\n";

TEST_F(DbTest, SegmentsComeBackInHierarchicalSequence) {
  auto db = ZeroLoaded(Generate(kShopDbd));
  std::string error;
  ASSERT_TRUE(LoadText(*db, kGood, false, &error)) << error;
  // Twins of a duplicate key and of no key keep the order they came in.
  EXPECT_EQ(UnloadText(*db), kGood);
  auto counts = db->CountBySegment(&error);
  EXPECT_EQ(counts, (std::vector<long long>{2, 2, 3, 2}));
  // The concatenated key: each level's sequence field, nothing for an unkeyed level.
  auto cursor = db->Scan("", false, &error);
  imsrt::db::StoredSegment s;
  std::vector<std::string> keys;
  while (cursor->Next(&s, &error)) keys.push_back(imsrt::db::ConcatenatedKey(db->Description(), s.hkey));
  EXPECT_EQ(keys, (std::vector<std::string>{"C001", "C001O01", "C001O01I1", "C001O01I1", "C001O01I2", "C001O02",
                                            "C001", "C001", "C002"}));
}

TEST_F(DbTest, UnloadLoadUnloadIsByteForByteTheSame) {
  auto dbd = Generate(kShopDbd);
  auto db = ZeroLoaded(dbd);
  // Every byte value in the data, through escapes and as it is.
  std::string text = kHeader;
  long long count = 0;
  for (int c = 0; c < 64; ++c) {
    std::string customer = "C" + std::to_string(100 + c);
    for (int i = 0; i < 8; ++i) customer += static_cast<char>((c * 8 + i) % 256);
    text += "CUSTOMER " + imsrt::db::QuoteSegmentData(customer) + "\n";
    std::string item = std::string("\x00\x0A", 2) + "K" + static_cast<char>(c) + std::string(6, static_cast<char>(255 - c));
    text += "  ORDER " + imsrt::db::QuoteSegmentData("O01" + std::string(3, static_cast<char>(c + 128))) + "\n";
    text += "    ITEM " + imsrt::db::QuoteSegmentData(item) + "\n";
    text += "  NOTE " + imsrt::db::QuoteSegmentData(std::string(4, static_cast<char>(c))) + "\n";
    count += 4;
  }
  text += "END SEGMENTS=" + std::to_string(count) + "\n";
  std::string error;
  ASSERT_TRUE(LoadText(*db, text, false, &error)) << error;
  const std::string first = UnloadText(*db);
  EXPECT_EQ(first, text);
  ASSERT_TRUE(LoadText(*db, first, true, &error)) << error;
  EXPECT_EQ(UnloadText(*db), first);
  imsrt::db::CheckResult check;
  ASSERT_TRUE(imsrt::db::CheckSegments(*db, &check, &error)) << error;
  EXPECT_EQ(check.segments, count);
  EXPECT_TRUE(check.problems.empty()) << check.problems[0];
}

struct FaultCase {
  const char* name;
  std::string text;
  int line;
  const char* message;  // part of the message
};

TEST_F(DbTest, ABadUnloadFileNamesItsLineAndLoadsNothing) {
  auto db = ZeroLoaded(Generate(kShopDbd));
  std::string error;
  const std::string before = kHeader + "CUSTOMER \"C000Zed     \"\nEND SEGMENTS=1\n";
  ASSERT_TRUE(LoadText(*db, before, false, &error)) << error;
  const std::string c1 = "CUSTOMER \"C001Alice   \"\n";
  const std::vector<FaultCase> cases = {
      {"unknown segment", kHeader + c1 + "  ORDERS \"O01abc\"\nEND SEGMENTS=2\n", 3, "has no segment ORDERS"},
      {"child before its parent", kHeader + "  ORDER \"O01abc\"\n" + c1 + "END SEGMENTS=2\n", 2,
       "ORDER comes before any parent CUSTOMER"},
      {"grandchild under the wrong parent", kHeader + c1 + "  NOTE \"n1  \"\n    ITEM \"\\x00\\x05I1x\"\nEND SEGMENTS=3\n", 4,
       "ITEM comes before any parent ORDER it could belong to (the segment before it at that level is NOTE)"},
      {"fixed length wrong", kHeader + c1 + "  ORDER \"O01ab\"\nEND SEGMENTS=2\n", 3, "ORDER is 5 bytes long; it must be 6"},
      {"variable too long", kHeader + c1 + "  ORDER \"O01abc\"\n    ITEM \"\\x00\\x0BI1xxxxxxx\"\nEND SEGMENTS=3\n", 4,
       "ITEM is 11 bytes long; its length must be 5 to 10"},
      {"length field wrong", kHeader + c1 + "  ORDER \"O01abc\"\n    ITEM \"\\x00\\x07I1x\"\nEND SEGMENTS=3\n", 4,
       "the length field at its start says 7 but the segment is 5 bytes long"},
      {"root keys descending", kHeader + "CUSTOMER \"C002Bob     \"\n" + c1 + "END SEGMENTS=2\n", 3,
       "key \"C001\" comes after the greater key \"C002\""},
      {"duplicate unique key", kHeader + c1 + "  ORDER \"O01abc\"\n  ORDER \"O01xyz\"\nEND SEGMENTS=3\n", 4,
       "ORDER: duplicate key \"O01\""},
      {"duplicate keys out of order", kHeader + c1 + "  ORDER \"O01abc\"\n    ITEM \"\\x00\\x05I2x\"\n    ITEM \"\\x00\\x05I1x\"\nEND SEGMENTS=4\n", 5,
       "key \"I1\" comes after the greater key \"I2\""},
      {"types out of order", kHeader + c1 + "  NOTE \"n1  \"\n  ORDER \"O01abc\"\nEND SEGMENTS=3\n", 4,
       "ORDER comes after NOTE under the same parent"},
      {"bad escape", kHeader + "CUSTOMER \"C001Alice\\q  \"\nEND SEGMENTS=1\n", 2, "bad escape"},
      {"no closing quote", kHeader + "CUSTOMER \"C001Alice   \nEND SEGMENTS=1\n", 2, "no closing quote"},
      {"text after the data", kHeader + "CUSTOMER \"C001Alice   \" x\nEND SEGMENTS=1\n", 2, "text after the closing quote"},
      {"no header", c1 + "END SEGMENTS=1\n", 1, "does not start with the IMSUNLOAD line"},
      {"another DBD", "IMSUNLOAD DBD=OTHERDB VERSION=1\nEND SEGMENTS=0\n", 1, "an unload of OTHERDB, not of DBD SHOPDB"},
      {"cut short", kHeader + c1 + "  ORDER \"O01abc\"\n", 3, "ends without its END line"},
      {"count wrong", kHeader + c1 + "END SEGMENTS=2\n", 3, "the END line says 'SEGMENTS=2' but 1 segment(s)"},
      {"text after END", kHeader + c1 + "END SEGMENTS=1\n" + c1, 4, "text after the END line"},
      {"empty file", "", 0, "the file is empty"},
  };
  for (const FaultCase& c : cases) {
    imsrt::db::LoadResult result;
    EXPECT_FALSE(LoadText(*db, c.text, true, &error, &result)) << c.name;
    EXPECT_EQ(result.line, c.line) << c.name << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    if (c.line > 0) {
      EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error;
    }
    EXPECT_EQ(UnloadText(*db), before) << c.name << ": the database is as it was";
  }
  // Loading over segments that are there needs the word.
  EXPECT_FALSE(LoadText(*db, kGood, false, &error));
  EXPECT_NE(error.find("holds segments already"), std::string::npos) << error;
  EXPECT_EQ(UnloadText(*db), before);
}

TEST_F(DbTest, ZeroLoadReplacesOnlyWhenAskedAndOpenNeedsTheSameDbd) {
  auto dbd = Generate(kShopDbd);
  std::string error;
  ASSERT_TRUE(Database::ZeroLoad(location, dbd, false, &error)) << error;
  {
    auto db = Database::Open(location, dbd, Database::Mode::Write, &error);
    ASSERT_TRUE(LoadText(*db, kGood, false, &error)) << error;
  }
  EXPECT_FALSE(Database::ZeroLoad(location, dbd, false, &error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  {
    // Not while another program has it open.
    auto db = Database::Open(location, dbd, Database::Mode::Write, &error);
    EXPECT_FALSE(Database::ZeroLoad(location, dbd, true, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
  }
  ASSERT_TRUE(Database::ZeroLoad(location, dbd, true, &error)) << error;
  auto db = Database::Open(location, dbd, Database::Mode::Read, &error);
  ASSERT_TRUE(db) << error;
  EXPECT_EQ(UnloadText(*db), kHeader + "END SEGMENTS=0\n");
  db.reset();
  // A DBD regenerated with another structure does not open the old data.
  std::string changed = kShopDbd;
  changed.replace(changed.find("BYTES=6"), 7, "BYTES=7");
  auto other = Generate(changed);
  EXPECT_FALSE(Database::Open(location, other, Database::Mode::Read, &error));
  EXPECT_NE(error.find("another structure"), std::string::npos) << error;
  // Databases that are not kept here.
  imsrt::gen::GenResult gsam = imsrt::gen::GenerateText(
      "         DBD   NAME=LOGDB,ACCESS=(GSAM,BSAM)\n         DBDGEN\n         FINISH\n         END\n", {});
  ASSERT_EQ(gsam.objects.size(), 1u);
  EXPECT_FALSE(imsrt::db::DatabaseDescription::FromRecords(gsam.objects[0].member, gsam.objects[0].objects, &error));
  EXPECT_NE(error.find("GSAM"), std::string::npos) << error;
  EXPECT_FALSE(Database::Open(temp.Sub("empty"), dbd, Database::Mode::Read, &error));
  EXPECT_NE(error.find("has not been zero-loaded"), std::string::npos) << error;
}

TEST_F(DbTest, CheckNamesEverySegmentThatDisagreesWithTheDbd) {
  auto dbd = Generate(kShopDbd);
  auto db = ZeroLoaded(dbd);
  std::string error;
  ASSERT_TRUE(LoadText(*db, kGood, false, &error)) << error;
  db.reset();
  // Damage the file the way a foreign writer could.
  sqlite3* sql = nullptr;
  ASSERT_EQ(sqlite3_open(Database::PathFor(location, "SHOPDB").c_str(), &sql), SQLITE_OK);
  const char* damage =
      "UPDATE segments SET data = X'4330303141' WHERE data = CAST('C001Alice   ' AS BLOB);"  // too short
      "INSERT INTO segments VALUES(X'0143393939024F3939', 1, CAST('O99abc' AS BLOB));"     // no parent
      "UPDATE segments SET data = CAST('XXXdef' AS BLOB) WHERE data = CAST('O02def' AS BLOB);";  // key differs
  ASSERT_EQ(sqlite3_exec(sql, damage, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(sql);
  sqlite3_close(sql);
  db = Database::Open(location, dbd, Database::Mode::Read, &error);
  ASSERT_TRUE(db) << error;
  imsrt::db::CheckResult result;
  ASSERT_TRUE(imsrt::db::CheckSegments(*db, &result, &error)) << error;
  EXPECT_EQ(result.segments, 10);
  EXPECT_EQ(result.problems, (std::vector<std::string>{
                                 "CUSTOMER \"C001\": 5 bytes long; it must be 12",
                                 "CUSTOMER \"C001\" > ORDER \"O02\": its key field holds \"XXX\", not its key",
                                 "CUSTOMER \"C999\" > ORDER \"O99\": its parent is not in the database",
                             }));
}

}  // namespace
}  // namespace dbtest
