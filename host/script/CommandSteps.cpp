// CommandSteps.cpp - `fileproperties PATH`: the host's "IMS Properties of File..." for a file
// given by path instead of the file dialog.
#include "CommandSteps.h"

#include "ScriptRunner.h"

namespace {
bool CommandStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w[0] != "fileproperties") return false;
  if (w.size() != 2) r.Fail(2, "fileproperties PATH");
  r.App().ShowFileProperties(w[1].c_str());
  return true;
}
}  // namespace

void RegisterCommandSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&CommandStep);
}
