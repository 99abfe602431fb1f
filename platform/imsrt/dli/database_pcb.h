// database_pcb.h - the DL/I calls on one database PCB: GU, GN, GNP and their hold forms,
// ISRT, REPL and DLET, over the local database of its DBD, with the PCB's position,
// parentage and hold, its processing options and the segments it is sensitive to. After
// every call the PCB mask holds the status, level, segment name and key feedback.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/dli/function_code.h"
#include "platform/imsrt/dli/logical_relationship.h"
#include "platform/imsrt/dli/field_view.h"
#include "platform/imsrt/dli/position.h"
#include "platform/imsrt/dli/psb_definition.h"
#include "platform/imsrt/dli/search_plan.h"
#include "platform/imsrt/dli/twin_rules.h"
#include "platform/imsrt/dli/secondary_view.h"

namespace imsrt::dli {

class DatabasePcb;
class LogicalView;

// One database of a run, shared by the PCBs that name its DBD. It holds a write lock (a
// transaction) only from the first update of a unit of work to its commit point.
//
// Until then the PCBs read in a read transaction (one snapshot, which keeps reads cheap) that
// is renewed at each commit point and, between calls with no read open, when it is older
// than kFreshMs: what other programs commit shows that soon.
struct SharedDatabase {
  static constexpr int kFreshMs = 20;

  db::DatabaseDescription dbd;
  std::shared_ptr<LogicalView> view; // a logical DBD: the hierarchy its databases make up (it
                                     // outlives `db`, the scratch database it removes)
  std::unique_ptr<db::Database> db;  // null when the database has not been zero-loaded
  bool readOnly = false;             // no PCB of the PSB may update it: opened for reading
  bool updating = false;             // the unit of work has changed it: it holds the write lock
  std::uint64_t writes = 0;          // grows with every change, so that cursors know to look again
  std::vector<DatabasePcb*> users;   // the PCBs on it
  std::chrono::steady_clock::time_point readSince;
  // The secondary indexes of the database, each with the shared database of its index DBD
  // (whose `db` is null when it has not been zero-loaded); for an index DBD, the index.
  std::vector<db::SecondaryIndex> indexes;
  std::vector<SharedDatabase*> indexDatabases;
  const db::SecondaryIndex* indexOf = nullptr;
  std::string openError;  // why `db` is null when its file is there but could not be opened

  // Takes the write lock for the unit of work (closing the open reads of its PCBs first).
  bool Lock(std::string* error);
  // Starts the read transaction.
  bool Read(std::string* error) {
    readSince = std::chrono::steady_clock::now();
    return db->BeginRead(error);
  }
};

class DatabasePcb {
 public:
  // `mask` is the PCB mask the program is given: 36 bytes and the key feedback area; `batch`
  // says whether the program runs in a batch region (DLI) rather than a BMP or MPP.
  DatabasePcb(const PcbDefinition& definition, SharedDatabase* database, unsigned char* mask, bool batch = true);

  // A call on this PCB: `ssas` the SSA addresses given, each readable up to `ssaLimit` bytes.
  // Answers the status it put in the mask.
  std::string Call(Function function, unsigned char* ioArea, const std::vector<const unsigned char*>& ssas,
                   std::size_t ssaLimit);

  // Forgets position, parentage and hold (after a roll back) and closes open reads.
  void Reset();
  // Closes open reads (before a commit point, and before the write lock is taken).
  void CloseReads();
  // What the last AO was about ("" when the last call went well).
  const std::string& LastError() const { return m_lastError; }

  const PcbDefinition& Definition() const { return m_definition; }
  // The run's logical relationships, which ISRT, REPL and DLET carry across databases.
  void Relate(const Relationships* relationships) { m_related = relationships; }
  // What makes the PCB unusable ("" when nothing does): a SENFLD that is no field of its
  // segment or lies outside it.
  const std::string& DefinitionError() const { return m_viewError; }
  // A segment's data into the I/O area as the PCB shows it (its SENFLD view, if any); the
  // bytes it took.
  std::size_t ToArea(int segment, std::string_view data, unsigned char* io) const;
  // The bytes a call moves between the I/O area and a segment of this type whose data (in the
  // area) starts at `data`: its SENFLD view, nothing for a key-sensitive one, else its length
  // field's value or its length.
  std::size_t AreaLength(int segment, const unsigned char* data) const;
  unsigned char* Mask() const { return m_mask; }
  std::size_t MaskSize() const { return 36 + static_cast<std::size_t>(m_definition.keyLength); }
  // The key feedback of the last call, as bytes (for the call trace).
  std::string KeyFeedback() const;
  // The bytes each SSA of the last call took (0 for one that could not be read).
  const std::vector<std::size_t>& SsaLengths() const;
  const Position& CurrentPosition() const { return m_position; }
  // Puts the PCB on the segment `hkey` ("": no position), as a restart (XRST) finds it.
  void RestorePosition(const std::string& hkey);

 private:
  struct Search;

  std::string CallOnce(Function function, unsigned char* ioArea, const std::vector<const unsigned char*>& ssas,
                       std::size_t ssaLimit);
  // Program isolation: after a call, the PCB holds the lock of the database record it stands
  // in (the one it stood in before released unless the unit of work updated it). A get that
  // reached a record it had no lock on is made again under the lock: what it read before may
  // have been changed by the program that held it.
  std::string LockedCall(Function function, unsigned char* ioArea, const std::vector<const unsigned char*>& ssas,
                         std::size_t ssaLimit);
  // The root's hierarchy key of the record `hkey` lies in ("" for none).
  std::string_view RootOf(std::string_view hkey) const;
  void ReleaseRecord();

  std::string Get(Function function, unsigned char* io, const SearchPlan& plan);
  // The position, parentage and feedback after a get call found nothing.
  void NotFound(Function kind, const char* status, const SearchPlan& plan, const Search* search);
  std::string Insert(unsigned char* io, const SearchPlan& plan);
  std::string Load(unsigned char* io, const SearchPlan& plan);
  // Before the first change of a unit of work: the database's write lock. "" or "AO".
  std::string BeginUpdate();
  // Renews an old read snapshot when no PCB on the database has a read open.
  void FreshRead();
  bool Reading() const { return m_cursor != nullptr; }
  // "AO", keeping what went wrong for LastError.
  std::string Failed(const std::string& error);
  // The SSA of the first segment an ISRT inserts: the one with D, else the last.
  static std::size_t FirstToInsert(const SearchPlan& plan);
  // The data of each segment an ISRT inserts from `first` on, one after the other in `io`;
  // "" when they can be inserted, else the status (`gap` for a level left out between them).
  // The hierarchy keys of the segments an ISRT inserts from `first` on, under `parentKey`.
  std::vector<std::string> PathKeys(const std::string& parentKey, const SearchPlan& plan, std::size_t first,
                                    const std::vector<std::string>& data) const;
  // Inserts them; the PCB then stands on the lowest.
  std::string WritePath(const std::vector<std::string>& keys, const SearchPlan& plan, std::size_t first,
                        const std::vector<std::string>& data);
  std::string SegmentsToInsert(const unsigned char* io, const SearchPlan& plan, std::size_t first, const char* gap,
                               std::vector<std::string>* data) const;
  // Gives the twins (each with its dependents) new twin numbers behind every one so far, so
  // that a new twin fits before them (twin_rules.h). "" or the status.
  std::string MoveBehind(const std::vector<std::string>& twins);
  std::string Replace(unsigned char* io, const SearchPlan& plan);
  std::string Delete(unsigned char* io, const SearchPlan& plan);
  // The index entries of the changes in `changes`: "" when they may be made (and are then
  // made with Write), NI or AO.
  std::string CheckIndexes(IndexChanges& changes);
  // The stored data of a segment the reader gave (without what it added).
  std::string_view StoredData(int segment, std::string_view data) const {
    return data.substr(0, data.size() - std::min(data.size(), m_reader->Added(segment)));
  }

  // The position (and, but for GNP, the parentage) after a segment was retrieved.
  void Retrieved(Function function, const std::string& hkey, const SearchPlan& plan);
  // The levels of a search that stay where the PCB stands: those with U or V, and those
  // above `above` (0 for none).
  void StayAtPosition(Search& search, std::size_t above) const;
  bool Allows(int segment, char option) const;
  // PROCOPT=K on the segment's SENSEG: key sensitivity.
  bool KeyOnly(int segment) const;
  // The next segment the PCB is sensitive to after `after` (within `scope` when it is not
  // empty), as views that hold until the next read.
  bool NextSensitive(const std::string& after, std::string_view scope, std::string_view* hkey, int* segment,
                     std::string_view* data, std::string* error);
  // The first segment at or below `level` of the search's path, under `parentKey`, after
  // `bound` when there is one, that satisfies the plan.
  bool Find(Search& search, std::size_t level, const std::string& parentKey, const std::string* bound,
            db::StoredSegment* out);
  // The length of a segment whose data starts at `data` (a variable-length segment's length
  // field, else the DBD's length); 0 when it is no valid length for the segment.
  std::size_t SegmentLength(int segment, const unsigned char* data) const;
  void Feedback(const std::string& hkey);
  void NoFeedback();
  std::string Finish(const std::string& status);

  PcbDefinition m_definition;
  SharedDatabase* m_shared;
  const Relationships* m_related = nullptr;
  unsigned char* m_mask;
  std::vector<bool> m_sensitive;
  std::vector<std::unique_ptr<FieldView>> m_views;  // per segment type: its SENFLD view, or null
  std::string m_viewError;
  std::vector<std::string> m_procopt;  // per segment type
  bool m_pathOption = false;           // PROCOPT P: path calls allowed
  bool m_batch;
  bool m_load = false;                 // PROCOPT L: a load PCB
  // What the PCB reads through: the database, or with PROCSEQ= the view through its index.
  std::unique_ptr<SegmentReader> m_reader;
  SecondaryView* m_view = nullptr;
  const db::DatabaseDescription& m_dbd;  // the structure the program sees
  bool m_locks = false;                // the PCB may update a database whose records are locked
  std::string m_lockedRecord;          // the root of the record it holds the lock of

  Position m_position;
  Hold m_hold;
  SearchPlans m_plans;
  bool m_readSsas = false;  // the last call read its SSAs (for SsaLengths)
  std::string m_lastError;

  db::StoredSegment m_found;
  std::unique_ptr<ReadCursor> m_cursor;  // sequential reads
  std::string m_cursorAt;
  bool m_cursorAtPosition = false;  // the open read stands at m_position
  std::uint64_t m_cursorWrites = 0;
};

}  // namespace imsrt::dli
