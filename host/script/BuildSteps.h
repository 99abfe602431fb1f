// BuildSteps.h - script steps for the build and the Problems list.
#pragma once

#include "ScriptStep.h"

// wait build [SECONDS], show problems, problems open N.
const ScriptStepTable& BuildSteps();
