// store_safety_test.cpp - the catalog store and IMSCATIO under other writers, other users and
// damage: a reader sees a whole catalog, a catalog that cannot be read is a failure (never
// "read-only" and never empty), and a read-only catalog stays readable to other users.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "catalog_store.h"
#include "catio_client.h"
#include "temp_dir.h"
#include "test_record.h"

namespace {

using imsrt::store::Error;
using imsrt::store::File;
using imsrt::store::Location;
using imsrt::store::Record;

std::string Name(const char* prefix, int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%05d", prefix, i);
  return name;
}

class StoreSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("IMSRT_MODULE_DIR", IMSRT_DIR, 1);
    entry_ = ResolveCatalogRoutine();
    ASSERT_NE(entry_, nullptr);
    loc_ = dir_.Sub("loc1");
    setenv("IMSLIB", loc_.c_str(), 1);
    setenv("IMSDAT", loc_.c_str(), 1);
    unsetenv("IMSLIB2");
    setenv("IMSCAT_BUSY_TIMEOUT_MS", "20000", 1);
  }

  std::unique_ptr<Location> Open(Location::Mode mode = Location::Mode::Write) {
    Error error;
    auto location = Location::Open(loc_, mode, mode == Location::Mode::Write, &error);
    EXPECT_TRUE(location) << error.message;
    return location;
  }
  // `count` databases named PREFIX00000..., written in one transaction.
  void Fill(Location& location, const char* prefix, int count, bool clearFirst) {
    Error error;
    ASSERT_TRUE(location.CreateFile(File::Databases, &error)) << error.message;
    ASSERT_TRUE(location.Begin(&error)) << error.message;
    if (clearFirst) {
      ASSERT_TRUE(location.Clear(File::Databases, &error)) << error.message;
    }
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(location.Insert(File::Databases, Rec(Name(prefix, i)), &error)) << error.message;
    ASSERT_TRUE(location.Commit(&error)) << error.message;
  }
  std::string Db() const { return loc_ + "/" + imsrt::store::kDatabaseName; }
  // What a raw SQLite connection answers to one pragma.
  std::string Pragma(const char* sql) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open(Db().c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
  }

  CatalogEntry entry_ = nullptr;
  TempDir dir_;
  std::string loc_;
};

// An import replaces every entry while a reader is half way through its list: the reader,
// through the store and through the routine's GMBF/GMBR loop, ends with the catalog as it
// was when its list began, and the next list shows the new one whole. The writer is not held
// off by the reader.
TEST_F(StoreSafetyTest, AReaderDuringAnImportSeesTheCatalogBeforeOrAfterNeverAMix) {
  auto writer = Open();
  ASSERT_TRUE(writer);
  Fill(*writer, "OLD", 3000, false);
  EXPECT_EQ(Pragma("PRAGMA journal_mode"), "wal");

  auto reader = Open(Location::Mode::Read);
  ASSERT_TRUE(reader);
  Error error;
  auto cursor = reader->Members(File::Databases, "", &error);
  ASSERT_TRUE(cursor);
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00") << block.Message();
  ASSERT_EQ(block.Call(entry_, "GMBF", '7'), "00") << block.Message();
  std::set<std::string> seenByStore, seenByRoutine{block.Record(0, 3)};
  for (int i = 0; i < 1500; ++i) {
    auto record = cursor->Next(&error);
    ASSERT_TRUE(record) << error.message;
    seenByStore.insert(std::string(reinterpret_cast<const char*>(record->data()), 3));
    ASSERT_EQ(block.Call(entry_, "GMBR", '7'), "00") << block.Message();
  }
  setenv("IMSCAT_BUSY_TIMEOUT_MS", "0", 1);  // the writer must not wait for the readers
  Fill(*writer, "NEW", 2000, true);
  setenv("IMSCAT_BUSY_TIMEOUT_MS", "20000", 1);

  int storeRows = 1500, routineRows = 1501;
  while (auto record = cursor->Next(&error)) {
    seenByStore.insert(std::string(reinterpret_cast<const char*>(record->data()), 3));
    ++storeRows;
  }
  EXPECT_EQ(error.status, "") << error.message;
  while (block.Call(entry_, "GMBR", '7') == "00") {
    seenByRoutine.insert(block.Record(0, 3));
    ++routineRows;
  }
  EXPECT_EQ(block.Status(), "10") << block.Message();
  EXPECT_EQ(seenByStore, std::set<std::string>{"OLD"});
  EXPECT_EQ(storeRows, 3000);
  EXPECT_EQ(seenByRoutine, std::set<std::string>{"OLD"});
  EXPECT_EQ(routineRows, 3000);
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');

  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00");
  int fresh = 0;
  for (std::string s = block.Call(entry_, "GMBF", '7'); s == "00"; s = block.Call(entry_, "GMBR", '7')) {
    EXPECT_EQ(block.Record(0, 3), "NEW");
    ++fresh;
  }
  EXPECT_EQ(fresh, 2000);
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
}

// A rollback journal left by a writer killed half way must be rolled back before the catalog
// can be read; on a read-only location nobody can, so opening it is a failure (93), not the
// "84 read-only" that lets readers go on. Where it can be written, the next opener rolls the
// journal back and the catalog is whole.
TEST_F(StoreSafetyTest, AHotJournalOnAReadOnlyLocationIsAFailureNotReadOnly) {
  {
    auto location = Open();
    ASSERT_TRUE(location);
    Fill(*location, "DB", 10, false);
  }
  ASSERT_EQ(Pragma("PRAGMA journal_mode=DELETE"), "delete");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(Db().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA cache_size=8; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n"
                 " WHERE i<20000) INSERT INTO entries SELECT 7, randomblob(8), zeroblob(256) FROM n;",
                 nullptr, nullptr, nullptr);
    _exit(0);  // killed in the middle of its transaction: the journal stays
  }
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(std::filesystem::exists(Db() + "-journal"));

  ASSERT_EQ(chmod(loc_.c_str(), 0555), 0);
  Error error;
  EXPECT_FALSE(Location::Open(loc_, Location::Mode::Read, false, &error));
  EXPECT_EQ(error.status, "93");
  EXPECT_NE(error.message.find("recovery"), std::string::npos) << error.message;
  CatalogBlock block;
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "93") << block.Message();
  EXPECT_EQ(block.Call(entry_, "OINP", '7'), "93") << block.Message();

  ASSERT_EQ(chmod(loc_.c_str(), 0755), 0);
  auto location = Open();
  ASSERT_TRUE(location);
  auto cursor = location->Records(File::Databases, "", &error);
  ASSERT_TRUE(cursor) << error.message;
  int rows = 0;
  while (cursor->Next(&error)) ++rows;
  EXPECT_EQ(rows, 10) << "the interrupted write was rolled back";
}

// A location directory removed while a conversation has its catalog open, and then opened
// again: both are failures with a message (9x), never "read-only".
TEST_F(StoreSafetyTest, AVanishedLocationIsAFailureNotReadOnly) {
  {
    auto location = Open();
    ASSERT_TRUE(location);
    Fill(*location, "DB", 3, false);
  }
  CatalogBlock block;
  ASSERT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "00") << block.Message();
  std::filesystem::remove_all(loc_);
  block.SetRecord("NEWDB   D");
  const std::string status = block.Call(entry_, "ISRT", '7', "", 1);
  EXPECT_EQ(status[0], '9') << status << " " << block.Message();
  EXPECT_EQ(block.Message().find("read-only"), std::string::npos) << block.Message();
  block.Call(entry_, "CLOS", '7');
  block.Call(entry_, "CANC", '7');
  EXPECT_EQ(block.Call(entry_, "OPEN", '7', "", 1), "93");
  EXPECT_NE(block.Message().find("does not exist"), std::string::npos) << block.Message();
}

// SQLite refuses paths beyond its limit; the store says so before it tries.
TEST_F(StoreSafetyTest, APathLongerThanSQLiteTakesIsRefusedSayingSo) {
  std::string deep = dir_.path();
  while (deep.size() < 520) deep += "/" + std::string(60, 'd');
  std::filesystem::create_directories(deep);
  Error error;
  EXPECT_FALSE(Location::Open(deep, Location::Mode::Write, true, &error));
  EXPECT_EQ(error.status, "93");
  EXPECT_NE(error.message.find("characters long"), std::string::npos) << error.message;
  EXPECT_NE(error.message.find("at most"), std::string::npos) << error.message;
}

// A catalog that others may not write (its directory read-only to them) stays readable to
// them: through the log its writers keep beside it, and, for a copy without that log, as a
// file that nobody changes.
TEST_F(StoreSafetyTest, AReadOnlyCatalogIsReadableByAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to read as another user";
  {
    auto location = Open();
    ASSERT_TRUE(location);
    Fill(*location, "DB", 5, false);
  }
  const std::string copy = dir_.Sub("copy");
  std::filesystem::copy_file(Db(), copy + "/" + imsrt::store::kDatabaseName);
  for (const std::string& path : {dir_.path(), loc_, copy}) chmod(path.c_str(), 0755);
  for (const std::string& path : {Db(), Db() + "-wal", Db() + "-shm", copy + "/" + imsrt::store::kDatabaseName})
    chmod(path.c_str(), 0644);

  for (const std::string& where : {loc_, copy}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      Error error;
      auto location = Location::Open(where, Location::Mode::Read, false, &error);
      if (!location) _exit(11);
      if (!location->ReadOnly()) _exit(12);
      auto cursor = location->Records(File::Databases, "", &error);
      int rows = 0;
      while (cursor && cursor->Next(&error)) ++rows;
      _exit(rows == 5 && error.status.empty() ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where << ": step " << WEXITSTATUS(status);
  }
}

}  // namespace
