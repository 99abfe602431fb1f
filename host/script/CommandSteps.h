// CommandSteps.h - script steps for what the host asks of its plug-ins on a person's behalf.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ScriptStep.h"

// fileproperties PATH.
const ScriptStepTable& CommandSteps();
