// pg_location.cpp - a location's catalog kept in one schema of a PostgreSQL database, through
// libpq, with the statuses and behaviour of the directory store (sqlite_location.cpp). It is
// built into libimspgstore.so, which the store loads for a postgresql:// location (pg_module.h).
//
// The schema holds the same three tables as a directory's catalog (files present, keyed
// records, object records in generated order) and a version table. Keys are bytea, compared
// as bytes, so key order is the order of the 8-character names. Every statement is prepared
// once with parameters; the schema name comes from the URI and is only ever used quoted.
//
// Each write without Begin is a transaction of its own; a failed statement inside one of
// Begin's leaves the transaction to be rolled back, never half committed. A walking cursor
// reads in one repeatable-read snapshot, as on SQLite. A connection that is lost or a server
// that restarted fails the request with "93" naming the server; the location then answers
// Unchanged() false, so the catalog routine and imscat open a new connection for the next one.
// SPDX-License-Identifier: Apache-2.0
#include "catalog_store.h"
#include "catalog_views.h"
#include "pg_module.h"
#include "platform/imsrt/db/server_database.h"
#include "program_version.h"
#include "row_cursor.h"
#include "store_rules.h"
#include "server_location.h"
#include "sqlite_busy.h"
#include "utf8_text.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace imsrt::store {

namespace {

using rules::Duplicate;
using rules::NormalKey;
using rules::NotFound;
using rules::SetError;
using rules::ShowKey;
using rules::Stamp;

constexpr int kSchemaVersion = 1;
// PostgreSQL cuts longer names (NAMEDATALEN - 1): two such schemas would be one.
constexpr std::size_t kLongestSchemaName = 63;



struct ResultFree {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// What the URI names, read by libpq's own parser.
struct ServerName {
  std::string host, port, dbname, user, schema;
  bool password = false;
  std::string problem;
};

// The schema of `-csearch_path=NAME` (or `-c search_path=NAME`) in libpq's options: the
// first element of the last setting.
std::string SchemaOfOptions(const std::string& options) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const char c = options[i];
    if (c == '\\' && i + 1 < options.size()) {
      word += options[++i];
    } else if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::string value;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string setting = words[i];
    if (setting == "-c" && i + 1 < words.size()) setting = words[++i];
    else if (setting.rfind("-c", 0) == 0) setting = setting.substr(2);
    else if (setting.rfind("--", 0) == 0) setting = setting.substr(2);
    else continue;
    for (const char* name : {"search_path=", "search-path="})
      if (setting.rfind(name, 0) == 0) value = setting.substr(std::strlen(name));
  }
  // The first element, as the server reads it: a quoted name exactly ("" is one quote),
  // another one in lower case.
  std::size_t at = value.find_first_not_of(' ');
  std::string schema;
  if (at != std::string::npos && value[at] == '"') {
    for (++at; at < value.size(); ++at) {
      if (value[at] == '"') {
        if (at + 1 < value.size() && value[at + 1] == '"') ++at;
        else break;
      }
      schema += value[at];
    }
  } else if (at != std::string::npos) {
    schema = value.substr(at, value.find(',', at) - at);
    while (!schema.empty() && schema.back() == ' ') schema.pop_back();
    for (char& c : schema)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  value = schema;
  return value;
}

ServerName ParseUri(const std::string& uri) {
  ServerName name;
  char* problem = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.c_str(), &problem);
  if (options == nullptr) {
    name.problem = problem != nullptr ? problem : "out of memory";
    while (!name.problem.empty() && name.problem.back() == '\n') name.problem.pop_back();
    PQfreemem(problem);
    return name;
  }
  for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->val == nullptr) continue;
    const std::string keyword = o->keyword;
    if (keyword == "host") name.host = o->val;
    else if (keyword == "hostaddr" && name.host.empty()) name.host = o->val;
    else if (keyword == "port") name.port = o->val;
    else if (keyword == "dbname") name.dbname = o->val;
    else if (keyword == "user") name.user = o->val;
    else if (keyword == "password") name.password = true;
    else if (keyword == "options") name.schema = SchemaOfOptions(o->val);
  }
  PQconninfoFree(options);
  return name;
}

class PgLocation;
using PgCursor = BatchCursor<PgLocation>;

// The parameters of one statement: integers as text, keys and records as binary bytea.
class Params {
 public:
  Params& Int(std::int64_t value) {
    texts_.push_back(std::to_string(value));
    kinds_.push_back(0);
    return *this;
  }
  Params& Bytes(const void* data, std::size_t size) {
    texts_.emplace_back(static_cast<const char*>(data), size);
    kinds_.push_back(1);
    return *this;
  }
  Params& Key(const std::string& key) { return Bytes(key.data(), key.size()); }
  Params& Text(const std::string& text) {
    texts_.push_back(text);
    kinds_.push_back(0);
    return *this;
  }
  int Count() const { return static_cast<int>(texts_.size()); }
  void Arrays(std::vector<const char*>& values, std::vector<int>& lengths) const {
    for (const std::string& text : texts_) {
      values.push_back(text.data());
      lengths.push_back(static_cast<int>(text.size()));
    }
  }
  const int* Formats() const { return kinds_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<int> kinds_;
};

// The big-endian integer of a binary int4 or int8 column.
std::int64_t BinaryInt(const PGresult* result, int row, int column) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column));
  const int size = PQgetlength(result, row, column);
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = (value << 8) | bytes[i];
  if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

void IgnoreNotice(void*, const char*) {}

class PgLocation final : public Location {
 public:
  PgLocation(std::string uri, ServerName name, Mode mode)
      : uri_(std::move(uri)), name_(std::move(name)), mode_(mode) {
    server_ = "PostgreSQL server " + (name_.host.empty() ? std::string("(local socket)") : name_.host) +
              (name_.port.empty() ? "" : ":" + name_.port) + ", database " +
              (name_.dbname.empty() ? name_.user : name_.dbname) + ", schema " + name_.schema;
  }
  ~PgLocation() override {
    for (PgCursor* cursor : cursors_) cursor->Detach();
    cursors_.clear();
    if (conn_ != nullptr) PQfinish(conn_);
  }

  static std::unique_ptr<Location> OpenServer(const std::string& uri, Mode mode, bool create, Error* error);

  const std::string& Directory() const override { return uri_; }
  bool ReadOnly() const override { return readOnly_; }
  // A connection that broke is not used again: the next request opens a new one. A server
  // that ended an idle connection (a restart, an administrator) has said so on its socket.
  bool Unchanged() const override {
    if (broken_ || PQstatus(conn_) != CONNECTION_OK) return false;
    pollfd ready{PQsocket(conn_), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0 && (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK)) return false;
    return PQstatus(conn_) == CONNECTION_OK;
  }

  bool FilePresent(File file, Error* error) override {
    if (error != nullptr) *error = Error{};
    if (!rules::UsableFile(file, error)) return false;
    // Files are never removed, so one found present in Begin's transaction stays present until
    // it ends (one made in it goes with a rollback: the transaction forgets them all).
    const unsigned bit = 1u << static_cast<int>(file);
    if (inTransaction_ && (presentInTransaction_ & bit) != 0) return true;
    Result r = Run("SELECT 1 FROM @.catalog_files WHERE file=$1", Params().Int(static_cast<int>(file)), error);
    const bool present = r && PQntuples(r.get()) == 1;
    if (present && inTransaction_) presentInTransaction_ |= bit;
    return present;
  }

  bool CreateFile(File file, Error* error) override {
    if (!rules::UsableFile(file, error)) return false;
    Error probe;
    if (FilePresent(file, &probe)) return true;
    if (!probe.status.empty()) return SetError(error, probe.status.c_str(), probe.message);
    if (!CheckWritable(file, error)) return false;
    return Write(error, [&] {
      return Run("INSERT INTO @.catalog_files(file) VALUES($1) ON CONFLICT DO NOTHING",
                 Params().Int(static_cast<int>(file)), error) != nullptr;
    });
  }

  std::optional<Record> Get(File file, const std::string& key, Error* error) override {
    if (error != nullptr) *error = Error{};
    std::string k;
    if (!NormalKey(file, key, k, error, false) || !Present(file, error)) return std::nullopt;
    return Lookup(file, k, error);
  }

  std::unique_ptr<Cursor> Records(File file, const std::string& fromKey, Error* error) override {
    return Walk(file, fromKey, IsGensFile(file), error);
  }
  std::unique_ptr<Cursor> Members(File file, const std::string& fromKey, Error* error) override {
    return Walk(file, fromKey, false, error);
  }

  bool Insert(File file, Record record, Error* error) override {
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    const std::string key = RecordKey(file, record);
    if (!rules::StorableKey(file, key, error)) return false;
    Stamp(file, record);
    return Write(error, [&] {
      // ON CONFLICT: a duplicate is an answer, not a failure that would end a transaction.
      Result r = Run("INSERT INTO @.entries(file, key, record) VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
                     Params().Int(static_cast<int>(file)).Key(key).Bytes(record.data(), record.size()), error);
      if (!r) return false;
      return Changed(r) ? true : Duplicate(file, key, error);
    });
  }

  bool Replace(File file, const std::string& key, Record record, Error* error) override {
    std::string k;
    if (!CheckWritable(file, error) || !Present(file, error) || !NormalKey(file, key, k, error, true)) return false;
    const std::string newKey = RecordKey(file, record);
    if (!rules::StorableKey(file, newKey, error)) return false;
    if (newKey != k && IsGensFile(file))
      return SetError(error, status::kBadRequest,
                      "a generated member cannot be renamed: " + ShowKey(k) + " to " + ShowKey(newKey));
    Stamp(file, record);
    return Write(error, [&] {
      if (newKey == k) {
        Result r = Run("UPDATE @.entries SET record=$3 WHERE file=$1 AND key=$2",
                       Params().Int(static_cast<int>(file)).Key(k).Bytes(record.data(), record.size()), error);
        if (!r) return false;
        return Changed(r) ? true : NotFound(file, k, error);
      }
      // A new key: the old record goes and the new one comes, or neither.
      Result gone = Run("DELETE FROM @.entries WHERE file=$1 AND key=$2", Params().Int(static_cast<int>(file)).Key(k),
                        error);
      if (!gone) return false;
      if (!Changed(gone)) return NotFound(file, k, error);
      Result r = Run("INSERT INTO @.entries(file, key, record) VALUES($1, $2, $3) ON CONFLICT DO NOTHING",
                     Params().Int(static_cast<int>(file)).Key(newKey).Bytes(record.data(), record.size()), error);
      if (!r) return false;
      return Changed(r) ? true : Duplicate(file, newKey, error);
    });
  }

  bool Delete(File file, const std::string& key, Error* error) override {
    std::string k;
    if (!CheckWritable(file, error) || !Present(file, error) || !NormalKey(file, key, k, error, true)) return false;
    return Write(error, [&] {
      Result r = Run("DELETE FROM @.entries WHERE file=$1 AND key=$2", Params().Int(static_cast<int>(file)).Key(k), error);
      if (!r) return false;
      if (!Changed(r)) return NotFound(file, k, error);
      if (!IsGensFile(file)) return true;
      return Run("DELETE FROM @.objects WHERE file=$1 AND member=$2", Params().Int(static_cast<int>(file)).Key(k),
                 error) != nullptr;
    });
  }

  bool Clear(File file, Error* error) override {
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    return Write(error, [&] {
      return Run("DELETE FROM @.entries WHERE file=$1", Params().Int(static_cast<int>(file)), error) &&
             Run("DELETE FROM @.objects WHERE file=$1", Params().Int(static_cast<int>(file)), error);
    });
  }

  bool PutObject(File file, Record member, const std::vector<Record>& objects, Error* error) override {
    if (!IsGensFile(file))
      return SetError(error, status::kBadRequest, std::string("the ") + FileName(file) + " file holds no generated objects");
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    if (!rules::StorableObject(file, member, objects, error)) return false;
    const std::string key = RecordKey(file, member);
    Stamp(file, member);
    return Write(error, [&] { return PutEntry(file, key, member, error) && ReplaceObjects(file, key, objects, error); });
  }

  bool PutExact(File file, const Record& record, const std::vector<Record>& objects, Error* error) override {
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    if (!rules::StorableCopy(file, record, objects, error)) return false;
    const std::string key = RecordKey(file, record);
    return Write(error, [&] {
      return PutEntry(file, key, record, error) && (!IsGensFile(file) || ReplaceObjects(file, key, objects, error));
    });
  }

  std::vector<Record> Objects(File file, const std::string& name, Error* error) override {
    if (error != nullptr) *error = Error{};
    std::vector<Record> result;
    std::string k;
    if (!IsGensFile(file) || !NormalKey(file, name, k, error, false) || !Present(file, error)) return result;
    Result r = Run("SELECT record FROM @.objects WHERE file=$1 AND member=$2 ORDER BY seq",
                   Params().Int(static_cast<int>(file)).Key(k), error);
    if (!r) return result;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
      Record& record = result.emplace_back();
      if (!ColumnRecord(r.get(), row, 0, record)) {
        Damaged(error);
        result.clear();
        break;
      }
    }
    return result;
  }

  bool Reorganize(File file, Error* error) override {
    if (inTransaction_) return SetError(error, status::kSequence, "a file cannot be reorganized inside a transaction");
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    // Each member's objects are numbered from 1 again (through negative numbers, so that no
    // two rows of a member share one on the way); every record is kept.
    const bool renumbered = Write(error, [&] {
      return Run("UPDATE @.objects SET seq=-seq WHERE file=$1", Params().Int(static_cast<int>(file)), error) &&
             Run("UPDATE @.objects o SET seq=n.seq FROM (SELECT member, seq AS old, row_number() OVER"
                 " (PARTITION BY member ORDER BY seq DESC) AS seq FROM @.objects WHERE file=$1) n"
                 " WHERE o.file=$1 AND o.member=n.member AND o.seq=n.old",
                 Params().Int(static_cast<int>(file)), error);
    });
    if (!renumbered) return false;
    // Compacting needs the table's owner; a role that may only write leaves it to autovacuum
    // (the server answers such a VACUUM with a warning, not a failure).
    const std::string vacuum = "VACUUM " + schema_ + ".entries, " + schema_ + ".objects";
    PQclear(PQexec(conn_, vacuum.c_str()));
    return true;
  }

  bool Begin(Error* error) override {
    if (inTransaction_) return SetError(error, status::kSequence, "a transaction is already open on " + server_);
    if (!CheckWritable(std::nullopt, error)) return false;
    EndSnapshot();
    if (!BeginWrite(error, true)) return false;
    NoteWrite();
    inTransaction_ = true;
    presentInTransaction_ = 0;
    return true;
  }

  bool Commit(Error* error) override {
    if (!inTransaction_) return SetError(error, status::kSequence, "no transaction is open on " + server_);
    inTransaction_ = false;
    presentInTransaction_ = 0;
    NoteWrite();
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
      Error ignored;
      Run("ROLLBACK", Params(), &ignored);
      return SetError(error, status::kIoError, "the transaction was rolled back after an error: " + server_);
    }
    return Run("COMMIT", Params(), error) != nullptr;
  }

  void Rollback() override {
    if (!inTransaction_) return;
    inTransaction_ = false;
    presentInTransaction_ = 0;
    NoteWrite();
    Error ignored;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Run("ROLLBACK", Params(), &ignored);
  }

  // The cursors' snapshot: a read-only repeatable-read transaction from the first cursor
  // that needs it until the last one is done, or Begin's transaction.
  bool HoldSnapshot(Error* error) {
    if (inTransaction_ || snapshot_) return true;
    if (!Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", Params(), error)) return false;
    snapshot_ = true;
    return true;
  }
  void EndSnapshot() {
    if (!snapshot_) return;
    snapshot_ = false;
    Error ignored;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Run("COMMIT", Params(), &ignored);
  }
  void AddCursor(PgCursor* cursor) { cursors_.push_back(cursor); }
  void DropCursor(PgCursor* cursor) { cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end()); }
  void AddHolder() { ++holders_; }
  void DropHolder() {
    if (holders_ > 0 && --holders_ == 0) EndSnapshot();
  }
  std::uint64_t Writes() const { return writes_; }

  bool NextEntries(File file, const std::string& key, bool inclusive, std::size_t limit, std::vector<CursorRow>& rows,
                   Error* error) {
    Result r = Run(inclusive ? "SELECT key, record FROM @.entries WHERE file=$1 AND key>=$2 ORDER BY key LIMIT $3"
                             : "SELECT key, record FROM @.entries WHERE file=$1 AND key>$2 ORDER BY key LIMIT $3",
                   Params().Int(static_cast<int>(file)).Key(key).Int(static_cast<std::int64_t>(limit)), error);
    return r && Rows(r.get(), 1, rows, error, [&](int row, CursorRow& out) { out.key = Column(r.get(), row, 0); });
  }

  bool NextObjects(File file, const std::string& member, std::int64_t seq, bool inclusive, std::size_t limit,
                   std::vector<CursorRow>& rows, Error* error) {
    Params params;
    params.Int(static_cast<int>(file)).Key(member).Int(static_cast<std::int64_t>(limit));
    if (!inclusive) params.Int(seq);
    Result r = Run(inclusive ? "SELECT member, seq, record FROM @.objects WHERE file=$1 AND member>=$2"
                               " ORDER BY member, seq LIMIT $3"
                             : "SELECT member, seq, record FROM @.objects WHERE file=$1 AND (member, seq) > ($2, $4)"
                               " ORDER BY member, seq LIMIT $3",
                   params, error);
    return r && Rows(r.get(), 2, rows, error, [&](int row, CursorRow& out) {
             out.key = Column(r.get(), row, 0);
             out.seq = BinaryInt(r.get(), row, 1);
           });
  }

 private:
  bool Connect(Error* error);
  bool CheckCatalog(bool create, Error* error);
  bool ViewsCurrent();
  bool MakeViews(Error* error);

  std::unique_ptr<Cursor> Walk(File file, const std::string& fromKey, bool objects, Error* error) {
    if (error != nullptr) *error = Error{};
    std::string start;
    if (!fromKey.empty() && !NormalKey(file, fromKey, start, error, false)) return nullptr;
    if (!Present(file, error)) return nullptr;
    return std::make_unique<PgCursor>(*this, file, objects, start);
  }

  bool Present(File file, Error* error) {
    if (!rules::UsableFile(file, error)) return false;
    Error probe;
    if (FilePresent(file, &probe)) return true;
    if (!probe.status.empty()) return SetError(error, probe.status.c_str(), probe.message);
    return SetError(error, status::kNoFile, std::string("the ") + FileName(file) + " file is not present in " + server_);
  }

  bool CheckWritable(std::optional<File> file, Error* error) {
    if (file && !rules::UsableFile(*file, error)) return false;
    if (readOnly_) return SetError(error, status::kReadOnly, "read-only location " + server_);
    if (mode_ == Mode::Read) return SetError(error, status::kSequence, "the catalog is open for reading only: " + server_);
    return true;
  }

  // Adds the record under `key`, or replaces the one there.
  bool PutEntry(File file, const std::string& key, const Record& record, Error* error) {
    return Run("INSERT INTO @.entries(file, key, record) VALUES($1, $2, $3)"
               " ON CONFLICT (file, key) DO UPDATE SET record=EXCLUDED.record",
               Params().Int(static_cast<int>(file)).Key(key).Bytes(record.data(), record.size()), error) != nullptr;
  }

  // The member's object records become `objects`, numbered from 1 in their order.
  bool ReplaceObjects(File file, const std::string& key, const std::vector<Record>& objects, Error* error) {
    if (!Run("DELETE FROM @.objects WHERE file=$1 AND member=$2", Params().Int(static_cast<int>(file)).Key(key), error))
      return false;
    std::int64_t seq = 0;
    for (const Record& object : objects)
      if (!Run("INSERT INTO @.objects(file, member, seq, record) VALUES($1, $2, $3, $4)",
               Params().Int(static_cast<int>(file)).Key(key).Int(++seq).Bytes(object.data(), object.size()), error))
        return false;
    return true;
  }

  std::optional<Record> Lookup(File file, const std::string& key, Error* error) {
    Result r = Run("SELECT record FROM @.entries WHERE file=$1 AND key=$2", Params().Int(static_cast<int>(file)).Key(key),
                   error);
    if (!r || PQntuples(r.get()) == 0) return std::nullopt;
    Record record;
    if (!ColumnRecord(r.get(), 0, 0, record)) {
      Damaged(error);
      return std::nullopt;
    }
    return record;
  }

  static bool Changed(const Result& r) { return std::strcmp(PQcmdTuples(r.get()), "0") != 0; }

  bool Damaged(Error* error) { return SetError(error, status::kDamaged, "the catalog is damaged: " + server_); }

  static std::string Column(const PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
  }
  static bool ColumnRecord(const PGresult* r, int row, int column, Record& record) {
    if (PQgetisnull(r, row, column) || PQgetlength(r, row, column) != static_cast<int>(kRecordSize)) return false;
    std::memcpy(record.data(), PQgetvalue(r, row, column), kRecordSize);
    return true;
  }

  template <class Extra>
  bool Rows(const PGresult* r, int recordColumn, std::vector<CursorRow>& rows, Error* error, Extra extra) {
    for (int row = 0; row < PQntuples(r); ++row) {
      CursorRow& out = rows.emplace_back();
      if (!ColumnRecord(r, row, recordColumn, out.record)) return Damaged(error);
      extra(row, out);
    }
    return true;
  }

  void NoteWrite() { ++writes_; }

  // Begins a transaction; with `turn`, a writer's: the writers of one catalog take turns, as
  // on SQLite (BEGIN IMMEDIATE), so what a transaction reads cannot change under it before it
  // writes (no lost update between read and replace, no two programs replacing one member's
  // object records at once). Another writer's turn is waited for up to the busy limit
  // (lock_timeout), then "91".
  bool BeginWrite(Error* error, bool turn) {
    if (!Run("BEGIN", Params(), error)) return false;
    if (!turn || Run("SELECT pg_advisory_xact_lock(hashtext($1))", Params().Text("imscat write " + name_.schema), error))
      return true;
    Error ignored;
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) Run("ROLLBACK", Params(), &ignored);
    return false;
  }

  // A write outside Begin's transaction is a transaction of its own; a body that fails
  // leaves nothing behind.
  template <class Body>
  bool Write(Error* error, Body body, bool turn = true) {
    const bool own = !inTransaction_;
    if (own) {
      EndSnapshot();
      if (!BeginWrite(error, turn)) return false;
    }
    NoteWrite();
    if (!body()) {
      Error ignored;
      if (own && PQtransactionStatus(conn_) != PQTRANS_IDLE) Run("ROLLBACK", Params(), &ignored);
      return false;
    }
    if (own && !Run("COMMIT", Params(), error)) return false;
    return true;
  }

  // Runs one statement, prepared on first use, its "@" the quoted schema. Results come in
  // binary. nullptr, with the status and message, on failure.
  Result Run(const char* sql, const Params& params, Error* error, bool fresh = false) {
    if (fresh) statements_.clear();
    if (broken_) {
      SetError(error, status::kIoError, "connection lost, the next request reconnects: " + server_);
      return nullptr;
    }
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
      const std::string name = "s" + std::to_string(statements_.size() + 1);
      Result prepared(PQprepare(conn_, name.c_str(), InSchema(sql).c_str(), params.Count(), nullptr));
      if (!Ok(prepared.get(), error)) return nullptr;
      it = statements_.emplace(sql, name).first;
    }
    std::vector<const char*> values;
    std::vector<int> lengths;
    params.Arrays(values, lengths);
    // Outside a transaction nothing is lost with the connection: a server that ended it while
    // the location was idle (a restart) is connected to again and the statement sent again.
    const bool idle = !inTransaction_ && !snapshot_ && PQtransactionStatus(conn_) == PQTRANS_IDLE;
    Result result(PQexecPrepared(conn_, it->second.c_str(), params.Count(), values.data(), lengths.data(),
                                 params.Formats(), 1));
    if (idle && PQstatus(conn_) != CONNECTION_OK && !reconnected_) {
      reconnected_ = true;
      PQreset(conn_);
      Result again = PQstatus(conn_) == CONNECTION_OK ? Run(sql, params, error, true) : nullptr;
      reconnected_ = false;
      if (again) return again;
    }
    if (!Ok(result.get(), error)) return nullptr;
    return result;
  }

  // Statements that run once (the views' definitions), not prepared; "@" as for Run.
  bool Exec(const std::string& sql, Error* error) {
    if (broken_) return SetError(error, status::kIoError, "connection lost, the next request reconnects: " + server_);
    Result result(PQexec(conn_, InSchema(sql).c_str()));
    return Ok(result.get(), error);
  }

  // The statement with every "@" the quoted schema.
  std::string InSchema(const std::string& sql) const {
    std::string text;
    for (const char c : sql) {
      if (c == '@') text += schema_;
      else text += c;
    }
    return text;
  }

  // False, with the status the failure maps to and the server's own words, for a failed
  // result; a lost connection marks this location as not to be used again.
  bool Ok(const PGresult* result, Error* error) {
    const ExecStatusType state = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (state == PGRES_COMMAND_OK || state == PGRES_TUPLES_OK) return true;
    std::string detail = result != nullptr ? PQresultErrorMessage(result) : "";
    if (detail.empty()) detail = PQerrorMessage(conn_);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    if (detail.rfind("ERROR:  ", 0) == 0) detail.erase(0, 8);
    const char* code = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const std::string sqlstate = code != nullptr ? code : "";
    if (PQstatus(conn_) != CONNECTION_OK || sqlstate.rfind("08", 0) == 0 || sqlstate.rfind("57P", 0) == 0) {
      broken_ = true;
      inTransaction_ = false;
      presentInTransaction_ = 0;
      snapshot_ = false;
      return SetError(error, status::kIoError,
                      "connection lost, the next request reconnects: " + server_ +
                          " (nothing uncommitted was written; " + detail + ")");
    }
    if (sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "55P03")
      return SetError(error, status::kBusy, "the catalog is busy, another program is using it (" + detail + "): " + server_);
    if (sqlstate == "42501" || sqlstate == "25006")
      return SetError(error, status::kReadOnly, detail + ": read-only location " + server_);
    if (sqlstate == "53100") return SetError(error, status::kIoError, "the server's disk is full: " + server_);
    if (sqlstate.rfind("XX", 0) == 0) return SetError(error, status::kDamaged, detail + ": " + server_);
    return SetError(error, status::kIoError, detail + ": " + server_);
  }

  std::string uri_;
  ServerName name_;
  std::string server_;  // the server as messages name it
  std::string schema_;  // quoted
  Mode mode_;
  bool readOnly_ = false;
  PGconn* conn_ = nullptr;
  bool broken_ = false;
  bool reconnected_ = false;  // sending a statement again on a new connection
  bool inTransaction_ = false;
  unsigned presentInTransaction_ = 0;  // files found present in Begin's open transaction
  bool snapshot_ = false;
  int holders_ = 0;
  std::uint64_t writes_ = 0;
  std::vector<PgCursor*> cursors_;
  std::unordered_map<const char*, std::string> statements_;
};

bool PgLocation::Connect(Error* error) {
  conn_ = PQconnectdb(uri_.c_str());
  if (conn_ == nullptr) return SetError(error, status::kIoError, "out of memory connecting to the " + server_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string detail = PQerrorMessage(conn_);
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    // The server's own reason first (the catalog routine's message field holds 80 characters).
    // libpq says 'connection to server on socket "..." failed: REASON', the server's hint on
    // the next line.
    if (const std::size_t failed = detail.find("failed: "); failed != std::string::npos) detail = detail.substr(failed + 8);
    detail = detail.substr(0, detail.find('\n'));
    if (detail.rfind("FATAL:  ", 0) == 0) detail.erase(0, 8);
    if (PQconnectionNeedsPassword(conn_))
      detail += " (the password is looked up in ~/.pgpass, the file PGPASSFILE names, or a service file)";
    return SetError(error, status::kIoError, "cannot connect: " + detail + ": " + server_);
  }
  PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
  // Another program's lock is waited for as long as on a directory's catalog, then "91".
  const std::string wait = std::to_string(sqlite::BusyTimeoutMs());
  const char* values[] = {wait.c_str()};
  PQclear(PQexecParams(conn_, "SELECT set_config('lock_timeout', $1, false)", 1, nullptr, values, nullptr, nullptr, 0));
  char* quoted = PQescapeIdentifier(conn_, name_.schema.data(), name_.schema.size());
  if (quoted == nullptr) return SetError(error, status::kIoError, "the schema name cannot be used: " + server_);
  schema_ = quoted;
  PQfreemem(quoted);
  return true;
}

bool PgLocation::CheckCatalog(bool create, Error* error) {
  Error probe;
  bool created = false;
  Result version = Run("SELECT version FROM @.imscat_version", Params(), &probe);
  if (!version && !broken_ && create && mode_ == Mode::Write) {
    // Made whole in one transaction; two programs making it at once take turns.
    const bool made = Write(error, [&] {
      return Run("SELECT pg_advisory_xact_lock(hashtext($1))", Params().Text("imscat " + name_.schema), error) &&
             Run("CREATE SCHEMA IF NOT EXISTS @", Params(), error) != nullptr &&
             Run("CREATE TABLE IF NOT EXISTS @.imscat_version(version integer NOT NULL)", Params(), error) &&
             Run("CREATE TABLE IF NOT EXISTS @.catalog_files(file integer PRIMARY KEY)", Params(), error) &&
             Run("CREATE TABLE IF NOT EXISTS @.entries(file integer NOT NULL, key bytea NOT NULL,"
                 " record bytea NOT NULL, PRIMARY KEY(file, key))",
                 Params(), error) &&
             Run("CREATE TABLE IF NOT EXISTS @.objects(file integer NOT NULL, member bytea NOT NULL,"
                 " seq bigint NOT NULL, record bytea NOT NULL, PRIMARY KEY(file, member, seq))",
                 Params(), error) &&
             Run("INSERT INTO @.imscat_version SELECT $1::integer WHERE NOT EXISTS (SELECT 1 FROM @.imscat_version)",
                 Params().Int(kSchemaVersion), error) &&
             MakeViews(error);
    });
    if (!made) return false;
    version = Run("SELECT version FROM @.imscat_version", Params(), &probe);
    created = true;
  }
  if (!version) {
    if (broken_ || (probe.status != status::kIoError && probe.status != status::kReadOnly))
      return SetError(error, probe.status.c_str(), probe.message);
    return SetError(error, status::kNoFile, "there is no catalog in the " + server_ + " (imscat init makes one)");
  }
  if (PQntuples(version.get()) != 1) return SetError(error, status::kDamaged, "the catalog's version is missing: " + server_);
  const std::int64_t number = BinaryInt(version.get(), 0, 0);
  if (number != kSchemaVersion)
    return SetError(error, status::kDamaged,
                    "the catalog has format version " + std::to_string(number) +
                        ", which this program does not know: " + server_);
  // A role that may only read the tables, or a server that takes no writes (a standby),
  // makes a read-only location.
  Result rights = Run("SELECT has_table_privilege($1::text, 'INSERT') AND has_table_privilege($1::text, 'UPDATE') AND"
                      " has_table_privilege($1::text, 'DELETE') AND current_setting('transaction_read_only') = 'off'",
                      Params().Text(schema_ + ".entries"), error);
  if (!rights) return false;
  readOnly_ = PQgetvalue(rights.get(), 0, 0)[0] == 0;
  if (readOnly_) mode_ = Mode::Read;
  // The views are for readers outside the run-time: the catalog works without them, so views
  // that cannot be remade now (a reader holds them, a role that may not) are remade by a later
  // writer; the open never waits long for them.
  if (!created && mode_ == Mode::Write && !ViewsCurrent()) {
    Error ignored;
    Write(&ignored, [&] {
      return Run("SELECT set_config('lock_timeout', '200', true)", Params(), &ignored) &&
             Run("SELECT pg_advisory_xact_lock(hashtext($1))", Params().Text("imscat " + name_.schema), &ignored) &&
             MakeViews(&ignored);
    }, false);
  }
  return true;
}

// True when the schema has every view of this release's catalog_views.h as it makes them.
bool PgLocation::ViewsCurrent() {
  const std::vector<CatalogView>& views = CatalogViews(ViewDialect::Postgres);
  std::string names = "{";
  for (const CatalogView& view : views) names += (names.size() > 1 ? "," : "") + view.name;
  names += "}";
  // Fails, like a differing digest, when the table is missing (a catalog made before the
  // views): only outside a transaction, which the failure would end.
  Error ignored;
  Result r = Run("SELECT (SELECT digest FROM @.imscat_views LIMIT 1), count(*) FROM pg_catalog.pg_views"
                 " WHERE schemaname = $1 AND viewname = ANY($2::text[])",
                 Params().Text(name_.schema).Text(names), &ignored);
  return r && PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, 0) &&
         Column(r.get(), 0, 0) == ViewsDigest(ViewDialect::Postgres) &&
         BinaryInt(r.get(), 0, 1) == static_cast<std::int64_t>(views.size());
}

// Inside a transaction under the catalog's advisory lock: the views (and their text function)
// made anew with their digest, unless another program just did.
bool PgLocation::MakeViews(Error* error) {
  if (!Run("CREATE TABLE IF NOT EXISTS @.imscat_views(digest text NOT NULL)", Params(), error)) return false;
  if (ViewsCurrent()) return true;
  if (!Exec(PgViewFunction(), error)) return false;
  for (const CatalogView& view : CatalogViews(ViewDialect::Postgres))
    if (!Exec("DROP VIEW IF EXISTS @." + view.name + ";" + view.sql, error)) return false;
  return Run("DELETE FROM @.imscat_views", Params(), error) &&
         Run("INSERT INTO @.imscat_views(digest) VALUES($1)", Params().Text(ViewsDigest(ViewDialect::Postgres)), error);
}

std::unique_ptr<Location> PgLocation::OpenServer(const std::string& uri, Mode mode, bool create, Error* error) {
  if (error != nullptr) *error = Error{};
  ServerName name = ParseUri(uri);
  if (!name.problem.empty()) {
    SetError(error, status::kIoError, "not a usable PostgreSQL connection URI (" + name.problem + "): " + ShownLocation(uri));
    return nullptr;
  }
  if (name.password) {
    SetError(error, status::kIoError,
             "the location names a password, which a location must never hold: remove it and give it through"
             " ~/.pgpass, PGPASSFILE or a service file: " + ShownLocation(uri));
    return nullptr;
  }
  if (name.schema.empty() || name.schema.size() > kLongestSchemaName) {
    SetError(error, status::kIoError,
             (name.schema.empty() ? std::string("the location names no schema")
                                  : "the schema name is longer than " + std::to_string(kLongestSchemaName) + " bytes") +
                 ": add options=-csearch_path%3DNAME to the URI: " + uri);
    return nullptr;
  }
  auto location = std::make_unique<PgLocation>(uri, std::move(name), mode);
  if (!location->Connect(error) || !location->CheckCatalog(create, error)) return nullptr;
  return location;
}

std::unique_ptr<Location> OpenCatalog(const std::string& uri, Location::Mode mode, bool create, Error* error) {
  try {
    return PgLocation::OpenServer(uri, mode, create, error);
  } catch (const std::bad_alloc&) {
    SetError(error, status::kIoError, "out of memory opening the catalog of " + ShownLocation(uri));
    return nullptr;
  }
}

}  // namespace
}  // namespace imsrt::store

// The module's one exported symbol (pg_module.h).
extern "C" __attribute__((visibility("default"))) const imsrt::store::pgmodule::Entry* imspgstore_entry(int version) {
  static const imsrt::store::pgmodule::Entry entry{imsrt::store::pgmodule::kInterfaceVersion, imside::ProductVersion(),
                                                   &imsrt::store::OpenCatalog,
                                                   &imsrt::db::OpenServerDatabase,
                                                   &imsrt::db::ZeroLoadServerDatabase,
                                                   &imsrt::db::ServerDatabaseExists};
  return version == entry.version ? &entry : nullptr;
}
