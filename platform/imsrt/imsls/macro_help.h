// macro_help.h - what each DBD, PSB, MFS and stage 1 macro and keyword means and which
// values it takes, for hover and completion.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis.h"

namespace imsls {

struct KeywordHelp {
  const char* keyword;
  const char* meaning;
  std::vector<const char*> values;  // the values it takes; empty when it takes a name or number
};

struct MacroHelp {
  const char* op;
  Kind kind;
  const char* meaning;
  std::vector<KeywordHelp> keywords;
};

// The macro named `op`, or nullptr.
const MacroHelp* FindMacro(std::string_view op);
const KeywordHelp* FindKeyword(const MacroHelp& macro, std::string_view keyword);
// Every macro of a source kind (all of them for Kind::Unknown).
std::vector<const MacroHelp*> MacrosOf(Kind kind);

}  // namespace imsls
