// DBDDetailsDlg.cpp - the DBD gen details dialog on template 619.
// SPDX-License-Identifier: Apache-2.0
#include "DBDDetailsDlg.h"

#include "QvImsFrg.h"
#include "resource.h"

const MessageMap* CDBDDetailsDlg::GetMessageMap() const {
  static const MessageMap map(CIdeDialog::ClassMessageMap(), {
      Notify(NM_SETFOCUS, IDC_DBD_DETAILS_DLG_LIST, &CDBDDetailsDlg::OnSetFocusList),
  });
  return &map;
}

CDBDDetailsDlg::CDBDDetailsDlg(CWnd* pParent, const char* dbdName, WORD nLocation)
    : CIdeDialog(IDD_DBD_DETAILS_DLG, pParent), m_strDbdName(dbdName ? dbdName : ""), m_nLocation(nLocation) {}

AfxModule* CDBDDetailsDlg::GetResourceModule() const { return ImsModule(); }

BOOL CDBDDetailsDlg::OnInitDialog() {
  CIdeDialog::OnInitDialog();
  const DialogTemplate* t = FindTemplate();
  SetWindowText((t ? t->caption : CString()) + " " + m_strDbdName);
  m_pList = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_DBD_DETAILS_DLG_LIST));
  if (!m_pList) return TRUE;
  SetUpDbdSegmentColumns(m_pList);
  m_pList->DeleteAllItems();
  LoadDbdSegments(m_strDbdName, m_nLocation, &m_rows);
  FillDbdSegmentList(m_pList, m_rows);
  return TRUE;
}

void CDBDDetailsDlg::OnSetFocusList(NMHDR*, LRESULT* result) {
  if (CWnd* ok = GetDlgItem(IDOK)) GotoDlgCtrl(ok);
  *result = 0;
}
