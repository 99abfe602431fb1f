// BuildSteps.h - script steps for the build and the Problems list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// wait build [SECONDS], show problems, problems open N.
const ScriptStepTable& BuildSteps();
