// psb_check.h - checks a generated PSB against the generated DBDs of the catalog.
// SPDX-License-Identifier: Apache-2.0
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
  std::vector<gen::DbdField> fields = {};
  std::vector<store::codec::Xdfld> xdflds = {};
};
// The DBD's member and object records as the check reads them.
DbdInfo DbdInfoOf(const store::Record& member, const std::vector<store::Record>& objects);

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
// and the processing options are valid. A processing sequence (PROCSEQ=, PROCSEQD=) names a
// generated index DBD, and KEYLEN holds the key of the secondary structure too; a SENFLD
// names a field of its segment. With a processing sequence (PROCSEQ) the first
// sensitive segment may stand in for the root: that is a warning, not an error. With
// `lterms`, a TP PCB's LTERM missing from the catalog is a warning. Each PCB also gets an
// Info finding describing it.
std::vector<Finding> CheckPsb(const std::vector<gen::Record>& objectRecords, const DbdLookup& lookup,
                              const LtermLookup& lterms = nullptr);

// 0, 4 or 8: the highest severity.
int ReturnCode(const std::vector<Finding>& findings);

}  // namespace imsrt::psbverify
