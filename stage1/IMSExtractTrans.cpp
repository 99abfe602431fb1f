// IMSExtractTrans.cpp - the "Stage 1 extract" page: names, checks, browse buttons, extract.
// SPDX-License-Identifier: Apache-2.0
#include "IMSExtractTrans.h"

#include "ExtractImportRequest.h"
#include "QvImsFrg.h"
#include "Stage1Messages.h"
#include "afx_ddx.h"
#include "cobol_runtime.h"
#include "resource.h"

namespace {
constexpr const char kStage1Filter[] = "Stage 1 Files (*.dat)|*.dat|All Files (*.*)|*.*||";
constexpr const char kTransFilter[] = "Transaction Files (*.dat)|*.dat|All Files (*.*)|*.*||";

bool FileExists(const CString& name) {
  unsigned char details[16] = {};
  return CheckFileExist(name, details) == 0;
}
}  // namespace

CIMSExtractTrans::CIMSExtractTrans() : CIdePropertyPage(IDD_STAGE1_EXTRACT) {}

AfxModule* CIMSExtractTrans::GetResourceModule() const { return ImsModule(); }

const MessageMap* CIMSExtractTrans::ClassMessageMap() {
  static const MessageMap map(CIdePropertyPage::ClassMessageMap(), {
      Command(IDC_STAGE1_BROWSE, &CIMSExtractTrans::OnBrowseStage1File),
      Command(IDC_EXTRACT_TRANS_BROWSE, &CIMSExtractTrans::OnBrowseTransFile),
      Command(IDC_EXTRACT, &CIMSExtractTrans::OnExtract),
      UpdateCommand(IDC_EXTRACT, &CIMSExtractTrans::OnUpdateExtract),
  });
  return &map;
}
const MessageMap* CIMSExtractTrans::GetMessageMap() const { return ClassMessageMap(); }

BOOL CIMSExtractTrans::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  return TRUE;
}

void CIMSExtractTrans::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EXTRACT_TRANS_FILE, m_editTransFile);
  DDX_Control(pDX, IDC_STAGE1_FILE, m_editStage1File);
  DDX_Text(pDX, IDC_STAGE1_FILE, m_strStage1File);
  DDV_MaxChars(pDX, m_strStage1File, 260);
  DDX_Text(pDX, IDC_EXTRACT_TRANS_FILE, m_strTransFile);
  DDV_MaxChars(pDX, m_strTransFile, 260);
}

void CIMSExtractTrans::OnBrowseStage1File() {
  UpdateData(TRUE);  // a name that does not validate still opens the dialog
  CIdeFileDialog dialog(true, "dat", m_strStage1File, OFN_HIDEREADONLY, kStage1Filter, this);
  if (dialog.DoModal() != IDOK) return;
  m_strStage1File = dialog.GetPathName();
  UpdateData(FALSE);
}

void CIMSExtractTrans::OnBrowseTransFile() {
  UpdateData(TRUE);
  CIdeFileDialog dialog(false, "dat", m_strTransFile, OFN_HIDEREADONLY, kTransFilter, this);
  if (dialog.DoModal() != IDOK) return;
  m_strTransFile = dialog.GetPathName();
  UpdateData(FALSE);
}

void CIMSExtractTrans::OnExtract() {
  if (!UpdateData(TRUE)) return;
  if (m_strStage1File.IsEmpty()) {
    ShowStage1Message(IDS_STAGE1_NAME_REQUIRED, MB_ICONSTOP | MB_OK);
    GotoDlgCtrl(&m_editStage1File);
    return;
  }
  if (m_strTransFile.IsEmpty()) {
    ShowStage1Message(IDS_TRANS_NAME_REQUIRED, MB_ICONSTOP | MB_OK);
    GotoDlgCtrl(&m_editTransFile);
    return;
  }
  ExtractImportRequest request = MakeExtractImportRequest(IMS_STAGE1_JOB_EXTRACT);
  // A name the request cannot hold is refused before anything is looked at or asked.
  if (!SetRequestFileName(request.m_szStage1File, m_strStage1File)) {
    ShowStage1Message(IDS_NAME_TOO_LONG, MB_ICONSTOP | MB_OK, m_strStage1File);
    GotoDlgCtrl(&m_editStage1File);
    return;
  }
  if (!SetRequestFileName(request.m_szTransFile, m_strTransFile)) {
    ShowStage1Message(IDS_NAME_TOO_LONG, MB_ICONSTOP | MB_OK, m_strTransFile);
    GotoDlgCtrl(&m_editTransFile);
    return;
  }
  if (!FileExists(m_strStage1File)) {
    ShowStage1Message(IDS_FILE_NOT_FOUND, MB_ICONSTOP | MB_OK, m_strStage1File);
    GotoDlgCtrl(&m_editStage1File);
    return;
  }
  if (FileExists(m_strTransFile) &&
      ShowStage1Message(IDS_REPLACE_FILE, MB_ICONQUESTION | MB_YESNO, m_strTransFile) != IDYES) {
    GotoDlgCtrl(&m_editTransFile);
    return;
  }
  RunStage1Job(request, IDS_EXTRACT_DONE, IDS_EXTRACT_ERRORS);
}

void CIMSExtractTrans::OnUpdateExtract(CCmdUI*) {
  // The sheet's OK does nothing; it is kept out of sight whenever the page's controls are updated.
  if (CWnd* parent = GetParent())
    if (CWnd* ok = parent->GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
}
