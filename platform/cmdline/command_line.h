// command_line.h - the command-line convention every program of the product keeps, from one
// table of its options:
//
//   --name VALUE, --name=VALUE, -x VALUE, -xVALUE   an option with a value (the last one counts)
//   --name, -x                                      a switch
//   --help, -h / --version                          the usage / the version on standard output, exit 0
//   --                                              every word after it is an operand
//   -                                               an operand (standard input or output)
//   anything else starting with '-'                 "PROGRAM: unknown option '-x'", exit 2
//
// Words that do not start with '-' are operands, IMS words such as WIDTH(132), IMSLIBNO(2) or
// IMSDEV among them: the program reads those itself.
//
//   imside::CommandLine line("TRACELST", kUsage, {{"output", 'o', true}});
//   if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
//   for (const std::string& word : line.Operands()) ...
//   if (bad) return line.Error("the trace file name is missing");
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace imside {

struct CommandOption {
  const char* name;  // "output" for --output
  char letter;       // 'o' for -o; 0 for none
  bool takesValue;
};

class CommandLine {
 public:
  // `program` names the program in messages; `usage` is what --help prints and what follows
  // the message of a wrong command line.
  CommandLine(std::string program, std::string usage, std::vector<CommandOption> options);

  // The first operand for which `foreign` answers true, and every word after it, belong to
  // someone else (the program zqimsw starts, a plug-in's /OPTION): they are not parsed, and
  // Rest() holds them.
  void StopAt(std::function<bool(const std::string&)> foreign) { m_stopAt = std::move(foreign); }
  // The text after a message of a wrong command line, instead of the whole usage.
  void SetErrorHint(std::string hint) { m_hint = std::move(hint); }

  // Parses argv[first] on. -1 when the program is to go on; else the status to exit with:
  // 0 after --help or --version was answered, 2 after a wrong command line was reported.
  int Parse(int argc, char** argv, int first = 1);

  bool Has(const std::string& name) const;
  // The value of the option's last occurrence, `fallback` when it was not given.
  std::string Value(const std::string& name, const std::string& fallback = {}) const;
  // The options given, in the order given (name without dashes, value; "" for a switch).
  const std::vector<std::pair<std::string, std::string>>& Given() const { return m_given; }
  const std::vector<std::string>& Operands() const { return m_operands; }
  const std::vector<std::string>& Rest() const { return m_rest; }

  // "PROGRAM: message" and the usage (or the hint) on standard error; answers 2.
  int Error(const std::string& message) const;
  // The usage on standard output; answers 0 (1 when it cannot be written).
  int Help() const;

 private:
  const CommandOption* Find(const std::string& name) const;
  const CommandOption* Find(char letter) const;

  std::string m_program, m_usage, m_hint;
  std::vector<CommandOption> m_options;
  std::function<bool(const std::string&)> m_stopAt;
  std::vector<std::pair<std::string, std::string>> m_given;
  std::vector<std::string> m_operands, m_rest;
  std::string m_argv0;
};

// A file operand or option value that names standard input or output.
inline bool IsStandardStream(const std::string& path) { return path == "-"; }

}  // namespace imside
