// IMSSystemPage.h - CIMSSystemPage, the page of the "IMS System Properties" sheet: the IMS
// system record of the first location, which names the trace input file and the defaults a
// new database entry starts from.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "IMSEntryPage.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_spin.h"

class CIMSSystemPage : public CIMSEntryPage {
 public:
  // The page saves into location `nLocation` (1: the record new entries take their defaults
  // from).
  explicit CIMSSystemPage(WORD nLocation = 1);

  // Fills the fields from the stored system record.
  void FillFromRecord(const char* record);
  // Writes the fields into the record: every field for a new record, the changed ones over a
  // stored one.
  void BuildRecord(char* record) const override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnUpdateDataCompression(CCmdUI* pCmdUI);
  DWORD GetHelpId() const override { return 0xA000; }
  const MessageMap* GetMessageMap() const override;

  CEdit m_editRoutine;
  CSpinButtonCtrl m_spinRoutine;
  CString m_strTraceFile;
  int m_nDatabaseType = 0;
  int m_bKeyCompression = 0;
  int m_bDataCompression = 0;
  int m_nRoutineNumber = 1;
  int m_bLargeFormat = 0;

 protected:
  CString EntryKey() const override { return CString(); }
  CString EntryTitle() const override { return "The IMS system record"; }
  UINT KeyControl() const override { return IDC_STATIC; }
  bool HasChanges() const override;
  // The one record lives in a file of its own, which the save makes when it is missing.
  bool CreatesMissingFile() const override { return true; }

 private:
  struct Fields {
    CString trace;
    int type, keyCompression, dataCompression, routine, largeFormat;
    bool operator==(const Fields&) const = default;
  };
  Fields Current() const;
  Fields m_shown{};
};
