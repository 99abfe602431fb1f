// get_status.h - the status a get call answers, decided in one place from what the call was
// and what its search came to.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "platform/imsrt/db/database_description.h"
#include "platform/imsrt/dli/function_code.h"

namespace imsrt::dli {

struct GetOutcome {
  Function function = Function::GU;  // GU, GN or GNP (hold forms alike)
  bool qualified = false;            // the call had SSAs
  bool stays = false;                // an SSA had U or V
  bool maximumKey = false;           // the root's key has an upper bound (=, <, <=, or C)
  bool found = false;
  bool failed = false;               // the database could not be read
  int before = -1;                   // the segment type the PCB stood on (-1 none)
  int after = -1;                    // the segment type retrieved
};

// IBM, DL/I status codes: AO the database could not be read; GB an unqualified GN, or a
// qualified one without a maximum key, ran off the end of the database; GE nothing satisfies
// the call (GU, GNP, a GN with a maximum key on the root, a GN held under a parent by U or V);
// GA an unqualified GN or GNP moved to a higher level, GK to another segment type at the same
// level; blank otherwise.
// Inline: every sequential read asks.
inline const char* GetStatus(const db::DatabaseDescription& dbd, const GetOutcome& o) {
  if (o.failed) return "AO";
  if (!o.found) return o.function == Function::GN && !o.stays && !o.maximumKey ? "GB" : "GE";
  if (o.qualified || o.function == Function::GU || o.before < 0) return "  ";
  const int previous = dbd.Segment(o.before).level, level = dbd.Segment(o.after).level;
  if (level < previous) return "GA";
  if (level == previous && o.before != o.after) return "GK";
  return "  ";
}

}  // namespace imsrt::dli
