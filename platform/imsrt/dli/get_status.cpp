// get_status.cpp - the statuses of GU, GN and GNP.
#include "platform/imsrt/dli/get_status.h"

namespace imsrt::dli {

const char* GetStatus(const db::DatabaseDescription& dbd, const GetOutcome& o) {
  if (o.failed) return "AO";
  if (!o.found) return o.function == Function::GN && !o.stays && !o.maximumKey ? "GB" : "GE";
  if (o.qualified || o.function == Function::GU || o.before < 0) return "  ";
  const int previous = dbd.Segment(o.before).level, level = dbd.Segment(o.after).level;
  if (level < previous) return "GA";
  if (level == previous && o.before != o.after) return "GK";
  return "  ";
}

}  // namespace imsrt::dli
