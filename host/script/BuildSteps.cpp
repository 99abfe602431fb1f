// BuildSteps.cpp - the build and the Problems list in scripts:
//   wait build [SECONDS]   waits until the running build has ended (60 seconds at most)
//   show problems          problems: N, then "problem N: FILE:LINE: error: message" each
//   problems open N        a double-click on problem N: its source opens at its line
#include "BuildSteps.h"

#include <cstdlib>

#include "ScriptRunner.h"

namespace {
bool BuildStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w[0] == "wait" && w.size() >= 2 && w[1] == "build") {
    double seconds = w.size() > 2 ? std::atof(w[2].c_str()) : 60;
    if (w.size() > 3 || seconds <= 0) r.Fail(2, "wait build [SECONDS]");
    if (!r.App().Builds().Wait(seconds)) r.Fail(2, "the build did not end within " + w[2] + " seconds");
    return true;
  }
  if (w[0] == "show" && w.size() == 2 && w[1] == "problems") {
    const auto& problems = r.App().Builds().Problems().Problems();
    r.Out().Line("problems: " + std::to_string(problems.size()));
    for (std::size_t i = 0; i < problems.size(); ++i)
      r.Out().Line("problem " + std::to_string(i) + ": " + problems[i].Text());
    return true;
  }
  if (w[0] == "problems") {
    char* end = nullptr;
    long n = w.size() == 3 ? std::strtol(w[2].c_str(), &end, 10) : -1;
    if (w.size() != 3 || w[1] != "open" || !end || *end || n < 0) r.Fail(2, "problems open N");
    if (static_cast<std::size_t>(n) >= r.App().Builds().Problems().Problems().size())
      r.Fail(2, "there is no problem " + w[2]);
    r.App().Builds().OpenProblem(static_cast<std::size_t>(n));
    return true;
  }
  return false;
}
}  // namespace

void RegisterBuildSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&BuildStep);
}
