// database.h - the data of one database: its segments in hierarchical sequence, kept beside
// the catalog of the location that holds its DBD. A directory location keeps each database in
// a SQLite file of its own (sqlite_database.h); a PostgreSQL location keeps them in its schema
// on the server (server_database.h). Both answer through this interface alike.
//
// Segments are keyed by hierarchy key (hierarchy_key.h), so that key order is hierarchical
// sequence; a database holds the layout of the DBD it was zero-loaded for and opens only with
// a DBD of the same structure. Writes happen inside transactions (Begin ... Commit); a
// transaction that is not committed leaves nothing behind.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/imsrt/db/database_description.h"

namespace imsrt::db {

inline constexpr const char* kDatabaseSuffix = ".imsdb";

// When a database is zero-loaded, as it notes it: local time, "2024-01-05 10:00:00".
inline std::string ZeroLoadStamp() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

struct StoredSegment {
  std::string hkey;
  int segment = -1;  // segment type index
  std::string data;
};

// A position in hierarchical sequence: steps forward from where it was started.
class SegmentCursor {
 public:
  virtual ~SegmentCursor() = default;
  SegmentCursor(const SegmentCursor&) = delete;
  SegmentCursor& operator=(const SegmentCursor&) = delete;
  // The next segment, or false at the end (`error` then empty) or on a failure.
  bool Next(StoredSegment* segment, std::string* error) {
    std::string_view hkey, data;
    int index = -1;
    if (!Step(&hkey, &index, &data, error)) return false;
    segment->hkey.assign(hkey);
    segment->segment = index;
    segment->data.assign(data);
    return true;
  }
  // Points the data of the segment just stepped to (valid until the next step).
  virtual bool Step(std::string_view* hkey, int* segment, std::string_view* data, std::string* error) = 0;

 protected:
  SegmentCursor() = default;
};

class Database {
 public:
  enum class Mode { Read, Write };

  // Where the database of `dbdName` in location `directory` is, as messages name it: the
  // file DIR/DBDNAME.imsdb, or the database on the location's server.
  static std::string PathFor(const std::string& directory, const std::string& dbdName);
  static bool Exists(const std::string& directory, const std::string& dbdName);

  // Creates the empty database of `dbd` in location `directory`: it appears whole or not at
  // all. An existing database is replaced only with `replace` (and not while another program
  // has it open for writing).
  static bool ZeroLoad(const std::string& directory, const DatabaseDescription& dbd, bool replace,
                       std::string* error);

  // Opens the database of `dbd` in location `directory`. Fails with a message naming it when
  // it is missing (not zero-loaded), damaged, or was zero-loaded for a DBD of another structure.
  static std::unique_ptr<Database> Open(const std::string& directory, const DatabaseDescription& dbd, Mode mode,
                                        std::string* error);

  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const DatabaseDescription& Description() const { return m_dbd; }
  const std::string& Path() const { return m_path; }

  // A read transaction: committed data only, no lock that keeps other programs from changing
  // it (on SQLite one snapshot until Commit or Begin).
  virtual bool BeginRead(std::string* error) = 0;
  // A write transaction, holding the database's write lock (on a server: the locks of the
  // records it changes) until Commit or Rollback.
  virtual bool Begin(std::string* error) = 0;
  // Ends the transaction, read or write, keeping what it wrote.
  virtual bool Commit(std::string* error) = 0;
  virtual void Rollback() = 0;

  // Segments in hierarchical sequence from the first whose hierarchy key is >= `from`
  // (or > `from` when `after`).
  virtual std::unique_ptr<SegmentCursor> Scan(std::string_view from, bool after, std::string* error) = 0;
  // The first segment at or after `from` (by hierarchy key): false at the end.
  virtual bool First(std::string_view from, StoredSegment* segment, std::string* error) = 0;
  // The segment with exactly this hierarchy key.
  virtual bool Get(std::string_view hkey, StoredSegment* segment, std::string* error) = 0;
  // Number of segments of each segment type (indexed like the DBD's segments).
  virtual std::vector<long long> CountBySegment(std::string* error) = 0;
  // Checks the store's structure: damage that would make a scan stop early without a word,
  // from bytes flipped on disk, say. False with what is damaged.
  virtual bool CheckFile(std::string* problem) = 0;

  // Writes; each needs a transaction.
  virtual bool Insert(std::string_view hkey, int segment, std::string_view data, std::string* error) = 0;
  virtual bool Replace(std::string_view hkey, std::string_view data, std::string* error) = 0;
  // Removes the segment and all its dependents; answers how many were removed.
  virtual long long DeleteTree(std::string_view hkey, std::string* error) = 0;
  virtual bool Clear(std::string* error) = 0;
  // The next twin number for a key part (hierarchy_key.h); kept with the transaction.
  virtual std::uint64_t NextTwin() = 0;
  // Twin numbers from now on are `next` or more (a copy brings twins numbered elsewhere).
  virtual void RaiseTwin(std::uint64_t next) = 0;

  // A commit point over several databases of one server is one transaction of that server;
  // files (SQLite) commit one by one through a commit record (commit_record.h).
  virtual bool OnServer() const { return false; }
  // For a commit record. With KeepChanges each write transaction keeps its changes from its
  // Begin.
  virtual void KeepChanges(bool) {}
  // In a write transaction: the id of the last commit record this database took (0: none).
  virtual bool CommitId(std::int64_t* id, std::string*) {
    *id = 0;
    return true;
  }
  // In a write transaction kept by KeepChanges: notes commit `id` in it and hands out its
  // changes so far and its twin counter, for the record; Commit follows.
  virtual bool PrepareCommit(std::int64_t, std::string*, std::uint64_t*, std::string* error) {
    *error = "database " + m_dbd.Name() + " (" + m_path + ") keeps no changes for a commit record";
    return false;
  }

  // Program isolation (IBM, "Locking to provide program isolation"): a store that lets several
  // programs update one database at once locks its database records, each by its root's
  // hierarchy key. A SQLite file has one writer at a time and needs none of this.
  virtual bool LocksRecords() const { return false; }
  // Takes the lock of the record of `root`, waiting for the program that holds it; `waited`
  // says whether it had to wait. False, with the reason, when it cannot be had (a deadlock:
  // Deadlocked(), the work of the unit of work is then lost).
  virtual bool LockRecord(std::string_view, bool, bool* waited, std::string*) {
    *waited = false;
    return true;
  }
  // Releases it, unless the unit of work updated the record (KeepRecordLocked): that one is
  // held to the commit point.
  virtual void UnlockRecord(std::string_view) {}
  virtual void KeepRecordLocked(std::string_view) {}
  // The last failure was a deadlock with another program (this one chosen to give way).
  virtual bool Deadlocked() const { return false; }

 protected:
  Database(DatabaseDescription dbd, std::string path) : m_dbd(std::move(dbd)), m_path(std::move(path)) {}

  DatabaseDescription m_dbd;
  std::string m_path;
};

}  // namespace imsrt::db
