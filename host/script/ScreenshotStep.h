// ScreenshotStep.h - the script's `screenshot FILE [menu TEXT]` step through the desktop
// window's module, which is loaded for the first screenshot of a run and not before.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

const ScriptStepTable& ScreenshotSteps();
