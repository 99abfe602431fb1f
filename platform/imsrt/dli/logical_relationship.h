// logical_relationship.h - what a change to a segment in a logical relationship does to the
// databases on the other side: the logical parent an inserted logical child must have, the
// paired logical child kept in step with its partner, and the delete rules that refuse or
// carry a deletion across.
//
// IBM, "Logical relationships": a logical child holds its logical parent's concatenated key
// (LPCK) in front of its intersection data. It is unidirectional (only the child points at its
// parent), or bidirectional: physically paired (a stored logical child under each partner, the
// LCHILD PAIR= naming the other, their intersection data kept equal) or virtually paired (the
// logical parent's database has a virtual logical child, SEGM SOURCE=, that shows the real one
// from the parent's side and is not stored). Here the LPCK is stored in the child either way
// (PHYSICAL or VIRTUAL in PARENT= changes no byte the program sees).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"

namespace imsrt::dli {

struct SharedDatabase;

// The hierarchy key of the parent of the segment at `hkey` ("" for a root or no key of `dbd`).
std::string ParentKeyOf(const db::DatabaseDescription& dbd, std::string_view hkey);
inline bool HasPrefix(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Bytes of the concatenated key of segment `segment`: the sequence fields of its path.
int ConcatenatedKeyLength(const db::DatabaseDescription& dbd, int segment);
// The hierarchy key of the segment of type `segment` whose concatenated key is `ckey`; false
// when a level of its path has no unique key (no such segment can be named by its key).
bool KeyOfConcatenatedKey(const db::DatabaseDescription& dbd, int segment, std::string_view ckey, std::string* hkey);
// The DBDs a database's logical relationships reach (logical parents, paired and real logical
// children), each once.
std::vector<std::string> PartnerDatabases(const db::DatabaseDescription& dbd);

// One write in another database that a call carries across a relationship.
struct RelatedWrite {
  SharedDatabase* database = nullptr;
  enum class Kind { Insert, Replace, Delete } kind = Kind::Insert;
  std::string hkey;
  int segment = -1;
  std::string data;
};

class Relationships {
 public:
  explicit Relationships(const std::map<std::string, std::unique_ptr<SharedDatabase>>* databases) : m_databases(databases) {}

  // Fills in the length of each virtual logical child of `shared` from its real partner. False
  // with a message naming the DBDs when the relationship does not fit together.
  bool Complete(SharedDatabase& shared, std::string* error) const;

  // Before an ISRT writes segment `segment` with `data` at `hkey` in `shared`: "" and the
  // writes it carries across (a physically paired child), or the status (IX, II, AO).
  std::string Insert(SharedDatabase& shared, const std::string& hkey, int segment, std::string_view data,
                     std::vector<RelatedWrite>* writes, std::string* error) const;
  // Before a REPL puts `data` in place of `old`: "" and the writes, or the status (DA).
  std::string Replace(SharedDatabase& shared, const std::string& hkey, int segment, std::string_view old,
                      std::string_view data, std::vector<RelatedWrite>* writes, std::string* error) const;
  // Before a DLET removes the segment `hkey` and its dependents: "" and the writes, or DX.
  std::string Delete(SharedDatabase& shared, const std::string& hkey, std::vector<RelatedWrite>* writes,
                     std::string* error) const;
  // Makes the writes, each database under its write lock. "" or AO.
  std::string Apply(const std::vector<RelatedWrite>& writes, std::string* error) const;

  // The database of DBD `name` (null when the run has not opened it).
  SharedDatabase* Find(const std::string& name) const;

 private:
  // The logical parent of the logical child `segment` of `shared` whose data is `data`: its
  // database and hierarchy key. False with `status` (IX: no such parent, AO).
  bool LogicalParent(const SharedDatabase& shared, int segment, std::string_view data, SharedDatabase** parentDb,
                     std::string* parentKey, std::string* status, std::string* error) const;
  // The paired logical child type of `segment` in the logical parent's database (-1: none, or
  // a virtual pair).
  int PhysicalPair(const SharedDatabase& shared, int segment, const SharedDatabase& parentDb) const;
  bool VirtuallyPaired(const SharedDatabase& shared, int segment, const SharedDatabase& parentDb) const;
  // The stored pair of the logical child at `hkey` (its data `data`) under its logical parent.
  bool FindPair(const SharedDatabase& shared, const std::string& hkey, int segment, std::string_view data,
                SharedDatabase** pairDb, db::StoredSegment* pair, std::string* error) const;

  // Whether a logical child points at the logical parent `parentKey` (type `parent`) other
  // than those under `goingKey` in `going`.
  bool PointedAt(const SharedDatabase& parentDb, const std::string& parentKey, int parent, const SharedDatabase& going,
                 const std::string& goingKey, bool* pointed, std::string* error) const;
  // The deletion of a logical parent with delete rule V that the deletion under `goingKey` of
  // the logical child `segment` (its data `data`) leaves with no relationship.
  std::string Unrelated(SharedDatabase& shared, int segment, std::string_view data, const std::string& goingKey,
                        std::vector<RelatedWrite>* writes, std::string* error) const;

  const std::map<std::string, std::unique_ptr<SharedDatabase>>* m_databases;
};

}  // namespace imsrt::dli
