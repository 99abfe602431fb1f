// IMSDBDMapDlg.cpp - the DBD Map dialog on template 627.
// SPDX-License-Identifier: Apache-2.0
#include "IMSDBDMapDlg.h"

#include "afx_ctrl_combo.h"
#include "afx_ddx.h"
#include "resource.h"

namespace {
// The lists in the order of the selection block.
constexpr UINT kSelectionLists[5] = {IDC_MAP_WIDTH, IDC_MAP_VERT_SPACES, IDC_MAP_HORZ_SPACES, IDC_MAP_EJECT,
                                     IDC_MAP_TOP_BLANKS};
}  // namespace

CIMSDBDMapDlg::CIMSDBDMapDlg(CWnd* pParent) : CIdeDialog(IDD_DBD_MAP, pParent) {}

void CIMSDBDMapDlg::DoDataExchange(CDataExchange* pDX) {
  CIdeDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_MAP_DATABASE, m_strDatabaseName);
  DDX_CBString(pDX, IDC_MAP_HORZ_SPACES, m_strHorzSpaces);
  DDX_CBString(pDX, IDC_MAP_TOP_BLANKS, m_strTopBlanks);
  DDX_CBString(pDX, IDC_MAP_VERT_SPACES, m_strVertSpaces);
  DDX_CBString(pDX, IDC_MAP_WIDTH, m_strWidth);
  DDX_CBIndex(pDX, IDC_MAP_EJECT, m_nEject);
}

BOOL CIMSDBDMapDlg::OnInitDialog() {
  CIdeDialog::OnInitDialog();
  for (int i = 0; i < 5; ++i)
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(kSelectionLists[i]))) list->SetCurSel(m_nSelections[i]);
  return TRUE;
}

void CIMSDBDMapDlg::OnOK() {
  for (int i = 0; i < 5; ++i)
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(kSelectionLists[i]))) m_nSelections[i] = list->GetCurSel();
  CIdeDialog::OnOK();
}
