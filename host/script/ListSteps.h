// ListSteps.h - script steps for the list's filter box, the status bar and the clipboard.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// filter TEXT, show status, show clipboard.
const ScriptStepTable& ListSteps();
