// catalog_views.cpp - the SQL views of a catalog database, made from the record layouts.
#include "catalog_views.h"

#include <sqlite3.h>

#include <map>
#include <string_view>
#include <utility>

#include "record_layout.h"

namespace imsrt::store {
namespace {

namespace layout = store::layout;
using layout::Field;

std::string Bytes(Field field) {
  return "substr(record, " + std::to_string(field.offset + 1) + ", " + std::to_string(field.width) + ")";
}
std::string Chars(Field field) { return "CAST(" + Bytes(field) + " AS TEXT)"; }

std::string Text(Field field) { return "rtrim(" + Chars(field) + ")"; }
// Leading blanks are passed over and a blank field reads 0, as layout::Number reads it.
std::string Number(Field field) { return "CAST(" + Chars(field) + " AS INTEGER)"; }
std::string YesWhen(Field field, char letter) {
  return std::string("CASE ") + Chars(field) + " WHEN '" + letter + "' THEN 'Y' ELSE 'N' END";
}
// The date and time after it as 'yyyy-mm-dd hh:mm:ss'; NULL unless both are digits.
std::string StampColumn(Field date) {
  const std::string d = Chars(layout::Stamp(date));
  std::string digits;
  for (int i = 0; i < 14; ++i) digits += "[0-9]";
  auto part = [&](int from, int width) { return "substr(" + d + ", " + std::to_string(from) + ", " + std::to_string(width) + ")"; };
  return "CASE WHEN " + d + " GLOB '" + digits + "*' THEN " + part(1, 4) + " || '-' || " + part(5, 2) + " || '-' || " +
         part(7, 2) + " || ' ' || " + part(9, 2) + " || ':' || " + part(11, 2) + " || ':' || " + part(13, 2) + " END";
}

using Columns = std::vector<std::pair<const char*, std::string>>;

CatalogView View(const char* name, const Columns& columns, const std::string& from) {
  std::string sql = std::string("CREATE VIEW ") + name + " AS SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += (i ? ", " : "") + columns[i].second + " AS " + columns[i].first;
  return {name, sql + " FROM " + from};
}

std::string Entries(File file) { return "entries WHERE file = " + std::to_string(static_cast<int>(file)); }
std::string Objects(File file) { return "objects WHERE file = " + std::to_string(static_cast<int>(file)); }

std::vector<CatalogView> MakeViews() {
  std::vector<CatalogView> views;
  {
    namespace f = layout::transaction;
    views.push_back(View("transactions",
                         {{"tran", Text(f::kName)},
                          {"psb", Text(f::kPsb)},
                          {"program", Text(f::kProgram)},
                          {"type", Text(f::kProgramType)},
                          {"proclim", Number(f::kProcessingLimit)},
                          {"spa", Number(f::kSpaSize)},
                          {"segno", Number(f::kMaxSegments)},
                          {"generated", StampColumn(f::kGenDate)}},
                         Entries(File::Transactions) + " ORDER BY key"));
  }
  {
    namespace f = layout::printer;
    views.push_back(View("printers", {{"lterm", Text(f::kName)}, {"type", Text(f::kType)}, {"generated", StampColumn(f::kGenDate)}},
                         Entries(File::Printers) + " ORDER BY key"));
  }
  {
    namespace f = layout::system_record;
    views.push_back(View("system",
                         {{"trace_file", Text(f::kTraceFile)},
                          {"default_db_type", Text(f::kDefaultDbType)},
                          {"default_key_compression", YesWhen(f::kDefaultKeyCompression, 'Y')},
                          {"default_data_compression", Number(f::kDefaultDataCompression)},
                          {"default_large_format", YesWhen(f::kDefaultFormat, '8')}},
                         Entries(File::System)));
  }
  {
    namespace f = layout::database;
    views.push_back(View("databases",
                         {{"dbd", Text(f::kName)},
                          {"type", Text(f::kType)},
                          {"key_compression", YesWhen(f::kKeyCompression, 'Y')},
                          {"data_compression", Number(f::kDataCompression)},
                          {"large_format", YesWhen(f::kFormat, '8')},
                          {"generated", StampColumn(f::kGenDate)}},
                         Entries(File::Databases) + " ORDER BY key"));
  }
  {
    namespace f = layout::dbd_member;
    views.push_back(View("dbdgens",
                         {{"dbd", Text(f::kName)},
                          {"access", Text(f::kAccess)},
                          {"organisation", Text(f::kOrganisation)},
                          {"segments", Number(f::kSegmentCount)},
                          {"levels", Number(f::kMaxLevel)},
                          {"generated", StampColumn(f::kGenDate)}},
                         Entries(File::DbdGens) + " ORDER BY key"));
  }
  {
    namespace f = layout::dbd_segment;
    const std::string segment = std::string("'") + layout::dbd_object::kSegment + "'";
    views.push_back(View("dbd_segments",
                         {{"dbd", Text(f::kName)},
                          {"number", Number(f::kNumber)},
                          {"segment", Text(f::kSegmentName)},
                          {"level", Number(f::kLevel)},
                          {"parent", Text(f::kParent)},
                          {"min_length", Number(f::kMinLength)},
                          {"length", Number(f::kLength)},
                          {"key_field", Text(f::kKeyName)},
                          {"key_length", Number(f::kKeyLength)},
                          {"key_start", Number(f::kKeyStart)},
                          {"fields", Number(f::kFieldCount)}},
                         Objects(File::DbdGens) + " AND " + Chars(layout::dbd_object::kKind) + " = " + segment +
                             " ORDER BY member, seq"));
  }
  {
    namespace f = layout::dbd_field;
    const std::string field = std::string("'") + layout::dbd_object::kField + "'";
    views.push_back(View("dbd_fields",
                         {{"dbd", Text(f::kName)},
                          {"segment", Text(f::kSegmentName)},
                          {"segment_number", Number(f::kSegmentNumber)},
                          {"number", Number(f::kFieldNumber)},
                          {"field", Text(f::kFieldName)},
                          {"start", Number(f::kStart)},
                          {"length", Number(f::kLength)},
                          {"type", Text(f::kType)},
                          {"sequence", Text(f::kSequence)}},
                         Objects(File::DbdGens) + " AND " + Chars(layout::dbd_object::kKind) + " = " + field +
                             " ORDER BY member, seq"));
  }
  {
    namespace f = layout::psb_member;
    views.push_back(View("psbgens",
                         {{"psb", Text(f::kName)},
                          {"language", Text(f::kLanguage)},
                          {"cmpat", YesWhen(f::kCmpat, 'Y')},
                          {"pcbs", Number(f::kPcbCount)},
                          {"generated", StampColumn(f::kGenDate)}},
                         Entries(File::PsbGens) + " ORDER BY key"));
  }
  {
    namespace f = layout::psb_pcb;
    views.push_back(View("psb_pcbs",
                         {{"psb", Text(f::kName)},
                          {"number", Number(f::kNumber)},
                          {"kind", Text(f::kKind)},
                          {"pcb_name", Text(f::kPcbName)},
                          {"senseg", Text(f::kSenseg)},
                          {"parent", Text(f::kParent)},
                          {"procopt", Text(f::kProcopt)},
                          {"procseq", Text(f::kProcseq)},
                          {"keylen", Number(f::kKeyLength)},
                          {"target", Text(f::kTarget)},
                          {"modify", YesWhen(f::kModify, 'Y')},
                          {"express", YesWhen(f::kExpress, 'Y')},
                          {"pos", Text(f::kPos)}},
                         Objects(File::PsbGens) + " ORDER BY member, seq"));
  }
  {
    namespace f = layout::mfs_member;
    views.push_back(View("mfsgens",
                         {{"mod", Text(f::kModName)},
                          {"mid", Text(f::kMidName)},
                          {"mid_length", Number(f::kMidLength)},
                          {"mod_length", Number(f::kModLength)},
                          {"generated", StampColumn(f::kGenDate)}},
                         Entries(File::MfsGens) + " ORDER BY key"));
  }
  return views;
}

// The statements of the views the database has now, by name.
bool PresentViews(sqlite3* db, std::map<std::string, std::string>* present) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'view'", -1, &stmt, nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    auto text = [&](int column) {
      const unsigned char* value = sqlite3_column_text(stmt, column);
      return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
    };
    (*present)[text(0)] = text(1);
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

bool Current(const std::map<std::string, std::string>& present) {
  for (const CatalogView& view : CatalogViews()) {
    auto it = present.find(view.name);
    if (it == present.end() || it->second != view.sql) return false;
  }
  return true;
}

}  // namespace

const std::vector<CatalogView>& CatalogViews() {
  static const std::vector<CatalogView> views = MakeViews();
  return views;
}

bool KeepCatalogViews(sqlite3* db, std::string* problem) {
  std::map<std::string, std::string> present;
  if (PresentViews(db, &present) && Current(present)) return true;
  auto fail = [&](const char* step) {
    if (problem) *problem = std::string(step) + ": " + sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("the views cannot be made");
  // Another program may have made them meanwhile.
  present.clear();
  if (!PresentViews(db, &present)) return fail("the views cannot be read");
  for (const CatalogView& view : CatalogViews()) {
    auto it = present.find(view.name);
    if (it != present.end() && it->second == view.sql) continue;
    const std::string drop = "DROP VIEW IF EXISTS " + view.name;
    if (sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, view.sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      return fail("the view cannot be made");
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("the views cannot be kept");
  return true;
}

}  // namespace imsrt::store
