// ScreenshotStep.h - the script's `screenshot FILE` step through the desktop window's module,
// which is loaded for the first screenshot of a run and not before.
#pragma once

// Adds `screenshot FILE` to the script front end. Call once before running a script.
void RegisterScreenshotStep();
