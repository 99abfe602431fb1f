// csv_writer.h - CSV as RFC 4180 writes it: a field with a comma, a quote or a line break is
// quoted, its quotes doubled; each caller chooses its line end.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace csv {

inline std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// One record: the fields separated by commas, then `end` ("\r\n" as RFC 4180 has it, "\n" for
// a shell's tools).
template <class Cells>
std::string Record(const Cells& cells, const char* end) {
  std::string out;
  bool first = true;
  for (const std::string& cell : cells) {
    if (!first) out += ',';
    first = false;
    out += Field(cell);
  }
  return out + end;
}

}  // namespace csv
