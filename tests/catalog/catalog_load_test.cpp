// catalog_load_test.cpp - the detail view's category loads on real catalogs in temporary
// location directories, through the real catalog routine IMSCATIO.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CatalogGateway.h"
#include "ImsDetailView.h"
#include "ImsDoc.h"
#include "QvImsFrg.h"
#include "catalog_store.h"
#include "cobol_runtime.h"
#include "ide_app.h"
#include "temp_dir.h"

namespace store = imsrt::store;

namespace {

store::Record Rec(const std::string& text) {
  store::Record record = store::BlankRecord();
  std::memcpy(record.data(), text.data(), std::min(text.size(), record.size()));
  return record;
}

// A transaction record: program type, transaction, PSB and program names, then the
// processing limit count (4 digits), SPA size (5) and maximum segment number (5).
std::string Tran(const char* type, const char* tran, const char* psb, const char* program,
                 const char* numbers) {
  char text[64];
  std::snprintf(text, sizeof text, "%-4.4s%-8.8s%-8.8s%-8.8s%.14s", type, tran, psb, program, numbers);
  return text;
}

class CatalogLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("IMSRT_MODULE_DIR", IMSRT_DIR, 1);
    unsetenv("IMSCATIO_TRACE");
    RegisterCobolEntry("IMSCATLC", nullptr);
  }
  void TearDown() override {
    if (view_ && doc_) doc_->RemoveView(view_.get());
  }

  // A location directory; with `files`, a catalog holding those (empty) files.
  std::string Location(const std::string& name, std::vector<store::File> files = {}) {
    std::string dir = temp_.Sub(name);
    if (!files.empty()) {
      auto location = OpenStore(dir);
      store::Error error;
      for (store::File file : files) EXPECT_TRUE(location->CreateFile(file, &error)) << error.message;
    }
    return dir;
  }
  static std::unique_ptr<store::Location> OpenStore(const std::string& dir) {
    store::Error error;
    auto location = store::Location::Open(dir, store::Location::Mode::Write, true, &error);
    EXPECT_NE(location, nullptr) << error.message;
    return location;
  }
  static void Insert(const std::string& dir, store::File file, const std::vector<std::string>& records) {
    auto location = OpenStore(dir);
    store::Error error;
    ASSERT_TRUE(location->CreateFile(file, &error)) << error.message;
    for (const std::string& text : records) ASSERT_TRUE(location->Insert(file, Rec(text), &error)) << error.message;
  }
  static void PutObject(const std::string& dir, store::File file, const std::string& member) {
    auto location = OpenStore(dir);
    store::Error error;
    ASSERT_TRUE(location->CreateFile(file, &error)) << error.message;
    ASSERT_TRUE(location->PutObject(file, Rec(member), {Rec(member.substr(0, 8) + " SEG1")}, &error))
        << error.message;
  }
  static bool HasFile(const std::string& dir, store::File file) {
    store::Error error;
    auto location = store::Location::Open(dir, store::Location::Mode::Read, false, &error);
    return location && location->FilePresent(file, &error);
  }

  // Opens an IMS Location of these directories the way the host does, with the detail view
  // attached to its document.
  CImsDetailView& Open(const std::vector<std::string>& dirs) {
    const std::string path = temp_.path() + "/test.imsl";
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& dir : dirs) out << dir << "\r\n";
    out.close();
    doc_ = std::make_unique<CImsDoc>();
    EXPECT_TRUE(doc_->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc_->Location().Count(), static_cast<int>(dirs.size()));
    view_ = std::make_unique<CImsDetailView>();
    doc_->AddView(view_.get());
    return *view_;
  }
  CImsDetailView& Load(UINT category) {
    view_->m_nCategory = category;
    view_->LoadCategory();
    return *view_;
  }
  std::vector<DWORD> Writable() const {
    return std::vector<DWORD>(view_->m_locationWritable.begin(), view_->m_locationWritable.end());
  }

  CIdeApp app_;
  TempDir temp_;
  std::unique_ptr<CImsDoc> doc_;
  std::unique_ptr<CImsDetailView> view_;
};

TEST_F(CatalogLoadTest, LocationWithoutTheFileIsSkippedAndTheOthersLoad) {
  const std::string loc1 = Location("lib1");
  const std::string loc2 = Location("lib2", {store::File::Printers});
  const std::string loc3 = Location("lib3");
  Insert(loc1, store::File::Transactions,
         {Tran("BMP", "", "PSBBMP", "PGMBMP", "00000000000000"), Tran("MPP", "TRAN01", "PSB01", "PGM01", "01230456700089")});
  Insert(loc3, store::File::Transactions, {Tran("MPP", "TRAN01", "PSB03", "PGM03", "00010000200003")});

  Open({loc1, loc2, loc3});
  const TransactionArray& t = Load(IMS_CAT_TRANSACTION).m_transactions;
  ASSERT_EQ(t.GetSize(), 3);
  EXPECT_EQ(Writable(), (std::vector<DWORD>{1, 0, 1}));
  // Location 1 first, in the routine's order; an entry of two locations is listed twice.
  EXPECT_EQ(t[0].m_nLocation, 1);
  EXPECT_EQ(t[1].m_nLocation, 1);
  EXPECT_EQ(t[2].m_nLocation, 3);
  EXPECT_EQ(t[2].m_bWritable, 1);
  const TransactionEntry& mpp = t[0].m_strProgramType == "MPP" ? t[0] : t[1];
  EXPECT_EQ(mpp.m_strName, "");
  EXPECT_EQ(mpp.m_strTransactionName, "TRAN01");
  EXPECT_EQ(mpp.m_strPsbName, "PSB01");
  EXPECT_EQ(mpp.m_strProgramName, "PGM01");
  EXPECT_EQ(mpp.m_nProcessingLimit, 123);
  EXPECT_EQ(mpp.m_nSpaSize, 4567);
  EXPECT_EQ(mpp.m_nMaxSegmentNumber, 89);
  EXPECT_FALSE(IsZeroFileTime(mpp.m_ftLastGen));
  EXPECT_EQ(t[2].m_strTransactionName, "TRAN01");
  EXPECT_EQ(t[2].m_strPsbName, "PSB03");
  EXPECT_FALSE(HasFile(loc2, store::File::Transactions)) << "only location 1 gets a missing file";
}

TEST_F(CatalogLoadTest, MissingDatabaseFileOfLocationOneIsCreated) {
  const std::string loc1 = Location("empty1");  // no catalog at all
  const std::string loc2 = Location("lib2");
  Insert(loc2, store::File::Databases, {"CUSTDB  H        Y000N"});

  Open({loc1, loc2});
  const DatabaseArray& d = Load(IMS_CAT_DATABASE).m_databases;
  EXPECT_EQ(Writable(), (std::vector<DWORD>{1, 1}));
  ASSERT_EQ(d.GetSize(), 1);
  EXPECT_EQ(d[0].m_nLocation, 2);
  EXPECT_TRUE(HasFile(loc1, store::File::Databases));
}

TEST_F(CatalogLoadTest, MissingDbdGensFileIsNotCreated) {
  const std::string loc1 = Location("lib1", {store::File::Databases});
  const std::string loc2 = Location("lib2");
  PutObject(loc2, store::File::DbdGens, "CUSTDBD ");
  PutObject(loc2, store::File::DbdGens, "ACCTDBD ");

  Open({loc1, loc2});
  const DbdGenArray& g = Load(IMS_CAT_DBD_GENS).m_dbdGens;
  EXPECT_EQ(Writable(), (std::vector<DWORD>{0, 1}));
  EXPECT_FALSE(HasFile(loc1, store::File::DbdGens));
  ASSERT_EQ(g.GetSize(), 2);
  EXPECT_EQ(g[0].m_strName, "ACCTDBD");
  EXPECT_EQ(g[1].m_strName, "CUSTDBD");
  EXPECT_EQ(g[1].m_nLocation, 2);
  EXPECT_EQ(g[1].m_strSegmentName, "");
  EXPECT_EQ(g[1].m_nSegmentNumber, 0);
  EXPECT_FALSE(IsZeroFileTime(g[1].m_ftLastGen));
}

TEST_F(CatalogLoadTest, ReadOnlyLocationIsListedAsNotWritable) {
  const std::string loc1 = Location("lib1");
  const std::string loc2 = Location("lib2");
  Insert(loc1, store::File::Printers, {"PRT1    P2"});
  Insert(loc2, store::File::Printers, {"TERM1   M4", "TERM2   M2"});
  chmod((loc2 + "/" + store::kDatabaseName).c_str(), 0444);
  chmod(loc2.c_str(), 0555);

  Open({loc1, loc2});
  const PrinterArray& p = Load(IMS_CAT_PRINTER).m_printers;
  EXPECT_EQ(Writable(), (std::vector<DWORD>{1, 0}));
  ASSERT_EQ(p.GetSize(), 3);
  EXPECT_EQ(p[0].m_bWritable, 1);
  EXPECT_EQ(p[1].m_strName, "TERM1");
  EXPECT_EQ(p[1].m_nLocation, 2);
  EXPECT_EQ(p[1].m_bWritable, 0);
  EXPECT_EQ(p[2].m_bWritable, 0);
}

TEST_F(CatalogLoadTest, PrinterTypesAreShownAsText) {
  const std::string loc1 = Location("lib1");
  Insert(loc1, store::File::Printers, {"A       M4", "B       P2", "C       M ", "D       M5", "E       X3"});
  Open({loc1});
  const PrinterArray& p = Load(IMS_CAT_PRINTER).m_printers;
  ASSERT_EQ(p.GetSize(), 5);
  const char* expected[] = {"3270 model 4", "Printer", "3270 model ", "3270 model 5", "Printer"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i].m_strType, expected[i]) << p[i].m_strName.c_str();
}

TEST_F(CatalogLoadTest, DatabaseDisplayTexts) {
  const std::string loc1 = Location("lib1");
  Insert(loc1, store::File::Databases,
         {"ACCTDB  D        N0458", "CUSTDB  H        Y000N", "ORDERDB F        X123 "});
  Open({loc1});
  const DatabaseArray& d = Load(IMS_CAT_DATABASE).m_databases;
  ASSERT_EQ(d.GetSize(), 3);
  struct Row {
    const char *name, *type, *key, *data, *format;
  };
  const Row rows[] = {
      {"ACCTDB", "D", "No", "045", "Large database format"},
      {"CUSTDB", "H", "Yes", "000", "Standard format"},
      {"ORDERDB", "F", "No", "123", "Standard format"},
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d[i].m_strName, rows[i].name);
    EXPECT_EQ(d[i].m_strType, rows[i].type);
    EXPECT_EQ(d[i].m_strKeyCompression, rows[i].key);
    EXPECT_EQ(d[i].m_strDataCompression, rows[i].data);
    EXPECT_EQ(d[i].m_strFormat, rows[i].format);
    EXPECT_EQ(d[i].m_nLocation, 1);
    EXPECT_EQ(d[i].m_bWritable, 1);
    EXPECT_FALSE(IsZeroFileTime(d[i].m_ftLastGen));
  }
}

TEST_F(CatalogLoadTest, GeneratedPsbAndMfsMembers) {
  const std::string loc1 = Location("lib1");
  PutObject(loc1, store::File::PsbGens, "PSBONE  ");
  PutObject(loc1, store::File::MfsGens, "MODONE  0000012300004567");
  Open({loc1});
  const PsbGenArray& p = Load(IMS_CAT_PSB_GENS).m_psbGens;
  ASSERT_EQ(p.GetSize(), 1);
  EXPECT_EQ(p[0].m_strName, "PSBONE");
  EXPECT_FALSE(IsZeroFileTime(p[0].m_ftLastGen));
  const MfsGenArray& m = Load(IMS_CAT_MFS_GENS).m_mfsGens;
  ASSERT_EQ(m.GetSize(), 1);
  EXPECT_EQ(m[0].m_strName, "MODONE");
  EXPECT_EQ(m[0].m_nMidLength, 123);
  EXPECT_EQ(m[0].m_nModLength, 4567);
  EXPECT_FALSE(IsZeroFileTime(m[0].m_ftLastGen));
}

TEST_F(CatalogLoadTest, LoadingTwiceGivesTheSameEntries) {
  const std::string loc1 = Location("lib1");
  Insert(loc1, store::File::Databases, {"ACCTDB  D        N0458", "CUSTDB  H        Y000N"});
  Insert(loc1, store::File::Printers, {"A       M4"});
  Open({loc1, loc1});
  EXPECT_EQ(Load(IMS_CAT_DATABASE).m_databases.GetSize(), 4);
  EXPECT_EQ(Load(IMS_CAT_DATABASE).m_databases.GetSize(), 4);
  EXPECT_EQ(Load(IMS_CAT_PRINTER).m_printers.GetSize(), 2);
  EXPECT_EQ(Writable(), (std::vector<DWORD>{1, 1}));
  EXPECT_EQ(Load(IMS_CAT_DATABASE).m_databases.GetSize(), 4);
  EXPECT_EQ(view_->m_printers.GetSize(), 2) << "only the current category is emptied";
  // No file stays open between loads: a writer may reorganize right after one.
  CatalogLock lock(doc_->Location());
  CatalogRequest request{};
  EXPECT_EQ(lock.ReorganizeFile(&request, IMS_CAT_DATABASE, 1), 1);
}

// While the host refuses catalog access nothing is read and nothing is created.
TEST_F(CatalogLoadTest, RefusedAccessLoadsAndCreatesNothing) {
  struct RefusingService : HostImsService {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    std::int32_t QueryStatus() override { return -1; }
    std::int32_t GetRuntimeDirectory(char*, std::int32_t) override { return 0; }
  } service;
  const std::string loc1 = Location("empty1");
  const std::string loc2 = Location("lib2");
  Insert(loc2, store::File::Databases, {"CUSTDB  H        Y000N"});
  Open({loc1, loc2});
  ImsFrg().SetImsService(&service);
  const DatabaseArray& d = Load(IMS_CAT_DATABASE).m_databases;
  ImsFrg().SetImsService(nullptr);
  EXPECT_EQ(d.GetSize(), 0);
  EXPECT_EQ(Writable(), (std::vector<DWORD>{0, 0}));
  EXPECT_FALSE(std::filesystem::exists(loc1 + "/" + store::kDatabaseName));
}

TEST_F(CatalogLoadTest, NoListCategoryOrNoLocationsLoadsNothing) {
  const std::string loc1 = Location("lib1");
  Insert(loc1, store::File::Databases, {"ACCTDB  D        N0458"});
  Open({loc1});
  Load(IMS_CAT_DATABASE);
  ASSERT_EQ(view_->m_databases.GetSize(), 1);

  for (UINT category : {0u, IMS_CAT_SYSTEM, 12007u}) {
    Load(category);
    EXPECT_EQ(view_->m_databases.GetSize(), 1);
  }
  // The document lost its locations: the collection is emptied, the flags stay.
  doc_->ForgetLocation();
  Load(IMS_CAT_DATABASE);
  EXPECT_EQ(view_->m_databases.GetSize(), 0);
  EXPECT_EQ(Writable(), (std::vector<DWORD>{1}));
  // A view without a document.
  doc_->RemoveView(view_.get());
  Load(IMS_CAT_DATABASE);
  EXPECT_EQ(view_->m_databases.GetSize(), 0);
  doc_->AddView(view_.get());
}

}  // namespace
