// IMSDatabasePage.h - CIMSDatabasePage, the page of the "Database Properties" sheet: one
// entry of the catalog's database file, shown, changed and written back on OK.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "IMSEntryPage.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_spin.h"

class CIMSDatabasePage : public CIMSEntryPage {
 public:
  // The page saves into location `nLocation` (1 for the first location directory).
  explicit CIMSDatabasePage(WORD nLocation);

  // Fills the fields from a stored database record, or the
  // defaults of a new entry from the IMS system record (type, compressions, format; the
  // name is left alone).
  void FillFromRecord(const char* record);
  void FillFromSystemDefaults(const char* record);
  // Writes the fields into bytes 0-21 of a database record: every field for a new entry,
  // only the changed ones over a stored record.
  void BuildRecord(char* record) const override;
  // The record letter of a type index, a blank outside 0..5; the index of a letter, -1 for
  // a letter of no type.
  static char TypeLetter(int index);
  static int TypeIndex(char letter);
  // A data compression routine field of three digits ("000": off) as the check box and the
  // number it shows (1 while off), and back.
  static void ReadRoutine(const char* digits, int* dataCompression, int* routine);
  static void WriteRoutine(char* digits, int dataCompression, int routine);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnUpdateDataCompression(CCmdUI* pCmdUI);
  DWORD GetHelpId() const override { return 0x5000; }
  const MessageMap* GetMessageMap() const override;

  CSpinButtonCtrl m_spinRoutine;
  CComboBox m_comboDbdName;
  CEdit m_editRoutine;
  CString m_strDbdName;
  int m_nRoutineNumber = 1;
  int m_bKeyCompression = 0;
  int m_nDatabaseType = 0;
  int m_bLargeFormat = 0;
  int m_bDataCompression = 0;

 protected:
  CString EntryKey() const override;
  UINT KeyControl() const override;
  bool HasChanges() const override;

 private:
  // Fills the DBD name list from the DBD gens file (names once each, sorted by the box).
  void FillDbdNames();
  // The fields as they were when the page was shown, to tell a change from a look.
  struct Fields {
    CString name;
    int routine, keyCompression, type, largeFormat, dataCompression;
    bool operator==(const Fields&) const = default;
  };
  Fields Current() const;
  Fields m_shown{};
};
