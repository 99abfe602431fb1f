// BuildSteps.cpp - the build and the Problems list in scripts:
//   wait build [SECONDS]   waits until the running build has ended (60 seconds at most)
//   show problems          problems: N, then "problem N: FILE:LINE: error: message" each
//   problems open N        a double-click on problem N: its source opens at its line
// SPDX-License-Identifier: Apache-2.0
#include "BuildSteps.h"

#include <cstdlib>

#include "ScriptRunner.h"

namespace {
using W = const std::vector<std::string>&;

void WaitBuild(ScriptRunner& r, W w) {
  double seconds = w.size() > 2 ? std::atof(w[2].c_str()) : 60;
  if (seconds <= 0) r.Fail(2, "wait build [SECONDS]");
  if (!r.App().Builds().Wait(seconds)) r.Fail(2, "the build did not end within " + w[2] + " seconds");
}

void ShowProblems(ScriptRunner& r, W) {
  const auto& problems = r.App().Builds().Problems().Problems();
  r.Out().Line("problems: " + std::to_string(problems.size()));
  for (std::size_t i = 0; i < problems.size(); ++i) r.Out().Line("problem " + std::to_string(i) + ": " + problems[i].Text());
}

void OpenProblem(ScriptRunner& r, W w) {
  char* end = nullptr;
  long n = std::strtol(w[2].c_str(), &end, 10);
  if (!end || *end || n < 0) r.Fail(2, "problems open N");
  if (static_cast<std::size_t>(n) >= r.App().Builds().Problems().Problems().size()) r.Fail(2, "there is no problem " + w[2]);
  r.App().Builds().OpenProblem(static_cast<std::size_t>(n));
}
}  // namespace

const ScriptStepTable& BuildSteps() {
  static const ScriptStepTable steps = {
      {"wait", "build", 1, 2, "wait build [SECONDS]", kStepPlugins, &WaitBuild},
      {"show", "problems", 1, 1, "show problems", kStepPlugins, &ShowProblems},
      {"problems", "open", 2, 2, "problems open N", kStepPlugins, &OpenProblem},
  };
  return steps;
}
