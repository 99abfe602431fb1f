// commit_record_test.cpp - the record of a commit point over several databases, rolled
// forward into a database a program already had open, never twice, and a damaged one refused.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include "db_fixture.h"
#include "file_read.h"
#include "platform/imsrt/db/commit_record.h"
#include "platform/imsrt/db/hierarchy_key.h"

namespace dbtest {
namespace {

using imsrt::db::Database;
namespace record = imsrt::db::commit_record;

std::vector<std::string> Records(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == record::kSuffix) found.push_back(e.path().string());
  return found;
}

// A program that wrote its record and was killed before this database committed: its
// changes (a root and an unkeyed NOTE under it, which takes a twin number) reach the
// database another program holds open at that program's next write lock.
TEST_F(DbTest, ACommitRecordIsRolledForwardOnceIntoADatabaseAlreadyOpen) {
  const auto dbd = Generate(kShopDbd);
  auto held = ZeroLoaded(dbd);
  std::string error;
  std::string text;
  {
    auto killed = Database::Open(location, dbd, Database::Mode::Write, &error);
    ASSERT_TRUE(killed) << error;
    killed->KeepChanges(true);
    ASSERT_TRUE(killed->Begin(&error)) << error;
    const std::string root = imsrt::db::KeyPart(dbd.Segment(0), "C009Carol   ", 0);
    ASSERT_TRUE(killed->Insert(root, 0, "C009Carol   ", &error)) << error;
    ASSERT_TRUE(killed->Insert(root + imsrt::db::KeyPart(dbd.Segment(3), "n1  ", killed->NextTwin()), 3, "n1  ", &error))
        << error;
    std::int64_t id = 0;
    ASSERT_TRUE(killed->CommitId(&id, &error)) << error;
    EXPECT_EQ(id, 0) << "a database that never took part in such a commit";
    std::vector<record::Part> parts(1);
    parts[0].path = killed->Path();
    ASSERT_TRUE(killed->PrepareCommit(id + 1, &parts[0].changes, &parts[0].twin, &error)) << error;
    std::vector<std::string> files;
    ASSERT_TRUE(record::Write(id + 1, parts, &files, &error)) << error;
    ASSERT_TRUE(fileio::ReadWholeFile(files.at(0), &text, &error)) << error;
  }  // gone without its commit
  EXPECT_EQ(UnloadText(*held).find("C009"), std::string::npos);

  ASSERT_TRUE(held->Begin(&error)) << error;
  EXPECT_TRUE(Records(location).empty()) << "the record is removed once its databases have it";
  // The twin counter came with the record: a NOTE inserted now gets a number of its own.
  const std::string root = imsrt::db::KeyPart(dbd.Segment(0), "C009Carol   ", 0);
  EXPECT_TRUE(held->Insert(root + imsrt::db::KeyPart(dbd.Segment(3), "n2  ", held->NextTwin()), 3, "n2  ", &error)) << error;
  ASSERT_TRUE(held->Commit(&error)) << error;
  const std::string expected = "CUSTOMER \"C009Carol   \"\n  NOTE \"n1  \"\n  NOTE \"n2  \"\n";
  EXPECT_NE(UnloadText(*held).find(expected), std::string::npos) << UnloadText(*held);

  // The same record found again (its id is not newer than the database's): nothing applied twice.
  std::ofstream(location + "/commit-1-1-1" + record::kSuffix, std::ios::binary) << text;
  auto again = Database::Open(location, dbd, Database::Mode::Write, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_NE(UnloadText(*again).find(expected), std::string::npos) << UnloadText(*again);
  EXPECT_TRUE(Records(location).empty());

  // A damaged record stops the open, naming it, and stays for a person to look at.
  const std::string damaged = location + "/commit-2-1-1" + record::kSuffix;
  std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 2);
  EXPECT_FALSE(Database::Open(location, dbd, Database::Mode::Write, &error));
  EXPECT_NE(error.find(damaged + " is damaged"), std::string::npos) << error;
  EXPECT_EQ(Records(location), std::vector<std::string>{damaged});
}

}  // namespace
}  // namespace dbtest
