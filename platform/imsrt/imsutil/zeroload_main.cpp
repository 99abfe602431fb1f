// zeroload_main.cpp - ZEROLOAD: creates the empty database of a generated DBD, as the
// detail view's zero load starts it.
//
//   ZEROLOAD dbdname [IMSLIBNO(n)] [--replace] [imsdev]
// SPDX-License-Identifier: Apache-2.0
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/gen/tool_support.h"
#include "platform/imsrt/imsutil/database_utility.h"
#include "command_line.h"

using namespace imsrt;

namespace {

const char* const kUsage =
    "usage: ZEROLOAD dbdname [IMSLIBNO(n)] [--replace] [imsdev]\n"
    "Creates the empty database of the generated DBD in the location that holds it (location\n"
    "n, else the first of IMSLIB, IMSLIB2, ... or IMSDAT that has it), as the file\n"
    "DBDNAME.imsdb beside the catalog. An existing database is replaced only with --replace.\n"
    "Exit 0 done, 8 failed, 2 for a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("ZEROLOAD", kUsage, {{"replace", 0, false}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  auto Usage = [&](const std::string& message) { return line.Error(message); };
  std::string name;
  int location = 0;
  const bool replace = line.Has("replace");
  const std::vector<std::string>& words = line.Operands();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& arg = words[i];
    gen::UtilityWord word;
    if (!gen::ParseUtilityWord(arg, &word)) return Usage("malformed word '" + arg + "'");
    if (word.keyword == "IMSLIBNO" && word.hasParentheses) {
      auto n = gen::LocationNumber(word);
      if (!n) return Usage("IMSLIBNO needs a location number, as in IMSLIBNO(2)");
      location = *n;
    } else if (word.keyword == "IMSDEV" && !word.hasParentheses && i + 1 == words.size() && !name.empty()) {
      // The run-time the plug-in names last; this is it.
    } else if (name.empty() && !word.hasParentheses) {
      name = word.keyword;
    } else {
      return Usage("unknown or invalid word '" + arg + "'");
    }
  }
  if (name.empty()) return Usage("the DBD name is missing");
  if (!gen::IsValidName(name)) return Usage("'" + name + "' is not a valid DBD name");
  imsutil::DatabaseUtility utility(stdout, stdout, "ZEROLOAD", stderr);
  return utility.ZeroLoad(name, location, replace);
}
