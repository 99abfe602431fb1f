// DBDDetailsDlg.h - CDBDDetailsDlg, the modal list of a generated DBD's segments that the
// detail view's Show Entry Details opens.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DBDDetails.h"

class CDBDDetailsDlg : public CIdeDialog {
 public:
  CDBDDetailsDlg(CWnd* pParent, const char* dbdName, WORD nLocation);

  BOOL OnInitDialog() override;
  // The list never keeps the focus: the OK button takes it.
  void OnSetFocusList(NMHDR* header, LRESULT* result);
  DWORD GetHelpId() const override { return 0x6000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;

  CString m_strDbdName;
  WORD m_nLocation;
  CListCtrl* m_pList = nullptr;
  DbdGenArray m_rows;
};
