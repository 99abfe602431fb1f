// IMSImportTrans.cpp - the "Import" page: the transaction file, the options, import.
// SPDX-License-Identifier: Apache-2.0
#include "IMSImportTrans.h"

#include "ExtractImportRequest.h"
#include "QvImsFrg.h"
#include "Stage1Messages.h"
#include "afx_ddx.h"
#include "cobol_runtime.h"
#include "resource.h"

namespace {
constexpr const char kTransFilter[] = "Transaction Files (*.dat)|*.dat|All Files (*.*)|*.*||";
}  // namespace

CIMSImportTrans::CIMSImportTrans() : CIdePropertyPage(IDD_STAGE1_IMPORT) {}

AfxModule* CIMSImportTrans::GetResourceModule() const { return ImsModule(); }

const MessageMap* CIMSImportTrans::ClassMessageMap() {
  static const MessageMap map(CIdePropertyPage::ClassMessageMap(), {
      Command(IDC_IMPORT_TRANS_BROWSE, &CIMSImportTrans::OnBrowseTransFile),
      Command(IDC_IMPORT, &CIMSImportTrans::OnImport),
  });
  return &map;
}
const MessageMap* CIMSImportTrans::GetMessageMap() const { return ClassMessageMap(); }

BOOL CIMSImportTrans::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  m_btnAddOnly.SetCheck(BST_CHECKED);
  return TRUE;
}

void CIMSImportTrans::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ADD_ONLY, m_btnAddOnly);
  DDX_Control(pDX, IDC_IMPORT_TRANS_FILE, m_editTransFile);
  DDX_Check(pDX, IDC_DELETE_EXISTING, m_bDeleteExisting);
  DDX_Text(pDX, IDC_IMPORT_TRANS_FILE, m_strTransFile);
  DDV_MaxChars(pDX, m_strTransFile, 260);
}

void CIMSImportTrans::OnBrowseTransFile() {
  UpdateData(TRUE);  // a name that does not validate still opens the dialog
  CIdeFileDialog dialog(true, "dat", m_strTransFile, OFN_HIDEREADONLY, kTransFilter, this);
  if (dialog.DoModal() != IDOK) return;
  m_strTransFile = dialog.GetPathName();
  UpdateData(FALSE);
}

void CIMSImportTrans::OnImport() {
  if (!UpdateData(TRUE)) return;
  if (m_strTransFile.IsEmpty()) {
    ShowStage1Message(IDS_TRANS_NAME_REQUIRED, MB_ICONSTOP | MB_OK);
    GotoDlgCtrl(&m_editTransFile);
    return;
  }
  ExtractImportRequest request = MakeExtractImportRequest(IMS_STAGE1_JOB_IMPORT);
  if (!SetRequestFileName(request.m_szTransFile, m_strTransFile)) {
    ShowStage1Message(IDS_NAME_TOO_LONG, MB_ICONSTOP | MB_OK, m_strTransFile);
    GotoDlgCtrl(&m_editTransFile);
    return;
  }
  unsigned char details[16] = {};
  if (CheckFileExist(m_strTransFile, details) != 0) {
    ShowStage1Message(IDS_FILE_NOT_FOUND, MB_ICONSTOP | MB_OK, m_strTransFile);
    GotoDlgCtrl(&m_editTransFile);
    return;
  }
  // The choice as the buttons show it now: anything but "add new only" replaces.
  request.m_cReplaceExisting = m_btnAddOnly.GetCheck() == BST_CHECKED ? 0 : 1;
  request.m_cDeleteExisting = m_bDeleteExisting ? 1 : 0;
  RunStage1Job(request, IDS_IMPORT_DONE, IDS_IMPORT_ERRORS);
}
