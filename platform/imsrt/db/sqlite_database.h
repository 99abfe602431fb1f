// sqlite_database.h - a database kept in SQLite beside a directory location's catalog: one
// file per database (DBDNAME.imsdb) in the location directory that holds its DBD, its
// segments in one table keyed by hierarchy key.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/store/sqlite_busy.h"

struct sqlite3;
struct sqlite3_session;
struct sqlite3_stmt;

namespace imsrt::db {

class SqliteDatabase final : public Database {
 public:
  // DIR/DBDNAME.imsdb
  static std::string PathFor(const std::string& directory, const std::string& dbdName);
  static bool Exists(const std::string& directory, const std::string& dbdName);
  static bool ZeroLoad(const std::string& directory, const DatabaseDescription& dbd, bool replace, std::string* error);
  static std::unique_ptr<Database> Open(const std::string& directory, const DatabaseDescription& dbd, Mode mode,
                                        std::string* error);

  ~SqliteDatabase() override;

  bool BeginRead(std::string* error) override;
  bool Begin(std::string* error) override;
  bool Commit(std::string* error) override;
  void Rollback() override;
  std::unique_ptr<SegmentCursor> Scan(std::string_view from, bool after, std::string* error) override;
  bool First(std::string_view from, StoredSegment* segment, std::string* error) override;
  bool Get(std::string_view hkey, StoredSegment* segment, std::string* error) override;
  std::vector<long long> CountBySegment(std::string* error) override;
  // SQLite's quick check.
  bool CheckFile(std::string* problem) override;
  bool Insert(std::string_view hkey, int segment, std::string_view data, std::string* error) override;
  bool Replace(std::string_view hkey, std::string_view data, std::string* error) override;
  long long DeleteTree(std::string_view hkey, std::string* error) override;
  bool Clear(std::string* error) override;
  std::uint64_t NextTwin() override { return m_nextTwin++; }
  void RaiseTwin(std::uint64_t next) override { m_nextTwin = std::max(m_nextTwin, next); }
  void KeepChanges(bool keep) override { m_keepChanges = keep; }
  bool CommitId(std::int64_t* id, std::string* error) override;
  bool PrepareCommit(std::int64_t id, std::string* changes, std::uint64_t* twin, std::string* error) override;

  bool Fail(std::string* error, const std::string& what);

 private:
  SqliteDatabase(DatabaseDescription dbd, std::string path) : Database(std::move(dbd), std::move(path)) {}
  bool TakeWriteLock(std::string* error);
  std::string Directory() const { return m_path.substr(0, m_path.rfind('/')); }
  void EndSession();
  sqlite3_stmt* Prepared(int which, const char* sql, std::string* error);
  // The segment statement `which` (`sql`, with `key` for its one parameter) selects, if any.
  bool ReadOne(int which, const char* sql, std::string_view key, StoredSegment* segment, std::string* error);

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
