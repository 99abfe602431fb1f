// psb_check.h - checks a generated PSB against the generated DBDs of the catalog.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/imsrt/gen/generators.h"

namespace imsrt::psbverify {

// A generated DBD as the check needs it.
struct DbdInfo {
  gen::DbdMember member;
  std::vector<gen::Segment> segments;  // in hierarchical order
};

// Finds a generated DBD by name; nullopt when the catalog has none.
using DbdLookup = std::function<std::optional<DbdInfo>(const std::string& name)>;

// True when an LTERM is known to the catalog (the printers/LTERMs file).
using LtermLookup = std::function<bool(const std::string& name)>;

struct Finding {
  gen::Severity severity = gen::Severity::Info;
  int pcb = 0;  // PCB number, 0 for the PSB as a whole
  std::string message;
};

// Checks every PCB record of one PSB: the DBD exists (and is GSAM for a GSAM PCB), each
// sensitive segment exists in it with the declared parent, the sensitive segments come in
// hierarchical order, KEYLEN holds the longest concatenated key of the sensitive segments,
// and the processing options are valid. With a processing sequence (PROCSEQ) the first
// sensitive segment may stand in for the root: that is a warning, not an error. With
// `lterms`, a TP PCB's LTERM missing from the catalog is a warning. Each PCB also gets an
// Info finding describing it.
std::vector<Finding> CheckPsb(const std::vector<gen::Record>& pcbRecords, const DbdLookup& lookup,
                              const LtermLookup& lterms = nullptr);

// 0, 4 or 8: the highest severity.
int ReturnCode(const std::vector<Finding>& findings);

}  // namespace imsrt::psbverify
