// PSBDetailsDlg.cpp - the PSB gen details dialog on template 620.
// SPDX-License-Identifier: Apache-2.0
#include "PSBDetailsDlg.h"

#include "QvImsFrg.h"
#include "resource.h"

const MessageMap* CPSBDetailsDlg::GetMessageMap() const {
  static const MessageMap map(CIdeDialog::ClassMessageMap(), {
      WmContextMenu(&CPSBDetailsDlg::OnContextMenu),
      Command(ID_IMS_EDIT_OBJECT, &CPSBDetailsDlg::OnEditObject),
      UpdateCommand(ID_IMS_EDIT_OBJECT, &CPSBDetailsDlg::OnUpdateEditObject),
      Notify(NM_DBLCLK, IDC_PSB_DETAILS_DLG_LIST, &CPSBDetailsDlg::OnDblClkList),
  });
  return &map;
}

CPSBDetailsDlg::CPSBDetailsDlg(CWnd* pParent, const char* psbName, WORD nLocation)
    : CIdeDialog(IDD_PSB_DETAILS_DLG, pParent), m_strPsbName(psbName ? psbName : ""), m_nLocation(nLocation) {}

AfxModule* CPSBDetailsDlg::GetResourceModule() const { return ImsModule(); }

BOOL CPSBDetailsDlg::OnInitDialog() {
  CIdeDialog::OnInitDialog();
  const DialogTemplate* t = FindTemplate();
  SetWindowText((t ? t->caption : CString()) + " " + m_strPsbName);
  m_pList = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_PSB_DETAILS_DLG_LIST));
  if (!m_pList) return TRUE;
  m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  SetUpPsbPcbColumns(m_pList);
  m_pList->DeleteAllItems();
  LoadPsbPcbs(m_strPsbName, m_nLocation, &m_rows);
  GroupPsbPcbs(&m_rows);
  FillPsbPcbList(m_pList, m_rows);
  return TRUE;
}

void CPSBDetailsDlg::OnContextMenu(CWnd* window, CPoint point) { View().ShowMenu(this, window, point, false); }

void CPSBDetailsDlg::OnEditObject() {
  bool applied = false;
  View().OpenSelectedPcb(false, &applied);
  if (applied) EndDialog(IDOK);
}

void CPSBDetailsDlg::OnUpdateEditObject(CCmdUI* pCmdUI) { UpdatePsbEditCommand(pCmdUI, m_pList, m_rows); }

void CPSBDetailsDlg::OnDblClkList(NMHDR*, LRESULT* result) {
  *result = 0;
  HostBuildService* build = ImsFrg().BuildService();
  if (build && build->IsBuilding()) return;
  bool applied = false;
  if (View().OpenSelectedPcb(true, &applied)) EndDialog(IDOK);
}
