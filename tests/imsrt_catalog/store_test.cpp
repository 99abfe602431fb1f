// store_test.cpp - the catalog store on real SQLite databases in temporary directories and in
// fresh schemas of the private PostgreSQL server: the same tests against both stores.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_store.h"
#include "server_location.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "pg_test_server.h"
#include "temp_dir.h"
#include "test_record.h"

using namespace imsrt::store;

namespace {

std::string Text(const Record& record, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(record.data()) + offset, width);
}

std::vector<std::string> Keys(File file, Cursor* cursor, std::size_t width = 8) {
  std::vector<std::string> keys;
  Error error;
  while (auto record = cursor->Next(&error)) keys.push_back(Text(*record, 0, width));
  EXPECT_EQ(error.status, "") << error.message;
  (void)file;
  return keys;
}

// A location of one store: a temporary directory, or a fresh schema on the test server
// (dropped afterwards).
class StoreFixture : public ::testing::Test {
 protected:
  void Use(const std::string& store) {
    if (store == "postgresql") {
      std::string why;
      if (!schemas_.Start(&why)) GTEST_SKIP() << why;
      server_ = schemas_.Server();
      where_ = schemas_.New();
      schema_ = schemas_.Last();
    } else {
      where_ = dir_.path();
    }
  }
  std::unique_ptr<Location> OpenNew() {
    Error error;
    auto location = Location::Open(where_, Location::Mode::Write, true, &error);
    EXPECT_NE(location, nullptr) << error.message;
    return location;
  }
  TempDir dir_;
  pgtest::Schemas schemas_;
  std::string server_, schema_, where_;
};

class StoreTest : public StoreFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { Use(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// What only a server's catalog has: its URI, its roles, its connection.
class ServerStoreTest : public StoreFixture {
 protected:
  void SetUp() override { Use("postgresql"); }
};

// What only a directory's catalog has: its file, its permission bits.
class DirectoryStoreTest : public StoreFixture {
 protected:
  void SetUp() override { Use("sqlite"); }
};

TEST_P(StoreTest, EntriesKeepKeyOrderAndRejectDuplicatesAndMissingKeys) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  EXPECT_FALSE(location->FilePresent(File::Databases, &error));
  EXPECT_FALSE(location->Insert(File::Databases, Rec("CUSTDB  D"), &error));
  EXPECT_EQ(error.status, "35");
  ASSERT_TRUE(location->CreateFile(File::Databases, &error)) << error.message;
  ASSERT_TRUE(location->CreateFile(File::Databases, &error)) << "present already is success";
  EXPECT_FALSE(location->FilePresent(File::Printers, &error));

  for (const char* name : {"ORDERS  ", "CUSTDB  ", "ACCOUNTS"})
    ASSERT_TRUE(location->Insert(File::Databases, Rec(std::string(name) + "H"), &error))
        << error.message;
  EXPECT_FALSE(location->Insert(File::Databases, Rec("CUSTDB  N"), &error));
  EXPECT_EQ(error.status, "22");
  EXPECT_NE(error.message.find("CUSTDB"), std::string::npos) << error.message;

  auto cursor = location->Records(File::Databases, "", &error);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(Keys(File::Databases, cursor.get()),
            (std::vector<std::string>{"ACCOUNTS", "CUSTDB  ", "ORDERS  "}));
  cursor = location->Records(File::Databases, "B", &error);
  EXPECT_EQ(Keys(File::Databases, cursor.get()),
            (std::vector<std::string>{"CUSTDB  ", "ORDERS  "}));

  auto got = location->Get(File::Databases, "CUSTDB", &error);
  ASSERT_TRUE(got);
  EXPECT_EQ(Text(*got, 8, 1), "H") << "the first insert is kept";
  EXPECT_FALSE(location->Get(File::Databases, "NOSUCH", &error));
  EXPECT_EQ(error.status, "") << "not found is no error";

  ASSERT_TRUE(location->Replace(File::Databases, "CUSTDB  ", Rec("CUSTDB  U"), &error));
  EXPECT_EQ(Text(*location->Get(File::Databases, "CUSTDB  ", &error), 8, 1), "U");
  EXPECT_FALSE(location->Replace(File::Databases, "NOSUCH  ", Rec("NOSUCH  U"), &error));
  EXPECT_EQ(error.status, "23");
  EXPECT_FALSE(location->Delete(File::Databases, "NOSUCH  ", &error));
  EXPECT_EQ(error.status, "23");
  ASSERT_TRUE(location->Delete(File::Databases, "ORDERS  ", &error));
  EXPECT_FALSE(location->Get(File::Databases, "ORDERS  ", &error));
}

TEST_P(StoreTest, WritesStampTheGenerationAndKeepUninterpretedBytes) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::Printers, &error));
  Record record = Rec("LTERM1  P2");
  for (std::size_t i = 26; i < kRecordSize; ++i) record[i] = static_cast<unsigned char>(i * 7);
  ASSERT_TRUE(location->Insert(File::Printers, record, &error)) << error.message;
  auto got = location->Get(File::Printers, "LTERM1  ", &error);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::memcmp(got->data() + 26, record.data() + 26, kRecordSize - 26), 0);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%Y%m%d", &local);
  EXPECT_EQ(Text(*got, 10, 8), today);
  for (char c : Text(*got, 18, 8)) EXPECT_TRUE(c >= '0' && c <= '9') << Text(*got, 18, 8);
}

TEST_P(StoreTest, TransactionsAreKeyedByProgramForBatchAndDliAndByTransactionOtherwise) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::Transactions, &error));
  //                     type trans   psb     program
  ASSERT_TRUE(location->Insert(File::Transactions, Rec("MPP TRANA   PSBA    PGMZ    "), &error));
  ASSERT_TRUE(location->Insert(File::Transactions, Rec("BMP TRANB   PSBB    PGMB    "), &error));
  ASSERT_TRUE(location->Insert(File::Transactions, Rec("DLI         PSBC    PGMC    "), &error))
      << error.message;
  EXPECT_TRUE(location->Get(File::Transactions, "TRANA", &error));
  EXPECT_TRUE(location->Get(File::Transactions, "PGMB", &error));
  EXPECT_FALSE(location->Get(File::Transactions, "TRANB", &error));
  EXPECT_FALSE(location->Insert(File::Transactions, Rec("MPP PGMB    PSBX    PGMX    "), &error));
  EXPECT_EQ(error.status, "22");
  // A change of program type moves the entry to its new key.
  ASSERT_TRUE(location->Replace(File::Transactions, "PGMB", Rec("MPP TRANB   PSBB    PGMB    "),
                                &error))
      << error.message;
  EXPECT_FALSE(location->Get(File::Transactions, "PGMB", &error));
  EXPECT_TRUE(location->Get(File::Transactions, "TRANB", &error));
  EXPECT_FALSE(location->Insert(File::Transactions, Rec("MPP         PSBX    PGMX    "), &error));
  EXPECT_EQ(error.status, "95") << "a blank key cannot be stored";
}

TEST_P(StoreTest, GensFilesKeepMembersByNameAndObjectsInGeneratedOrder) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::DbdGens, &error));
  ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("ZDBD"),
                                  {Rec("ZDBD     ROOT"), Rec("ZDBD     CHILD")}, &error))
      << error.message;
  ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("ADBD"),
                                  {Rec("ADBD     SEGZ"), Rec("ADBD     SEGA"), Rec("ADBD     SEGM")},
                                  &error));
  auto records = location->Records(File::DbdGens, "", &error);
  ASSERT_TRUE(records);
  EXPECT_EQ(Keys(File::DbdGens, records.get(), 13),
            (std::vector<std::string>{"ADBD     SEGZ", "ADBD     SEGA", "ADBD     SEGM",
                                      "ZDBD     ROOT", "ZDBD     CHIL"}));
  auto members = location->Members(File::DbdGens, "", &error);
  EXPECT_EQ(Keys(File::DbdGens, members.get()), (std::vector<std::string>{"ADBD    ", "ZDBD    "}));
  EXPECT_EQ(location->Objects(File::DbdGens, "ZDBD", &error).size(), 2u);
  EXPECT_FALSE(Text(*location->Get(File::DbdGens, "ZDBD", &error), 98, 8) == "        ")
      << "the member record carries its generation date";

  // Generating again replaces the objects; deleting removes them.
  ASSERT_TRUE(location->PutObject(File::DbdGens, Rec("ADBD"), {Rec("ADBD     ONLY")}, &error));
  EXPECT_EQ(location->Objects(File::DbdGens, "ADBD", &error).size(), 1u);
  EXPECT_FALSE(location->PutObject(File::DbdGens, Rec("BDBD"), {Rec("XDBD     SEG")}, &error));
  EXPECT_EQ(error.status, "95");
  ASSERT_TRUE(location->Delete(File::DbdGens, "ZDBD", &error));
  EXPECT_TRUE(location->Objects(File::DbdGens, "ZDBD", &error).empty());
  ASSERT_TRUE(location->Reorganize(File::DbdGens, &error)) << error.message;
  records = location->Records(File::DbdGens, "", &error);
  EXPECT_EQ(Keys(File::DbdGens, records.get(), 13), (std::vector<std::string>{"ADBD     ONLY"}));
}

TEST_P(StoreTest, TransactionsLandTogetherOrNotAtAll) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::Databases, &error));
  ASSERT_TRUE(location->Begin(&error));
  ASSERT_TRUE(location->Insert(File::Databases, Rec("ONE"), &error));
  location->Rollback();
  EXPECT_FALSE(location->Get(File::Databases, "ONE", &error));
  ASSERT_TRUE(location->Begin(&error));
  ASSERT_TRUE(location->Insert(File::Databases, Rec("ONE"), &error));
  ASSERT_TRUE(location->Insert(File::Databases, Rec("TWO"), &error));
  ASSERT_TRUE(location->Commit(&error)) << error.message;
  location.reset();
  Error openError;
  auto again = Location::Open(where_, Location::Mode::Read, false, &openError);
  ASSERT_TRUE(again) << openError.message;
  EXPECT_TRUE(again->Get(File::Databases, "TWO", &error));
  EXPECT_FALSE(again->Insert(File::Databases, Rec("THREE"), &error));
  EXPECT_EQ(error.status, "94") << "a location opened for reading takes no writes";
}

TEST_F(DirectoryStoreTest, OpenFailsClearlyOnMissingDamagedAndForeignFiles) {
  Error error;
  EXPECT_FALSE(Location::Open(dir_.path(), Location::Mode::Write, false, &error));
  EXPECT_EQ(error.status, "35");
  EXPECT_FALSE(Location::Open(dir_.path() + "/nowhere", Location::Mode::Write, true, &error));
  EXPECT_EQ(error.status, "93") << "a missing directory is no place to make a catalog";
  EXPECT_NE(error.message.find("does not exist or is not a directory: " + dir_.path() + "/nowhere"), std::string::npos) << error.message;

  const std::string db = dir_.path() + "/" + kDatabaseName;
  std::ofstream(db) << "this is not a database at all, just some text that is long enough....."
                       "..........................................................";
  EXPECT_FALSE(Location::Open(dir_.path(), Location::Mode::Write, true, &error));
  EXPECT_EQ(error.status, "92");
  EXPECT_NE(error.message.find(db), std::string::npos) << error.message;
}

TEST_F(DirectoryStoreTest, ReadOnlyDirectoryOrFileOpensForReadingEvenForRoot) {
  {
    auto location = OpenNew();
    ASSERT_TRUE(location);
    Error error;
    ASSERT_TRUE(location->CreateFile(File::Databases, &error));
    ASSERT_TRUE(location->Insert(File::Databases, Rec("CUSTDB"), &error));
  }
  const std::string db = dir_.path() + "/" + kDatabaseName;
  for (const std::string& path : {dir_.path(), db}) {
    ASSERT_EQ(chmod(path.c_str(), path == db ? 0444 : 0555), 0);
    Error error;
    auto location = Location::Open(dir_.path(), Location::Mode::Write, true, &error);
    ASSERT_TRUE(location) << error.message;
    EXPECT_TRUE(location->ReadOnly()) << path;
    EXPECT_TRUE(location->Get(File::Databases, "CUSTDB", &error));
    EXPECT_FALSE(location->Insert(File::Databases, Rec("NEWDB"), &error));
    EXPECT_EQ(error.status, "84");
    ASSERT_EQ(chmod(path.c_str(), path == db ? 0644 : 0755), 0);
  }
}

// Names K0000 to K(n-1), so that key order is number order.
std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "K%04d   ", i);
  return name;
}

// A cursor reads ahead; walks longer than a read-ahead batch must still follow every write of
// the same location made between two steps: a record inserted ahead of the position, one
// deleted ahead of it, one replaced ahead of it, and writes inside an open transaction.
TEST_P(StoreTest, ACursorSeesWritesMadeBetweenItsSteps) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::Databases, &error));
  ASSERT_TRUE(location->Begin(&error));
  for (int i = 0; i < 5000; i += 2)
    ASSERT_TRUE(location->Insert(File::Databases, Rec(Numbered(i) + "A"), &error)) << error.message;
  ASSERT_TRUE(location->Commit(&error));

  auto cursor = location->Records(File::Databases, "", &error);
  ASSERT_TRUE(cursor);
  std::vector<std::string> seen;
  auto step = [&] {
    auto record = cursor->Next(&error);
    EXPECT_EQ(error.status, "") << error.message;
    if (record) seen.push_back(Text(*record, 0, 9));
    return record.has_value();
  };
  ASSERT_TRUE(step());                                                    // K0000
  ASSERT_TRUE(location->Insert(File::Databases, Rec(Numbered(1) + "A"), &error));
  ASSERT_TRUE(location->Delete(File::Databases, Numbered(2), &error));
  ASSERT_TRUE(location->Replace(File::Databases, Numbered(4), Rec(Numbered(4) + "R"), &error));
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(step());
  ASSERT_TRUE(location->Begin(&error));
  ASSERT_TRUE(location->Insert(File::Databases, Rec(Numbered(4001) + "T"), &error));
  ASSERT_TRUE(location->Delete(File::Databases, Numbered(4002), &error));
  while (step()) {
  }
  location->Rollback();

  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "K0000   A");
  EXPECT_EQ(seen[1], "K0001   A") << "inserted ahead of the position";
  EXPECT_EQ(seen[2], "K0004   R") << "K0002 was deleted, K0004 replaced";
  std::set<std::string> keys;
  for (const std::string& text : seen) keys.insert(text.substr(0, 8));
  EXPECT_EQ(keys.size(), seen.size()) << "no record twice";
  EXPECT_TRUE(keys.count(Numbered(4001))) << "written inside the open transaction";
  EXPECT_FALSE(keys.count(Numbered(4002)));
  EXPECT_EQ(seen.size(), 2500u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// Object records are walked member by member across read-ahead batches, in generated order.
TEST_P(StoreTest, ObjectRecordsOfManyMembersComeInMemberAndGeneratedOrder) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::PsbGens, &error));
  std::vector<std::string> expected;
  for (int m = 39; m >= 0; --m) {
    char name[16];
    std::snprintf(name, sizeof name, "PSB%02d   ", m);
    std::vector<Record> objects;
    for (int k = 0; k < 7; ++k) {
      const std::string text = std::string(name) + " PCB" + std::to_string(6 - k);
      objects.push_back(Rec(text));
    }
    ASSERT_TRUE(location->PutObject(File::PsbGens, Rec(name), objects, &error)) << error.message;
  }
  for (int m = 0; m < 40; ++m)
    for (int k = 0; k < 7; ++k) {
      char text[32];
      std::snprintf(text, sizeof text, "PSB%02d    PCB%d", m, 6 - k);
      expected.push_back(text);
    }
  auto records = location->Records(File::PsbGens, "", &error);
  ASSERT_TRUE(records);
  EXPECT_EQ(Keys(File::PsbGens, records.get(), 13), expected);
  records = location->Records(File::PsbGens, "PSB38", &error);
  ASSERT_TRUE(records);
  EXPECT_EQ(Keys(File::PsbGens, records.get(), 13),
            std::vector<std::string>(expected.end() - 14, expected.end()));
}

// A cursor kept open between steps, even half way through a long walk, leaves the database
// free for a writer on another connection, which other processes use.
TEST_F(DirectoryStoreTest, ACursorBetweenStepsDoesNotHoldOffOtherWriters) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::Databases, &error));
  ASSERT_TRUE(location->Begin(&error));
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(location->Insert(File::Databases, Rec(Numbered(i)), &error));
  ASSERT_TRUE(location->Commit(&error));
  auto cursor = location->Records(File::Databases, "", &error);
  ASSERT_TRUE(cursor);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(cursor->Next(&error));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() + "/" + kDatabaseName).c_str(), &other), SQLITE_OK);
  sqlite3_busy_timeout(other, 0);
  EXPECT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM entries WHERE key>=CAST('K2000' AS BLOB);"
                                " COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  int rest = 0;
  while (cursor->Next(&error)) ++rest;
  EXPECT_EQ(error.status, "") << error.message;
  EXPECT_GE(rest, 1900);
  EXPECT_LE(rest, 2900);
}

// Within a transaction a file found present is not asked for again; a file created in a
// transaction that is rolled back is gone again, for this connection and for the next one.
TEST_P(StoreTest, FilePresenceFollowsTheTransaction) {
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->Begin(&error));
  ASSERT_TRUE(location->CreateFile(File::Printers, &error)) << error.message;
  ASSERT_TRUE(location->Insert(File::Printers, Rec("LT1     P2"), &error)) << error.message;
  ASSERT_TRUE(location->Insert(File::Printers, Rec("LT2     P2"), &error)) << error.message;
  location->Rollback();
  EXPECT_FALSE(location->FilePresent(File::Printers, &error));
  EXPECT_FALSE(location->Insert(File::Printers, Rec("LT3     P2"), &error));
  EXPECT_EQ(error.status, "35");
  ASSERT_TRUE(location->Begin(&error));
  EXPECT_FALSE(location->Insert(File::Printers, Rec("LT3     P2"), &error));
  EXPECT_EQ(error.status, "35") << "nothing is remembered from the rolled-back transaction";
  ASSERT_TRUE(location->CreateFile(File::Printers, &error));
  ASSERT_TRUE(location->Insert(File::Printers, Rec("LT3     P2"), &error)) << error.message;
  ASSERT_TRUE(location->Commit(&error));
  Error openError;
  auto again = Location::Open(where_, Location::Mode::Read, false, &openError);
  ASSERT_TRUE(again) << openError.message;
  EXPECT_TRUE(again->Get(File::Printers, "LT3", &error));
  EXPECT_FALSE(again->Get(File::Printers, "LT1", &error));
}

// A location never holds a password; one that does, or names no schema, is refused before
// any connection, and the message does not repeat the password.
TEST_F(ServerStoreTest, OpenRefusesAPasswordOrAMissingSchemaAndSaysWhy) {
  const std::string host = server_.substr(server_.find('?'));
  const struct {
    std::string uri;
    std::string says;
  } cases[] = {
      {"postgresql://imstest:s3cret@" + host.substr(1) + "&options=-csearch_path%3Dx", "names a password"},
      {where_ + "&password=s3cret", "names a password"},
      {server_, "names no schema"},
      {"postgresql://[::1", "not a usable PostgreSQL connection URI"},
  };
  for (const auto& c : cases) {
    Error error;
    EXPECT_FALSE(Location::Open(c.uri, Location::Mode::Write, true, &error)) << c.uri;
    EXPECT_EQ(error.status, "93") << c.uri;
    EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
    EXPECT_EQ(error.message.find("s3cret"), std::string::npos) << error.message;
  }
  EXPECT_EQ(ShownLocation("postgresql://ann:s3cret@imshost/team?password=s3cret&sslmode=require"),
            "postgresql://ann@imshost/team?sslmode=require");
  EXPECT_EQ(ShownLocation("/home/ann/ims:s3cret@x"), "/home/ann/ims:s3cret@x") << "a directory is shown as it is";
}

// Without init there is no catalog; one of a newer format is refused, not written over.
TEST_F(ServerStoreTest, NoCatalogBeforeInitAndANewerFormatIsRefused) {
  Error error;
  EXPECT_FALSE(Location::Open(where_, Location::Mode::Write, false, &error));
  EXPECT_EQ(error.status, "35") << error.message;
  EXPECT_NE(error.message.find("PostgreSQL server"), std::string::npos) << error.message;
  ASSERT_TRUE(OpenNew());
  pgtest::Admin admin(server_);
  ASSERT_EQ(admin.Sql("UPDATE " + pgtest::Quoted(schema_) + ".imscat_version SET version=2"), "");
  EXPECT_FALSE(Location::Open(where_, Location::Mode::Write, true, &error));
  EXPECT_EQ(error.status, "92");
  EXPECT_NE(error.message.find("format version 2"), std::string::npos) << error.message;
}

// A role that may only SELECT makes a read-only location: reads answer, writes say "84".
TEST_F(ServerStoreTest, ASelectOnlyRoleMakesAReadOnlyLocation) {
  {
    auto location = OpenNew();
    ASSERT_TRUE(location);
    Error error;
    ASSERT_TRUE(location->CreateFile(File::Databases, &error));
    ASSERT_TRUE(location->Insert(File::Databases, Rec("CUSTDB"), &error));
  }
  pgtest::Admin admin(server_);
  const std::string role = "reader_" + std::to_string(getpid());
  const std::string uri = pgtest::ReaderUri(admin, where_, schema_, role);
  Error error;
  auto location = Location::Open(uri, Location::Mode::Write, true, &error);
  ASSERT_TRUE(location) << error.message;
  EXPECT_TRUE(location->ReadOnly());
  EXPECT_TRUE(location->Get(File::Databases, "CUSTDB", &error)) << error.message;
  EXPECT_FALSE(location->Insert(File::Databases, Rec("NEWDB"), &error));
  EXPECT_EQ(error.status, "84");
  location.reset();
  pgtest::DropRole(admin, role);
}

// A wrong password and an unreachable server fail the open with the server's reason.
TEST_F(ServerStoreTest, AWrongPasswordOrNoServerSaysSoAtOpen) {
  pgtest::Admin admin(server_);
  admin.Sql("DO $$BEGIN CREATE ROLE imspass LOGIN PASSWORD 'right'; EXCEPTION WHEN duplicate_object THEN NULL; END$$");
  std::string uri = where_;
  uri.replace(uri.find("user=imstest"), 12, "user=imspass");
  const std::string passfile = dir_.path() + "/pgpass";
  std::ofstream(passfile) << "*:*:*:imspass:wrong\n";
  ASSERT_EQ(chmod(passfile.c_str(), 0600), 0);
  setenv("PGPASSFILE", passfile.c_str(), 1);
  Error error;
  EXPECT_FALSE(Location::Open(uri, Location::Mode::Write, true, &error));
  EXPECT_EQ(error.status, "93");
  EXPECT_NE(error.message.find("password authentication failed"), std::string::npos) << error.message;
  EXPECT_EQ(error.message.find("wrong"), std::string::npos) << error.message;
  std::ofstream(passfile) << "*:*:*:imspass:right\n";
  EXPECT_FALSE(Location::Open(uri, Location::Mode::Read, false, &error));
  EXPECT_EQ(error.status, "35") << "connected, and found no catalog: " << error.message;
  unsetenv("PGPASSFILE");

  const std::string nowhere = "postgresql:///postgres?host=" + dir_.path() + "&user=imstest&options=-csearch_path%3Dx";
  EXPECT_FALSE(Location::Open(nowhere, Location::Mode::Write, true, &error));
  EXPECT_EQ(error.status, "93");
  EXPECT_EQ(error.message.find("cannot connect: "), 0u) << error.message;
  EXPECT_NE(error.message.find("PostgreSQL server " + dir_.path()), std::string::npos) << error.message;
}

// The server ends the connection in the middle of a transaction: the commit fails with a
// status naming the server, nothing of the transaction is there, and a new open goes on.
TEST_F(ServerStoreTest, ALostConnectionFailsNamingTheServerAndWritesNothingHalf) {
  where_ = pgtest::Tagged(where_);
  auto location = OpenNew();
  ASSERT_TRUE(location);
  Error error;
  ASSERT_TRUE(location->CreateFile(File::Databases, &error));
  ASSERT_TRUE(location->Begin(&error));
  ASSERT_TRUE(location->Insert(File::Databases, Rec("ONE"), &error));
  EXPECT_EQ(pgtest::EndConnections(server_, where_), "1");
  EXPECT_FALSE(location->Insert(File::Databases, Rec("TWO"), &error));
  EXPECT_EQ(error.status, "93");
  EXPECT_EQ(error.message.find("connection lost"), 0u) << error.message;
  EXPECT_NE(error.message.find("PostgreSQL server"), std::string::npos) << error.message;
  EXPECT_FALSE(location->Commit(&error));
  EXPECT_FALSE(location->Unchanged()) << "the caller opens a new connection";
  location = OpenNew();
  ASSERT_TRUE(location);
  EXPECT_FALSE(location->Get(File::Databases, "ONE", &error));
  EXPECT_EQ(error.status, "");
  EXPECT_TRUE(location->Insert(File::Databases, Rec("ONE"), &error)) << error.message;
}

// Two programs insert the same key at once: one gets it, the other "22"; none is lost.
TEST_F(ServerStoreTest, TwoWritersOfOneKeyGetOneRecordAndOneDuplicate) {
  auto first = OpenNew();
  auto second = OpenNew();
  ASSERT_TRUE(first && second);
  Error error;
  ASSERT_TRUE(first->CreateFile(File::Databases, &error));
  ASSERT_TRUE(first->Begin(&error));
  ASSERT_TRUE(first->Insert(File::Databases, Rec("SHARED  1"), &error));
  std::thread other([&] {
    Error e;
    EXPECT_FALSE(second->Insert(File::Databases, Rec("SHARED  2"), &e));
    EXPECT_EQ(e.status, "22") << e.message;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(first->Commit(&error));
  other.join();
  auto record = second->Get(File::Databases, "SHARED", &error);
  ASSERT_TRUE(record);
  EXPECT_EQ(Text(*record, 0, 9), "SHARED  1");
}

// A lock another program holds longer than the busy limit is "91", as on a directory, and the
// waiting write leaves nothing behind.
TEST_F(ServerStoreTest, ALockHeldTooLongIsBusy) {
  setenv("IMSCAT_BUSY_TIMEOUT_MS", "200", 1);
  auto first = OpenNew();
  auto second = OpenNew();
  unsetenv("IMSCAT_BUSY_TIMEOUT_MS");
  ASSERT_TRUE(first && second);
  Error error;
  ASSERT_TRUE(first->CreateFile(File::Databases, &error));
  ASSERT_TRUE(first->Begin(&error));
  ASSERT_TRUE(first->Insert(File::Databases, Rec("SHARED  1"), &error));
  EXPECT_FALSE(second->Insert(File::Databases, Rec("SHARED  2"), &error));
  EXPECT_EQ(error.status, "91") << error.message;
  first->Rollback();
  EXPECT_TRUE(second->Insert(File::Databases, Rec("SHARED  2"), &error)) << error.message;
}

// Two programs that each read a counter and replace it in one transaction take turns, as on a
// directory: the second reads what the first wrote, so no update is lost. The first holds its
// transaction open until the second has either finished (the fault: it never waited) or waits
// for its turn.
TEST_F(ServerStoreTest, ReadAndReplaceInATransactionLosesNoUpdate) {
  auto first = OpenNew();
  const std::string tagged = pgtest::Tagged(where_);
  Error error;
  auto second = Location::Open(tagged, Location::Mode::Write, false, &error);
  ASSERT_TRUE(first && second) << error.message;
  ASSERT_TRUE(first->CreateFile(File::Printers, &error));
  ASSERT_TRUE(first->Insert(File::Printers, Rec("COUNTER M20"), &error)) << error.message;
  // The count is the character at 100, a byte the store keeps as written.
  auto add = [](Location& location, const std::function<void()>& between, Error* e) {
    if (!location.Begin(e)) return false;
    std::optional<Record> record = location.Get(File::Printers, "COUNTER", e);
    if (!record) return false;
    between();
    (*record)[100] = static_cast<unsigned char>((*record)[100] == ' ' ? '1' : (*record)[100] + 1);
    return location.Replace(File::Printers, "COUNTER", *record, e) && location.Commit(e);
  };
  std::atomic<bool> done{false};
  std::thread other;
  const bool added = add(*first, [&] {
    other = std::thread([&] {
      Error e;
      EXPECT_TRUE(add(*second, [] {}, &e)) << e.message;
      done = true;
    });
    pgtest::Admin admin(schemas_.Server());
    const std::string tag = tagged.substr(tagged.rfind("application_name=") + 17);
    for (int i = 0; i < 1000 && !done; ++i) {
      if (admin.Sql("SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + tag +
                    "' AND wait_event_type = 'Lock'") == "1")
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }, &error);
  if (other.joinable()) other.join();
  ASSERT_TRUE(added) << error.message;
  auto record = first->Get(File::Printers, "COUNTER", &error);
  ASSERT_TRUE(record) << error.message;
  EXPECT_EQ((*record)[100], '2') << "an update was lost";
}

}  // namespace
