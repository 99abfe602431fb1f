// command_line.cpp - the one option parser of every program (see command_line.h).
// SPDX-License-Identifier: Apache-2.0
#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "program_version.h"

namespace imside {

CommandLine::CommandLine(std::string program, std::string usage, std::vector<CommandOption> options)
    : m_program(std::move(program)), m_usage(std::move(usage)), m_options(std::move(options)) {}

const CommandOption* CommandLine::Find(const std::string& name) const {
  for (const CommandOption& o : m_options)
    if (name == o.name) return &o;
  return nullptr;
}

const CommandOption* CommandLine::Find(char letter) const {
  for (const CommandOption& o : m_options)
    if (o.letter && o.letter == letter) return &o;
  return nullptr;
}

int CommandLine::Parse(int argc, char** argv, int first) {
  m_argv0 = argc > 0 && argv[0] ? argv[0] : m_program;
  bool optionsEnd = false;
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    const bool option = !optionsEnd && arg.size() > 1 && arg[0] == '-';
    if (!option) {
      if (m_stopAt && m_stopAt(arg)) {
        m_rest.assign(argv + i, argv + argc);
        return -1;
      }
      m_operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    std::string name, value;
    bool attached = false;
    const CommandOption* known = nullptr;
    if (arg[1] == '-') {
      name = arg.substr(2);
      if (auto eq = name.find('='); eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.erase(eq);
        attached = true;
      }
      if ((name == "help" || name == "version") && attached) return Error("option '--" + name + "' takes no value");
      if (name == "help" && !Find(name)) return Help();
      if (name == "version" && !Find(name)) {
        char* args[] = {const_cast<char*>(m_argv0.c_str()), const_cast<char*>("--version"), nullptr};
        return AnswerVersion(2, args);
      }
      known = Find(name);
      if (!known) return Error("unknown option '--" + name + "'");
    } else {
      if (arg[1] == 'h' && arg.size() == 2 && !Find('h')) return Help();
      known = Find(arg[1]);
      // Letters are not bundled: "-weird.dbd" is named whole (a file after "--" would be one).
      if (!known) return Error("unknown option '" + arg + "'" + (arg.size() > 2 ? " (a file of that name: put -- before it)" : ""));
      name = known->name;
      if (arg.size() > 2) {
        if (!known->takesValue) return Error("option '" + arg.substr(0, 2) + "' takes no value");
        value = arg.substr(2);
        attached = true;
      }
    }
    const std::string shown = "--" + std::string(known->name);
    if (!known->takesValue) {
      if (attached) return Error("option '" + shown + "' takes no value");
    } else if (!attached) {
      if (i + 1 >= argc) return Error("option '" + shown + "' needs a value");
      value = argv[++i];
    }
    m_given.emplace_back(known->name, value);
  }
  return -1;
}

bool CommandLine::Has(const std::string& name) const {
  for (const auto& g : m_given)
    if (g.first == name) return true;
  return false;
}

std::string CommandLine::Value(const std::string& name, const std::string& fallback) const {
  std::string value = fallback;
  for (const auto& g : m_given)
    if (g.first == name) value = g.second;
  return value;
}

int CommandLine::Error(const std::string& message) const {
  std::fprintf(stderr, "%s: %s\n%s", m_program.c_str(), message.c_str(), m_hint.empty() ? m_usage.c_str() : m_hint.c_str());
  return 2;
}

int CommandLine::Help() const {
  std::fputs(m_usage.c_str(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace imside
