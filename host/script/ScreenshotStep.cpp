// ScreenshotStep.cpp - `screenshot FILE [menu TEXT]`: the topmost window drawn to a PNG by the
// desktop window's module on Qt's offscreen platform.
// SPDX-License-Identifier: Apache-2.0
#include "ScreenshotStep.h"

#include "DesktopModule.h"
#include "ScriptRunner.h"

namespace {
void ScreenshotStep(ScriptRunner& runner, const std::vector<std::string>& words) {
  // `screenshot FILE menu TEXT` shows that menu of the main window open (File: the recent files).
  bool withMenu = words.size() == 4;
  if (withMenu && words[2] != "menu") runner.Fail(2, "screenshot FILE [menu TEXT]");
  if (withMenu && runner.ModalWindow()) runner.Fail(2, "a modal window is showing: its menu bar is the main window's");
  std::string error;
  DesktopModule* desktop = DesktopModule::Get(&error);
  if (!desktop) runner.Fail(2, "screenshots need the desktop window: " + error);
  if (!desktop->Screenshot(runner.App(), runner.ModalWindow(), words[1], withMenu ? words[3] : "", &error))
    runner.Fail(2, error);
}
}  // namespace

const ScriptStepTable& ScreenshotSteps() {
  static const ScriptStepTable steps = {
      {"screenshot", nullptr, 1, 3, "screenshot FILE [menu TEXT]", kStepPlugins, &ScreenshotStep},
  };
  return steps;
}
