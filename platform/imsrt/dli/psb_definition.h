// psb_definition.h - a generated PSB as a running program sees it: its PCBs in PSB order,
// each database PCB with its DBD, processing options, key length and sensitive segments.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/imsrt/store/catalog_store.h"

namespace imsrt::dli {

struct SenfldDef {
  std::string name;
  int start = 1;         // START=: the field's place in the I/O area (1-based)
  bool replace = true;   // REPL=YES
};

struct SensitiveSegment {
  std::string name, parent;
  std::string procopt;  // the SENSEG's processing options, else the PCB's
  std::vector<SenfldDef> fields;  // SENFLD: only these fields, where the program sees them
};

struct PcbDefinition {
  char kind = 'D';       // 'D' database, 'T' terminal (alternate), 'G' GSAM
  int number = 0;        // 1, 2, ... in PSB order
  std::string name;      // PCBNAME= or the label
  std::string target;    // the DBD, or the LTERM of an alternate PCB
  std::string procopt;   // the PCB's PROCOPT=
  std::string procseq;
  int keyLength = 0;     // KEYLEN=
  bool modify = false, express = false;
  bool multiplePositioning = false;  // POS=M
  std::vector<SensitiveSegment> sensegs;  // in PSB order
};

struct PsbDefinition {
  std::string name, language;
  bool cmpat = false;
  std::vector<PcbDefinition> pcbs;

  // Reads PSB `name` from the PSB gens file of a location's catalog; fails with a message
  // when it is not generated there.
  static std::optional<PsbDefinition> FromCatalog(store::Location& location, const std::string& name,
                                                  std::string* error);
  static PsbDefinition FromRecords(const store::Record& member, const std::vector<store::Record>& pcbs);
};

}  // namespace imsrt::dli
