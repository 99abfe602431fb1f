// catio_test.cpp - the catalog routine IMSCATIO through the real module, on SQLite files and on
// schemas of the private PostgreSQL server.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "catalog_store.h"
#include "catio_client.h"
#include "ims_location.h"
#include "pg_test_server.h"
#include "temp_dir.h"
#include "test_record.h"

extern char** environ;

namespace {

using imsrt::store::File;
using imsrt::store::Location;
using imsrt::store::Record;

// Two locations of one store: directories, or schemas on the test server.
class CatioFixture : public ::testing::Test {
 protected:
  void Use(const std::string& store) {
    setenv("IMSRT_MODULE_DIR", IMSRT_DIR, 1);
    entry_ = ResolveCatalogRoutine();
    ASSERT_NE(entry_, nullptr);
    if (store == "postgresql") {
      std::string why;
      if (!schemas_.Start(&why)) GTEST_SKIP() << why;
      loc1_ = schemas_.New();
      loc2_ = schemas_.New();
    } else {
      loc1_ = dir_.Sub("loc1");
      loc2_ = dir_.Sub("loc2");
    }
    setenv("IMSLIB", loc1_.c_str(), 1);
    setenv("IMSLIB2", loc2_.c_str(), 1);
    setenv("IMSDAT", (loc1_ + ";" + loc2_).c_str(), 1);
    unsetenv("IMSLIB3");
    unsetenv("IMSCATIO_TRACE");
    setenv("IMSCAT_BUSY_TIMEOUT_MS", "20000", 1);
  }

  // Adds entries to a location through the store, creating the file.
  void Seed(const std::string& dir, File file, const std::vector<std::string>& records) {
    imsrt::store::Error error;
    auto location = Location::Open(dir, Location::Mode::Write, true, &error);
    ASSERT_TRUE(location) << error.message;
    ASSERT_TRUE(location->CreateFile(file, &error)) << error.message;
    for (const std::string& text : records)
      ASSERT_TRUE(location->Insert(file, Rec(text), &error)) << error.message;
  }

  // Reads a whole file with one get code and its next code, as the loaders do.
  std::vector<std::string> ReadAll(const std::string& open, int number, char selector,
                                   const std::string& first, const std::string& next,
                                   std::size_t width = 8) {
    CatalogBlock block;
    std::vector<std::string> keys;
    const std::string status = block.Call(entry_, open, selector, "", number);
    EXPECT_TRUE(status == "00" || status == "84") << status << " " << block.Message();
    for (std::string s = block.Call(entry_, first, selector); s == "00";
         s = block.Call(entry_, next, selector))
      keys.push_back(block.Record(0, width));
    EXPECT_EQ(block.Call(entry_, "CLOS", selector), "00");
    block.Call(entry_, "CANC", selector);
    return keys;
  }

  CatalogEntry entry_ = nullptr;
  TempDir dir_;
  pgtest::Schemas schemas_;
  std::string loc1_, loc2_;
};

class CatioTest : public CatioFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { Use(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Stores, CatioTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// What only a directory's catalog has: permission bits, its file, SQLite's own lock.
class DirectoryCatioTest : public CatioFixture {
 protected:
  void SetUp() override { Use("sqlite"); }
};

TEST_P(CatioTest, EntryFileConversationWithEveryCode) {
  CatalogBlock block;
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "35") << "no catalog yet";
  EXPECT_NE(block.Message(), "");
  ASSERT_EQ(block.Call(entry_, "CFIL", '7', "", 1), "00") << block.Message();
  EXPECT_EQ(block.Message(), "");

  block.SetRecord("ORDERS  H        N000N");
  ASSERT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "00") << block.Message();
  block.SetRecord("CUSTDB  D        Y0458" + std::string(16, '0') + "xyz");
  ASSERT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "00");
  EXPECT_EQ(block.Record(22, 8), "00000000") << "ISRT does not write the record area";
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "22");
  EXPECT_NE(block.Message().find("CUSTDB"), std::string::npos) << block.Message();
  EXPECT_EQ(block.Call(entry_, "CLOS", '7'), "00");
  EXPECT_EQ(block.Call(entry_, "CLOS", '7'), "94") << "nothing open any more";
  EXPECT_EQ(block.Call(entry_, "CANC", '7'), "00");

  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00") << block.Message();
  ASSERT_EQ(block.Call(entry_, "GU", '7', "CUSTDB"), "00");
  EXPECT_EQ(block.Record(0, 22), "CUSTDB  D        Y0458");
  EXPECT_EQ(block.Record(38, 3), "xyz") << "bytes the routine does not interpret are kept";
  EXPECT_NE(block.Record(22, 8), "00000000") << "ISRT stamps the generation date";
  ASSERT_EQ(block.Call(entry_, "GN", '7'), "00");
  EXPECT_EQ(block.Record(0, 8), "ORDERS  ");
  EXPECT_EQ(block.Call(entry_, "GN", '7'), "10");
  EXPECT_EQ(block.Call(entry_, "GU", '7', "NOSUCH"), "23");
  EXPECT_NE(block.Message().find("NOSUCH"), std::string::npos);
  ASSERT_EQ(block.Call(entry_, "GMBF", '7'), "00");
  EXPECT_EQ(block.Record(0, 8), "CUSTDB  ");
  ASSERT_EQ(block.Call(entry_, "GMBR", '7'), "00");
  EXPECT_EQ(block.Record(0, 8), "ORDERS  ");
  EXPECT_EQ(block.Call(entry_, "GMBR", '7'), "10");

  block.SetRecord("ORDERS  U        N000N");
  ASSERT_EQ(block.Call(entry_, "REPL", '7', "ORDERS", 1), "00") << block.Message();
  block.SetRecord("NOSUCH  U        N000N");
  EXPECT_EQ(block.Call(entry_, "REPL", '7', "NOSUCH", 1), "23");
  ASSERT_EQ(block.Call(entry_, "GU", '7', "ORDERS"), "00");
  EXPECT_EQ(block.Record(8, 1), "U");
  ASSERT_EQ(block.Call(entry_, "DLET", '7', "ORDERS", 1), "00");
  EXPECT_EQ(block.Call(entry_, "DLET", '7', "ORDERS", 1), "23");
  EXPECT_EQ(block.Call(entry_, "GU", '7', "ORDERS"), "23");
  EXPECT_EQ(block.Call(entry_, "CLOS", '7'), "00");
  EXPECT_EQ(block.Call(entry_, "CANC", '7'), "00");

  block.bytes[2] = 'R';
  ASSERT_EQ(block.Call(entry_, "RORG", '7', "", 1), "00") << block.Message();
  EXPECT_EQ(block.Call(entry_, "CANC", '7'), "00");
  EXPECT_EQ(ReadAll("OPEN", 1, '7', "GU", "GN"), (std::vector<std::string>{"CUSTDB  "}));
}

TEST_P(CatioTest, TransactionsAndTheSystemFile) {
  Seed(loc1_, File::Transactions,
       {"MPP TRANZ   PSB1    PGM1    ", "BMP TRANB   PSB2    PGMA    ",
        "DLI         PSB3    PGMM    "});
  EXPECT_EQ(ReadAll("OPEN", 1, '1', "GMBF", "GMBR", 28),
            (std::vector<std::string>{"BMP TRANB   PSB2    PGMA    ",
                                      "DLI         PSB3    PGMM    ",
                                      "MPP TRANZ   PSB1    PGM1    "}));
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '1', "", 1), "00");
  EXPECT_EQ(block.Call(entry_, "DLET", '1', "PGMA", 1), "00") << "BMP entries go by program";
  EXPECT_EQ(block.Call(entry_, "DLET", '1', "TRANZ", 1), "00") << "others by transaction";
  block.Call(entry_, "CLOS", '1');
  block.Call(entry_, "CANC", '1');

  ASSERT_EQ(block.Call(entry_, "CFIL", '3', "", 1), "00");
  EXPECT_EQ(block.Call(entry_, "GU", '3'), "10") << "an empty system file";
  std::string system(256, ' ');
  system.replace(5, 9, "TRACE.IN ");
  block.SetRecord(system);
  ASSERT_EQ(block.Call(entry_, "ISRT", '3', "", 1), "00") << block.Message();
  EXPECT_EQ(block.Call(entry_, "ISRT", '3', "", 1), "22") << "the system file holds one record";
  ASSERT_EQ(block.Call(entry_, "GU", '3'), "00");
  EXPECT_EQ(block.Record(5, 8), "TRACE.IN");
  EXPECT_EQ(block.Call(entry_, "GN", '3'), "10");
  system.replace(5, 9, "OTHER.IN ");
  block.SetRecord(system);
  EXPECT_EQ(block.Call(entry_, "REPL", '3', "", 1), "00") << block.Message();
  block.Call(entry_, "CLOS", '3');
  block.Call(entry_, "CANC", '3');
}

TEST_P(CatioTest, GensFilesReadObjectsWithGuGnAndMembersWithGmbfGmbr) {
  {
    imsrt::store::Error error;
    auto location = Location::Open(loc1_, Location::Mode::Write, true, &error);
    ASSERT_TRUE(location);
    ASSERT_TRUE(location->CreateFile(File::DbdGens, &error));
    ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("PAYROLL"),
                                    {Rec("PAYROLL  ROOT"), Rec("PAYROLL  CHILD")}, &error));
    ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("CUSTDB"), {Rec("CUSTDB   CUST")}, &error));
  }
  EXPECT_EQ(ReadAll("OPEN", 1, '4', "GU", "GN", 14),
            (std::vector<std::string>{"CUSTDB   CUST ", "PAYROLL  ROOT ", "PAYROLL  CHILD"}));
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '4', "", 1), "00");
  ASSERT_EQ(block.Call(entry_, "GU", '4', "PAYROLL"), "00");
  EXPECT_EQ(block.Record(0, 13), "PAYROLL  ROOT") << "a member's name gives its first record";
  // The DBD gens loader leaves the first member's name in the key; GMBR goes on regardless.
  ASSERT_EQ(block.Call(entry_, "GMBF", '4'), "00");
  EXPECT_EQ(block.Record(0, 8), "CUSTDB  ");
  ASSERT_EQ(block.Call(entry_, "GMBR", '4', "CUSTDB"), "00");
  EXPECT_EQ(block.Record(0, 8), "PAYROLL ");
  EXPECT_NE(block.Record(98, 8), "        ") << "member records carry the generation date";
  EXPECT_EQ(block.Call(entry_, "GMBR", '4', "CUSTDB"), "10");
  ASSERT_EQ(block.Call(entry_, "GMBF", '4', "PAYROLL"), "00") << "a key selects that member";
  EXPECT_EQ(block.Record(0, 8), "PAYROLL ");
  EXPECT_EQ(block.Call(entry_, "GMBF", '4', "PAY"), "23");
  EXPECT_EQ(block.Call(entry_, "GMBR", '4'), "94") << "a failed GMBF leaves no position";
  block.Call(entry_, "CLOS", '4');
  block.Call(entry_, "CANC", '4');
}

TEST_P(CatioTest, DbdFieldRecordsStayInTheStoreAndGuGnReadSegmentsOnly) {
  {
    imsrt::store::Error error;
    auto location = Location::Open(loc1_, Location::Mode::Write, true, &error);
    ASSERT_TRUE(location);
    ASSERT_TRUE(location->CreateFile(File::DbdGens, &error));
    // A field record (byte 8 'F') after each segment, as the DBD generator writes them.
    ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("ADBD"),
                                    {Rec("ADBD     ROOT"), Rec("ADBD    FROOT   001001KEY"),
                                     Rec("ADBD     KID"), Rec("ADBD    FKID    002001K2")},
                                    &error));
    ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("BDBD"),
                                    {Rec("BDBD    FLONE"), Rec("BDBD     ONLY")}, &error));
    EXPECT_EQ(location->Objects(File::DbdGens, "ADBD    ", &error).size(), 4u);
  }
  EXPECT_EQ(ReadAll("OPEN", 1, '4', "GU", "GN", 13),
            (std::vector<std::string>{"ADBD     ROOT", "ADBD     KID ", "BDBD     ONLY"}));
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '4', "", 1), "00");
  ASSERT_EQ(block.Call(entry_, "GU", '4', "BDBD"), "00");
  EXPECT_EQ(block.Record(0, 13), "BDBD     ONLY") << "GU of a member skips a field record first";
  block.Call(entry_, "CLOS", '4');
  block.Call(entry_, "CANC", '4');
}

TEST_P(CatioTest, ReadAllLocationsAsOneWithTheFirstHoldingAKeyWinning) {
  Seed(loc1_, File::Databases, {"BBB     D", "DDD     D"});
  Seed(loc2_, File::Databases, {"AAA     N", "BBB     N", "CCC     N"});
  const std::string loc3 = dir_.Sub("loc3");  // no catalog at all: skipped
  setenv("IMSDAT", (loc1_ + ";" + loc3 + ";" + loc2_).c_str(), 1);

  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OINP", '7'), "00") << block.Message();
  std::vector<std::string> seen;
  for (std::string s = block.Call(entry_, "GU", '7'); s == "00"; s = block.Call(entry_, "GN", '7'))
    seen.push_back(block.Record(0, 9));
  EXPECT_EQ(seen, (std::vector<std::string>{"BBB     D", "DDD     D", "AAA     N", "CCC     N"}));
  ASSERT_EQ(block.Call(entry_, "GU", '7', "BBB"), "00");
  EXPECT_EQ(block.Record(8, 1), "D");
  ASSERT_EQ(block.Call(entry_, "GU", '7', "CCC"), "00");
  EXPECT_EQ(block.Call(entry_, "GN", '7'), "10");
  block.SetRecord("EEE     D");
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "94") << "OINP is for reading";
  EXPECT_NE(block.Message(), "");
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');

  EXPECT_EQ(block.Call(entry_, "OINP", '4'), "35") << "no location holds DBD gens";
  // IMSDAT is rewritten by every open of a location; the IMSLIB2 left by an earlier one
  // does not count while it is set.
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 2), "35") << "location 2 is IMSDAT's second directory";
  EXPECT_EQ(ReadAll("OPEN", 3, '7', "GMBF", "GMBR").size(), 3u) << "the third IMSDAT directory";
  unsetenv("IMSDAT");
  EXPECT_EQ(ReadAll("OPEN", 2, '7', "GU", "GN"),
            (std::vector<std::string>{"AAA     ", "BBB     ", "CCC     "}))
      << "without IMSDAT, location 2 is IMSLIB2";
}

TEST_P(CatioTest, SeveralConversationsAtOnceOnDifferentBlocks) {
  Seed(loc1_, File::Databases, {"AAA", "BBB", "CCC"});
  Seed(loc2_, File::Printers, {"LT1     P2", "LT2     M3"});
  CatalogBlock a, b, c;
  ASSERT_EQ(a.Call(entry_, "OPEN", '7', "", 1), "00");
  ASSERT_EQ(b.Call(entry_, "OPEN", '2', "", 2), "00");
  ASSERT_EQ(c.Call(entry_, "OINP", '7'), "00");
  ASSERT_EQ(a.Call(entry_, "GU", '7'), "00");
  ASSERT_EQ(b.Call(entry_, "GMBF", '2'), "00");
  ASSERT_EQ(c.Call(entry_, "GU", '7', "CCC"), "00");
  ASSERT_EQ(a.Call(entry_, "GN", '7'), "00");
  EXPECT_EQ(a.Record(0, 3), "BBB");
  ASSERT_EQ(b.Call(entry_, "GMBR", '2'), "00");
  EXPECT_EQ(b.Record(0, 3), "LT2");
  EXPECT_EQ(c.Call(entry_, "GN", '7'), "10");
  EXPECT_EQ(a.Call(entry_, "GN", '2'), "95") << "the selector must match the open file";
  for (CatalogBlock* block : {&a, &b, &c}) {
    EXPECT_EQ(block->Call(entry_, "CLOS", '7'), "00");
    EXPECT_EQ(block->Call(entry_, "CANC", '7'), "00");
  }
}

// Every bad request fails with a status and a message and leaves the rest of the block as it
// was: only the status, the message and the routine's own area may change.
TEST_P(CatioTest, BadRequestsFailWithAMessageAndTouchNothingElse) {
  Seed(loc1_, File::Databases, {"AAA"});
  struct Case {
    const char* name;
    bool openFirst;
    std::function<void(CatalogBlock&)> prepare;
    const char* status;
  };
  auto request = [](const char* code, char selector, const char* key, int number) {
    return [=](CatalogBlock& b) {
      std::memcpy(&b.bytes[2], code, 4);
      b.bytes[6] = static_cast<unsigned char>(selector);
      std::memcpy(&b.bytes[7], key, 8);
      b.bytes[18] = static_cast<unsigned char>(number >> 8);
      b.bytes[19] = static_cast<unsigned char>(number);
    };
  };
  const std::vector<Case> cases = {
      {"unknown code", false, request("XXXX", '7', "        ", 1), "95"},
      {"lower-case code", false, request("open", '7', "        ", 1), "95"},
      {"binary code", true, request("\x01\x02\x03\x04", '7', "        ", 1), "95"},
      {"selector 0", false, request("OPEN", '0', "        ", 1), "95"},
      {"selector 8", false, request("OPEN", '8', "        ", 1), "95"},
      {"binary selector", false, request("OPEN", '\xff', "        ", 1), "95"},
      {"location 0", false, request("OPEN", '7', "        ", 0), "96"},
      {"location 9", false, request("OPEN", '7', "        ", 9), "96"},
      {"location 65535", false, request("RORG", '7', "        ", 65535), "96"},
      {"file absent", false, request("OPEN", '2', "        ", 1), "35"},
      {"GU before OPEN", false, request("GU  ", '7', "        ", 1), "94"},
      {"GN before GU", true, request("GN  ", '7', "        ", 1), "94"},
      {"GMBR before GMBF", true, request("GMBR", '7', "        ", 1), "94"},
      {"CLOS with nothing open", false, request("CLOS", '7', "        ", 1), "94"},
      {"binary key", true, request("GU  ", '7', "AA\x00\x01\xfe   ", 1), "95"},
      {"blank key to delete", true, request("DLET", '7', "        ", 1), "95"},
      {"blank key to replace", true, request("REPL", '7', "        ", 1), "95"},
      {"other file than opened", true, request("GU  ", '4', "        ", 1), "95"},
      {"blank record", true, request("ISRT", '7', "        ", 1), "95"},
      {"bad header", false,
       [&](CatalogBlock& b) {
         request("OPEN", '7', "        ", 1)(b);
         b.bytes[1] = 0x02;
       },
       "95"},
      {"unknown handle", false,
       [&](CatalogBlock& b) {
         request("GU  ", '7', "        ", 1)(b);
         std::memset(&b.bytes[100], 0x5a, 92);
       },
       "97"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogBlock block;
    if (c.openFirst) {
      ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00");
    }
    for (std::size_t i = 0; i < 256; ++i) block.bytes[192 + i] = static_cast<unsigned char>(i);
    if (std::string(c.name) == "blank record") block.SetRecord("");
    c.prepare(block);
    block.bytes[17] = 0xee;
    const auto before = block.bytes;
    EXPECT_EQ(block.CallRaw(entry_), c.status) << block.Message();
    EXPECT_NE(block.Message(), "");
    for (std::size_t i = 0; i < 448; ++i) {
      const bool answerByte = (i >= 15 && i <= 16) || (i >= 20 && i <= 191);
      if (!answerByte) {
        ASSERT_EQ(block.bytes[i], before[i]) << "byte " << i;
      }
    }
    block.Call(entry_, "CANC", '7');
  }
}

// IMSCATLC, the IDE's entry: the location numbers count in the location handed over with the
// request, never in this process's environment (which names loc1 and loc2 here).
using HandedOverEntry = void (*)(unsigned char*, const ImsLocationTexts*);
HandedOverEntry g_handedOverEntry = nullptr;
const ImsLocationTexts* g_handedOver = nullptr;
void HandingOver(unsigned char* block) { g_handedOverEntry(block, g_handedOver); }

TEST_F(DirectoryCatioTest, TheIdesEntryCountsInTheLocationItIsHanded) {
  g_handedOverEntry = reinterpret_cast<HandedOverEntry>(ResolveCobolEntry(0, "IMSCATLC"));
  ASSERT_NE(g_handedOverEntry, nullptr);
  Seed(loc1_, File::Databases, {"ONE"});
  Seed(loc2_, File::Databases, {"TWO"});
  const imsloc::Location onlyTwo = imsloc::Location::FromText(loc2_ + "\n");
  std::vector<const char*> texts;
  const ImsLocationTexts handed = onlyTwo.Texts(&texts);
  g_handedOver = &handed;
  CatalogBlock block;
  ASSERT_EQ(block.Call(&HandingOver, "OPEN", '7', "", 1), "00");
  ASSERT_EQ(block.Call(&HandingOver, "GU", '7', ""), "00");
  EXPECT_EQ(block.Record(0, 3), "TWO");
  block.Call(&HandingOver, "CLOS", '7');
  EXPECT_EQ(block.Call(&HandingOver, "OPEN", '7', "", 2), "96");
  EXPECT_EQ(block.Message(), "OPEN: location 2 is not defined (the IMS Location has 1 location)");
  EXPECT_EQ(block.Call(&HandingOver, "OINP", '7'), "00");
  EXPECT_EQ(ReadAll("OINP", 0, '7', "GU", "GN", 3), (std::vector<std::string>{"ONE", "TWO"}))
      << "IMSCATIO still reads the environment";
  block.Call(&HandingOver, "CLOS", '7');
  const imsloc::Location none;
  const ImsLocationTexts nothing = none.Texts(&texts);
  g_handedOver = &nothing;
  EXPECT_EQ(block.Call(&HandingOver, "OINP", '7'), "96");
  EXPECT_EQ(block.Message(), "OINP: no location is defined (no IMS Location is open)");
  block.Call(&HandingOver, "CANC", '7');
}

TEST_F(DirectoryCatioTest, ReadOnlyLocationOpensWith84AndRefusesWrites) {
  Seed(loc1_, File::Databases, {"AAA"});
  ASSERT_EQ(chmod(loc1_.c_str(), 0555), 0);
  CatalogBlock block;
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "84");
  ASSERT_EQ(block.Call(entry_, "GU", '7', "AAA"), "00") << "readers go on";
  block.SetRecord("BBB");
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "84");
  EXPECT_NE(block.Message().find("read-only"), std::string::npos) << block.Message();
  EXPECT_EQ(block.Call(entry_, "DLET", '7', "AAA", 1), "84");
  EXPECT_EQ(block.Call(entry_, "CLOS", '7'), "00");
  EXPECT_EQ(block.Call(entry_, "CFIL", '2', "", 1), "84") << "no new file either";
  EXPECT_EQ(block.Call(entry_, "RORG", '7', "", 1), "84");
  ASSERT_EQ(chmod(loc1_.c_str(), 0755), 0);
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00");
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
}

// Every entry stored can be named again by its readers, who name entries in upper case: a key
// in lower case or with a byte that is not printable is refused, whatever the file.
TEST_P(CatioTest, KeysThatAreNotUpperCaseOrNotPrintableAreNotStored) {
  Seed(loc1_, File::Databases, {"CUSTDB  D        N000N"});
  Seed(loc1_, File::Transactions, {});
  struct Case {
    const char* code;
    char selector;
    std::string record;
    const char* key;
    const char* fault;
  };
  const Case cases[] = {
      {"ISRT", '7', "custdb  D        N000N", "", "is not in upper case: custdb"},
      {"ISRT", '7', "CUST\xE9" "DB D        N000N", "", "not printable: CUST\\xE9DB"},
      {"ISRT", '7', "CU\tDB   D        N000N", "", "not printable: CU\\x09DB"},
      {"REPL", '7', "CustDB  H        N000N", "CUSTDB", "is not in upper case: CustDB"},
      // A batch transaction is filed under its program name.
      {"ISRT", '1', "BMP TRAN1   PSB1    prog1   0001000000000000000000000000", "", "is not in upper case"},
  };
  CatalogBlock block;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    ASSERT_EQ(block.Call(entry_, "OPEN", c.selector, "", 1), "00") << block.Message();
    block.SetRecord(c.record);
    EXPECT_EQ(block.Call(entry_, c.code, c.selector, c.key, 1), "95");
    const std::string message = block.Message();
    EXPECT_EQ(message.find(std::string(c.code) + ": nothing was written: the key "), 0u) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    EXPECT_EQ(block.Call(entry_, "CLOS", c.selector), "00");
    block.Call(entry_, "CANC", c.selector);
  }
  EXPECT_EQ(ReadAll("OPEN", 1, '7', "GU", "GN", 22), std::vector<std::string>{"CUSTDB  D        N000N"});
  EXPECT_TRUE(ReadAll("OPEN", 1, '1', "GMBF", "GMBR").empty());
}

// The message field holds 80 characters: the reason comes first, the directory last, so a
// long path loses only its end.
TEST_F(DirectoryCatioTest, MessagesGiveTheReasonBeforeTheLongPath) {
  const std::string deep = dir_.Sub(std::string(60, 'd') + "/" + std::string(60, 'e'));
  Seed(deep, File::Databases, {"AAA"});
  setenv("IMSDAT", deep.c_str(), 1);  // location 1 is IMSDAT's first directory
  ASSERT_EQ(chmod(deep.c_str(), 0555), 0);
  CatalogBlock block;
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "84");
  EXPECT_EQ(block.Message().find("the databases file is open for reading only: read-only location /"), 0u)
      << block.Message();
  block.SetRecord("BBB");
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "84");
  EXPECT_EQ(block.Message().find("ISRT: nothing was written: read-only location /"), 0u) << block.Message();
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
  EXPECT_EQ(block.Call(entry_, "RORG", '7', "", 1), "84");
  EXPECT_EQ(block.Message().find("the databases file was not reorganized: read-only location /"), 0u)
      << block.Message();
  ASSERT_EQ(chmod(deep.c_str(), 0755), 0);
  setenv("IMSDAT", (deep + "/missing").c_str(), 1);
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "93");
  EXPECT_EQ(block.Message().find("the location directory does not exist or is not a directory: /"), 0u)
      << block.Message();
}

TEST_F(DirectoryCatioTest, DamagedOrForeignDatabaseFailsToOpenNamingTheFile) {
  const std::string db = loc1_ + "/" + imsrt::store::kDatabaseName;
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    sqlite3_exec(other, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  CatalogBlock block;
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "92");
  EXPECT_NE(block.Message().find("imscat.db"), std::string::npos) << block.Message();
  EXPECT_EQ(block.Call(entry_, "CFIL", '7', "", 1), "92");
  EXPECT_EQ(block.Call(entry_, "OINP", '7'), "92");

  std::ofstream(db, std::ios::trunc) << std::string(4096, 'x');
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "92");
  EXPECT_NE(block.Message().find("imscat.db"), std::string::npos) << block.Message();
}

// Another program's write lock holds off writers, never readers: a write waits for it up to
// the busy limit and then fails with a message, having written nothing.
TEST_F(DirectoryCatioTest, ALocationLockedTooLongIsABusyFailureWithAMessage) {
  Seed(loc1_, File::Databases, {"AAA"});
  setenv("IMSCAT_BUSY_TIMEOUT_MS", "200", 1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((loc1_ + "/" + imsrt::store::kDatabaseName).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00") << block.Message();
  EXPECT_EQ(block.Call(entry_, "GU", '7', "AAA"), "00") << "readers go on";
  block.SetRecord("BBB");
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "91");
  EXPECT_NE(block.Message().find("busy"), std::string::npos) << block.Message();
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "00") << "nothing was half written";
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
  sqlite3_close(other);
}

TEST_P(CatioTest, TraceAppendsOneLinePerRequest) {
  const std::string trace = dir_.path() + "/trace.log";
  setenv("IMSCATIO_TRACE", trace.c_str(), 1);
  CatalogBlock block;
  block.Call(entry_, "CFIL", '7', "", 1);
  block.Call(entry_, "GU", '7', "NOSUCH");
  block.Call(entry_, "CLOS", '7');
  unsetenv("IMSCATIO_TRACE");
  block.Call(entry_, "CANC", '7');
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "code=\"CFIL\" selector=\"7\" key=\"        \" number=1 status=\"00\"");
  EXPECT_EQ(lines[1], "code=\"GU  \" selector=\"7\" key=\"NOSUCH  \" number=0 status=\"23\"");
}

TEST_P(CatioTest, TraceHasALineForEverySequentialRead) {
  Seed(loc1_, File::Printers, {"LT1     P2", "LT2     P2"});
  const std::string trace = dir_.path() + "/trace.log";
  setenv("IMSCATIO_TRACE", trace.c_str(), 1);
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '2', "", 1), "00");
  EXPECT_EQ(block.Call(entry_, "GMBF", '2'), "00");
  EXPECT_EQ(block.Call(entry_, "GMBR", '2'), "00");
  EXPECT_EQ(block.Call(entry_, "GMBR", '2'), "10");
  block.Call(entry_, "CLOS", '2');
  block.Call(entry_, "CANC", '2');
  unsetenv("IMSCATIO_TRACE");
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "code=\"GMBR\" selector=\"2\" key=\"        \" number=0 status=\"00\"");
  EXPECT_EQ(lines[3], "code=\"GMBR\" selector=\"2\" key=\"        \" number=0 status=\"10\"");
}

// Records are read ahead of the conversation's position; its own writes between two reads
// must show all the same, and a sequential read that does not fit the conversation fails as
// before.
TEST_P(CatioTest, SequentialReadsFollowTheConversationsOwnWrites) {
  std::vector<std::string> seed;
  for (int i = 0; i < 300; i += 2) {
    char name[16];
    std::snprintf(name, sizeof name, "DB%03d   D", i);
    seed.push_back(name);
  }
  Seed(loc1_, File::Databases, seed);
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00");
  ASSERT_EQ(block.Call(entry_, "GU", '7'), "00");
  EXPECT_EQ(block.Record(0, 8), "DB000   ");
  block.SetRecord("DB001   D");
  ASSERT_EQ(block.Call(entry_, "ISRT", '7'), "00") << block.Message();
  ASSERT_EQ(block.Call(entry_, "DLET", '7', "DB002"), "00") << block.Message();
  ASSERT_EQ(block.Call(entry_, "GN", '7'), "00");
  EXPECT_EQ(block.Record(0, 8), "DB001   ");
  ASSERT_EQ(block.Call(entry_, "GN", '7'), "00");
  EXPECT_EQ(block.Record(0, 8), "DB004   ");

  EXPECT_EQ(block.Call(entry_, "GN", '2'), "95");
  EXPECT_NE(block.Message().find("databases"), std::string::npos) << block.Message();
  EXPECT_EQ(block.Call(entry_, "GMBR", '7'), "94") << "no GMBF was sent";
  CatalogBlock stranger;
  stranger.bytes = block.bytes;
  stranger.bytes[104] ^= 0x55;
  EXPECT_EQ(stranger.Call(entry_, "GN", '7'), "97");
  int rest = 0;
  while (block.Call(entry_, "GN", '7') == "00") ++rest;
  EXPECT_EQ(block.Status(), "10");
  EXPECT_EQ(rest, 147);
  block.Call(entry_, "CLOS", '7');
  EXPECT_EQ(block.Call(entry_, "GN", '7'), "94") << "closed";
  block.Call(entry_, "CANC", '7');
}

// The routine remembers its process id; a child made by fork must still tell its parent's
// conversations from its own and open the catalog afresh.
TEST_P(CatioTest, AForkedChildHasItsOwnConversations) {
  Seed(loc1_, File::Databases, {"DB1     D", "DB2     D"});
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00");
  ASSERT_EQ(block.Call(entry_, "GU", '7'), "00");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    CatalogBlock inherited = block;
    if (inherited.Call(entry_, "GN", '7') != "97") failures |= 1;
    CatalogBlock own;
    if (own.Call(entry_, "OPEN", '7', "", 1) != "00") failures |= 2;
    if (own.Call(entry_, "GU", '7', "DB2") != "00" || own.Record(0, 3) != "DB2") failures |= 4;
    if (own.Call(entry_, "CLOS", '7') != "00") failures |= 8;
    own.Call(entry_, "CANC", '7');
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed steps (bits): " << WEXITSTATUS(status);
  ASSERT_EQ(block.Call(entry_, "GN", '7'), "00") << block.Message();
  EXPECT_EQ(block.Record(0, 3), "DB2");
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
}

// Runs the worker program; answers its pid and the read end of its output.
pid_t StartWorker(const std::string& prefix, int count, int* output) {
  int pipes[2];
  if (pipe(pipes) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipes[0]);
  const std::string countText = std::to_string(count);
  char* argv[] = {const_cast<char*>(CATIO_WORKER), const_cast<char*>(prefix.c_str()),
                  const_cast<char*>(countText.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, CATIO_WORKER, &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(pipes[1]);
  *output = pipes[0];
  return pid;
}

std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return line.empty() ? std::string("<eof>") : line;
}

std::set<std::string> StoredKeys(const std::string& dir) {
  std::set<std::string> keys;
  imsrt::store::Error error;
  auto location = Location::Open(dir, Location::Mode::Read, false, &error);
  EXPECT_TRUE(location) << error.message;
  if (!location) return keys;
  auto cursor = location->Records(File::Databases, "", &error);
  if (!cursor) return keys;
  while (auto record = cursor->Next(&error))
    keys.insert(std::string(reinterpret_cast<const char*>(record->data()), 8));
  EXPECT_EQ(error.status, "") << error.message;
  return keys;
}

TEST_P(CatioTest, TwoProcessesWriteOneLocationAtOnce) {
  Seed(loc1_, File::Databases, {});
  int outA = -1, outB = -1;
  const pid_t a = StartWorker("PA", 150, &outA);
  const pid_t b = StartWorker("PB", 150, &outB);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Read both outputs while the workers run, so that neither blocks on a full pipe.
  std::set<std::string> acknowledged;
  for (int fd : {outA, outB}) {
    for (std::string line = ReadLine(fd); line != "<eof>"; line = ReadLine(fd)) {
      EXPECT_EQ(line.rfind("ok ", 0), 0u) << line;
      acknowledged.insert(line.substr(3));
    }
    close(fd);
  }
  int statusA = 0, statusB = 0;
  waitpid(a, &statusA, 0);
  waitpid(b, &statusB, 0);
  EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
  EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);
  EXPECT_EQ(acknowledged.size(), 300u);
  EXPECT_EQ(StoredKeys(loc1_), acknowledged);
}

TEST_P(CatioTest, AKilledWriterLeavesASoundCatalogWithEveryAcknowledgedWrite) {
  Seed(loc1_, File::Databases, {});
  int out = -1;
  const pid_t worker = StartWorker("KW", -1, &out);
  ASSERT_GT(worker, 0);
  std::set<std::string> acknowledged;
  while (acknowledged.size() < 200) {
    std::string line = ReadLine(out);
    ASSERT_EQ(line.rfind("ok ", 0), 0u) << line;
    acknowledged.insert(line.substr(3));
  }
  kill(worker, SIGKILL);
  for (std::string line = ReadLine(out); line != "<eof>"; line = ReadLine(out))
    if (line.rfind("ok ", 0) == 0) acknowledged.insert(line.substr(3));
  close(out);
  waitpid(worker, nullptr, 0);

  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00") << block.Message();
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
  if (GetParam() == "sqlite") {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((loc1_ + "/" + imsrt::store::kDatabaseName).c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
  }
  const std::set<std::string> stored = StoredKeys(loc1_);
  for (const std::string& key : acknowledged) EXPECT_TRUE(stored.count(key)) << key;
}

class ServerCatioTest : public CatioFixture {
 protected:
  void SetUp() override { Use("postgresql"); }
  void Only(const std::string& location) {
    setenv("IMSLIB", location.c_str(), 1);
    setenv("IMSDAT", location.c_str(), 1);
  }
};

// The server ends the routine's connection (a restart, an administrator). Ended between two
// requests of an open conversation: the next request connects again. Ended in the middle of a
// walk: the read that needs the server fails with 93 naming it, and the next OPEN goes on.
TEST_F(ServerCatioTest, AConnectionTheServerEndedFailsOnlyWhatWasInFlight) {
  const std::string loc = pgtest::Tagged(loc1_);
  Only(loc);
  std::vector<std::string> records;
  for (int i = 0; i < 100; ++i) records.push_back("DB" + std::to_string(1000 + i));
  Seed(loc, File::Databases, records);
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00") << block.Message();
  EXPECT_EQ(pgtest::EndConnections(schemas_.Server(), loc), "1");
  block.SetRecord("NEWDB");
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "00") << block.Message();

  ASSERT_EQ(block.Call(entry_, "GU", '7'), "00");
  for (int i = 0; i < 20; ++i) ASSERT_EQ(block.Call(entry_, "GN", '7'), "00");
  EXPECT_NE(pgtest::EndConnections(schemas_.Server(), loc), "0");
  std::string status;
  int read = 21;
  while ((status = block.Call(entry_, "GN", '7')) == "00") ++read;
  EXPECT_EQ(status, "93") << "after " << read << " records";
  EXPECT_NE(block.Message().find("PostgreSQL server"), std::string::npos) << block.Message();
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
  EXPECT_EQ(ReadAll("OPEN", 1, '7', "GU", "GN").size(), 101u);
}

// A role that may only SELECT: the location opens with 84, readers go on, writes are refused.
TEST_F(ServerCatioTest, ASelectOnlyRoleOpensWith84AndRefusesWrites) {
  Seed(loc1_, File::Databases, {"AAA"});
  pgtest::Admin admin(schemas_.Server());
  const std::string role = "catreader_" + std::to_string(getpid());
  Only(pgtest::ReaderUri(admin, loc1_, schemas_.Name(0), role));
  CatalogBlock block;
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "84") << block.Message();
  ASSERT_EQ(block.Call(entry_, "GU", '7', "AAA"), "00") << "readers go on";
  block.SetRecord("BBB");
  EXPECT_EQ(block.Call(entry_, "ISRT", '7', "", 1), "84");
  EXPECT_NE(block.Message().find("read-only"), std::string::npos) << block.Message();
  EXPECT_EQ(block.Call(entry_, "CLOS", '7'), "00");
  EXPECT_EQ(block.Call(entry_, "CFIL", '2', "", 1), "84") << "no new file either";
  block.Call(entry_, "CANC", '7');
  pgtest::DropRole(admin, role);
}

}  // namespace
