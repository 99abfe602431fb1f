// ProgramSteps.h - script steps for the programs the host started: wait for them and show
// what they wrote, as the output pane shows it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// wait programs.
const ScriptStepTable& ProgramSteps();
