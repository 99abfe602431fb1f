// Stage1Messages.cpp - the stage 1 pages' messages, from the plug-in's string table.
// SPDX-License-Identifier: Apache-2.0
#include "Stage1Messages.h"

#include "QvImsFrg.h"
#include "afx_module.h"
#include "ide_app.h"
#include "resource.h"

int ShowStage1Message(UINT stringId, UINT style, const CString& name) {
  CModuleSwitch module(ImsModule());
  CString text;
  text.LoadString(stringId);
  // The name goes in as it is, never read as a format.
  int at = text.Find("%s");
  if (at >= 0) text = text.Left(at) + name + text.Mid(at + 2);
  return AppMessageBox(text, style, 0);
}

void RunStage1Job(ExtractImportRequest& request, UINT doneId, UINT errorsId) {
  CString modulePath;
  switch (CallStage1Entry(request, ImsFrg().OpenLocation(), &modulePath)) {
    case Stage1CallResult::RunTimeMissing:
      ShowStage1Message(IDS_STAGE1_RUNTIME_MISSING, MB_ICONSTOP | MB_OK, modulePath);
      break;
    case Stage1CallResult::Completed:
      ShowStage1Message(doneId, MB_ICONINFORMATION | MB_OK);
      break;
    case Stage1CallResult::CompletedWithErrors:
      ShowStage1Message(errorsId, MB_ICONSTOP | MB_OK);
      break;
  }
}
