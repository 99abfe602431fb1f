// Stage1Messages.h - what the stage 1 pages tell the user, and running a job with its report.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ExtractImportRequest.h"
#include "afx_string.h"
#include "afx_types.h"

// Shows string `stringId` with its "%s" replaced by `name`; answers the button pressed.
int ShowStage1Message(UINT stringId, UINT style, const CString& name = CString());

// Calls the stage 1 entry with `request` and reports the outcome: `doneId` when the job had
// no errors, `errorsId` when it had some, or that the run-time cannot be found.
void RunStage1Job(ExtractImportRequest& request, UINT doneId, UINT errorsId);
