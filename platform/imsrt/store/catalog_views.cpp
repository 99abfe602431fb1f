// catalog_views.cpp - the SQL views of a catalog database, made from the record schema.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_views.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string_view>

#include "record_layout.h"

namespace imsrt::store {
namespace {

namespace layout = store::layout;
using layout::Field;

// The SQL of one database: SQLite's, or PostgreSQL's, where the record is a bytea and the
// tables and the text function are named "@." for the schema (pg_location.cpp fills it in).
class Dialect {
 public:
  explicit Dialect(ViewDialect which) : pg_(which == ViewDialect::Postgres) {}

  std::string Bytes(Field field) const {
    const std::string from = std::to_string(field.offset + 1), width = std::to_string(field.width);
    return pg_ ? "substring(record from " + from + " for " + width + ")" : "substr(record, " + from + ", " + width + ")";
  }
  // The field as text. PostgreSQL's text must be valid UTF-8, which a name cut at the field's
  // end may not be: @.imscat_text turns such a field into its escaped bytes instead.
  std::string Chars(Field field) const { return pg_ ? "@.imscat_text(" + Bytes(field) + ")" : "CAST(" + Bytes(field) + " AS TEXT)"; }
  // Digits and stamps only ever compare as ASCII: their bytes as escape text are enough.
  std::string Ascii(Field field) const { return pg_ ? "encode(" + Bytes(field) + ", 'escape')" : Chars(field); }
  std::string Letter(char letter) const {
    return pg_ ? std::string("'") + letter + "'::bytea" : std::string("'") + letter + "'";
  }
  std::string LetterOf(Field field) const { return pg_ ? Bytes(field) : Chars(field); }

  // Every column reads NULL where its field is blank (an absent value), as the record schema's
  // forms say: text and letters lose their trailing blanks, digits are INTEGER.
  std::string Text(Field field) const { return "NULLIF(rtrim(" + Chars(field) + "), '')"; }
  std::string Number(Field field) const {
    const std::string c = Ascii(field);
    // SQLite's CAST reads the leading digits and 0 without any; PostgreSQL's cast would fail.
    if (pg_)
      return "CASE WHEN btrim(" + c + ") = '' THEN NULL ELSE COALESCE(CAST(substring(" + c +
             " from '^ *([-+]?[0-9]+)') AS INTEGER), 0) END";
    return "CASE WHEN trim(" + c + ") = '' THEN NULL ELSE CAST(" + c + " AS INTEGER) END";
  }
  std::string YesWhen(Field field, char letter) const {
    return "CASE " + LetterOf(field) + " WHEN " + Letter(letter) + " THEN 'Y' ELSE 'N' END";
  }
  // The date and time after it as 'yyyy-mm-dd hh:mm:ss'; NULL unless both are digits.
  std::string StampColumn(Field date) const {
    const std::string d = Ascii(layout::Stamp(date));
    auto part = [&](int from, int width) { return "substr(" + d + ", " + std::to_string(from) + ", " + std::to_string(width) + ")"; };
    std::string digits;
    for (int i = 0; i < 14; ++i) digits += "[0-9]";
    const std::string test = pg_ ? d + " ~ '^[0-9]{14}'" : d + " GLOB '" + digits + "*'";
    return "CASE WHEN " + test + " THEN " + part(1, 4) + " || '-' || " + part(5, 2) + " || '-' || " + part(7, 2) +
           " || ' ' || " + part(9, 2) + " || ':' || " + part(11, 2) + " || ':' || " + part(13, 2) + " END";
  }
  std::string Column(Field field) const {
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
  // Column names are quoted on PostgreSQL, where some (column) are reserved words.
  std::string Name(const char* name) const { return pg_ ? std::string("\"") + name + "\"" : name; }
  std::string Object(const char* name) const { return pg_ ? std::string("@.") + name : name; }

 private:
  bool pg_;
};

// A view per record kind of the schema, its columns the kind's fields in schema order.
std::vector<CatalogView> MakeViews(ViewDialect which) {
  const Dialect sql(which);
  std::vector<CatalogView> views;
  for (const schema::RecordKind& kind : schema::kRecordKinds) {
    std::string text = "CREATE VIEW " + sql.Object(kind.view) + " AS SELECT ";
    bool first = true;
    for (const schema::SchemaField& f : schema::kFields) {
      if (std::string_view(f.kind) != kind.name || f.field.form == schema::Form::Part) continue;
      text += (first ? "" : ", ") + sql.Column(f.field) + " AS " + sql.Name(f.field.column);
      first = false;
    }
    const std::string file = std::to_string(static_cast<int>(kind.file));
    if (kind.table == schema::Table::Entries) {
      text += " FROM " + sql.Object("entries") + " WHERE file = " + file + " ORDER BY key";
    } else {
      text += " FROM " + sql.Object("objects") + " WHERE file = " + file;
      std::string letters;
      for (const char* c = kind.letters; *c; ++c) letters += (letters.empty() ? "" : ", ") + sql.Letter(*c);
      text += " AND " + sql.LetterOf(layout::dbd_object::kKind) + " IN (" + letters + ")";
      text += " ORDER BY member, seq";
    }
    views.push_back({kind.view, text});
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

const std::vector<CatalogView>& CatalogViews(ViewDialect dialect) {
  static const std::vector<CatalogView> sqlite = MakeViews(ViewDialect::Sqlite);
  static const std::vector<CatalogView> postgres = MakeViews(ViewDialect::Postgres);
  return dialect == ViewDialect::Postgres ? postgres : sqlite;
}

const std::string& PgViewFunction() {
  // Valid UTF-8 as it is; other bytes (a character cut at the field's end, a stray byte) as
  // encode's escape text, so that one odd record never fails a reader's whole query. Plain
  // ASCII takes the first branch without the exception block's subtransaction.
  static const std::string sql =
      "CREATE OR REPLACE FUNCTION @.imscat_text(field bytea) RETURNS text LANGUAGE plpgsql IMMUTABLE STRICT"
      " PARALLEL SAFE AS $body$\n"
      "DECLARE plain text := pg_catalog.encode(field, 'escape');\n"
      "BEGIN\n"
      "  IF pg_catalog.strpos(plain, pg_catalog.chr(92)) = 0 THEN RETURN plain; END IF;\n"
      "  BEGIN\n"
      "    RETURN pg_catalog.convert_from(field, 'UTF8');\n"
      "  EXCEPTION WHEN character_not_in_repertoire OR untranslatable_character THEN\n"
      "    RETURN plain;\n"
      "  END;\n"
      "END $body$";
  return sql;
}

std::string ViewsDigest(ViewDialect dialect) {
  // FNV-1a over every statement: a catalog whose views were made from another schema differs.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0xff) * 1099511628211ull;
  };
  if (dialect == ViewDialect::Postgres) add(PgViewFunction());
  for (const CatalogView& view : CatalogViews(dialect)) add(view.sql);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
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
