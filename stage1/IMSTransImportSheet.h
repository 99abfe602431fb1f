// IMSTransImportSheet.h - CIMSTransImportSheet, the modal sheet of the Import Stage 1 File
// command: the extract page, then the import page; each runs its job with its own button and
// the sheet closes only with Cancel or its close box.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "IMSExtractTrans.h"
#include "IMSImportTrans.h"
#include "ide_dialogs.h"

class CIMSTransImportSheet : public CIdePropertySheet {
 public:
  explicit CIMSTransImportSheet(CWnd* unused = nullptr);

  // OK and Enter come here and do nothing: the pages' own buttons do the work.
  void OnOK() {}
  // Enter asks for OK as a command, so that it reaches OnOK like the button does.
  bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

  CIMSExtractTrans m_pageExtract;
  CIMSImportTrans m_pageImport;
};
