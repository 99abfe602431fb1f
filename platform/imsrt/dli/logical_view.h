// logical_view.h - a logical DBD (ACCESS=LOGICAL) as its PCBs see it: a hierarchy of segments
// taken from physical databases, where a concatenated segment joins a logical child and its
// destination parent, and what a REPL, DLET or ISRT through it does to those databases under
// their insert, delete and replace rules.
//
// The hierarchy is written out into a scratch database of its own (the same Database API the
// physical ones use), so that the calls read it as they read any database: positions, SSAs,
// command codes and statuses are the same. Each segment there remembers where it came from. It
// is written again whenever one of its databases changed (a change through it, another PCB's
// change, a roll back), so its cost grows with the databases it shows: meant for the
// workstation's test databases.
//
// IBM, "The logical child segment": a concatenated segment in the I/O area is the logical child
// (the destination parent's concatenated key, then the intersection data), then the destination
// parent's data. IBM, "Specifying logical relationships in the logical DBD": SOURCE= names the
// segment a logical segment shows; KEY shows only its key (here its sequence field in its place,
// blanks around it), DATA all of it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/dli/logical_relationship.h"

namespace imsrt::dli {

struct SharedDatabase;

class LogicalView {
 public:
  // The view of logical DBD `logical` over the run's databases, in a scratch directory that
  // goes with it. A physical DBD with a virtual logical child is shown through one too, made by
  // `OfPhysical`: each segment from itself, the virtual child from its real partner. Null with a message naming the DBD and segment that do not fit together.
  static std::shared_ptr<LogicalView> Make(const db::DatabaseDescription& logical, const Relationships& related,
                                           std::string* error);
  static db::DatabaseDescription OfPhysical(const db::DatabaseDescription& physical);
  ~LogicalView();

  const db::DatabaseDescription& Description() const { return m_dbd; }
  // The scratch database: opened when the view is made.
  std::unique_ptr<db::Database> TakeDatabase() { return std::move(m_database); }
  void Attach(SharedDatabase* shared) { m_shared = shared; }

  // Writes the view again when a database it shows changed since it was written. False on a
  // failure (`error` says what).
  bool Refresh(std::string* error);

  // A REPL of the view's segment at `hkey` from `old` to `data`: "" done, or the status (RX,
  // DA, AO). Under replace rule L the destination parent is kept, with a blank status.
  std::string Replace(const std::string& hkey, const std::string& old, const std::string& data, std::string* error);
  // A DLET of the view's segment at `hkey` (a concatenated segment: its logical child only).
  std::string Delete(const std::string& hkey, std::string* error);
  // An ISRT of a segment of type `segment` with `data` under the view's segment `parentKey`.
  std::string Insert(const std::string& parentKey, int segment, const std::string& data, std::string* error);
  // The view's key of the last segment of type `segment` under `parentKey` that shows `data`
  // (where an ISRT leaves the PCB).
  std::string KeyOf(const std::string& parentKey, int segment, const std::string& data) const;

 private:
  // Where a view segment type comes from.
  struct Source {
    SharedDatabase* db = nullptr;  // the segment (a concatenated segment: its logical child)
    int segment = -1;
    bool keyOnly = false;
    bool virtualChild = false;     // the logical child is seen from its logical parent
    SharedDatabase* realDb = nullptr;  // then: the database of the real logical child
    int realChild = -1;            // and its type there
    SharedDatabase* destinationDb = nullptr;
    int destination = -1;          // the destination parent (-1: no concatenated segment)
    bool destinationKeyOnly = false;
    int childLength = 0;           // bytes of the logical child part
    bool underChild = false;       // a dependent of a concatenated parent's logical child
  };
  // Where one segment of the view came from.
  struct Origin {
    std::string hkey;             // the segment, or the real logical child
    std::string destinationKey;   // the destination parent
    int type = -1;                // the view's segment type
  };

  LogicalView() = default;
  bool Write(std::string* error);
  // After `writes` (made on a view that was up to date, `fresh`): replaced segments are
  // rewritten where the view shows them; anything else writes the whole view again.
  bool Written(const std::vector<RelatedWrite>& writes, bool fresh, std::string* error);
  bool Commit(db::Database& view, std::string* error);
  bool WriteChildren(int parentType, const std::string& parentView, const Origin& parent, std::string* error);
  bool Add(int type, const std::string& parentView, const Origin& origin, std::string* error);
  // The view's data of a segment of `type` from its origin.
  bool Shown(int type, const Origin& origin, std::string* data, std::string* error) const;
  std::uint64_t SourceWrites() const;
  // Which physical segment a view parent's children hang from.
  const std::string& ParentSource(int childType, const Origin& parent) const;

  db::DatabaseDescription m_dbd;
  std::vector<Source> m_sources;  // per view segment type
  const Relationships* m_related = nullptr;
  std::string m_directory;
  std::unique_ptr<db::Database> m_database;
  SharedDatabase* m_shared = nullptr;
  std::map<std::string, Origin> m_origins;  // by view hierarchy key
  std::uint64_t m_written = ~std::uint64_t{0};
  std::uint64_t m_twin = 0;
};

}  // namespace imsrt::dli
