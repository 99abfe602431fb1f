// imscat_copy_test.cpp - imscat copy between a directory and a PostgreSQL schema, run as a
// person runs it: a round trip is identical record for record, and a destination that holds
// records, or a location with a password, is refused with nothing written.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "catalog_store.h"
#include "pg_test_server.h"
#include "temp_dir.h"

extern char** environ;

namespace {

using namespace imsrt::store;

struct Outcome {
  int status = -1;
  std::string out;  // standard output and error together
};

Outcome Imscat(const TempDir& scratch, const std::vector<std::string>& args) {
  const std::string log = scratch.path() + "/imscat.out";
  std::vector<char*> argv{const_cast<char*>(IMSCAT_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  Outcome outcome;
  if (posix_spawn(&pid, IMSCAT_PATH, &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  outcome.out = text.str();
  return outcome;
}

// Every record of every file of a location, in order, as text: the file, then each member or
// entry record followed by its object records.
std::vector<std::string> Everything(const std::string& where) {
  std::vector<std::string> all;
  Error error;
  auto location = Location::Open(where, Location::Mode::Read, false, &error);
  EXPECT_TRUE(location) << error.message;
  if (!location) return all;
  for (int f = 1; f <= 7; ++f) {
    const File file = static_cast<File>(f);
    if (!location->FilePresent(file, &error)) continue;
    all.push_back(std::string("file ") + FileName(file));
    auto cursor = location->Members(file, "", &error);
    while (const Record* record = cursor->Step(&error)) {
      all.emplace_back(record->begin(), record->end());
      if (IsGensFile(file))
        for (const Record& object : location->Objects(file, RecordKey(file, *record), &error))
          all.emplace_back(object.begin(), object.end());
    }
    EXPECT_EQ(error.status, "") << error.message;
  }
  return all;
}

class ImscatCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!schemas_.Start(&why)) GTEST_SKIP() << why;
    server_ = schemas_.New();
    source_ = dir_.Sub("source");
    for (const char* sample : {"CYCLEDB.dbd", "CYCLEIX.dbd", "CYSVCPSB.psb", "CYSVCMFS.mfs"}) {
      const Outcome gen = Imscat(dir_, {"gen", "--location", source_, std::string(SAMPLES_DIR) + "/" + sample});
      ASSERT_EQ(gen.status, 0) << gen.out;
    }
    ASSERT_EQ(Imscat(dir_, {"put", "printer", "LT1", "P2", "--location", source_}).status, 0);
    ASSERT_EQ(Imscat(dir_, {"put", "database", "CYCLEDB", "--location", source_}).status, 0);
  }
  TempDir dir_;
  pgtest::Schemas schemas_;
  std::string server_, source_;
};

TEST_F(ImscatCopyTest, ARoundTripThroughTheServerIsIdenticalRecordForRecord) {
  const std::vector<std::string> before = Everything(source_);
  ASSERT_GT(before.size(), 20u);
  Outcome there = Imscat(dir_, {"copy", "--from", source_, "--to", server_});
  ASSERT_EQ(there.status, 0) << there.out;
  EXPECT_EQ(Everything(server_), before);
  const std::string back = dir_.Sub("back");
  Outcome again = Imscat(dir_, {"copy", "--from", server_, "--to", back});
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(Everything(back), before) << "generation dates and every byte kept";
}

// Refused, with the reason and nothing written: a destination that already holds records
// (the other location's catalog would be mixed into it), a password in a location.
TEST_F(ImscatCopyTest, ACopyOverRecordsOrWithAPasswordIsRefused) {
  ASSERT_EQ(Imscat(dir_, {"copy", "--from", source_, "--to", server_}).status, 0);
  const std::vector<std::string> server = Everything(server_);
  const std::string other = dir_.Sub("other");
  ASSERT_EQ(Imscat(dir_, {"put", "printer", "LT9", "P2", "--location", other}).status, 0);
  Outcome over = Imscat(dir_, {"copy", "--from", other, "--to", server_});
  EXPECT_EQ(over.status, 8) << over.out;
  EXPECT_NE(over.out.find("already holds"), std::string::npos) << over.out;
  EXPECT_EQ(Everything(server_), server);

  std::string withPassword = server_;
  withPassword.insert(withPassword.find("://") + 3, "imstest:s3cret@");
  Outcome secret = Imscat(dir_, {"copy", "--from", source_, "--to", withPassword});
  EXPECT_NE(secret.status, 0);
  EXPECT_NE(secret.out.find("names a password"), std::string::npos) << secret.out;
  EXPECT_EQ(secret.out.find("s3cret"), std::string::npos) << secret.out;
}

}  // namespace
