// fuzz_imsl.cpp - arbitrary bytes as an IMS Location file: every directory line is a
// non-empty piece of the text without a line feed, the pieces keep their order, and the
// check for directories the run-time cannot be given finds exactly those with a ';'.
// SPDX-License-Identifier: Apache-2.0
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ims_location.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const imsloc::Location location = imsloc::Location::FromText(text);
  std::size_t at = 0;
  int firstWithSemicolon = -1;
  for (int i = 0; i < location.Count(); ++i) {
    const std::string& line = location.Entries()[static_cast<std::size_t>(i)].text;
    Check(!line.empty());
    Check(line.find('\n') == std::string::npos);
    const std::size_t found = text.find(line, at);
    Check(found != std::string::npos);  // taken as written, in file order
    at = found + line.size();
    if (firstWithSemicolon < 0 && line.find(';') != std::string::npos) firstWithSemicolon = i;
  }
  Check(location.FindUnusable() == firstWithSemicolon);
  return 0;
}
