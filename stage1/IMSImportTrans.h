// IMSImportTrans.h - CIMSImportTrans, the "Import" page: loads a transaction file into the
// transaction catalog of location 1 through the IMS run-time.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_ctrl_button.h"
#include "afx_ctrl_edit.h"
#include "ide_dialogs.h"

class CIMSImportTrans : public CIdePropertyPage {
 public:
  CIMSImportTrans();

  DWORD GetHelpId() const override { return 0xC000; }
  AfxModule* GetResourceModule() const override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  void OnBrowseTransFile();
  void OnImport();

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

  CButton m_btnAddOnly;
  CEdit m_editTransFile;
  int m_bDeleteExisting = 0;
  CString m_strTransFile;
};
