// DiagramSteps.h - `show diagram` (the hierarchy diagram's model of the DBD or PSB Gen
// Details showing now, a line per box) and `diagram export FILE` (its picture).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

const ScriptStepTable& DiagramSteps();
