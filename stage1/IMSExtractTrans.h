// IMSExtractTrans.h - CIMSExtractTrans, the "Stage 1 extract" page: takes the transactions
// of a stage 1 file into a transaction file through the IMS run-time.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_ctrl_edit.h"
#include "ide_dialogs.h"

class CIMSExtractTrans : public CIdePropertyPage {
 public:
  CIMSExtractTrans();

  DWORD GetHelpId() const override { return 0xB000; }
  AfxModule* GetResourceModule() const override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Handlers of the page's buttons and the update rule that keeps the sheet's OK hidden.
  void OnBrowseStage1File();
  void OnBrowseTransFile();
  void OnExtract();
  void OnUpdateExtract(CCmdUI* pCmdUI);

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

  CEdit m_editTransFile;
  CEdit m_editStage1File;
  CString m_strStage1File;
  CString m_strTransFile;
};
