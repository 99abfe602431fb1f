// imsutilcmd_main.cpp - IMSUTILCMD: the database utility from the command line, as
// "imside /IMSUTIL ..." starts it.
//
//   IMSUTILCMD LIST | ZEROLOAD dbd [REPLACE] | LOAD dbd file [REPLACE] | UNLOAD dbd file
//            | PRINT dbd | CHECK dbd   [IMSLIBNO(n)]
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
    "usage: IMSUTILCMD command [IMSLIBNO(n)]\n"
    "  LIST                        the databases of every location, with their segment counts\n"
    "  ZEROLOAD dbd [REPLACE]      create the empty database of a generated DBD\n"
    "  LOAD dbd file [REPLACE]     load the database from an unload file (all of it or nothing)\n"
    "  UNLOAD dbd file             write the database to an unload file ('-' standard output)\n"
    "  PRINT dbd                   print the segments as an indented hierarchy\n"
    "  CHECK dbd                   check the segments against the DBD\n"
    "A DBD is looked for in location n (IMSLIBNO), else in the first location that has it\n"
    "(IMSLIB, IMSLIB2, ... or the directories of IMSDAT). An existing database is replaced\n"
    "or loaded over only with REPLACE. Exit 0 done, 8 failed, 2 for a wrong command line.\n";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  imside::CommandLine line("IMSUTILCMD", kUsage, {{"replace", 0, false}});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  auto Usage = [&](const std::string& message) { return line.Error(message); };
  std::vector<std::string> words;
  int location = 0;
  bool replace = line.Has("replace");
  for (const std::string& arg : line.Operands()) {
    if (Upper(arg) == "HELP") return line.Help();
    gen::UtilityWord word;
    if (Upper(arg) == "REPLACE") {
      replace = true;
    } else if (gen::ParseUtilityWord(arg, &word) && word.keyword == "IMSLIBNO" && word.hasParentheses) {
      auto n = gen::LocationNumber(word);
      if (!n) return Usage("IMSLIBNO needs a location number, as in IMSLIBNO(2)");
      location = *n;
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("no command given");
  const std::string command = Upper(words[0]);
  struct Form {
    const char* name;
    std::size_t words;  // the command and its operands
    bool replaces;
  };
  static const Form kForms[] = {{"LIST", 1, false},   {"ZEROLOAD", 2, true}, {"LOAD", 3, true},
                                {"UNLOAD", 3, false}, {"PRINT", 2, false},   {"CHECK", 2, false}};
  const Form* form = nullptr;
  for (const Form& f : kForms)
    if (command == f.name) form = &f;
  if (!form) return Usage("unknown command '" + words[0] + "'");
  if (words.size() != form->words)
    return Usage(command + " takes " + std::to_string(form->words - 1) + " operand(s), not " +
                 std::to_string(words.size() - 1));
  if (replace && !form->replaces) return Usage("REPLACE goes with ZEROLOAD and LOAD only");
  const std::string dbd = words.size() > 1 ? Upper(words[1]) : "";
  if (words.size() > 1 && !gen::IsValidName(dbd)) return Usage("'" + words[1] + "' is not a valid DBD name");

  imsutil::DatabaseUtility utility(stdout, stdout, "IMSUTIL", stderr);
  int rc = 8;
  if (command == "LIST") rc = utility.List();
  else if (command == "ZEROLOAD") rc = utility.ZeroLoad(dbd, location, replace);
  else if (command == "LOAD") rc = utility.Load(dbd, words[2], location, replace);
  else if (command == "UNLOAD") rc = utility.Unload(dbd, words[2], location);
  else if (command == "PRINT") rc = utility.Print(dbd, location);
  else if (command == "CHECK") rc = utility.Check(dbd, location);
  std::fflush(stdout);
  return rc;
}
