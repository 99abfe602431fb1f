// sqlite_database.cpp - a database's segments in one SQLite file, keyed by hierarchy key.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/db/sqlite_database.h"

#include "file_replace.h"
#include "platform/imsrt/db/commit_record.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/store/sqlite_busy.h"

namespace imsrt::db {

namespace {

constexpr int kApplicationId = 0x494d5344;  // "IMSD"

const char* const kSchema =
    "CREATE TABLE dbd(name TEXT NOT NULL, layout TEXT NOT NULL, zero_loaded TEXT NOT NULL);"
    "CREATE TABLE twin(next INTEGER NOT NULL);"
    "INSERT INTO twin VALUES(1);"
    "CREATE TABLE segments(hkey BLOB PRIMARY KEY, segment INTEGER NOT NULL, data BLOB NOT NULL) WITHOUT ROWID;";

enum Statement { kFirst, kGet, kInsert, kReplace, kDeleteRange, kCount, kSaveTwin, kClear, kReadTwin };

// Permission bits are looked at as well, so that a read-only location stays read-only also
// for a process that may write anywhere, as the catalog treats it.
bool Writable(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && access(path.c_str(), W_OK) == 0;
}

bool Exec(sqlite3* sql, const char* text, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(sql, text, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : sqlite3_errmsg(sql);
  sqlite3_free(message);
  return false;
}

// Switches a database out of WAL mode: SQLITE_OK, SQLITE_BUSY when another connection has it
// open (waited for two seconds at most: a zero load does not queue behind a running
// program), else what went wrong (SQLITE_CORRUPT, SQLITE_NOTADB for a damaged file).
int JournalModeDelete(sqlite3* sql) {
  sqlite::BusyWait busy(2000);
  busy.Install(sql);
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(sql, "PRAGMA journal_mode=DELETE", -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  if (rc == SQLITE_ROW)
    rc = std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "delete") == 0 ? SQLITE_OK : SQLITE_BUSY;
  sqlite3_finalize(s);
  sqlite3_busy_handler(sql, nullptr, nullptr);  // `busy` ends here, the connection later
  return rc & 0xff;
}

// After a lock wait that ran out, what it was: a program that cannot have its database says
// that another program holds it and how long it waited.
std::string Busy(sqlite3* sql) {
  const int code = sqlite3_errcode(sql) & 0xFF;
  if (code != SQLITE_BUSY && code != SQLITE_LOCKED) return {};
  return "; another program holds it (a load or an update not yet committed), and the wait ran out after " +
         std::to_string(sqlite::BusyTimeoutMs()) + " ms (IMSCAT_BUSY_TIMEOUT_MS)";
}

void Tune(sqlite3* sql, sqlite::BusyWait& busy) {
  busy.Install(sql);
  sqlite3_exec(sql, "PRAGMA cache_size=-65536; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
}

}  // namespace

// ---- SqliteCursor ----

namespace {

class SqliteCursor final : public SegmentCursor {
 public:
  SqliteCursor(SqliteDatabase* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
  ~SqliteCursor() override { sqlite3_finalize(m_statement); }
  bool Step(std::string_view* hkey, int* segment, std::string_view* data, std::string* error) override {
    error->clear();
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) return m_db->Fail(error, "cannot read the database");
    *hkey = std::string_view(static_cast<const char*>(sqlite3_column_blob(m_statement, 0)),
                             static_cast<std::size_t>(sqlite3_column_bytes(m_statement, 0)));
    *segment = sqlite3_column_int(m_statement, 1);
    const void* bytes = sqlite3_column_blob(m_statement, 2);
    *data = std::string_view(bytes ? static_cast<const char*>(bytes) : "",
                             static_cast<std::size_t>(sqlite3_column_bytes(m_statement, 2)));
    return true;
  }

 private:
  SqliteDatabase* m_db;
  sqlite3_stmt* m_statement;
};

}  // namespace

// ---- Database ----

std::string SqliteDatabase::PathFor(const std::string& directory, const std::string& dbdName) {
  return directory + "/" + dbdName + kDatabaseSuffix;
}

bool SqliteDatabase::Exists(const std::string& directory, const std::string& dbdName) {
  struct stat st {};
  return stat(PathFor(directory, dbdName).c_str(), &st) == 0;
}

bool SqliteDatabase::ZeroLoad(const std::string& directory, const DatabaseDescription& dbd, bool replace,
                        std::string* error) {
  const std::string path = PathFor(directory, dbd.Name());
  if (!Writable(directory)) {
    *error = "the location directory " + directory + " cannot be written";
    return false;
  }
  const bool exists = Exists(directory, dbd.Name());
  if (exists && !replace) {
    *error = "database " + dbd.Name() + " already exists (" + path + "); it is replaced only when asked to";
    return false;
  }
  // The new database is made complete in a file of its own and then put in place.
  fileio::ReplacementFile file;
  fileio::ReplaceOptions options;
  options.newMode = 0666;
  std::string reason;
  if (!file.Open(path, options, &reason)) {
    *error = "cannot create a file in " + directory + ": " + reason;
    return false;
  }
  const std::string& temp = file.TempPath();
  sqlite3* sql = nullptr;
  bool ok = sqlite3_open_v2(temp.c_str(), &sql, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  std::string sqlError;
  if (ok) {
    ok = Exec(sql, ("PRAGMA application_id=" + std::to_string(kApplicationId) + ";").c_str(), &sqlError) &&
         Exec(sql, "BEGIN", &sqlError) && Exec(sql, kSchema, &sqlError);
    sqlite3_stmt* insert = nullptr;
    if (ok) ok = sqlite3_prepare_v2(sql, "INSERT INTO dbd VALUES(?,?,?)", -1, &insert, nullptr) == SQLITE_OK;
    if (ok) {
      const std::string layout = dbd.Layout(), when = ZeroLoadStamp();
      sqlite3_bind_text(insert, 1, dbd.Name().c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, layout.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, when.c_str(), -1, SQLITE_TRANSIENT);
      ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    sqlite3_finalize(insert);
    ok = ok && Exec(sql, "COMMIT", &sqlError);
    if (!ok && sqlError.empty()) sqlError = sqlite3_errmsg(sql);
  } else {
    sqlError = sql ? sqlite3_errmsg(sql) : "out of memory";
  }
  sqlite3_close(sql);
  if (ok && exists) {
    // The old file must not be in use, and no write-ahead log of it may outlive it: leaving
    // WAL mode needs the only connection and folds the log into the file.
    // A damaged one is replaced (that is how it is mended), its log and index first: they
    // would be read into the new file.
    sqlite3* old = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &old, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                       ? JournalModeDelete(old)
                       : SQLITE_CANTOPEN;
    sqlite3_close(old);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      ok = false;
      sqlError = "database " + dbd.Name() + " is in use by another program";
    } else if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
      unlink((path + "-wal").c_str());
      unlink((path + "-shm").c_str());
    } else if (rc != SQLITE_OK) {
      ok = false;
      sqlError = "database " + dbd.Name() + " cannot be opened to be replaced: " + sqlite3_errstr(rc);
    }
  }
  if (ok && !file.Commit(&reason)) {
    ok = false;
    sqlError = reason;
  }
  if (!ok) {
    file.Abandon();
    *error = "database " + dbd.Name() + " could not be zero-loaded in " + directory + ": " + sqlError;
    return false;
  }
  return true;
}

std::unique_ptr<Database> SqliteDatabase::Open(const std::string& directory, const DatabaseDescription& dbd, Mode mode,
                                         std::string* error) {
  const std::string path = PathFor(directory, dbd.Name());
  if (!Exists(directory, dbd.Name())) {
    *error = "database " + dbd.Name() + " has not been zero-loaded (no " + path + ")";
    return nullptr;
  }
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(dbd, path));
  // A connection is used by one thread only: SQLite need not lock it for every call.
  int flags = (mode == Mode::Write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  std::string name = path;
  // A database in a directory that cannot be written is read as it stands, but for changes
  // still in its write-ahead log (a writer's last close that was not the last connection):
  // those are read through the log, which SQLite can do read-only when the log is there.
  struct stat wal {};
  const bool pendingLog = stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  if (mode == Mode::Read && !Writable(directory) && !pendingLog) {
    flags |= SQLITE_OPEN_URI;
    name = "file:" + path + "?immutable=1";
  }
  if (mode == Mode::Write && (!Writable(directory) || !Writable(path))) {
    *error = "database " + dbd.Name() + " (" + path + ") can only be read";
    return nullptr;
  }
  // A program killed inside a commit point over several databases left its record: the
  // commit point stands, and each database it names gets its part before anyone reads on.
  if (Writable(directory) && commit_record::Pending(directory) && !commit_record::RollForward(directory, error)) return nullptr;
  if (sqlite3_open_v2(name.c_str(), &db->m_sql, flags, nullptr) != SQLITE_OK) {
    *error = "cannot open database " + dbd.Name() + " (" + path + "): " +
             (db->m_sql ? sqlite3_errmsg(db->m_sql) : "out of memory");
    return nullptr;
  }
  Tune(db->m_sql, db->m_busy);
  // A reading program takes pages in place from the mapped file instead of copying each into
  // the cache with a read (SQLite, "Memory-Mapped I/O": mmap_size; past it pages are read as
  // before). A quarter of the GN walk's and a third of a GU's time went to those copies.
  if (mode == Mode::Read) sqlite3_exec(db->m_sql, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
  db->m_recover = Writable(directory);
  if (mode == Mode::Write) sqlite3_exec(db->m_sql, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_stmt* meta = nullptr;
  std::string layout, name8;
  int rc = sqlite3_prepare_v2(db->m_sql, "SELECT name, layout, (SELECT next FROM twin) FROM dbd", -1, &meta, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(meta);
  const bool ok = rc == SQLITE_ROW;
  if (!ok && !Busy(db->m_sql).empty()) {
    sqlite3_finalize(meta);
    *error = "cannot open database " + dbd.Name() + " (" + path + ")" + Busy(db->m_sql);
    return nullptr;
  }
  if (ok) {
    name8 = reinterpret_cast<const char*>(sqlite3_column_text(meta, 0));
    layout = reinterpret_cast<const char*>(sqlite3_column_text(meta, 1));
    db->m_nextTwin = db->m_committedTwin = static_cast<std::uint64_t>(sqlite3_column_int64(meta, 2));
  }
  const int code = sqlite3_errcode(db->m_sql) & 0xff;
  sqlite3_finalize(meta);
  if (!ok) {
    // A full disk or a failed read is said as such: only a file that holds no database of
    // ours is called damaged.
    if (code == SQLITE_FULL || sqlite3_system_errno(db->m_sql) == ENOSPC)
      *error = "database " + dbd.Name() + " (" + path + ") cannot be opened: the disk is full";
    else if (code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_NOMEM || code == SQLITE_READONLY)
      *error = "database " + dbd.Name() + " (" + path + ") cannot be opened: " + sqlite3_errmsg(db->m_sql);
    else *error = "the file " + path + " is no database of this run-time, or it is damaged";
    return nullptr;
  }
  if (name8 != dbd.Name() || layout != dbd.Layout()) {
    *error = "database " + dbd.Name() + " (" + path + ") was zero-loaded for a DBD of another structure; "
             "unload it with the old DBD, or zero-load it again";
    return nullptr;
  }
  return db;
}

SqliteDatabase::~SqliteDatabase() {
  if (m_inTransaction) Rollback();
  for (sqlite3_stmt*& s : m_statements) sqlite3_finalize(s);
  sqlite3_close(m_sql);
}

bool SqliteDatabase::Fail(std::string* error, const std::string& what) {
  // SQLite says "disk I/O error" where growing its index file found the disk full.
  const bool full = sqlite3_errcode(m_sql) == SQLITE_FULL || sqlite3_system_errno(m_sql) == ENOSPC;
  *error = what + " " + m_dbd.Name() + " (" + m_path + "): " + (full ? "the disk is full" : sqlite3_errmsg(m_sql)) +
           Busy(m_sql);
  return false;
}

sqlite3_stmt* SqliteDatabase::Prepared(int which, const char* sql, std::string* error) {
  sqlite3_stmt*& s = m_statements[which];
  if (s) {
    sqlite3_reset(s);
    return s;
  }
  if (sqlite3_prepare_v3(m_sql, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    Fail(error, "cannot use database");
    s = nullptr;
  }
  return s;
}

bool SqliteDatabase::BeginRead(std::string* error) {
  if (m_inTransaction) return true;
  // A commit record another program left (killed inside its commit point) is completed before
  // this snapshot: a reader never sees one database of that commit point without the others.
  if (m_recover && commit_record::Pending(Directory()) && !commit_record::RollForward(Directory(), error)) return false;
  if (sqlite3_exec(m_sql, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(error, "cannot read database");
  m_inTransaction = true;
  m_writing = false;
  return true;
}

bool SqliteDatabase::Begin(std::string* error) {
  if (m_inTransaction && m_writing) return true;
  // A read transaction ends first: the write lock is taken on the latest data.
  if (m_inTransaction) sqlite3_exec(m_sql, "COMMIT", nullptr, nullptr, nullptr);
  m_inTransaction = false;
  if (!TakeWriteLock(error)) return false;
  // A commit record may have appeared since the database was opened (another program killed
  // inside its commit point, which held this lock until then): it goes in first.
  if (const std::string dir = Directory(); commit_record::Pending(dir)) {
    Rollback();
    if (!commit_record::RollForward(dir, error) || !TakeWriteLock(error)) return false;
  }
  if (m_keepChanges) {
    if (sqlite3session_create(m_sql, "main", &m_session) != SQLITE_OK || sqlite3session_attach(m_session, "segments") != SQLITE_OK) {
      EndSession();
      Rollback();
      return Fail(error, "cannot follow the changes of database");
    }
  }
  // Another program may have used twin numbers since this one opened the database.
  sqlite3_stmt* s = Prepared(kReadTwin, "SELECT next FROM twin", error);
  if (s && sqlite3_step(s) == SQLITE_ROW) {
    const auto stored = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    if (stored > m_committedTwin) m_committedTwin = stored;
    if (stored > m_nextTwin) m_nextTwin = stored;
  }
  if (s) sqlite3_reset(s);
  return true;
}

bool SqliteDatabase::Commit(std::string* error) {
  if (!m_inTransaction) return true;
  if (m_writing && m_nextTwin != m_committedTwin) {
    sqlite3_stmt* s = Prepared(kSaveTwin, "UPDATE twin SET next=?", error);
    if (!s) return false;
    sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(m_nextTwin));
    if (sqlite3_step(s) != SQLITE_DONE) return Fail(error, "cannot write database");
  }
  if (sqlite3_exec(m_sql, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(error, "cannot commit database");
  EndSession();
  m_inTransaction = false;
  if (m_writing) m_committedTwin = m_nextTwin;
  m_writing = false;
  return true;
}

void SqliteDatabase::Rollback() {
  if (!m_inTransaction) return;
  sqlite3_exec(m_sql, "ROLLBACK", nullptr, nullptr, nullptr);
  EndSession();
  m_inTransaction = m_writing = false;
  m_nextTwin = m_committedTwin;
}

bool SqliteDatabase::TakeWriteLock(std::string* error) {
  if (sqlite3_exec(m_sql, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail(error, "cannot change database");
  m_inTransaction = m_writing = true;
  return true;
}

void SqliteDatabase::EndSession() {
  if (m_session) sqlite3session_delete(m_session);
  m_session = nullptr;
}

bool SqliteDatabase::CommitId(std::int64_t* id, std::string* error) {
  *id = 0;
  // Databases that never took part in such a commit have no table for it.
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(m_sql, "SELECT max(id) FROM commit_point", -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return Exec(m_sql, "CREATE TABLE IF NOT EXISTS commit_point(id INTEGER NOT NULL)", error) ||
           Fail(error, "cannot write database");
  }
  if (sqlite3_step(s) == SQLITE_ROW) *id = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return true;
}

bool SqliteDatabase::PrepareCommit(std::int64_t id, std::string* changes, std::uint64_t* twin, std::string* error) {
  if (!m_session) return Fail(error, "no changes were followed in database");
  int size = 0;
  void* data = nullptr;
  if (sqlite3session_changeset(m_session, &size, &data) != SQLITE_OK) return Fail(error, "cannot collect the changes of database");
  changes->assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
  sqlite3_free(data);
  *twin = m_nextTwin;
  const std::string mark = "DELETE FROM commit_point; INSERT INTO commit_point VALUES(" + std::to_string(id) + ")";
  std::string ignored;
  return Exec(m_sql, mark.c_str(), &ignored) || Fail(error, "cannot write database");
}

std::unique_ptr<SegmentCursor> SqliteDatabase::Scan(std::string_view from, bool after, std::string* error) {
  sqlite3_stmt* s = nullptr;
  const char* sql = after ? "SELECT hkey, segment, data FROM segments WHERE hkey > ? ORDER BY hkey"
                          : "SELECT hkey, segment, data FROM segments WHERE hkey >= ? ORDER BY hkey";
  if (sqlite3_prepare_v2(m_sql, sql, -1, &s, nullptr) != SQLITE_OK) {
    Fail(error, "cannot read database");
    return nullptr;
  }
  sqlite3_bind_blob(s, 1, from.data(), static_cast<int>(from.size()), SQLITE_TRANSIENT);
  return std::make_unique<SqliteCursor>(this, s);
}

namespace {
bool Row(sqlite3_stmt* s, StoredSegment* segment) {
  segment->hkey.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)), static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
  segment->segment = sqlite3_column_int(s, 1);
  const void* bytes = sqlite3_column_blob(s, 2);
  segment->data.assign(bytes ? static_cast<const char*>(bytes) : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
  return true;
}
}  // namespace

bool SqliteDatabase::ReadOne(int which, const char* sql, std::string_view key, StoredSegment* segment, std::string* error) {
  error->clear();
  sqlite3_stmt* s = Prepared(which, sql, error);
  if (!s) return false;
  sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  int rc = sqlite3_step(s);
  bool found = rc == SQLITE_ROW && Row(s, segment);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(error, "cannot read database");
  sqlite3_reset(s);
  return found;
}

bool SqliteDatabase::First(std::string_view from, StoredSegment* segment, std::string* error) {
  return ReadOne(kFirst, "SELECT hkey, segment, data FROM segments WHERE hkey >= ? ORDER BY hkey LIMIT 1", from, segment,
                 error);
}

bool SqliteDatabase::Get(std::string_view hkey, StoredSegment* segment, std::string* error) {
  return ReadOne(kGet, "SELECT hkey, segment, data FROM segments WHERE hkey = ?", hkey, segment, error);
}

std::vector<long long> SqliteDatabase::CountBySegment(std::string* error) {
  std::vector<long long> counts(m_dbd.Segments().size(), 0);
  sqlite3_stmt* s = Prepared(kCount, "SELECT segment, count(*) FROM segments GROUP BY segment", error);
  if (!s) return counts;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    int index = sqlite3_column_int(s, 0);
    if (index >= 0 && index < static_cast<int>(counts.size())) counts[static_cast<std::size_t>(index)] = sqlite3_column_int64(s, 1);
  }
  if (rc != SQLITE_DONE) Fail(error, "cannot read database");
  sqlite3_reset(s);
  return counts;
}

bool SqliteDatabase::CheckFile(std::string* problem) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(m_sql, "PRAGMA quick_check(1)", -1, &s, nullptr) != SQLITE_OK) return Fail(problem, "cannot check database");
  const int rc = sqlite3_step(s);
  const std::string answer = rc == SQLITE_ROW && sqlite3_column_text(s, 0) ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : "";
  sqlite3_finalize(s);
  if (rc == SQLITE_ROW && answer == "ok") return true;
  if (rc == SQLITE_ROW) *problem = "database " + m_dbd.Name() + " (" + m_path + ") is damaged: " + answer;
  else Fail(problem, "cannot check database");
  return false;
}

bool SqliteDatabase::Insert(std::string_view hkey, int segment, std::string_view data, std::string* error) {
  sqlite3_stmt* s = Prepared(kInsert, "INSERT INTO segments VALUES(?,?,?)", error);
  if (!s) return false;
  sqlite3_bind_blob(s, 1, hkey.data(), static_cast<int>(hkey.size()), SQLITE_STATIC);
  sqlite3_bind_int(s, 2, segment);
  sqlite3_bind_blob(s, 3, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc == SQLITE_CONSTRAINT) {
    *error = "a segment with this key exists already";
    return false;
  }
  return rc == SQLITE_DONE || Fail(error, "cannot write database");
}

bool SqliteDatabase::Replace(std::string_view hkey, std::string_view data, std::string* error) {
  sqlite3_stmt* s = Prepared(kReplace, "UPDATE segments SET data=? WHERE hkey=?", error);
  if (!s) return false;
  sqlite3_bind_blob(s, 1, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
  sqlite3_bind_blob(s, 2, hkey.data(), static_cast<int>(hkey.size()), SQLITE_STATIC);
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) return Fail(error, "cannot write database");
  if (sqlite3_changes(m_sql) != 1) {
    *error = "the segment to replace is not there";
    return false;
  }
  return true;
}

long long SqliteDatabase::DeleteTree(std::string_view hkey, std::string* error) {
  sqlite3_stmt* s = Prepared(kDeleteRange, "DELETE FROM segments WHERE hkey >= ?1 AND (?2 IS NULL OR hkey < ?2)", error);
  if (!s) return -1;
  const std::string end = PrefixEnd(hkey);
  sqlite3_bind_blob(s, 1, hkey.data(), static_cast<int>(hkey.size()), SQLITE_STATIC);
  if (end.empty()) {
    sqlite3_bind_null(s, 2);
  } else {
    sqlite3_bind_blob(s, 2, end.data(), static_cast<int>(end.size()), SQLITE_STATIC);
  }
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) {
    Fail(error, "cannot write database");
    return -1;
  }
  return sqlite3_changes(m_sql);
}

bool SqliteDatabase::Clear(std::string* error) {
  sqlite3_stmt* s = Prepared(kClear, "DELETE FROM segments", error);
  if (!s) return false;
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE || Fail(error, "cannot write database");
}

}  // namespace imsrt::db
