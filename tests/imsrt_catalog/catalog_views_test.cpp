// catalog_views_test.cpp - the SQL views of a catalog, read as an outside reader reads them.
#include "catalog_views.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

#include "catalog_store.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "record_layout.h"
#include "temp_dir.h"

using namespace imsrt;
using namespace imsrt::store;

namespace {

// One row of a query: column name -> value as text, "NULL" for a null, "int:" before integers.
using Row = std::map<std::string, std::string>;

class Reader {
 public:
  explicit Reader(const std::string& directory) {
    sqlite3_open_v2((directory + "/" + kDatabaseName).c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~Reader() { sqlite3_close_v2(db_); }
  std::vector<Row> Query(const std::string& sql) {
    std::vector<Row> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      Row row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        std::string value;
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_NULL: value = "NULL"; break;
          case SQLITE_INTEGER: value = "int:" + std::to_string(sqlite3_column_int64(stmt, c)); break;
          default: value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        }
        row[sqlite3_column_name(stmt, c)] = value;
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

class CatalogViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Error e;
    location_ = Location::Open(dir_.path(), Location::Mode::Write, true, &e);
    ASSERT_TRUE(location_) << e.message;
  }
  void Generate(const std::string& source) {
    gen::GenResult result = gen::GenerateFile(std::string(SAMPLES_DIR) + "/" + source, {});
    ASSERT_LT(result.returnCode, 8) << source;
    Error e;
    ASSERT_TRUE(gen::StoreObjects(*location_, result, &e)) << e.message;
  }
  void Put(File file, const std::vector<std::pair<layout::Field, std::string>>& fields) {
    Record r = BlankRecord();
    for (const auto& [field, text] : fields) layout::SetText(r, field, text);
    Error e;
    ASSERT_TRUE(location_->CreateFile(file, &e)) << e.message;
    ASSERT_TRUE(location_->Insert(file, r, &e)) << e.message;
  }
  TempDir dir_;
  std::unique_ptr<Location> location_;
};

bool IsStamp(const std::string& text) {
  if (text.size() != 19) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    if (i == 4 || i == 7 ? c != '-' : i == 10 ? c != ' ' : i == 13 || i == 16 ? c != ':' : !digit) return false;
  }
  return true;
}

TEST_F(CatalogViewsTest, EachViewShowsTheFieldsOfItsRecordsByName) {
  Generate("CYCLEDB.dbd");
  Generate("CYSVCPSB.psb");
  Generate("CYSVCMFS.mfs");
  namespace t = layout::transaction;
  Put(File::Transactions, {{t::kProgramType, "MPP"}, {t::kName, "CYSVC"}, {t::kPsb, "CYSVCPSB"},
                           {t::kProgram, "CYSVCPGM"}, {t::kProcessingLimit, "0020"}, {t::kSpaSize, "00080"},
                           {t::kMaxSegments, "00000"}});
  Put(File::Printers, {{layout::printer::kName, "WSHPPRT"}, {layout::printer::kType, "P2"}});
  namespace d = layout::database;
  Put(File::Databases, {{d::kName, "STOCKDB"}, {d::kType, "F"}, {d::kKeyCompression, "Y"},
                        {d::kDataCompression, "045"}, {d::kFormat, "8"}});
  namespace sys = layout::system_record;
  Put(File::System, {{sys::kTraceFile, "CYCLE.IMS.TRACE"}, {sys::kDefaultDbType, "D"},
                     {sys::kDefaultKeyCompression, "N"}, {sys::kDefaultDataCompression, "000"}, {sys::kDefaultFormat, "N"}});
  location_.reset();

  Reader reader(dir_.path());
  auto rows = reader.Query("SELECT * FROM transactions");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tran"], "CYSVC");
  EXPECT_EQ(rows[0]["psb"], "CYSVCPSB");
  EXPECT_EQ(rows[0]["program"], "CYSVCPGM");
  EXPECT_EQ(rows[0]["type"], "MPP");
  EXPECT_EQ(rows[0]["proclim"], "int:20");
  EXPECT_EQ(rows[0]["spa"], "int:80");
  EXPECT_EQ(rows[0]["segno"], "int:0");
  EXPECT_TRUE(IsStamp(rows[0]["generated"])) << rows[0]["generated"];

  rows = reader.Query("SELECT * FROM printers");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["lterm"], "WSHPPRT");
  EXPECT_EQ(rows[0]["type"], "P2");

  rows = reader.Query("SELECT * FROM databases");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{{"dbd", "STOCKDB"}, {"type", "F"}, {"key_compression", "Y"}, {"data_compression", "int:45"},
                          {"large_format", "Y"}, {"generated", rows[0]["generated"]}}));

  rows = reader.Query("SELECT * FROM system");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{{"trace_file", "CYCLE.IMS.TRACE"}, {"default_db_type", "D"},
                          {"default_key_compression", "N"}, {"default_data_compression", "int:0"},
                          {"default_large_format", "N"}}));

  // The generated objects: what the generators wrote, as the store's readers parse it.
  location_ = Location::Open(dir_.path(), Location::Mode::Read, false, nullptr);
  ASSERT_TRUE(location_);
  Error e;
  auto dbd = gen::ParseDbdMember(*location_->Get(File::DbdGens, "CYCLEDB", &e));
  rows = reader.Query("SELECT * FROM dbdgens");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["dbd"], "CYCLEDB");
  EXPECT_EQ(rows[0]["access"], dbd.access);
  EXPECT_EQ(rows[0]["segments"], "int:" + std::to_string(dbd.segmentCount));
  EXPECT_EQ(rows[0]["levels"], "int:" + std::to_string(dbd.maxLevel));
  EXPECT_TRUE(IsStamp(rows[0]["generated"]));

  std::vector<Record> objects = location_->Objects(File::DbdGens, "CYCLEDB", &e);
  std::vector<Row> segments = reader.Query("SELECT * FROM dbd_segments WHERE dbd = 'CYCLEDB'");
  std::vector<Row> fields = reader.Query("SELECT * FROM dbd_fields WHERE dbd = 'CYCLEDB'");
  ASSERT_EQ(segments.size(), static_cast<std::size_t>(dbd.segmentCount));
  ASSERT_EQ(segments.size() + fields.size(), objects.size());
  std::size_t s = 0, f = 0;
  for (const Record& r : objects) {
    if (layout::Letter(r, layout::dbd_object::kKind) == layout::dbd_object::kField) {
      auto field = gen::ParseField(r);
      EXPECT_EQ(fields[f]["field"], field.name);
      EXPECT_EQ(fields[f]["segment"], field.segment);
      EXPECT_EQ(fields[f]["start"], "int:" + std::to_string(field.start));
      EXPECT_EQ(fields[f]["length"], "int:" + std::to_string(field.length));
      ++f;
    } else {
      auto segment = gen::ParseSegment(r);
      EXPECT_EQ(segments[s]["number"], "int:" + std::to_string(segment.number));
      EXPECT_EQ(segments[s]["segment"], segment.name);
      EXPECT_EQ(segments[s]["parent"], segment.parent);
      EXPECT_EQ(segments[s]["level"], "int:" + std::to_string(segment.level));
      EXPECT_EQ(segments[s]["length"], "int:" + std::to_string(segment.length));
      EXPECT_EQ(segments[s]["key_field"], segment.keyName);
      ++s;
    }
  }
  EXPECT_EQ(segments[0]["parent"], "") << "a root has no parent";

  auto psb = gen::ParsePsbMember(*location_->Get(File::PsbGens, "CYSVCPSB", &e));
  rows = reader.Query("SELECT * FROM psbgens");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["language"], psb.language);
  EXPECT_EQ(rows[0]["cmpat"], psb.cmpat ? "Y" : "N");
  EXPECT_EQ(rows[0]["pcbs"], "int:" + std::to_string(psb.pcbCount));
  objects = location_->Objects(File::PsbGens, "CYSVCPSB", &e);
  rows = reader.Query("SELECT * FROM psb_pcbs");
  ASSERT_EQ(rows.size(), objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto pcb = gen::ParsePcb(objects[i]);
    EXPECT_EQ(rows[i]["number"], "int:" + std::to_string(pcb.number));
    EXPECT_EQ(rows[i]["kind"], std::string(1, pcb.kind));
    EXPECT_EQ(rows[i]["senseg"], pcb.senseg);
    EXPECT_EQ(rows[i]["procopt"], pcb.procopt);
    EXPECT_EQ(rows[i]["target"], pcb.target);
    EXPECT_EQ(rows[i]["modify"], pcb.modify ? "Y" : "N");
  }

  auto mfs = gen::ParseMfsMember(*location_->Members(File::MfsGens, "", &e)->Next(&e));
  rows = reader.Query("SELECT * FROM mfsgens");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["mod"], mfs.modName);
  EXPECT_EQ(rows[0]["mid"], mfs.midName);
  EXPECT_EQ(rows[0]["mid_length"], "int:" + std::to_string(mfs.midLength));
  EXPECT_EQ(rows[0]["mod_length"], "int:" + std::to_string(mfs.modLength));
}

TEST_F(CatalogViewsTest, EveryViewIsThereAndAnEmptyOrAbsentFileShowsNoRows) {
  location_.reset();
  Reader reader(dir_.path());
  auto names = reader.Query("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
  std::vector<std::string> present;
  for (auto& row : names) present.push_back(row["name"]);
  std::vector<std::string> expected;
  for (const CatalogView& view : CatalogViews()) expected.push_back(view.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(present, expected);
  for (const CatalogView& view : CatalogViews())
    EXPECT_TRUE(reader.Query("SELECT * FROM " + view.name).empty()) << view.name;
}

TEST_F(CatalogViewsTest, AnOpenerRemakesAMissingOrOutdatedView) {
  location_.reset();
  const std::string path = dir_.path() + "/" + kDatabaseName;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // As a catalog of an older layout or before the views: one view differs, one is missing.
    ASSERT_EQ(sqlite3_exec(db, "DROP VIEW printers; DROP VIEW transactions;"
                               "CREATE VIEW transactions AS SELECT key AS tran FROM entries WHERE file = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  Error e;
  ASSERT_TRUE(Location::Open(dir_.path(), Location::Mode::Write, false, &e)) << e.message;
  Reader reader(dir_.path());
  for (const CatalogView& view : CatalogViews()) {
    auto rows = reader.Query("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = '" + view.name + "'");
    ASSERT_EQ(rows.size(), 1u) << view.name;
    EXPECT_EQ(rows[0]["sql"], view.sql);
  }
}

}  // namespace
