// commit_record_test.cpp - the record of a commit point over several databases, rolled
// forward into a database a program already had open (at its next write lock or read),
// never twice, and a damaged one refused.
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

TEST_F(DbTest, ACommitRecordIsRolledForwardOnceIntoADatabaseAlreadyOpen) {
  const auto dbd = Generate(kShopDbd);
  auto held = ZeroLoaded(dbd);
  std::string error;
  auto reader = Database::Open(location, dbd, Database::Mode::Read, &error);
  ASSERT_TRUE(reader) << error;
  const auto root = [&](const std::string& data) { return imsrt::db::KeyPart(dbd.Segment(0), data, 0); };
  // A program that wrote its record and was killed before this database committed: a root
  // and an unkeyed NOTE under it (which takes a twin number). The record's text.
  const auto killedInItsCommit = [&](const std::string& customer) {
    std::string text;
    auto killed = Database::Open(location, dbd, Database::Mode::Write, &error);
    EXPECT_TRUE(killed) << error;
    killed->KeepChanges(true);
    EXPECT_TRUE(killed->Begin(&error)) << error;
    EXPECT_TRUE(killed->Insert(root(customer), 0, customer, &error)) << error;
    EXPECT_TRUE(killed->Insert(root(customer) + imsrt::db::KeyPart(dbd.Segment(3), "n1  ", killed->NextTwin()), 3, "n1  ", &error))
        << error;
    std::int64_t id = 0;
    EXPECT_TRUE(killed->CommitId(&id, &error)) << error;
    std::vector<record::Part> parts(1);
    parts[0].path = killed->Path();
    EXPECT_TRUE(killed->PrepareCommit(id + 1, &parts[0].changes, &parts[0].twin, &error)) << error;
    std::vector<std::string> files;
    EXPECT_TRUE(record::Write(id + 1, parts, &files, &error)) << error;
    EXPECT_TRUE(fileio::ReadWholeFile(files.at(0), &text, &error)) << error;
    return text;  // the database goes without its commit
  };

  // The holder's next write lock completes it.
  const std::string text = killedInItsCommit("C009Carol   ");
  EXPECT_EQ(UnloadText(*held).find("C009"), std::string::npos);
  ASSERT_TRUE(held->Begin(&error)) << error;
  EXPECT_TRUE(Records(location).empty()) << "the record is removed once its databases have it";
  // The twin counter came with the record: a NOTE inserted now gets a number of its own.
  EXPECT_TRUE(held->Insert(root("C009Carol   ") + imsrt::db::KeyPart(dbd.Segment(3), "n2  ", held->NextTwin()), 3, "n2  ",
                           &error))
      << error;
  ASSERT_TRUE(held->Commit(&error)) << error;
  const std::string carol = "CUSTOMER \"C009Carol   \"\n  NOTE \"n1  \"\n  NOTE \"n2  \"\n";
  EXPECT_NE(UnloadText(*held).find(carol), std::string::npos) << UnloadText(*held);

  // A reader's next snapshot completes the next one first.
  killedInItsCommit("C010Dave    ");
  ASSERT_TRUE(reader->BeginRead(&error)) << error;
  EXPECT_NE(UnloadText(*reader).find("C010"), std::string::npos);
  ASSERT_TRUE(reader->Commit(&error)) << error;
  EXPECT_TRUE(Records(location).empty());

  // The first record found again (its id is not newer than the database's): nothing applied twice.
  std::ofstream(location + "/commit-1-1-1" + record::kSuffix, std::ios::binary) << text;
  auto again = Database::Open(location, dbd, Database::Mode::Write, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_NE(UnloadText(*again).find(carol), std::string::npos) << UnloadText(*again);
  EXPECT_TRUE(Records(location).empty());

  // A damaged record stops the open, naming it, and stays for a person to look at.
  const std::string damaged = location + "/commit-9-1-1" + record::kSuffix;
  std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 2);
  EXPECT_FALSE(Database::Open(location, dbd, Database::Mode::Write, &error));
  EXPECT_NE(error.find(damaged + " is damaged"), std::string::npos) << error;
  EXPECT_EQ(Records(location), std::vector<std::string>{damaged});
}

}  // namespace
}  // namespace dbtest
