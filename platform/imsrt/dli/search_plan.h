// search_plan.h - what a call's SSAs ask for, read once: per level of the path from the root
// to the segment the last SSA names, the SSA to satisfy there and its command codes. A program
// calls with the same SSAs many times in a row; the plan of the last call is kept, and read
// again only when an SSA's address or one of the bytes it took has changed. When only values
// changed (a GU by key after another), the plan keeps its shape and takes the new values.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/dli/ssa.h"

namespace imsrt::dli {

struct SearchPlan {
  std::vector<Ssa> ssas;
  // "" when the SSAs can be used; else the status (AJ, AC, AK) and the SSA in error (1 for the
  // first).
  std::string status;
  std::size_t failedSsa = 0;
  std::vector<std::size_t> lengths;  // the bytes each SSA took (0 for one not read)

  // The path from the root to the last SSA's segment, and per level of it:
  std::vector<int> path;
  std::vector<const Ssa*> requirement;  // the SSA there, null for a missing level
  std::vector<bool> first, last;        // F, L: the first or last twin that qualifies
  std::vector<bool> stay;               // U or V: the segment the PCB stands on there
  std::vector<bool> into;               // D: the segment goes into the I/O area
  bool pathCall = false;                // some SSA has D
  bool stays = false;                   // some SSA has U or V: a GN ends under that parent
  int parentageLevel = 0;               // the level with P (1 for the root), 0 for none
  bool maximumKey = false;              // the root's key is bounded from above: =, <, <= or C

  bool Qualified() const { return !ssas.empty(); }
  // The SSA for the segment at `level` (0 for the root), or null.
  const Ssa* At(std::size_t level) const { return level < requirement.size() ? requirement[level] : nullptr; }
};

class SearchPlans {
 public:
  // The plan of the SSAs at `addresses` (each readable up to `limit` bytes), for a PCB of
  // `dbd` sensitive to `sensitive`. It stays valid until the next call.
  const SearchPlan& Read(const std::vector<const unsigned char*>& addresses, std::size_t limit,
                         const db::DatabaseDescription& dbd, const std::vector<bool>& sensitive);
  // The plan the last Read gave.
  const SearchPlan& Last() const { return m_plan; }

 private:
  // True when the SSAs at `addresses` read as the kept plan's, but for the values of its
  // statements and concatenated keys, which it then takes.
  bool Reuse(const std::vector<const unsigned char*>& addresses);
  void Build(const db::DatabaseDescription& dbd);
  void MarkValues();

  SearchPlan m_plan;
  std::vector<const unsigned char*> m_addresses;  // those m_plan was read from, when m_valid
  std::vector<std::string> m_bytes;               // the bytes each SSA took then
  std::vector<std::string> m_isValue;             // per byte of those: 1 where a value lies
  bool m_valid = false;
};

}  // namespace imsrt::dli
