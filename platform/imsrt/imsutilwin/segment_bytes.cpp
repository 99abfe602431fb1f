// segment_bytes.cpp - text and hex forms of segment data.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imsutilwin/segment_bytes.h"

#include <cstdio>

namespace imsrt::imsutilwin {

std::string BytesAsText(std::string_view data) {
  std::string text;
  text.reserve(data.size());
  for (char c : data) {
    auto u = static_cast<unsigned char>(c);
    text += u >= 0x20 && u < 0x7f ? c : '.';
  }
  return text;
}

std::string HexDump(std::string_view data) {
  std::string out;
  char cell[24];
  for (std::size_t line = 0; line < data.size(); line += 16) {
    std::snprintf(cell, sizeof cell, "%04zX ", line);
    out += cell;
    for (std::size_t i = 0; i < 16; ++i) {
      if (i == 8) out += ' ';
      if (line + i < data.size()) {
        std::snprintf(cell, sizeof cell, " %02X", static_cast<unsigned char>(data[line + i]));
        out += cell;
      } else {
        out += "   ";
      }
    }
    out += "  " + BytesAsText(data.substr(line, 16)) + "\n";
  }
  return out;
}

}  // namespace imsrt::imsutilwin
