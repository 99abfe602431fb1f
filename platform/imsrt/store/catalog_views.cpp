// catalog_views.cpp - the SQL views of a catalog database, made from the record schema.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_views.h"

#include <sqlite3.h>

#include <map>
#include <string_view>

#include "record_layout.h"

namespace imsrt::store {
namespace {

namespace layout = store::layout;
using layout::Field;

std::string Bytes(Field field) {
  return "substr(record, " + std::to_string(field.offset + 1) + ", " + std::to_string(field.width) + ")";
}
std::string Chars(Field field) { return "CAST(" + Bytes(field) + " AS TEXT)"; }

// Every column reads NULL where its field is blank (an absent value), as the record schema's
// forms say: text and letters lose their trailing blanks, digits are INTEGER.
std::string Text(Field field) { return "NULLIF(rtrim(" + Chars(field) + "), '')"; }
std::string Number(Field field) {
  return "CASE WHEN trim(" + Chars(field) + ") = '' THEN NULL ELSE CAST(" + Chars(field) + " AS INTEGER) END";
}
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

std::string Column(Field field) {
  switch (field.form) {
    case schema::Form::Text:
    case schema::Form::Letter: return Text(field);
    case schema::Form::Digits: return Number(field);
    case schema::Form::YesWhenY: return YesWhen(field, 'Y');
    case schema::Form::YesWhen8: return YesWhen(field, '8');
    case schema::Form::Stamp: return StampColumn(field);
    case schema::Form::Part: break;
  }
  return "";
}

// A view per record kind of the schema, its columns the kind's fields in schema order.
std::vector<CatalogView> MakeViews() {
  std::vector<CatalogView> views;
  for (const schema::RecordKind& kind : schema::kRecordKinds) {
    std::string sql = std::string("CREATE VIEW ") + kind.view + " AS SELECT ";
    bool first = true;
    for (const schema::SchemaField& f : schema::kFields) {
      if (std::string_view(f.kind) != kind.name || f.field.form == schema::Form::Part) continue;
      sql += (first ? "" : ", ") + Column(f.field) + " AS " + f.field.column;
      first = false;
    }
    const std::string file = std::to_string(static_cast<int>(kind.file));
    if (kind.table == schema::Table::Entries) {
      sql += " FROM entries WHERE file = " + file + " ORDER BY key";
    } else {
      sql += " FROM objects WHERE file = " + file;
      std::string letters;
      for (const char* c = kind.letters; *c; ++c) letters += std::string(letters.empty() ? "" : ", ") + "'" + *c + "'";
      sql += " AND " + Chars(layout::dbd_object::kKind) + " IN (" + letters + ")";
      sql += " ORDER BY member, seq";
    }
    views.push_back({kind.view, sql});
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
