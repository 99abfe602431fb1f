// translator.h - turns the EXEC DLI commands of a batch or BMP COBOL program into calls of
// the run-time's command entry (IMSXDLI), line for line, so that the compiler's messages name
// the program's own lines. The DIB and the commands' descriptions go into a copybook the
// translated program copies on its WORKING-STORAGE SECTION line.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

namespace imsrt::execdli {

struct Translation {
  std::string program;   // the translated source, as many lines as the original
  std::string copybook;  // the DIB and one description per command
  std::vector<std::string> errors;  // "LINE: message", in line order
  int commands = 0;
};

// Translates a COBOL source, fixed format unless `freeFormat` (cobc -free) and as its
// `>>SOURCE FORMAT` directives switch it. `copybookName` is the name the COPY statement gives
// (found by the compiler's copybook search, cobc -I). With errors nothing else counts.
Translation Translate(const std::string& source, const std::string& copybookName, bool freeFormat = false);

}  // namespace imsrt::execdli
