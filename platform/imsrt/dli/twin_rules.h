// twin_rules.h - where an ISRT puts a segment among its twins when no unique key orders them:
// IBM, DBDGEN SEGM statement, RULES=(...,FIRST|LAST|HERE), and "ISRT call" / "Position after
// ISRT": a segment without a sequence field goes before all its twins (FIRST), after them
// (LAST, the default) or immediately before the twin the PCB's position is on (HERE; FIRST
// when it stands on none); with a non-unique sequence field the same among the twins with an
// equal key (twins stay in key order). IBM, F and L command codes: on ISRT, F puts the segment
// first and L last, whatever the rule.
//
// Twins of equal key are ordered by the twin number of their hierarchy key (hierarchy_key.h).
// A twin that goes before another takes a number between the two; where there is none free,
// the twins from there on move behind the new one, each with its dependents, under new numbers.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/imsrt/db/database.h"

namespace imsrt::dli {

// The rule that places a new twin of `segment` inserted by an SSA with command codes `f`/`l`:
// 'F', 'L' or 'H'; 'L' for a segment with a unique key.
char TwinRule(const db::SegmentDef& segment, bool f, bool l);

struct TwinPlace {
  std::string key;  // the new segment's hierarchy key; "" when it goes last (the usual key)
  // The twins (hierarchy keys, in order) that move behind it, each with its dependents.
  std::vector<std::string> moving;
};

// Where a new `segment` with `data` goes under `parentKey` by `rule`; `position` is the
// hierarchy key the PCB stands on.
bool PlaceTwin(db::Database& db, const db::DatabaseDescription& dbd, const std::string& parentKey, int segment,
               std::string_view data, char rule, std::string_view position, TwinPlace* place, std::string* error);

// A stored segment of a twin that moves, and its key after the move.
struct MovedSegment {
  db::StoredSegment stored;
  std::string key;
};
// The segments of the moving twins (dependents too), each given its new key: new twin
// numbers in the twins' order, all after every number handed out so far.
bool MoveTwins(db::Database& db, const std::vector<std::string>& twins, std::vector<MovedSegment>* moved,
               std::string* error);

}  // namespace imsrt::dli
