// main.cpp - imsexecdli: translates the EXEC DLI commands of a COBOL program before cobc.
//   imsexecdli [-o OUT.cbl] [--free] PROGRAM.cbl
// writes OUT.cbl (PROGRAM.dli.cbl by default) and its copybook OUT's stem + ".dib" beside it;
// cobc finds the copybook with -I and the output's folder. Errors: FILE:LINE: message, exit 8,
// and nothing is written.
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "command_line.h"
#include "platform/imsrt/execdli/translator.h"
#include "platform/fileio/file_replace.h"

namespace {
constexpr const char* kUsage =
    "usage: imsexecdli [-o OUT.cbl] [--free] PROGRAM.cbl\n"
    "  translates the EXEC DLI commands of a batch or BMP COBOL program into calls of the\n"
    "  run-time; writes OUT.cbl (PROGRAM.dli.cbl) and its copybook OUT.dib beside it\n"
    "  -o, --output FILE   the translated program\n"
    "  -F, --free          the program is in free format (as cobc -free reads it); without it,\n"
    "                      fixed format until a >>SOURCE FORMAT FREE directive\n";
}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("imsexecdli", kUsage, {{"output", 'o', true}, {"free", 'F', false}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  if (line.Operands().size() != 1) return line.Error(line.Operands().empty() ? "the program to translate is missing" : "one program at a time");
  const std::string input = line.Operands()[0];
  std::string output = line.Value("output");
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "imsexecdli: %s cannot be read\n", input.c_str());
    return 8;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (output.empty()) {
    const std::size_t dot = input.find_last_of('.'), slash = input.find_last_of('/');
    output = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input) + ".dli.cbl";
  }
  if (output == input) {
    std::fprintf(stderr, "imsexecdli: the output would replace the program %s\n", input.c_str());
    return 8;
  }
  const std::size_t slash = output.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  std::string stem = output.substr(dir.size());
  if (const std::size_t dot = stem.find('.'); dot != std::string::npos) stem.erase(dot);
  const std::string copybookName = stem + ".dib";
  const imsrt::execdli::Translation t = imsrt::execdli::Translate(text.str(), copybookName, line.Has("free"));
  // FILE:LINE: error: message, as compilers say it (Build lists them as problems).
  for (const std::string& e : t.errors) {
    const std::size_t colon = e.find(": ");
    const bool lined = colon != std::string::npos && e.find_first_not_of("0123456789") == colon;
    std::fprintf(stderr, "%s:%s\n", input.c_str(),
                 lined ? (e.substr(0, colon) + ": error: " + e.substr(colon + 2)).c_str() : (" error: " + e).c_str());
  }
  if (!t.errors.empty()) {
    std::fprintf(stderr, "imsexecdli: %zu error(s); nothing written\n", t.errors.size());
    return 8;
  }
  std::string error;
  if (!fileio::ReplaceFile(dir + copybookName, t.copybook, &error) || !fileio::ReplaceFile(output, t.program, &error)) {
    std::fprintf(stderr, "imsexecdli: %s\n", error.c_str());
    return 8;
  }
  return 0;
}
