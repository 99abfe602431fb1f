// DialogSteps.h - the script steps for the controls of modal windows.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// set, insert, caret, pick, check, click, page, focus, and F1 and Shift+F1 over a modal
// window.
const ScriptStepTable& DialogSteps();
