// IMSDatabasePage.h - CIMSDatabasePage, the page of the "Database Properties" sheet: one
// entry of the catalog's database file, shown, changed and written back on OK.
#pragma once

#include "CatalogRequest.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_spin.h"
#include "ide_dialogs.h"

class CIMSDatabasePage : public CIdePropertyPage {
 public:
  // The page saves into location `nLocation` (1 for the first location directory).
  explicit CIMSDatabasePage(WORD nLocation);

  // Fills the fields from a database record (bytes 0-21), or the defaults of a new entry
  // from the IMS system record (type, compressions, format; the name is left alone).
  void FillFromRecord(const char* record);
  void FillFromSystemDefaults(const char* record);
  // Writes bytes 0-21 of the database record from the fields (the rest of the record area
  // blank, for the catalog to stamp).
  void BuildRecord(char* record) const;
  // The record letter of a type index, a blank outside 0..5; the index of a letter, -1 for
  // a letter of no type.
  static char TypeLetter(int index);
  static int TypeIndex(char letter);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The save: see the .cpp.
  BOOL OnKillActive() override;
  void OnUpdateDataCompression(CCmdUI* pCmdUI);
  DWORD GetHelpId() const override { return 0x5000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;

  WORD m_nLocation;
  CSpinButtonCtrl m_spinRoutine;
  CComboBox m_comboDbdName;
  CEdit m_editRoutine;
  CString m_strDbdName;
  int m_nRoutineNumber = 1;
  int m_bKeyCompression = 0;
  int m_nDatabaseType = 0;
  int m_bLargeFormat = 0;
  int m_bDataCompression = 0;
  CatalogRequest m_request;
  int m_bExistingEntry = 0;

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
