// database.h - the data of one database, kept in SQLite beside the catalog: one file per
// database (DBDNAME.imsdb) in the location directory that holds its DBD.
//
// The file holds the segments in one table keyed by hierarchy key (hierarchy_key.h), so that
// key order is hierarchical sequence, and the layout of the DBD it was zero-loaded for: a
// database opens only with a DBD of the same structure. Writes happen inside transactions
// (Begin ... Commit); a transaction that is not committed leaves nothing behind.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/store/sqlite_busy.h"

struct sqlite3;
struct sqlite3_session;
struct sqlite3_stmt;

namespace imsrt::db {

inline constexpr const char* kDatabaseSuffix = ".imsdb";

struct StoredSegment {
  std::string hkey;
  int segment = -1;  // segment type index
  std::string data;
};

class Database;

// A position in hierarchical sequence: steps forward from where it was started.
class SegmentCursor {
 public:
  ~SegmentCursor();
  SegmentCursor(const SegmentCursor&) = delete;
  SegmentCursor& operator=(const SegmentCursor&) = delete;
  // The next segment, or false at the end (`error` then empty) or on a failure.
  bool Next(StoredSegment* segment, std::string* error);
  // Points the data of the segment just stepped to (valid until the next step).
  bool Step(std::string_view* hkey, int* segment, std::string_view* data, std::string* error);

 private:
  friend class Database;
  SegmentCursor(Database* db, sqlite3_stmt* statement) : m_db(db), m_statement(statement) {}
  Database* m_db;
  sqlite3_stmt* m_statement;
};

class Database {
 public:
  enum class Mode { Read, Write };

  // DIR/DBDNAME.imsdb
  static std::string PathFor(const std::string& directory, const std::string& dbdName);
  static bool Exists(const std::string& directory, const std::string& dbdName);

  // Creates the empty database of `dbd` in `directory`: it appears whole or not at all. An
  // existing database is replaced only with `replace` (and not while another program has it
  // open for writing).
  static bool ZeroLoad(const std::string& directory, const DatabaseDescription& dbd, bool replace,
                       std::string* error);

  // Opens the database of `dbd` in `directory`. Fails with a message naming the file when it
  // is missing (not zero-loaded), damaged, or was zero-loaded for a DBD of another structure.
  static std::unique_ptr<Database> Open(const std::string& directory, const DatabaseDescription& dbd, Mode mode,
                                        std::string* error);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const DatabaseDescription& Description() const { return m_dbd; }
  const std::string& Path() const { return m_path; }

  // A read transaction: one snapshot of the data until Commit (or Begin), no lock that keeps
  // other programs from changing it.
  bool BeginRead(std::string* error);
  // A write transaction, holding the database's write lock until Commit or Rollback.
  bool Begin(std::string* error);
  // Ends the transaction, read or write, keeping what it wrote.
  bool Commit(std::string* error);
  void Rollback();

  // Segments in hierarchical sequence from the first whose hierarchy key is >= `from`
  // (or > `from` when `after`).
  std::unique_ptr<SegmentCursor> Scan(std::string_view from, bool after, std::string* error);
  // The first segment at or after `from` (by hierarchy key): false at the end.
  bool First(std::string_view from, StoredSegment* segment, std::string* error);
  // The segment with exactly this hierarchy key.
  bool Get(std::string_view hkey, StoredSegment* segment, std::string* error);
  // Number of segments of each segment type (indexed like the DBD's segments).
  std::vector<long long> CountBySegment(std::string* error);
  // Checks the file's structure (SQLite's quick check): damage that would make a scan stop
  // early without a word, from bytes flipped on disk, say. False with what is damaged.
  bool CheckFile(std::string* problem);

  // Writes; each needs a transaction.
  bool Insert(std::string_view hkey, int segment, std::string_view data, std::string* error);
  bool Replace(std::string_view hkey, std::string_view data, std::string* error);
  // Removes the segment and all its dependents; answers how many were removed.
  long long DeleteTree(std::string_view hkey, std::string* error);
  bool Clear(std::string* error);
  // The next twin number for a key part (hierarchy_key.h); kept with the transaction.
  std::uint64_t NextTwin() { return m_nextTwin++; }

  // For a commit point over several databases (commit_record.h). With KeepChanges each write
  // transaction keeps its changes from its Begin.
  void KeepChanges(bool keep) { m_keepChanges = keep; }
  // In a write transaction: the id of the last commit record this database took (0: none).
  bool CommitId(std::int64_t* id, std::string* error);
  // In a write transaction kept by KeepChanges: notes commit `id` in it and hands out its
  // changes so far and its twin counter, for the record; Commit follows.
  bool PrepareCommit(std::int64_t id, std::string* changes, std::uint64_t* twin, std::string* error);

 private:
  friend class SegmentCursor;
  Database(DatabaseDescription dbd, std::string path) : m_dbd(std::move(dbd)), m_path(std::move(path)) {}
  bool Fail(std::string* error, const std::string& what);
  bool TakeWriteLock(std::string* error);
  std::string Directory() const { return m_path.substr(0, m_path.rfind('/')); }
  void EndSession();
  sqlite3_stmt* Prepared(int which, const char* sql, std::string* error);
  // The segment statement `which` (`sql`, with `key` for its one parameter) selects, if any.
  bool ReadOne(int which, const char* sql, std::string_view key, StoredSegment* segment, std::string* error);

  DatabaseDescription m_dbd;
  std::string m_path;
  sqlite3* m_sql = nullptr;
  sqlite::BusyWait m_busy;  // waits on m_sql, which it outlives
  bool m_inTransaction = false;
  bool m_writing = false;  // the transaction is a write transaction
  std::uint64_t m_nextTwin = 1, m_committedTwin = 1;
  bool m_keepChanges = false;
  bool m_recover = false;  // the directory can be written: commit records found there are completed
  sqlite3_session* m_session = nullptr;  // the changes of this write transaction
  sqlite3_stmt* m_statements[10] = {};
};

}  // namespace imsrt::db
