// ProgramSteps.cpp - `wait programs`: waits until every program started so far has ended,
// then writes each one's output and exit, in the order they were started:
//   output: <a line the program wrote>
//   ended: <command line> | exit <status>      (or "| signal <number>")
// SPDX-License-Identifier: Apache-2.0
#include "ProgramSteps.h"

#include <sys/wait.h>

#include <fstream>

#include "ScriptRunner.h"

namespace {
void WaitPrograms(ScriptRunner& r, const std::vector<std::string>&) {
  for (const HostApp::StartedProgram& p : r.App().WaitForPrograms()) {
    std::ifstream log(p.logPath, std::ios::binary);
    for (std::string line; std::getline(log, line);) r.Out().Line("output: " + line);
    std::string how = WIFEXITED(p.status) ? "exit " + std::to_string(WEXITSTATUS(p.status))
                                          : "signal " + std::to_string(WTERMSIG(p.status));
    r.Out().Line("ended: " + p.commandLine + " | " + how);
  }
}
}  // namespace

const ScriptStepTable& ProgramSteps() {
  static const ScriptStepTable steps = {
      {"wait", "programs", 1, 1, "wait programs", kStepPlugins, &WaitPrograms},
  };
  return steps;
}
