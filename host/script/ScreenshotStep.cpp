// ScreenshotStep.cpp - `screenshot FILE`: the topmost window drawn to a PNG by the desktop
// window's module on Qt's offscreen platform.
#include "ScreenshotStep.h"

#include "DesktopModule.h"
#include "ScriptRunner.h"

namespace {
bool ScreenshotStep(ScriptRunner& runner, const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "screenshot") return false;
  if (words.size() != 2) runner.Fail(2, "screenshot FILE");
  std::string error;
  DesktopModule* desktop = DesktopModule::Get(&error);
  if (!desktop) runner.Fail(2, "screenshots need the desktop window: " + error);
  if (!desktop->Screenshot(runner.App(), runner.ModalWindow(), words[1], &error)) runner.Fail(2, error);
  return true;
}
}  // namespace

void RegisterScreenshotStep() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&ScreenshotStep);
}
