// IMSLtermPage.h - CIMSLtermPage, the page of the "Printer/LTERM Properties" sheet: a
// logical terminal's name and whether it is a printer or a 3270 display of model 2 to 5.
// Entries are always read and written in the first location.
#pragma once

#include "CatalogRequest.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "ide_dialogs.h"

class CIMSLtermPage : public CIdePropertyPage {
 public:
  CIMSLtermPage();

  // Fills the name and the terminal code from a printer/LTERM record (bytes 0-9).
  void FillFromRecord(const char* record);
  // Writes bytes 0-9 of the record (the rest of the record area blank).
  void BuildRecord(char* record) const;
  // The model list's index for a terminal code ("M2".."M5": 1..4, anything else the printer,
  // 0), and the code of an index.
  static int ModelIndex(const CString& code);
  static const char* ModelCode(int index);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnKillActive() override;
  DWORD GetHelpId() const override { return 0x4000; }
  AfxModule* GetResourceModule() const override;

  CEdit m_editName;
  CComboBox m_comboModel;
  CString m_strTerminalName;
  CatalogRequest m_request;
  int m_bExistingEntry = 0;
  CString m_strTerminalCode;

 private:
  CString m_strShownName;
  int m_nShownModel = 0;
};
