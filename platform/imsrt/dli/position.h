// position.h - where a database PCB stands: the current segment and its path (one segment
// per level), the parentage GNP works under, and the segments a get hold call holds for the
// REPL or DLET after it.
//
// IBM, DL/I calls, "Current position after successful calls": a get call or ISRT sets the
// position right after the segment it retrieved or inserted (the lowest of a path call), the
// segments above it on its path being the position at the higher levels; a GU or GN (not
// GNP) sets the parentage on that segment, or on the level that has command code P; REPL,
// DLET and ISRT leave the parentage alone; CHKP, SYNC, ROLB and ROLS cancel all of it.
// "Current position after unsuccessful calls": the levels that were satisfied stay the
// position at their levels, and the search goes on from where the failed one stopped
// (`SetAfterFailure`); a GN that runs off the end (GB) leaves the PCB before the first root.
//
// With POS=M (IBM, "Multiple positioning") the PCB also keeps a position per segment type,
// under the segments of the current path above it: a qualified GN or GNP for a type goes on
// from that type's own position, and the levels a GU or ISRT leaves out come from them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/db/hierarchy_key.h"

namespace imsrt::dli {

class Position {
 public:
  Position(const db::DatabaseDescription& dbd, bool multiple);

  // No position: the next GN starts at the first root, GNP answers GP.
  void Cancel();

  // The PCB stands on the segment `hkey` (after a get or an insert); "" before the first root.
  // `segment` is its type when the caller knows it (sequential reads), else -2.
  void Set(std::string_view hkey, int segment = -2) {  // inline: once per sequential read
    m_current.assign(hkey);
    m_segment = hkey.empty() ? -1 : segment;
    m_pathIsCurrent = true;
    m_levelsValid = false;  // split only when a level is asked for: sequential reads never ask
    if (m_multiple) KeepTypes();
  }
  // After an unsuccessful call: `path` is the deepest segment whose level was satisfied (""
  // for none), `resume` the point a GN goes on after.
  void SetAfterFailure(std::string_view path, std::string_view resume);
  // The parentage: the segment `hkey` (a GU or GN), or the prefix of the current path that
  // ends at `level` (1 for the root; command code P).
  void SetParentage(std::string_view hkey) { m_parentage.assign(hkey), m_haveParentage = true; }
  void SetParentageAtLevel(int level);
  void CancelParentage() { m_haveParentage = false, m_parentage.clear(); }

  bool Positioned() const { return !m_current.empty(); }
  // The point a GN goes on after.
  const std::string& Current() const { return m_current; }
  bool HasParentage() const { return m_haveParentage; }
  const std::string& Parentage() const { return m_parentage; }
  // The segment type of the current segment, -1 without position.
  int Segment() const { return m_segment != -2 ? m_segment : FindSegment(); }
  // The hierarchy key of the segment on the current path at `level` (0 for the root) when it
  // is of type `segment`; empty when the path has no such segment there. With POS=M, the
  // position of that type under the current path.
  std::string_view At(std::size_t level, int segment) const;
  // Where GNP goes on from: the position when it lies under the parentage, else the parentage.
  const std::string& WithinParentage() const;

  bool Multiple() const { return m_multiple; }
  // POS=M: the last position on a segment of type `segment` that lies under the current
  // path's segments above it (empty when there is none, or with single positioning).
  std::string_view OfType(int segment) const;

 private:
  const std::string& Path() const { return m_pathIsCurrent ? m_current : m_path; }
  const std::vector<db::KeyLevel>& Levels() const;
  int FindSegment() const;
  void KeepTypes();

  const db::DatabaseDescription* m_dbd;
  bool m_multiple;
  std::string m_current;      // "" before the first segment
  std::string m_path;         // the levels established, when not m_current (after a failure)
  bool m_pathIsCurrent = true;
  mutable int m_segment = -1;  // the current segment's type, -2 until it is asked for
  bool m_haveParentage = false;
  std::string m_parentage;
  mutable std::vector<db::KeyLevel> m_levels;  // Path() split, when m_levelsValid
  mutable bool m_levelsValid = false;
  std::vector<std::string> m_byType;  // POS=M: per segment type
};

// The segments the last get hold call retrieved, top down, for the REPL or DLET after it.
// IBM, DL/I status codes, DJ: REPL and DLET need a get hold call right before them on the PCB
// (a DLET may also follow a REPL on the same hold); a commit point or roll back ends it.
struct Hold {
  std::vector<db::StoredSegment> segments;
  bool active = false;
  bool replaced = false;  // a REPL was made on it: only a DLET may follow
  void Release() { active = replaced = false; }
};

}  // namespace imsrt::dli
