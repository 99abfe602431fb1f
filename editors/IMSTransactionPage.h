// IMSTransactionPage.h - CIMSTransactionPage, the page of the "Transaction Properties" sheet:
// every field of one entry of the catalog's transaction file, with the stage 1 import's
// rules for each value.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "IMSEntryPage.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"

class CIMSTransactionPage : public CIMSEntryPage {
 public:
  // The page saves into location `nLocation` (1 for the first location directory).
  explicit CIMSTransactionPage(WORD nLocation);

  // Fills the fields from a stored transaction record (bytes 0-41).
  void FillFromRecord(const char* record);
  // Writes bytes 0-41 of the record: every field for a new entry, the changed ones over a
  // stored record.
  void BuildRecord(char* record) const override;
  // A BMP or DLI program is filed under its program name, any other under its transaction.
  static bool KeyedByProgram(const CString& programType);
  // Empties the field the entry is filed under (for Copy Entry, which needs a new key).
  void ClearKey();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  DWORD GetHelpId() const override { return 0x8000; }

  CComboBox m_comboProgramType;
  CEdit m_editTransactionName;
  CEdit m_editProgramName;
  CString m_strProgramType;
  CString m_strTransactionName;
  CString m_strPsbName;
  CString m_strProgramName;
  int m_nSpaSize = 0;
  int m_nProcessingLimit = 0;
  int m_nMaxSegmentNumber = 0;

 protected:
  CString EntryKey() const override;
  UINT KeyControl() const override;
  bool HasChanges() const override;

 private:
  struct Fields {
    CString type, transaction, psb, program;
    int spa, limit, segments;
    bool operator==(const Fields&) const = default;
  };
  Fields Current() const;
  Fields m_shown{};
};
