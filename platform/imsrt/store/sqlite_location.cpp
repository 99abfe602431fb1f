// sqlite_location.cpp - one location directory's catalog database, kept in SQLite.
//
// The database holds three tables: the catalog files that are present, the keyed records
// (entries of the entry files and member records of the gens files) and the object records
// of the gens files in generated order. Keys are compared as bytes, so key order is the
// order of the 8-character names.
//
// The database keeps a write-ahead log (WAL) with full synchronisation: readers never hold
// writers off, a writer holds the write lock only for its own transaction, every
// acknowledged write survives a crash or a power cut, and a writer killed half way leaves
// nothing the next opener sees. The log and its index stay beside the database after the
// last connection ends, so that users who may not write the directory can still read it.
// Every write runs in an immediate transaction; a wait for another writer's lock is a
// series of short sleeps, bounded by IMSCAT_BUSY_TIMEOUT_MS (10 s unless set).
// SPDX-License-Identifier: Apache-2.0
#include "catalog_store.h"
#include "catalog_views.h"
#include "row_cursor.h"
#include "store_rules.h"
#include "server_location.h"
#include "sqlite_busy.h"
#include "utf8_text.h"
#include "file_replace.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <unordered_map>

namespace imsrt::store {
namespace {

using rules::Duplicate;
using rules::NormalKey;
using rules::NotFound;
using rules::SetError;
using rules::ShowKey;
using rules::Stamp;

constexpr int kApplicationId = 0x494d5343;  // "IMSC"
constexpr int kSchemaVersion = 1;

const char* const kSchema =
    "CREATE TABLE catalog_files(file INTEGER PRIMARY KEY);"
    "CREATE TABLE entries(file INTEGER NOT NULL, key BLOB NOT NULL, record BLOB NOT NULL,"
    " PRIMARY KEY(file, key)) WITHOUT ROWID;"
    "CREATE TABLE objects(file INTEGER NOT NULL, member BLOB NOT NULL, seq INTEGER NOT NULL,"
    " record BLOB NOT NULL, PRIMARY KEY(file, member, seq)) WITHOUT ROWID;";



// True when the directory or file has no write permission bit, or when this process or the
// file system refuses writes. Permission bits are checked by hand so that the rule also
// holds for a process that may write anywhere.
bool PathReadOnly(const std::string& path) {
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return false;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  if (access(path.c_str(), W_OK) != 0 && errno != ENOENT) return true;
  struct statvfs fs{};
  if (statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0) return true;
  return false;
}

class SqliteLocation;


// SQLite's longest name for a companion file ("-journal") must fit its path limit too.
constexpr std::size_t kCompanionSuffix = 8;

// The catalog file as SQLite's URI form names it (for opening options).
std::string UriPath(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// True when the database file's header says it keeps a write-ahead log.
bool WalHeader(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char header[20] = {};
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  return read && header[18] == 2 && header[19] == 2;
}

// A statement from the location's cache, reset and unbound when it goes out of scope.
class Query {
 public:
  explicit Query(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Query() {
    if (stmt_ != nullptr) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  void Int(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  // The bytes are not copied: they must stay in place while the query lives (its end
  // clears the bindings).
  void Blob(int index, const void* data, std::size_t size) {
    sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_STATIC);
  }
  void Key(int index, const std::string& key) { Blob(index, key.data(), key.size()); }
  int Step() { return sqlite3_step(stmt_); }
  std::string ColumnText(int column) {
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
  }
  std::int64_t ColumnInt(int column) { return sqlite3_column_int64(stmt_, column); }
  void ColumnKey(int column, std::string& key) {
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (data == nullptr)
      key.clear();
    else
      key.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
  }
  // The record in `column`; false when it is not a whole catalog record.
  bool ColumnRecord(int column, Record& record) {
    const void* data = sqlite3_column_blob(stmt_, column);
    if (data == nullptr || sqlite3_column_bytes(stmt_, column) != static_cast<int>(kRecordSize))
      return false;
    std::memcpy(record.data(), data, kRecordSize);
    return true;
  }

 private:
  sqlite3_stmt* stmt_;
};

using RowCursor = BatchCursor<SqliteLocation>;

class SqliteLocation final : public Location {
 public:
  SqliteLocation(std::string directory, std::string path, bool readOnly, Mode mode)
      : directory_(std::move(directory)), path_(std::move(path)), readOnly_(readOnly),
        mode_(readOnly ? Mode::Read : mode) {}

  ~SqliteLocation() override;
  void Close() {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    if (db_ != nullptr) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      CheckpointWhenQuiet();
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }

  // Closing never checkpoints (that takes the database file's exclusive lock, and every other
  // program's reader, sqlite3 without a timeout among them, would fail with "database is
  // locked" meanwhile). A connection that wrote copies the log into the database here
  // instead, without waiting for anyone: a checkpoint locks no reader out, and when no reader
  // is in the log it is emptied, so that the next program to open the catalog has no log to
  // recover.
  void CheckpointWhenQuiet() {
    if (readOnly_ || sqlite3_total_changes(db_) == 0) return;
    sqlite3_busy_handler(db_, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }

  static std::unique_ptr<Location> OpenDatabase(const std::string& directory, Mode mode,
                                                bool create, Error* error);

  const std::string& Directory() const override { return directory_; }
  bool ReadOnly() const override { return readOnly_; }

  bool Unchanged() const override {
    struct stat info{};
    if (stat(path_.c_str(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_)
      return false;
    return (PathReadOnly(directory_) || PathReadOnly(path_)) == readOnly_;
  }

  bool FilePresent(File file, Error* error) override {
    if (error != nullptr) *error = Error{};
    if (!rules::UsableFile(file, error)) return false;
    // Inside a transaction of this connection no other one can take a file away, so a file
    // found present stays present until the transaction ends.
    const unsigned bit = 1u << static_cast<int>(file);
    if (inTransaction_ && (presentInTransaction_ & bit) != 0 && !sqlite3_get_autocommit(db_)) return true;
    Query q(Prepare("SELECT 1 FROM catalog_files WHERE file=?1", error));
    if (!q.Ok()) return false;
    q.Int(1, static_cast<int>(file));
    int rc = q.Step();
    if (rc == SQLITE_ROW) {
      if (inTransaction_) presentInTransaction_ |= bit;
      return true;
    }
    if (rc != SQLITE_DONE) SqlError(rc, error);
    return false;
  }

  bool CreateFile(File file, Error* error) override {
    if (!rules::UsableFile(file, error)) return false;
    Error probe;
    if (FilePresent(file, &probe)) return true;
    if (!probe.status.empty()) return SetError(error, probe.status.c_str(), probe.message);
    if (!CheckWritable(file, error)) return false;
    return Write(error, [&] {
      Query q(Prepare("INSERT OR IGNORE INTO catalog_files(file) VALUES(?1)", error));
      if (!q.Ok()) return false;
      q.Int(1, static_cast<int>(file));
      return Done(q.Step(), error);
    });
  }

  std::optional<Record> Get(File file, const std::string& key, Error* error) override {
    if (error != nullptr) *error = Error{};
    std::string k;
    if (!NormalKey(file, key, k, error, false) || !Present(file, error)) return std::nullopt;
    return Lookup(file, k, error);
  }

  std::unique_ptr<Cursor> Records(File file, const std::string& fromKey, Error* error) override;
  std::unique_ptr<Cursor> Members(File file, const std::string& fromKey, Error* error) override;

  bool Insert(File file, Record record, Error* error) override {
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    const std::string key = RecordKey(file, record);
    if (!rules::StorableKey(file, key, error)) return false;
    Stamp(file, record);
    return Write(error, [&] {
      Query q(Prepare("INSERT INTO entries(file, key, record) VALUES(?1, ?2, ?3)", error));
      if (!q.Ok()) return false;
      q.Int(1, static_cast<int>(file));
      q.Key(2, key);
      q.Blob(3, record.data(), record.size());
      const int rc = q.Step();
      if ((rc & 0xff) == SQLITE_CONSTRAINT) return Duplicate(file, key, error);
      return Done(rc, error);
    });
  }

  bool Replace(File file, const std::string& key, Record record, Error* error) override {
    std::string k;
    if (!CheckWritable(file, error) || !Present(file, error) || !NormalKey(file, key, k, error, true))
      return false;
    const std::string newKey = RecordKey(file, record);
    if (!rules::StorableKey(file, newKey, error)) return false;
    if (newKey != k && IsGensFile(file))
      return SetError(error, status::kBadRequest,
                      "a generated member cannot be renamed: " + ShowKey(k) + " to " +
                          ShowKey(newKey));
    Stamp(file, record);
    return Write(error, [&] {
      Error probe;
      if (!Lookup(file, k, &probe)) return NotFoundOr(probe, file, k, error);
      if (newKey != k) {
        if (Lookup(file, newKey, &probe)) return Duplicate(file, newKey, error);
        if (!probe.status.empty()) return SetError(error, probe.status.c_str(), probe.message);
        if (!DeleteEntry(file, k, error)) return false;
      }
      return PutEntry(file, newKey, record, true, error);
    });
  }

  bool Delete(File file, const std::string& key, Error* error) override {
    std::string k;
    if (!CheckWritable(file, error) || !Present(file, error) || !NormalKey(file, key, k, error, true))
      return false;
    return Write(error, [&] {
      Error probe;
      if (!Lookup(file, k, &probe)) return NotFoundOr(probe, file, k, error);
      if (!DeleteEntry(file, k, error)) return false;
      if (!IsGensFile(file)) return true;
      Query q(Prepare("DELETE FROM objects WHERE file=?1 AND member=?2", error));
      if (!q.Ok()) return false;
      q.Int(1, static_cast<int>(file));
      q.Key(2, k);
      return Done(q.Step(), error);
    });
  }

  bool Clear(File file, Error* error) override {
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    return Write(error, [&] {
      for (const char* sql : {"DELETE FROM entries WHERE file=?1", "DELETE FROM objects WHERE file=?1"}) {
        Query q(Prepare(sql, error));
        if (!q.Ok()) return false;
        q.Int(1, static_cast<int>(file));
        if (!Done(q.Step(), error)) return false;
      }
      return true;
    });
  }

  bool PutObject(File file, Record member, const std::vector<Record>& objects,
                 Error* error) override {
    if (!IsGensFile(file))
      return SetError(error, status::kBadRequest,
                      std::string("the ") + FileName(file) + " file holds no generated objects");
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    if (!rules::StorableObject(file, member, objects, error)) return false;
    const std::string key = RecordKey(file, member);
    Stamp(file, member);
    return Write(error, [&] {
      return PutEntry(file, key, member, true, error) && ReplaceObjects(file, key, objects, error);
    });
  }

  // The member's object records become `objects`, numbered from 1 in their order.
  bool ReplaceObjects(File file, const std::string& key, const std::vector<Record>& objects, Error* error) {
    {
      Query q(Prepare("DELETE FROM objects WHERE file=?1 AND member=?2", error));
      if (!q.Ok()) return false;
      q.Int(1, static_cast<int>(file));
      q.Key(2, key);
      if (!Done(q.Step(), error)) return false;
    }
    std::int64_t seq = 0;
    for (const Record& object : objects) {
      Query q(Prepare("INSERT INTO objects(file, member, seq, record) VALUES(?1, ?2, ?3, ?4)", error));
      if (!q.Ok()) return false;
      q.Int(1, static_cast<int>(file));
      q.Key(2, key);
      q.Int(3, ++seq);
      q.Blob(4, object.data(), object.size());
      if (!Done(q.Step(), error)) return false;
    }
    return true;
  }

  bool PutExact(File file, const Record& record, const std::vector<Record>& objects, Error* error) override {
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    if (!rules::StorableCopy(file, record, objects, error)) return false;
    const std::string key = RecordKey(file, record);
    return Write(error, [&] {
      if (!PutEntry(file, key, record, true, error)) return false;
      if (!IsGensFile(file)) return true;
      return ReplaceObjects(file, key, objects, error);
    });
  }

  std::vector<Record> Objects(File file, const std::string& name, Error* error) override {
    if (error != nullptr) *error = Error{};
    std::vector<Record> result;
    std::string k;
    if (!IsGensFile(file) || !NormalKey(file, name, k, error, false) || !Present(file, error))
      return result;
    Query q(Prepare("SELECT record FROM objects WHERE file=?1 AND member=?2 ORDER BY seq", error));
    if (!q.Ok()) return result;
    q.Int(1, static_cast<int>(file));
    q.Key(2, k);
    for (;;) {
      int rc = q.Step();
      if (rc == SQLITE_DONE) break;
      Record record;
      if (rc != SQLITE_ROW) {
        SqlError(rc, error);
        result.clear();
        break;
      }
      if (!q.ColumnRecord(0, record)) {
        Damaged(error);
        result.clear();
        break;
      }
      result.push_back(record);
    }
    return result;
  }

  bool Reorganize(File file, Error* error) override {
    if (inTransaction_)
      return SetError(error, status::kSequence, "a file cannot be reorganized inside a transaction");
    if (!CheckWritable(file, error) || !Present(file, error)) return false;
    bool rebuilt = Write(error, [&] {
      // Rewrite the file's rows in order and number each member's objects from 1 again.
      const char* steps[] = {
          "CREATE TEMP TABLE IF NOT EXISTS reorg_entries(key BLOB, record BLOB)",
          "CREATE TEMP TABLE IF NOT EXISTS reorg_objects(member BLOB, seq INTEGER, record BLOB)",
          "DELETE FROM temp.reorg_entries",
          "DELETE FROM temp.reorg_objects",
      };
      for (const char* sql : steps)
        if (!Exec(sql, error)) return false;
      const char* moves[] = {
          "INSERT INTO temp.reorg_entries SELECT key, record FROM entries WHERE file=?1 ORDER BY key",
          "INSERT INTO temp.reorg_objects SELECT member, row_number() OVER"
          " (PARTITION BY member ORDER BY seq), record FROM objects WHERE file=?1"
          " ORDER BY member, seq",
          "DELETE FROM entries WHERE file=?1",
          "DELETE FROM objects WHERE file=?1",
          "INSERT INTO entries(file, key, record) SELECT ?1, key, record FROM temp.reorg_entries"
          " ORDER BY key",
          "INSERT INTO objects(file, member, seq, record) SELECT ?1, member, seq, record FROM"
          " temp.reorg_objects ORDER BY member, seq",
      };
      for (const char* sql : moves) {
        Query q(Prepare(sql, error));
        if (!q.Ok()) return false;
        q.Int(1, static_cast<int>(file));
        if (!Done(q.Step(), error)) return false;
      }
      return Exec("DELETE FROM temp.reorg_entries", error) &&
             Exec("DELETE FROM temp.reorg_objects", error);
    });
    if (!rebuilt) return false;
    // Compacting needs no statement of this connection to be active.
    for (auto& [sql, stmt] : statements_) sqlite3_reset(stmt);
    NoteWrite();
    EndSnapshot();
    return Exec("VACUUM", error);
  }

  bool Begin(Error* error) override {
    if (inTransaction_)
      return SetError(error, status::kSequence, "a transaction is already open on " + path_);
    if (!CheckWritable(std::nullopt, error)) return false;
    EndSnapshot();
    if (!StillInPlace(error) || !Exec("BEGIN IMMEDIATE", error)) return false;
    NoteWrite();
    inTransaction_ = true;
    presentInTransaction_ = 0;
    return true;
  }

  bool Commit(Error* error) override {
    if (!inTransaction_)
      return SetError(error, status::kSequence, "no transaction is open on " + path_);
    inTransaction_ = false;
    presentInTransaction_ = 0;
    NoteWrite();
    if (sqlite3_get_autocommit(db_))
      return SetError(error, status::kIoError, "the transaction was rolled back after an error: " + path_);
    if (!Exec("COMMIT", error)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    return true;
  }

  void Rollback() override {
    if (!inTransaction_) return;
    inTransaction_ = false;
    presentInTransaction_ = 0;
    NoteWrite();
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // A walking cursor reads in one snapshot of the database from its first batch to its end:
  // a read transaction of this connection, begun by the first cursor that needs it and ended
  // when the last one is done. A write of this connection ends the snapshot first (it begins
  // its own transaction), and the cursors go on in a new one that holds the write. Inside a
  // transaction of Begin the cursors read in that transaction.
  bool HoldSnapshot(Error* error) {
    if (inTransaction_ || snapshot_) return true;
    if (!sqlite3_get_autocommit(db_)) return true;
    if (!Exec("BEGIN", error)) return false;
    snapshot_ = true;
    return true;
  }
  void EndSnapshot() {
    if (!snapshot_) return;
    snapshot_ = false;
    if (!sqlite3_get_autocommit(db_)) {
      for (auto& [sql, stmt] : statements_) sqlite3_reset(stmt);
      sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
  }
  void AddCursor(RowCursor* cursor) { cursors_.push_back(cursor); }
  void DropCursor(RowCursor* cursor) {
    cursors_.erase(std::remove(cursors_.begin(), cursors_.end(), cursor), cursors_.end());
  }
  void AddHolder() { ++holders_; }
  void DropHolder() {
    if (holders_ > 0 && --holders_ == 0) EndSnapshot();
  }
  std::uint64_t Writes() const { return writes_; }

  // Used by the cursors: up to `limit` keyed records after `key` (or at/after it with
  // `inclusive`), appended to `rows` in key order.
  bool NextEntries(File file, const std::string& key, bool inclusive, std::size_t limit,
                   std::vector<CursorRow>& rows, Error* error) {
    Query q(Prepare(inclusive ? "SELECT key, record FROM entries WHERE file=?1 AND key>=?2"
                                " ORDER BY key LIMIT ?3"
                              : "SELECT key, record FROM entries WHERE file=?1 AND key>?2"
                                " ORDER BY key LIMIT ?3",
                    error));
    if (!q.Ok()) return false;
    q.Int(1, static_cast<int>(file));
    q.Key(2, key);
    q.Int(3, static_cast<std::int64_t>(limit));
    return Rows(q, 1, rows, error, [&](CursorRow& row) { q.ColumnKey(0, row.key); });
  }

  // The same for object records after (member, seq); with `inclusive` from the first record
  // of the first member >= member.
  bool NextObjects(File file, const std::string& member, std::int64_t seq, bool inclusive,
                   std::size_t limit, std::vector<CursorRow>& rows, Error* error) {
    Query q(Prepare(inclusive ? "SELECT member, seq, record FROM objects WHERE file=?1 AND"
                                " member>=?2 ORDER BY member, seq LIMIT ?3"
                              : "SELECT member, seq, record FROM objects WHERE file=?1 AND"
                                " (member, seq) > (?2, ?4) ORDER BY member, seq LIMIT ?3",
                    error));
    if (!q.Ok()) return false;
    q.Int(1, static_cast<int>(file));
    q.Key(2, member);
    q.Int(3, static_cast<std::int64_t>(limit));
    if (!inclusive) q.Int(4, seq);
    return Rows(q, 2, rows, error, [&](CursorRow& row) {
      q.ColumnKey(0, row.key);
      row.seq = q.ColumnInt(1);
    });
  }

  bool Present(File file, Error* error) {
    if (!rules::UsableFile(file, error)) return false;
    Error probe;
    if (FilePresent(file, &probe)) return true;
    if (!probe.status.empty()) return SetError(error, probe.status.c_str(), probe.message);
    return SetError(error, status::kNoFile,
                    std::string("the ") + FileName(file) + " file is not present in " + directory_);
  }

 private:
  friend RowCursor;

  bool CheckWritable(std::optional<File> file, Error* error) {
    if (file && !rules::UsableFile(*file, error)) return false;
    if (readOnly_)
      return SetError(error, status::kReadOnly, "read-only location " + directory_);
    if (mode_ == Mode::Read)
      return SetError(error, status::kSequence, "the catalog is open for reading only: " + directory_);
    return true;
  }

  std::optional<Record> Lookup(File file, const std::string& key, Error* error) {
    Query q(Prepare("SELECT record FROM entries WHERE file=?1 AND key=?2", error));
    if (!q.Ok()) return std::nullopt;
    q.Int(1, static_cast<int>(file));
    q.Key(2, key);
    Record record;
    if (!Row(q, 0, record, error, [] {})) return std::nullopt;
    return record;
  }

  bool PutEntry(File file, const std::string& key, const Record& record, bool replace,
                Error* error) {
    Query q(Prepare(replace ? "INSERT OR REPLACE INTO entries(file, key, record) VALUES(?1, ?2, ?3)"
                            : "INSERT INTO entries(file, key, record) VALUES(?1, ?2, ?3)",
                    error));
    if (!q.Ok()) return false;
    q.Int(1, static_cast<int>(file));
    q.Key(2, key);
    q.Blob(3, record.data(), record.size());
    return Done(q.Step(), error);
  }

  bool DeleteEntry(File file, const std::string& key, Error* error) {
    Query q(Prepare("DELETE FROM entries WHERE file=?1 AND key=?2", error));
    if (!q.Ok()) return false;
    q.Int(1, static_cast<int>(file));
    q.Key(2, key);
    return Done(q.Step(), error);
  }

  bool NotFoundOr(const Error& probe, File file, const std::string& key, Error* error) {
    if (!probe.status.empty()) return SetError(error, probe.status.c_str(), probe.message);
    return NotFound(file, key, error);
  }

  // Steps a one-row query whose last column is the record: true with the row, false at the
  // end (error left empty) or on failure.
  template <class Extra>
  bool Row(Query& q, int recordColumn, Record& record, Error* error, Extra extra) {
    int rc = q.Step();
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) return SqlError(rc, error);
    if (!q.ColumnRecord(recordColumn, record)) return Damaged(error);
    extra();
    return true;
  }

  // Steps a query of up to `limit` rows (bound by the caller) whose column `recordColumn`
  // is the record, appending each row to `rows`; `extra` fills the rest of the row.
  template <class Extra>
  bool Rows(Query& q, int recordColumn, std::vector<CursorRow>& rows, Error* error, Extra extra) {
    for (;;) {
      const int rc = q.Step();
      if (rc == SQLITE_DONE) return true;
      if (rc != SQLITE_ROW) return SqlError(rc, error);
      CursorRow& row = rows.emplace_back();
      if (!q.ColumnRecord(recordColumn, row.record)) return Damaged(error);
      extra(row);
    }
  }

  // A cursor reads rows ahead; when this connection has written since it read them, it reads
  // again after the last row it returned, so that a conversation always sees its own writes.
  void NoteWrite() { ++writes_; }

  // A write to a catalog file that was removed or moved away would be acknowledged and then
  // lost with the file: each transaction first checks that the file is still the one opened.
  bool StillInPlace(Error* error) {
    struct stat info{};
    if (stat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) return true;
    return SetError(error, status::kIoError,
                    "nothing was written: the catalog was moved or removed while in use: " + path_);
  }

  template <class Body>
  bool Write(Error* error, Body body) {
    const bool own = !inTransaction_;
    if (own) {
      EndSnapshot();
      if (!StillInPlace(error) || !Run("BEGIN IMMEDIATE", error)) return false;
    }
    NoteWrite();
    if (!body()) {
      if (own && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    if (own && !Run("COMMIT", error)) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
    return true;
  }

  sqlite3_stmt* Prepare(const char* sql, Error* error) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      SqlError(rc, error);
      return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
  }

  // A statement without results, prepared once.
  bool Run(const char* sql, Error* error) {
    Query q(Prepare(sql, error));
    return q.Ok() && Done(q.Step(), error);
  }

  bool Exec(const char* sql, Error* error) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? true : SqlError(rc, error);
  }

  bool Done(int rc, Error* error) { return rc == SQLITE_DONE ? true : SqlError(rc, error); }

  bool Damaged(Error* error) {
    return SetError(error, status::kDamaged, "the catalog is damaged: " + path_);
  }

  // Turns an SQLite failure into a status and a message naming the location.
  bool SqlError(int rc, Error* error) {
    const char* detail = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    switch (rc) {
      case SQLITE_READONLY_ROLLBACK:
      case SQLITE_READONLY_RECOVERY:
      case SQLITE_READONLY_CANTINIT:
      case SQLITE_READONLY_CANTLOCK:
        // Not a read-only location that readers may go on with: the catalog cannot be read
        // until a writer has finished what an interrupted write left behind.
        return SetError(error, status::kIoError,
                        "the catalog needs recovery after an interrupted write, which a read-only location"
                        " cannot have: " + path_);
      case SQLITE_READONLY_DBMOVED:
        return SetError(error, status::kIoError, "the catalog was moved or removed while in use: " + path_);
      default:
        break;
    }
    switch (rc & 0xff) {
      case SQLITE_BUSY:
      case SQLITE_LOCKED:
        return SetError(error, status::kBusy, "the catalog is busy, another program is using it: " + directory_);
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        return SetError(error, status::kDamaged, "damaged or not a catalog database: " + path_);
      case SQLITE_READONLY:
        return SetError(error, status::kReadOnly, std::string(detail) + ": read-only location " + directory_);
      default:
        // SQLite says "disk I/O error" where growing its index file found the disk full.
        if ((rc & 0xff) == SQLITE_FULL || (db_ != nullptr && sqlite3_system_errno(db_) == ENOSPC))
          detail = "the disk is full";
        return SetError(error, status::kIoError, std::string(detail) + ": catalog " + path_);
    }
  }

  bool Connect(bool create, Error* error);
  bool CheckSchema(Error* error);
  bool UseWriteAheadLog(Error* error);

  std::string directory_;
  std::string path_;
  bool readOnly_;
  Mode mode_;
  sqlite3* db_ = nullptr;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool inTransaction_ = false;
  unsigned presentInTransaction_ = 0;  // files found present in the open transaction
  bool snapshot_ = false;              // a read transaction of the cursors is open
  int holders_ = 0;                    // cursors reading in it
  std::uint64_t writes_ = 0;
  std::vector<RowCursor*> cursors_;
  sqlite::BusyWait busy_;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};


SqliteLocation::~SqliteLocation() {
  for (RowCursor* cursor : cursors_) cursor->Detach();
  cursors_.clear();
  Close();
}

std::unique_ptr<Cursor> SqliteLocation::Records(File file, const std::string& fromKey,
                                                Error* error) {
  if (error != nullptr) *error = Error{};
  std::string start;
  if (!fromKey.empty() && !NormalKey(file, fromKey, start, error, false)) return nullptr;
  if (!Present(file, error)) return nullptr;
  return std::make_unique<RowCursor>(*this, file, IsGensFile(file), start);
}

std::unique_ptr<Cursor> SqliteLocation::Members(File file, const std::string& fromKey,
                                                Error* error) {
  if (error != nullptr) *error = Error{};
  std::string start;
  if (!fromKey.empty() && !NormalKey(file, fromKey, start, error, false)) return nullptr;
  if (!Present(file, error)) return nullptr;
  return std::make_unique<RowCursor>(*this, file, false, start);
}

bool SqliteLocation::Connect(bool createFile, Error* error) {
  int flags = SQLITE_OPEN_NOMUTEX;
  std::string name = path_;
  if (readOnly_) {
    flags |= SQLITE_OPEN_READONLY;
    // Writers leave the log and its index beside the database, through which a reader that
    // may not write the directory reads. A copy without its log holds everything in the
    // file itself, but SQLite would want to make the index: it is read as a file that
    // nobody changes.
    struct stat info{};
    if (WalHeader(path_) && stat((path_ + "-wal").c_str(), &info) != 0 && errno == ENOENT) {
      flags |= SQLITE_OPEN_URI;
      name = UriPath(path_) + "?immutable=1";
    }
  } else {
    flags |= SQLITE_OPEN_READWRITE | (createFile ? SQLITE_OPEN_CREATE : 0);
  }
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string detail = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return SetError(error, status::kIoError, "the catalog cannot be opened (" + detail + "): " + path_);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);  // see CheckpointWhenQuiet
  busy_.Install(db_);
  struct stat info{};
  if (stat(path_.c_str(), &info) == 0) {
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
  if (readOnly_) return true;
  int persist = 1;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
  return Exec("PRAGMA synchronous=FULL", error);
}

bool SqliteLocation::UseWriteAheadLog(Error* error) {
  if (readOnly_) return true;
  auto mode = [&](const char* sql, std::string& value) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK ? true : SqlError(rc, error);
  };
  std::string current;
  if (!mode("PRAGMA journal_mode", current)) return false;
  if (current == "wal") return true;
  // Made once, by the first writer; a file system without shared memory keeps the
  // rollback journal, which is as safe, only slower under several writers.
  return mode("PRAGMA journal_mode=WAL", current);
}

bool SqliteLocation::CheckSchema(Error* error) {
  auto scalar = [&](const char* sql, std::int64_t& value) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        value = sqlite3_column_int64(stmt, 0);
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK ? true : SqlError(rc, error);
  };
  std::int64_t applicationId = 0, tables = 0, version = 0;
  if (!scalar("PRAGMA application_id", applicationId) ||
      !scalar("SELECT count(*) FROM sqlite_master", tables))
    return false;
  if (applicationId == 0 && tables == 0) {
    // A new catalog never stands under its name empty (CreateCatalogFile): an empty one is
    // a catalog that lost its contents, truncated say, and is never made anew over them.
    struct stat info {};
    const long long size = stat(path_.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    return SetError(error, status::kDamaged,
                    "the catalog is damaged: the file is empty (" + std::to_string(size) +
                        " bytes), truncated or overwritten; restore it from a copy: " + path_);
  }
  if (applicationId != kApplicationId)
    return SetError(error, status::kDamaged, "not a catalog database: " + path_);
  std::int64_t known = 0;
  if (!scalar("PRAGMA user_version", version) ||
      !scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN"
              " ('catalog_files', 'entries', 'objects')",
              known))
    return false;
  if (version != kSchemaVersion)
    return SetError(error, status::kDamaged,
                    "the catalog has format version " + std::to_string(version) +
                        ", which this program does not know: " + path_);
  if (known != 3)
    return SetError(error, status::kDamaged, "the catalog is damaged, tables are missing: " + path_);
  return true;
}

// Makes a new catalog with no files in it whole in a file of its own, then puts it under its
// name unless another program made one meanwhile (then that one is used).
bool CreateCatalogFile(const std::string& directory, const std::string& path, Error* error) {
  fileio::ReplacementFile file;
  fileio::ReplaceOptions options;
  options.createOnly = true;
  std::string reason;
  if (!file.Open(path, options, &reason))
    return SetError(error, status::kIoError, "the catalog cannot be created in " + directory + ": " + reason);
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.TempPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
  const std::string setup = "BEGIN;" + std::string(kSchema) + "PRAGMA application_id=" + std::to_string(kApplicationId) +
                            ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
  char* message = nullptr;
  ok = ok && sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
  std::string detail = message ? message : db ? sqlite3_errmsg(db) : "out of memory";
  sqlite3_free(message);
  sqlite3_close(db);
  if (ok && !file.Commit(&reason)) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return true;
    ok = false;
    detail = reason;
  }
  if (!ok) return SetError(error, status::kIoError, "the catalog cannot be created in " + directory + ": " + detail);
  return true;
}

std::unique_ptr<Location> SqliteLocation::OpenDatabase(const std::string& directory, Mode mode,
                                                       bool create, Error* error) {
  if (error != nullptr) *error = Error{};
  if (directory.empty()) {
    SetError(error, status::kNoFile, "no location directory was given");
    return nullptr;
  }
  struct stat info{};
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    // Not "no file": a catalog file cannot be made where the directory is missing.
    SetError(error, status::kIoError, "the location directory does not exist or is not a directory: " + directory);
    return nullptr;
  }
  std::string path = directory;
  if (path.back() != '/') path += '/';
  path += kDatabaseName;
  std::string absolute = path;
  if (absolute[0] != '/') {
    char cwd[4096];
    absolute = std::string(getcwd(cwd, sizeof cwd) != nullptr ? cwd : "") + "/" + path;
  }
  if (const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
      vfs != nullptr && absolute.size() + kCompanionSuffix > static_cast<std::size_t>(vfs->mxPathname)) {
    SetError(error, status::kIoError,
             "the catalog path is " + std::to_string(absolute.size()) + " characters long, SQLite takes at most " +
                 std::to_string(vfs->mxPathname - kCompanionSuffix) + ": " + absolute);
    return nullptr;
  }
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    SetError(error, status::kDamaged, "not a catalog database: " + path);
    return nullptr;
  }
  const bool readOnly = PathReadOnly(directory) || (exists && PathReadOnly(path));
  if (!exists) {
    if (!create || mode == Mode::Read) {
      SetError(error, status::kNoFile, "there is no catalog in " + directory);
      return nullptr;
    }
    if (readOnly) {
      SetError(error, status::kReadOnly, "the catalog cannot be created: read-only location " + directory);
      return nullptr;
    }
    if (!CreateCatalogFile(directory, path, error)) return nullptr;
  }
  auto location = std::make_unique<SqliteLocation>(directory, path, readOnly, mode);
  if (!location->Connect(false, error) || !location->CheckSchema(error) ||
      !location->UseWriteAheadLog(error))
    return nullptr;
  // The views are for readers outside the run-time: the catalog works without them, so one
  // that cannot be made now (the write lock held too long) is made by a later writer. A
  // reader never waits for the write lock to make them.
  if (!readOnly && mode == Mode::Write) KeepCatalogViews(location->db_, nullptr);
  return location;
}

}  // namespace

std::unique_ptr<Location> Location::Open(const std::string& directory, Mode mode, bool create,
                                         Error* error) {
  if (IsServerLocation(directory)) return OpenServerLocation(directory, mode, create, error);
  try {
    return SqliteLocation::OpenDatabase(directory, mode, create, error);
  } catch (const std::bad_alloc&) {
    SetError(error, status::kIoError, "out of memory opening the catalog of " + directory);
    return nullptr;
  }
}

}  // namespace imsrt::store
