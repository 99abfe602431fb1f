// CommandSteps.cpp - `fileproperties PATH`: the host's "IMS Properties of File..." for a file
// given by path instead of the file dialog.
// SPDX-License-Identifier: Apache-2.0
#include "CommandSteps.h"

#include "ScriptRunner.h"

const ScriptStepTable& CommandSteps() {
  static const ScriptStepTable steps = {
      {"fileproperties", nullptr, 1, 1, "fileproperties PATH", kStepPlugins,
       [](ScriptRunner& r, const std::vector<std::string>& w) { r.App().ShowFileProperties(w[1].c_str()); }},
  };
  return steps;
}
