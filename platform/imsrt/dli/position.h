// position.h - where a database PCB stands: the current segment and its path (one segment
// per level), the parentage GNP works under, and the segments a get hold call holds for the
// REPL or DLET after it.
//
// A get call or ISRT sets the position on the segment it retrieved or inserted, the segments
// above it on its path being the position at the higher levels; a GU or GN (not GNP) sets the
// parentage on that segment, or on the level that has command code P; a GN that runs off the
// end of the database leaves the PCB before the first root; a roll back cancels all of it
// (IBM, DL/I calls: "Current position after successful calls", GNP and ROLB calls).
//
// A PCB with POS=M (multiple positioning) keeps a position per hierarchic path; `Multiple()`
// says which kind this PCB is, and the per-path positions belong beside the single one here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/hierarchy_key.h"

namespace imsrt::dli {

class Position {
 public:
  Position(const db::DatabaseDescription& dbd, bool multiple) : m_dbd(&dbd), m_multiple(multiple) {}

  // No position: the next GN starts at the first root, GNP answers GP.
  void Cancel();

  // The PCB stands on the segment `hkey` (after a get or an insert). Parentage is kept.
  void Set(std::string_view hkey);
  // The parentage: the segment `hkey` (a GU or GN), or the prefix of the current path that
  // ends at `level` (1 for the root; command code P).
  void SetParentage(std::string_view hkey) { m_parentage.assign(hkey), m_haveParentage = true; }
  void SetParentageAtLevel(int level);

  bool Positioned() const { return !m_current.empty(); }
  const std::string& Current() const { return m_current; }
  bool HasParentage() const { return m_haveParentage; }
  const std::string& Parentage() const { return m_parentage; }
  // The segment type of the current segment, -1 without position.
  int Segment() const;
  // The hierarchy key of the segment on the current path at `level` (0 for the root) when it
  // is of type `segment`; empty when the path has no such segment there.
  std::string_view At(std::size_t level, int segment) const;
  // Where GNP goes on from: the position when it lies under the parentage, else the parentage.
  const std::string& WithinParentage() const;

  bool Multiple() const { return m_multiple; }

 private:
  const std::vector<db::KeyLevel>& Levels() const;

  const db::DatabaseDescription* m_dbd;
  bool m_multiple;
  std::string m_current;  // "" before the first segment
  bool m_haveParentage = false;
  std::string m_parentage;
  mutable std::vector<db::KeyLevel> m_levels;  // m_current split, when m_levelsValid
  mutable bool m_levelsValid = false;
};

// The segments the last get hold call retrieved, top down, for the REPL or DLET after it.
// IBM, DL/I status codes, DJ: REPL and DLET need a get hold call right before them on the PCB
// (a DLET may also follow a REPL on the same hold).
struct Hold {
  std::vector<db::StoredSegment> segments;
  bool active = false;
  bool replaced = false;  // a REPL was made on it: only a DLET may follow
  void Release() { active = replaced = false; }
};

}  // namespace imsrt::dli
