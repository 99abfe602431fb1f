// import_test.cpp - import with each option combination, rejected lines, failures that leave
// the catalog as it was, and export, against real catalog databases in temporary directories.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "catalog_store.h"
#include "stage1.h"
#include "test_support.h"

namespace {

using imsrt::stage1::ImportOptions;
using imsrt::stage1::MemoryLog;
using imsrt::stage1::Transaction;
using imsrt::store::File;
using imsrt::store::Location;

std::unique_ptr<Location> Open(const std::string& dir, bool create = true) {
  imsrt::store::Error error;
  auto location = Location::Open(dir, Location::Mode::Write, create, &error);
  EXPECT_TRUE(location) << error.status << " " << error.message;
  return location;
}

void Put(const std::string& dir, const std::vector<Transaction>& transactions) {
  auto location = Open(dir);
  imsrt::store::Error error;
  ASSERT_TRUE(location->CreateFile(File::Transactions, &error)) << error.message;
  for (const Transaction& t : transactions) {
    ASSERT_TRUE(location->Insert(File::Transactions, imsrt::stage1::ToRecord(t), &error))
        << error.message;
  }
}

// The catalog's transactions as "KEY=PSB/LIMIT" in key order.
std::string Catalog(const std::string& dir) {
  imsrt::store::Error error;
  auto location = Location::Open(dir, Location::Mode::Read, false, &error);
  if (!location) return "(no catalog)";
  if (!location->FilePresent(File::Transactions, &error)) return error.status.empty() ? "(no file)" : "(unreadable)";
  auto cursor = location->Records(File::Transactions, "", &error);
  std::string out;
  while (auto record = cursor->Next(&error)) {
    Transaction t = imsrt::stage1::FromRecord(*record);
    if (!out.empty()) out += " ";
    std::string key = t.Key();
    while (!key.empty() && key.back() == ' ') key.pop_back();
    out += key + "=" + t.psb + "/" + std::to_string(t.processingLimit);
  }
  return out;
}

std::string Joined(const MemoryLog& log) {
  std::string all;
  for (const std::string& line : log.lines) all += line + "\n";
  return all;
}

struct OptionCase {
  const char* name;
  bool replace;
  bool deleteExisting;
  std::string catalog;
  int added, replaced, deleted, kept;
};

class ImportOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(ImportOptionsTest, CatalogAndCounts) {
  TempDir dir;
  Put(dir.path(), {{"MPP", "OLD1", "P0", "P0", 1, 0, 0}, {"MPP", "T1", "P0", "P0", 5, 0, 0}});
  WriteFile(dir.File("tx.dat"),
            "MPP T1      P1      P1      0010\n"
            "MPP NEW1    P1      P1      0020\n"
            "BMP         BAT1    BAT1    0030\n");
  MemoryLog log;
  ImportOptions options{GetParam().replace, GetParam().deleteExisting};
  auto result = imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), options, log);
  EXPECT_TRUE(result.ok) << Joined(log);
  EXPECT_EQ(Catalog(dir.path()), GetParam().catalog);
  EXPECT_EQ(result.counts.added, GetParam().added);
  EXPECT_EQ(result.counts.replaced, GetParam().replaced);
  EXPECT_EQ(result.counts.deleted, GetParam().deleted);
  EXPECT_EQ(result.counts.kept, GetParam().kept);
  EXPECT_EQ(result.counts.rejected, 0);
  std::string counts = "transactions added " + std::to_string(GetParam().added) +
                       ", replaced " + std::to_string(GetParam().replaced) + ", deleted " +
                       std::to_string(GetParam().deleted);
  EXPECT_NE(Joined(log).find(counts), std::string::npos) << Joined(log);
}

INSTANTIATE_TEST_SUITE_P(
    Import, ImportOptionsTest,
    testing::Values(OptionCase{"AddOnly", false, false, "BAT1=BAT1/30 NEW1=P1/20 OLD1=P0/1 T1=P0/5",
                               2, 0, 0, 1},
                    OptionCase{"Replace", true, false, "BAT1=BAT1/30 NEW1=P1/20 OLD1=P0/1 T1=P1/10",
                               2, 1, 0, 0},
                    OptionCase{"DeleteExisting", false, true, "BAT1=BAT1/30 NEW1=P1/20 T1=P1/10",
                               3, 0, 2, 0},
                    OptionCase{"ReplaceAndDelete", true, true, "BAT1=BAT1/30 NEW1=P1/20 T1=P1/10",
                               3, 0, 2, 0}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(Import, CreatesAMissingTransactionFileAndStampsTheDate) {
  TempDir dir;
  WriteFile(dir.File("tx.dat"), "MPP T1      P1      P1\n");
  MemoryLog log;
  auto result = imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), {}, log);
  EXPECT_TRUE(result.ok) << Joined(log);
  EXPECT_EQ(Catalog(dir.path()), "T1=P1/0");
  EXPECT_NE(Joined(log).find("was created"), std::string::npos);
  imsrt::store::Error error;
  auto location = Location::Open(dir.path(), Location::Mode::Read, false, &error);
  auto record = location->Get(File::Transactions, "T1      ", &error);
  ASSERT_TRUE(record);
  std::string date(reinterpret_cast<const char*>(record->data()) + 42, 16);
  EXPECT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << date;
}

TEST(Import, MalformedLinesRejectedWithNumbersOthersImported) {
  TempDir dir;
  Put(dir.path(), {{"MPP", "KEEP", "P0", "P0", 1, 0, 0}});
  WriteFile(dir.File("tx.dat"),
            "MPP T1      P1      P1\n"
            "MPP T2      P1      P1      00X0\n"
            "garbage line\n"
            "MPP T3      P1      P1\n");
  MemoryLog log;
  auto result = imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), {}, log);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.counts.rejected, 2);
  EXPECT_EQ(result.counts.added, 2);
  EXPECT_EQ(Catalog(dir.path()), "KEEP=P0/1 T1=P1/0 T3=P1/0");
  std::string all = Joined(log);
  EXPECT_NE(all.find(dir.File("tx.dat") + ":2: error: the processing limit"), std::string::npos)
      << all;
  EXPECT_NE(all.find(dir.File("tx.dat") + ":3: error:"), std::string::npos) << all;
  EXPECT_NE(all.find("    garbage line"), std::string::npos) << all;
  EXPECT_NE(all.find("rejected 2"), std::string::npos) << all;
}

// A location that fails its second insert, to break an import in the middle.
class FailingLocation : public Location {
 public:
  explicit FailingLocation(std::unique_ptr<Location> inner) : inner_(std::move(inner)) {}
  const std::string& Directory() const override { return inner_->Directory(); }
  bool ReadOnly() const override { return inner_->ReadOnly(); }
  bool Unchanged() const override { return inner_->Unchanged(); }
  bool FilePresent(File f, imsrt::store::Error* e) override { return inner_->FilePresent(f, e); }
  bool CreateFile(File f, imsrt::store::Error* e) override { return inner_->CreateFile(f, e); }
  std::optional<imsrt::store::Record> Get(File f, const std::string& k,
                                          imsrt::store::Error* e) override {
    return inner_->Get(f, k, e);
  }
  std::unique_ptr<imsrt::store::Cursor> Records(File f, const std::string& k,
                                                imsrt::store::Error* e) override {
    return inner_->Records(f, k, e);
  }
  std::unique_ptr<imsrt::store::Cursor> Members(File f, const std::string& k,
                                                imsrt::store::Error* e) override {
    return inner_->Members(f, k, e);
  }
  bool Insert(File f, imsrt::store::Record r, imsrt::store::Error* e) override {
    if (++inserts_ == 2) {
      e->status = "93";
      e->message = "disk full (test)";
      return false;
    }
    return inner_->Insert(f, r, e);
  }
  bool Replace(File f, const std::string& k, imsrt::store::Record r,
               imsrt::store::Error* e) override {
    return inner_->Replace(f, k, r, e);
  }
  bool Delete(File f, const std::string& k, imsrt::store::Error* e) override {
    return inner_->Delete(f, k, e);
  }
  bool Clear(File f, imsrt::store::Error* e) override { return inner_->Clear(f, e); }
  bool PutObject(File f, imsrt::store::Record m, const std::vector<imsrt::store::Record>& o,
                 imsrt::store::Error* e) override {
    return inner_->PutObject(f, m, o, e);
  }
  std::vector<imsrt::store::Record> Objects(File f, const std::string& n,
                                            imsrt::store::Error* e) override {
    return inner_->Objects(f, n, e);
  }
  bool PutExact(File f, const imsrt::store::Record& r, const std::vector<imsrt::store::Record>& o,
                imsrt::store::Error* e) override {
    return inner_->PutExact(f, r, o, e);
  }
  bool Reorganize(File f, imsrt::store::Error* e) override { return inner_->Reorganize(f, e); }
  bool Begin(imsrt::store::Error* e) override { return inner_->Begin(e); }
  bool Commit(imsrt::store::Error* e) override { return inner_->Commit(e); }
  void Rollback() override { inner_->Rollback(); }

 private:
  std::unique_ptr<Location> inner_;
  int inserts_ = 0;
};

TEST(Import, FailureInTheMiddleLeavesTheCatalogAsItWas) {
  for (bool deleteExisting : {false, true}) {
    TempDir dir;
    Put(dir.path(), {{"MPP", "OLD1", "P0", "P0", 1, 0, 0}, {"MPP", "T1", "P0", "P0", 5, 0, 0}});
    WriteFile(dir.File("tx.dat"),
              "MPP T1      P1      P1\nMPP NEW1    P1      P1\nMPP NEW2    P1      P1\n");
    FailingLocation location(Open(dir.path()));
    MemoryLog log;
    auto result = imsrt::stage1::ImportTransactions(location, dir.File("tx.dat"),
                                                    ImportOptions{true, deleteExisting}, log);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(Catalog(dir.path()), "OLD1=P0/1 T1=P0/5");
    EXPECT_NE(Joined(log).find("disk full (test)"), std::string::npos) << Joined(log);
    EXPECT_NE(Joined(log).find("the catalog is unchanged"), std::string::npos);
  }
}

TEST(Import, ReadOnlyLocationAndMissingFileAreReported) {
  TempDir dir;
  Put(dir.path(), {{"MPP", "OLD1", "P0", "P0", 1, 0, 0}});
  WriteFile(dir.File("tx.dat"), "MPP T1      P1      P1\n");
  MemoryLog log;
  auto missing = imsrt::stage1::ImportTransactions(dir.path(), dir.File("none.dat"), {}, log);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.completed);
  auto noLocation = imsrt::stage1::ImportTransactions("", dir.File("tx.dat"), {}, log);
  EXPECT_FALSE(noLocation.ok);
  if (geteuid() != 0) {  // root writes through permissions
    chmod((dir.path() + "/" + imsrt::store::kDatabaseName).c_str(), 0444);
    chmod(dir.path().c_str(), 0555);
    auto readOnly = imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), {}, log);
    EXPECT_FALSE(readOnly.ok);
    EXPECT_NE(Joined(log).find("read-only"), std::string::npos) << Joined(log);
    chmod(dir.path().c_str(), 0755);
  }
  EXPECT_EQ(Catalog(dir.path()), "OLD1=P0/1");
}

// A file picked by mistake must not empty the catalog: with "delete existing" a file that holds
// no transaction, or any line that is rejected, changes nothing and says why; without it, such
// a file imports nothing and is an error too.
struct SafetyCase {
  const char* name;
  std::string content;
  bool deleteExisting;
  std::string message;
};

class ImportSafety : public testing::TestWithParam<SafetyCase> {};

TEST_P(ImportSafety, LeavesTheCatalogAsItWas) {
  const SafetyCase& c = GetParam();
  TempDir dir;
  Put(dir.path(), {{"MPP", "KEEP1", "P0", "P0", 1, 0, 0}, {"BMP", "", "BAT0", "BAT0", 2, 0, 0}});
  const std::string before = Catalog(dir.path());
  WriteFile(dir.File("tx.dat"), c.content);
  MemoryLog log;
  ImportOptions options;
  options.replaceExisting = true;
  options.deleteExisting = c.deleteExisting;
  auto result = imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), options, log);
  EXPECT_FALSE(result.ok) << Joined(log);
  EXPECT_EQ(Catalog(dir.path()), before) << Joined(log);
  EXPECT_EQ(result.counts.added + result.counts.replaced + result.counts.deleted, 0);
  EXPECT_NE(Joined(log).find(c.message), std::string::npos) << Joined(log);
  EXPECT_NE(Joined(log).find("completed with errors"), std::string::npos) << Joined(log);
}

INSTANTIATE_TEST_SUITE_P(
    Import, ImportSafety,
    testing::Values(
        SafetyCase{"EmptyFileWithDelete", "", true, "the transaction file holds no transactions"},
        SafetyCase{"EmptyFile", "", false, "the transaction file holds no transactions"},
        SafetyCase{"CommentsOnly", "* nothing here\n\n", true,
                   "the transaction file holds no transactions"},
        SafetyCase{"Stage1DeckPickedByMistake",
                   "         APPLCTN PSB=P1,PGMTYPE=TP\n         TRANSACT CODE=T1\n", true,
                   "no line of the transaction file is a transaction"},
        SafetyCase{"BinaryFile", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n\x01\x02\x03", 14), true,
                   "no line of the transaction file is a transaction"},
        SafetyCase{"OneBadLineWithDelete",
                   "MPP T1      P1      P1\nMPP T2      P1      P1      00X0\n", true,
                   "with \"delete existing\" every line must be a good transaction, and 1 was rejected"}),
    [](const testing::TestParamInfo<SafetyCase>& info) { return std::string(info.param.name); });

// A failed extract leaves the transaction file of the extract before it, which then imports
// as it did.
TEST(Import, AfterAFailedExtractTheOldFileImports) {
  TempDir dir;
  WriteFile(dir.File("deck.asm"), " APPLCTN PSB=P1\n TRANSACT CODE=(T1,T2)\n");
  MemoryLog log;
  ASSERT_TRUE(imsrt::stage1::ExtractTransactions(dir.File("deck.asm"), dir.File("tx.dat"), log).ok);
  WriteFile(dir.File("deck.asm"), "");
  EXPECT_FALSE(imsrt::stage1::ExtractTransactions(dir.File("deck.asm"), dir.File("tx.dat"), log).ok);
  ImportOptions options;
  options.deleteExisting = true;
  Put(dir.path(), {{"MPP", "OLD", "P0", "P0", 1, 0, 0}});
  EXPECT_TRUE(imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), options, log).ok)
      << Joined(log);
  EXPECT_EQ(Catalog(dir.path()), "T1=P1/0 T2=P1/0");
}

// Rejected lines are echoed to the log with their control bytes escaped; a line too long to
// be a transaction is rejected without being kept whole; a name that runs on into the next
// name's columns is one name too long, not two names.
TEST(Import, RejectedLinesAreEchoedSafely) {
  TempDir dir;
  WriteFile(dir.File("tx.dat"), std::string("MPP T1\x1b[2J  P1      P1\n") +
                                    "MPP T2      " + std::string(100000, 'P') + "\n"
                                    "MPP T3      LONGPSBNAME1\n"
                                    "MPP T4      PSB00001PGM1    00000000000000\n");
  MemoryLog log;
  auto result = imsrt::stage1::ImportTransactions(dir.path(), dir.File("tx.dat"), {}, log);
  EXPECT_EQ(result.counts.rejected, 3);
  EXPECT_EQ(result.counts.added, 1) << "written columns tell two 8-character names apart";
  const std::string all = Joined(log);
  EXPECT_NE(all.find("    MPP T1\\x1B[2J  P1      P1"), std::string::npos) << all;
  EXPECT_EQ(all.find('\x1b'), std::string::npos) << all;
  EXPECT_NE(all.find(":2: error: the line is longer than 1024 bytes"), std::string::npos) << all;
  EXPECT_LT(all.size(), 4000u);
  EXPECT_NE(all.find(":3: error: the PSB name 'LONGPSBNAME1' (from column 13) is longer than 8"),
            std::string::npos)
      << all;
}

TEST(Export, WritesTheCatalogAsATransactionFileThatImportsBack) {
  TempDir dir;
  std::string first = dir.path() + "/a", second = dir.path() + "/b";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  Put(first, {{"MPP", "T1", "P1", "P1", 10, 200, 3}, {"BMP", "B1", "BAT1", "BAT1", 0, 0, 0}});
  MemoryLog log;
  auto exported = imsrt::stage1::ExportTransactions(first, dir.File("tx.dat"), log);
  EXPECT_TRUE(exported.ok) << Joined(log);
  EXPECT_EQ(ReadFile(dir.File("tx.dat")),
            "BMP B1      BAT1    BAT1    00000000000000\n"
            "MPP T1      P1      P1      00100020000003\n");
  auto imported = imsrt::stage1::ImportTransactions(second, dir.File("tx.dat"), {}, log);
  EXPECT_TRUE(imported.ok) << Joined(log);
  EXPECT_EQ(Catalog(second), Catalog(first));

  auto none = imsrt::stage1::ExportTransactions(dir.path() + "/missing", dir.File("x.dat"), log);
  EXPECT_FALSE(none.ok);
}

}  // namespace
