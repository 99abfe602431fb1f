// catalog_views_test.cpp - the SQL views of a catalog, read as an outside reader reads them.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_views.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "catalog_store.h"
#include "pg_test_server.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "record_layout.h"
#include "temp_dir.h"

using namespace imsrt;
using namespace imsrt::store;

namespace {

// One row of a query: column name -> value as text, "NULL" for a null, "int:" before integers.
using Row = std::map<std::string, std::string>;

// A reader outside the run-time: the sqlite3 API on the directory's file, or libpq on the
// server with the location's URI (its search_path names the schema).
class Reader {
 public:
  virtual ~Reader() = default;
  virtual std::vector<Row> Query(const std::string& sql) = 0;
  // The names of the views the catalog has, in name order.
  virtual std::vector<std::string> ViewNames() = 0;
};

class SqliteReader final : public Reader {
 public:
  explicit SqliteReader(const std::string& directory) {
    sqlite3_open_v2((directory + "/" + kDatabaseName).c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
  }
  ~SqliteReader() override { sqlite3_close_v2(db_); }
  std::vector<Row> Query(const std::string& sql) override {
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
  std::vector<std::string> ViewNames() override {
    std::vector<std::string> names;
    for (auto& row : Query("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name")) names.push_back(row["name"]);
    return names;
  }

 private:
  sqlite3* db_ = nullptr;
};

class PgReader final : public Reader {
 public:
  explicit PgReader(const std::string& uri) : conn_(PQconnectdb(uri.c_str())) {}
  ~PgReader() override { PQfinish(conn_); }
  std::vector<Row> Query(const std::string& sql) override {
    std::vector<Row> rows;
    PGresult* r = PQexec(conn_, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      ADD_FAILURE() << sql << ": " << PQerrorMessage(conn_);
      PQclear(r);
      return rows;
    }
    for (int i = 0; i < PQntuples(r); ++i) {
      Row row;
      for (int c = 0; c < PQnfields(r); ++c) {
        const Oid type = PQftype(r, c);
        const std::string text = PQgetvalue(r, i, c);
        row[PQfname(r, c)] = PQgetisnull(r, i, c) ? "NULL" : type == kInt4 || type == kInt8 ? "int:" + text : text;
      }
      rows.push_back(row);
    }
    PQclear(r);
    return rows;
  }
  std::vector<std::string> ViewNames() override {
    std::vector<std::string> names;
    for (auto& row : Query("SELECT viewname FROM pg_views WHERE schemaname = current_schema() ORDER BY viewname"))
      names.push_back(row["viewname"]);
    return names;
  }

 private:
  static constexpr Oid kInt8 = 20, kInt4 = 23;
  PGconn* conn_;
};

// A catalog of one store: a temporary directory, or a fresh schema on the test server.
class ViewsFixture : public ::testing::Test {
 protected:
  void Use(const std::string& store) {
    server_ = store == "postgresql";
    if (server_) {
      std::string why;
      if (!schemas_.Start(&why)) GTEST_SKIP() << why;
      where_ = schemas_.New();
    } else {
      where_ = dir_.path();
    }
    Error e;
    location_ = Location::Open(where_, Location::Mode::Write, true, &e);
    ASSERT_TRUE(location_) << e.message;
  }
  bool Server() const { return server_; }
  std::unique_ptr<Reader> OpenReader() const {
    if (Server()) return std::make_unique<PgReader>(where_);
    return std::make_unique<SqliteReader>(where_);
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
  pgtest::Schemas schemas_;
  bool server_ = false;
  std::string where_;
  std::unique_ptr<Location> location_;
};

class CatalogViewsTest : public ViewsFixture, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { Use(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Stores, CatalogViewsTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

class DirectoryViewsTest : public ViewsFixture {
 protected:
  void SetUp() override { Use("sqlite"); }
};

class ServerViewsTest : public ViewsFixture {
 protected:
  void SetUp() override { Use("postgresql"); }
};

// An absent value (a blank field) reads NULL.
std::string OrNull(const std::string& text) { return text.empty() ? "NULL" : text; }

bool IsStamp(const std::string& text) {
  if (text.size() != 19) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool digit = c >= '0' && c <= '9';
    if (i == 4 || i == 7 ? c != '-' : i == 10 ? c != ' ' : i == 13 || i == 16 ? c != ':' : !digit) return false;
  }
  return true;
}

TEST_P(CatalogViewsTest, EachViewShowsTheFieldsOfItsRecordsByName) {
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

  auto reader = OpenReader();
  auto rows = reader->Query("SELECT * FROM transactions");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tran"], "CYSVC");
  EXPECT_EQ(rows[0]["psb"], "CYSVCPSB");
  EXPECT_EQ(rows[0]["program"], "CYSVCPGM");
  EXPECT_EQ(rows[0]["type"], "MPP");
  EXPECT_EQ(rows[0]["proclim"], "int:20");
  EXPECT_EQ(rows[0]["spa"], "int:80");
  EXPECT_EQ(rows[0]["segno"], "int:0");
  EXPECT_TRUE(IsStamp(rows[0]["generated"])) << rows[0]["generated"];

  rows = reader->Query("SELECT * FROM printers");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["lterm"], "WSHPPRT");
  EXPECT_EQ(rows[0]["type"], "P2");

  rows = reader->Query("SELECT * FROM databases");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{{"dbd", "STOCKDB"}, {"type", "F"}, {"key_compression", "Y"}, {"data_compression", "int:45"},
                          {"large_format", "Y"}, {"generated", rows[0]["generated"]}}));

  rows = reader->Query("SELECT * FROM system");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{{"trace_file", "CYCLE.IMS.TRACE"}, {"default_db_type", "D"},
                          {"default_key_compression", "N"}, {"default_data_compression", "int:0"},
                          {"default_large_format", "N"}}));

  // The generated objects: what the generators wrote, as the store's readers parse it.
  location_ = Location::Open(where_, Location::Mode::Read, false, nullptr);
  ASSERT_TRUE(location_);
  Error e;
  auto dbd = gen::ParseDbdMember(*location_->Get(File::DbdGens, "CYCLEDB", &e));
  rows = reader->Query("SELECT * FROM dbdgens");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["dbd"], "CYCLEDB");
  EXPECT_EQ(rows[0]["access"], dbd.access);
  EXPECT_EQ(rows[0]["segments"], "int:" + std::to_string(dbd.segmentCount));
  EXPECT_EQ(rows[0]["levels"], "int:" + std::to_string(dbd.maxLevel));
  EXPECT_TRUE(IsStamp(rows[0]["generated"]));

  std::vector<Record> objects = location_->Objects(File::DbdGens, "CYCLEDB", &e);
  // The segments and their fields; the index records and the root's RULES= record have views
  // of their own.
  const std::size_t all = objects.size();
  objects.erase(std::remove_if(objects.begin(), objects.end(),
                               [](const Record& r) {
                                 return !gen::IsFieldRecord(r) && !store::codec::IsSegmentRecord(r);
                               }),
                objects.end());
  EXPECT_EQ(reader->Query("SELECT * FROM dbd_lchilds WHERE dbd = 'CYCLEDB'").size() +
                reader->Query("SELECT * FROM dbd_xdflds WHERE dbd = 'CYCLEDB'").size() +
                reader->Query("SELECT * FROM dbd_relations WHERE dbd = 'CYCLEDB'").size(),
            all - objects.size());
  std::vector<Row> segments = reader->Query("SELECT * FROM dbd_segments WHERE dbd = 'CYCLEDB'");
  std::vector<Row> fields = reader->Query("SELECT * FROM dbd_fields WHERE dbd = 'CYCLEDB'");
  ASSERT_EQ(segments.size(), static_cast<std::size_t>(dbd.segmentCount));
  ASSERT_EQ(segments.size() + fields.size(), objects.size());
  std::size_t s = 0, f = 0;
  for (const Record& r : objects) {
    if (layout::Letter(r, layout::dbd_object::kKind) == layout::dbd_object::kField) {
      auto field = gen::ParseField(r);
      EXPECT_EQ(fields[f]["name"], OrNull(field.name));
      EXPECT_EQ(fields[f]["segment"], field.segment);
      EXPECT_EQ(fields[f]["start"], "int:" + std::to_string(field.start));
      EXPECT_EQ(fields[f]["length"], "int:" + std::to_string(field.length));
      ++f;
    } else {
      auto segment = gen::ParseSegment(r);
      EXPECT_EQ(segments[s]["number"], "int:" + std::to_string(segment.number));
      EXPECT_EQ(segments[s]["name"], segment.name);
      EXPECT_EQ(segments[s]["parent"], OrNull(segment.parent));
      EXPECT_EQ(segments[s]["level"], "int:" + std::to_string(segment.level));
      EXPECT_EQ(segments[s]["length"], "int:" + std::to_string(segment.length));
      EXPECT_EQ(segments[s]["key_name"], OrNull(segment.keyName));
      ++s;
    }
  }
  EXPECT_EQ(segments[0]["parent"], "NULL") << "a root has no parent";

  auto psb = gen::ParsePsbMember(*location_->Get(File::PsbGens, "CYSVCPSB", &e));
  rows = reader->Query("SELECT * FROM psbgens");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["language"], psb.language);
  EXPECT_EQ(rows[0]["cmpat"], psb.cmpat ? "Y" : "N");
  EXPECT_EQ(rows[0]["pcbs"], "int:" + std::to_string(psb.pcbCount));
  objects = location_->Objects(File::PsbGens, "CYSVCPSB", &e);
  rows = reader->Query("SELECT * FROM psb_pcbs");
  ASSERT_EQ(rows.size(), objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) {
    auto pcb = gen::ParsePcb(objects[i]);
    EXPECT_EQ(rows[i]["number"], "int:" + std::to_string(pcb.number));
    EXPECT_EQ(rows[i]["kind"], std::string(1, pcb.kind));
    EXPECT_EQ(rows[i]["senseg"], OrNull(pcb.senseg));
    EXPECT_EQ(rows[i]["procopt"], OrNull(pcb.procopt));
    EXPECT_EQ(rows[i]["dbd_or_lterm"], OrNull(pcb.target));
    EXPECT_EQ(rows[i]["modify"], pcb.modify ? "Y" : "N");
  }

  auto mfs = gen::ParseMfsMember(*location_->Members(File::MfsGens, "", &e)->Next(&e));
  rows = reader->Query("SELECT * FROM mfsgens");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["mod"], mfs.modName);
  EXPECT_EQ(rows[0]["mid"], mfs.midName);
  EXPECT_EQ(rows[0]["mid_length"], "int:" + std::to_string(mfs.midLength));
  EXPECT_EQ(rows[0]["mod_length"], "int:" + std::to_string(mfs.modLength));
}

// Every field of every record kind of the schema, given a value of its own, reads back
// through its view under its column name; an object record with every field blank reads NULL
// in every column but the flags, which read N.
TEST_P(CatalogViewsTest, EverySchemaFieldReadsBackThroughItsViewAndBlankIsNull) {
  namespace schema = imsrt::schema;
  struct Expected {
    std::string view, key, column, value;  // key: the value of the record's first column
  };
  std::vector<Expected> filled, blank;
  int number = 0;
  for (const schema::RecordKind& kind : schema::kRecordKinds) {
    // An entry is keyed by one of its fields, so only object records are also stored blank.
    const bool objects = kind.table == schema::Table::Objects;
    const std::string key = "K" + std::to_string(++number);
    Record full = BlankRecord(), empty = BlankRecord();
    std::string firstColumn;
    int n = 0;
    for (const schema::SchemaField& f : schema::kFields) {
      if (std::string(f.kind) != kind.name || f.field.form == schema::Form::Part) continue;
      const layout::Field field = f.field;
      const std::string column = field.column;
      ++n;
      if (firstColumn.empty()) {
        // The name the record is filed by (objects: their member's).
        firstColumn = column;
        layout::SetText(full, field, key);
        layout::SetText(empty, field, key);
        continue;
      }
      std::string value;
      if (objects && field.offset == layout::dbd_object::kKind.offset) {
        // The letter that tells the record's kind (a PCB record's: the PCB's kind).
        filled.push_back({kind.view, key, column, std::string(1, kind.letters[0])});
        blank.push_back({kind.view, key, column, std::string(1, kind.letters[0])});
        continue;
      }
      switch (field.form) {
        case schema::Form::Text:
          value = ("T" + std::to_string(n)).substr(0, field.width);
          layout::SetText(full, field, value);
          break;
        case schema::Form::Letter:
          value = std::string(1, static_cast<char>('A' + n));
          layout::SetLetter(full, field, value[0]);
          break;
        case schema::Form::Digits:
          layout::SetNumber(full, field, n);
          value = "int:" + std::to_string(n);
          break;
        case schema::Form::YesWhenY:
        case schema::Form::YesWhen8:
          layout::SetLetter(full, field, field.form == schema::Form::YesWhenY ? 'Y' : '8');
          value = "Y";
          break;
        case schema::Form::Stamp:
          layout::SetText(full, layout::Stamp(field), "2027010512345678");
          value = "stamp";  // entries and members are stamped anew when written
          break;
        case schema::Form::Part: break;
      }
      filled.push_back({kind.view, key, column, value});
      const bool flag = field.form == schema::Form::YesWhenY || field.form == schema::Form::YesWhen8;
      if (objects) blank.push_back({kind.view, key, column, flag ? "N" : "NULL"});
    }
    for (auto& x : filled)
      if (x.view == kind.view) x.key = firstColumn + " = '" + key + "'";
    for (auto& x : blank)
      if (x.view == kind.view) x.key = firstColumn + " = '" + key + "'";
    if (objects) layout::SetLetter(full, layout::dbd_object::kKind, kind.letters[0]);
    if (objects) layout::SetLetter(empty, layout::dbd_object::kKind, kind.letters[0]);
    const File file = static_cast<File>(kind.file);
    Error e;
    ASSERT_TRUE(location_->CreateFile(file, &e)) << e.message;
    if (objects) {
      Record owner = BlankRecord();
      layout::SetText(owner, file == File::DbdGens ? layout::dbd_member::kName : layout::psb_member::kName, key);
      ASSERT_TRUE(location_->PutObject(file, owner, {full, empty}, &e)) << kind.view << ": " << e.message;
    } else if (IsGensFile(file)) {
      ASSERT_TRUE(location_->PutObject(file, full, {}, &e)) << kind.view << ": " << e.message;
    } else {
      ASSERT_TRUE(location_->Insert(file, full, &e)) << kind.view << ": " << e.message;
    }
  }
  location_.reset();
  auto reader = OpenReader();
  for (const Expected& x : filled) {
    const std::string where = x.view == "system" ? "" : " WHERE " + x.key;
    // Quoted: "column" is a reserved word of PostgreSQL's SQL.
    auto rows = reader->Query("SELECT \"" + x.column + "\" FROM " + x.view + where);
    ASSERT_FALSE(rows.empty()) << x.view << where;
    if (x.value == "stamp")
      EXPECT_TRUE(IsStamp(rows[0][x.column])) << x.view << "." << x.column << ": " << rows[0][x.column];
    else
      EXPECT_EQ(rows[0][x.column], x.value) << x.view << "." << x.column;
  }
  for (const Expected& x : blank) {
    auto rows = reader->Query("SELECT \"" + x.column + "\" FROM " + x.view + " WHERE " + x.key);
    ASSERT_EQ(rows.size(), 2u) << x.view;
    EXPECT_EQ(rows[1][x.column], x.value) << x.view << "." << x.column;
  }
}

TEST_P(CatalogViewsTest, EveryViewIsThereAndAnEmptyOrAbsentFileShowsNoRows) {
  location_.reset();
  auto reader = OpenReader();
  const std::vector<std::string> present = reader->ViewNames();
  std::vector<std::string> expected;
  for (const CatalogView& view : CatalogViews()) expected.push_back(view.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(present, expected);
  for (const CatalogView& view : CatalogViews())
    EXPECT_TRUE(reader->Query("SELECT * FROM " + view.name).empty()) << view.name;
}

// Fields that are not what their form says read as SQLite reads them on both stores, and never
// fail a reader's query: a text of valid UTF-8 as it is, one whose last character the field cut
// (PostgreSQL's text must be valid: its escaped bytes there), digits followed by other
// characters as their number, a digits field without any as 0.
TEST_P(CatalogViewsTest, OddFieldsReadAsSqliteReadsThemAndNeverFailTheQuery) {
  namespace sys = layout::system_record;
  const std::string cut = "TRACE." + std::string(37, 'X') + "\xC3";  // the first byte of a two-byte character
  struct Case {
    std::string trace, compression;  // as stored
    std::string traceRead, compressionRead;
  };
  const std::vector<Case> cases = {
      {"/home/j\xC3\xBCrgen/IMS.TRACE", "045", "/home/j\xC3\xBCrgen/IMS.TRACE", "int:45"},
      {cut, "1X", cut.substr(0, 43) + (Server() ? "\\303" : "\xC3"), "int:1"},
      {"T", "XY", "T", "int:0"},
      {"T", "-5", "T", "int:-5"},
  };
  Error e;
  ASSERT_TRUE(location_->CreateFile(File::System, &e)) << e.message;
  ASSERT_TRUE(location_->Insert(File::System, BlankRecord(), &e)) << e.message;
  auto reader = OpenReader();
  for (const Case& c : cases) {
    Record r = BlankRecord();
    layout::SetText(r, sys::kTraceFile, c.trace);
    layout::SetText(r, sys::kDefaultDataCompression, c.compression);
    ASSERT_TRUE(location_->Replace(File::System, std::string(kKeyWidth, ' '), r, &e)) << e.message;
    auto rows = reader->Query("SELECT trace_file, default_data_compression FROM system");
    ASSERT_EQ(rows.size(), 1u) << c.trace;
    EXPECT_EQ(rows[0]["trace_file"], c.traceRead);
    EXPECT_EQ(rows[0]["default_data_compression"], c.compressionRead) << c.compression;
  }
}

TEST_F(DirectoryViewsTest, AnOpenerRemakesAMissingOrOutdatedView) {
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
  SqliteReader reader(dir_.path());
  for (const CatalogView& view : CatalogViews()) {
    auto rows = reader.Query("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = '" + view.name + "'");
    ASSERT_EQ(rows.size(), 1u) << view.name;
    EXPECT_EQ(rows[0]["sql"], view.sql);
  }
}

// A catalog whose views an older release made (one differs, one is missing, the digest is
// another's) gets this release's views from the next owner that opens it for writing, the same as
// a new catalog's; a writer that may not remake them (no right to create in the schema) still
// opens and writes, and the views stay as they were until the owner comes.
TEST_F(ServerViewsTest, AnOwnerRemakesOutdatedViewsAndAnotherWriterStillOpens) {
  location_.reset();
  const std::string schema = pgtest::Quoted(schemas_.Last()), old = where_;
  pgtest::Admin admin(schemas_.Server());
  ASSERT_EQ(admin.Sql("DROP VIEW " + schema + ".printers; DROP VIEW " + schema + ".transactions; CREATE VIEW " + schema +
                      ".transactions AS SELECT key AS tran FROM " + schema + ".entries WHERE file = 1; UPDATE " +
                      schema + ".imscat_views SET digest = 'older'"),
            "");
  const std::string role = "imswriter" + std::to_string(getpid());
  ASSERT_EQ(admin.Sql("CREATE ROLE " + role + " LOGIN; GRANT USAGE ON SCHEMA " + schema + " TO " + role +
                      "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO " + role),
            "");
  std::string writer = old;
  writer.replace(writer.find("user=imstest"), 12, "user=" + role);
  auto columns = [&](const std::string& uri, const std::string& view) {
    std::string names;
    for (auto& row : PgReader(uri).Query("SELECT column_name FROM information_schema.columns WHERE table_schema ="
                                         " current_schema() AND table_name = '" + view + "' ORDER BY ordinal_position"))
      names += row["column_name"] + " ";
    return names;
  };
  {
    Error e;
    auto location = Location::Open(writer, Location::Mode::Write, false, &e);
    ASSERT_TRUE(location) << e.message;
    EXPECT_FALSE(location->ReadOnly());
    Record r = BlankRecord();
    layout::SetText(r, layout::transaction::kProgramType, "MPP");
    layout::SetText(r, layout::transaction::kName, "CYSVC");
    ASSERT_TRUE(location->CreateFile(File::Transactions, &e)) << e.message;
    ASSERT_TRUE(location->Insert(File::Transactions, r, &e)) << e.message;
  }
  EXPECT_EQ(columns(old, "transactions"), "tran ");
  EXPECT_EQ(columns(old, "printers"), "");

  Error e;
  ASSERT_TRUE(Location::Open(old, Location::Mode::Write, false, &e)) << e.message;
  const std::string fresh = schemas_.New();
  ASSERT_TRUE(Location::Open(fresh, Location::Mode::Write, true, &e)) << e.message;
  EXPECT_EQ(PgReader(old).ViewNames(), PgReader(fresh).ViewNames());
  for (const CatalogView& view : CatalogViews(ViewDialect::Postgres))
    EXPECT_EQ(columns(old, view.name), columns(fresh, view.name)) << view.name;
  auto rows = PgReader(old).Query("SELECT tran, type FROM transactions");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (Row{{"tran", "CYSVC"}, {"type", "MPP"}}));
  pgtest::DropRole(admin, role);
}

}  // namespace
