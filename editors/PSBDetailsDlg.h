// PSBDetailsDlg.h - CPSBDetailsDlg, the modal list of a generated PSB's PCBs that the detail
// view's Show Entry Details opens.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "PSBDetails.h"

class CPSBDetailsDlg : public CIdeDialog {
 public:
  CPSBDetailsDlg(CWnd* pParent, const char* psbName, WORD nLocation);

  BOOL OnInitDialog() override;
  void OnContextMenu(CWnd* window, CPoint point);
  void OnEditObject();
  void OnUpdateEditObject(CCmdUI* pCmdUI);
  void OnDblClkList(NMHDR* header, LRESULT* result);
  DWORD GetHelpId() const override { return 0x7000; }
  AfxModule* GetResourceModule() const override;
  const MessageMap* GetMessageMap() const override;

  CString m_strPsbName;
  WORD m_nLocation;
  CListCtrl* m_pList = nullptr;
  PsbGenArray m_rows;
  CMenu m_menu;

 private:
  PsbPcbView View() { return {&m_strPsbName, m_pList, &m_rows, &m_menu}; }
};
