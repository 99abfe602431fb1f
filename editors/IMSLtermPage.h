// IMSLtermPage.h - CIMSLtermPage, the page of the "Printer/LTERM Properties" sheet: a
// logical terminal's name and whether it is a printer or a 3270 display of model 2 to 5.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "IMSEntryPage.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"

class CIMSLtermPage : public CIMSEntryPage {
 public:
  // The page saves into location `nLocation` (1 for the first location directory): the
  // location an entry was listed from, 1 for a new or copied one.
  explicit CIMSLtermPage(WORD nLocation = 1);

  // Fills the name and the terminal code from a stored printer/LTERM record (bytes 0-9),
  // which the page keeps (SetRecord).
  void FillFromRecord(const char* record);
  // Writes bytes 0-9 of the record: every field for a new entry, only the changed ones over a
  // stored record (a terminal code the list does not know stays until a model is chosen).
  void BuildRecord(char* record) const override;
  // The model list's index for a terminal code ("M2".."M5": 1..4, anything else the printer,
  // 0), and the code of an index.
  static int ModelIndex(const CString& code);
  static const char* ModelCode(int index);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnKillActive() override;
  DWORD GetHelpId() const override { return 0x4000; }

  CEdit m_editName;
  CComboBox m_comboModel;
  CString m_strTerminalName;
  CString m_strTerminalCode;

 protected:
  CString EntryKey() const override;
  UINT KeyControl() const override;
  bool HasChanges() const override;

 private:
  CString m_strShownName;
  int m_nShownModel = 0;
  int m_nModel = 0;  // the model list's selection when the fields were read
};
