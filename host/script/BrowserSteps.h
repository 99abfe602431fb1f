// BrowserSteps.h - the script steps of a document window's category tree and detail list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// The steps: tree, list, activate, show list, show tree, refresh, F1 and Shift+F1 over the
// main window.
const ScriptStepTable& BrowserSteps();
