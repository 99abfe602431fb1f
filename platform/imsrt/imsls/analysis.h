// analysis.h - what imsls knows of one source: its card layout, its statements as the macro
// reader gives them, and the findings of the generator, the stage 1 extract and PSBVERIFY
// placed at the statement and operand they concern.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card_layout.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/psbverify/psb_check.h"

namespace imsls {

enum class Kind { Unknown, Dbd, Psb, Mfs, Stage1 };

struct Finding {
  Range range;
  int severity = 1;  // as LSP numbers them: 1 error, 2 warning, 3 information
  std::string message;
  std::string source;  // which check said it: "imscat gen", "stage 1 extract", "PSBVERIFY"
};

struct Analysis {
  Kind kind = Kind::Unknown;
  CardLayout layout;
  std::vector<imsrt::macro::Statement> statements;
  std::vector<Finding> findings;
  std::string name;                                // the DBD's, PSB's or MFS's name
  std::optional<imsrt::psbverify::DbdInfo> dbd;    // a DBD that generated
  std::vector<imsrt::gen::Record> pcbRecords;      // a PSB that generated

  // The statement the layout statement stands for (same first line), or nullptr.
  const imsrt::macro::Statement* StatementOf(const StatementLayout& s) const;
};

// Reads and checks a source's text. `dbds` finds the DBDs a PSB's PCBs name; without it no
// PSBVERIFY check is made.
Analysis Analyse(std::string_view text, const imsrt::psbverify::DbdLookup& dbds = nullptr);

// The 1-based number of the PCB statement of a PSB that holds line `line` (0: none).
int PcbNumberAt(const Analysis& a, int line);

// The value of a statement's NAME= (its first word for a list such as NAME=(A,SEQ,U)).
std::string NameOf(const imsrt::macro::Statement& s);

}  // namespace imsls
