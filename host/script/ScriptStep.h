// ScriptStep.h - one step a steps file offers the script front end: its words, how many words
// it takes, its usage, what must hold before it runs, and its handler. Each steps file exports
// a table of them; the runner checks a line against the table before it calls a handler.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

class ScriptRunner;

// What must hold before a step runs (flags).
enum ScriptStepNeeds : unsigned {
  kStepAnyTime = 0,
  kStepModal = 1,        // a modal window showing (a dialog, a property sheet)
  kStepNoModal = 2,      // no modal window showing (the row for the main window's variant)
  kStepPlugins = 4,      // the plug-ins started first
  kStepWhileAsked = 8,   // also while a message box, popup menu or file dialog waits for its answer
};

struct ScriptStep {
  const char* name;  // the step's first word
  const char* word;  // the second word that picks this row ("select" of "list select"); null: any
  int minWords;      // words after the name (the second word included)
  int maxWords;      // -1: no limit
  const char* usage;
  unsigned needs;    // ScriptStepNeeds
  void (*handler)(ScriptRunner& runner, const std::vector<std::string>& words);
};

using ScriptStepTable = std::vector<ScriptStep>;

// The row found for a line, or why none fits: the step is unknown (no usages), a fitting row
// wants a modal window, or the words fit no row of the step (its usages).
struct StepMatch {
  const ScriptStep* step = nullptr;
  bool wantsModal = false;
  std::vector<std::string> usages;
};
