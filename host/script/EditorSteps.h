// EditorSteps.h - script steps for the source window: typing, moving the caret, and what the
// window shows (keys with Ctrl and Alt are the runner's own `key` step).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// editor type|goto|line, show editor, show source.
const ScriptStepTable& EditorSteps();
