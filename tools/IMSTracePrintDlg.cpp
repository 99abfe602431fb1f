// IMSTracePrintDlg.cpp - the Trace Print command of the Tools menu and its dialog on
// template 634.
// SPDX-License-Identifier: Apache-2.0
#include "IMSTracePrintDlg.h"

#include <cstring>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "CommandLineWords.h"
#include "EjectKeyword.h"
#include "QvImsFrg.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ddx.h"
#include "ide_app.h"
#include "resource.h"

namespace {
const char kTraceFilter[] = "Trace Files (*.lst)|*.lst|All Files (*.*)|*.*||";
}  // namespace

const MessageMap* CIMSTracePrintDlg::GetMessageMap() const {
  static const MessageMap map(CIdeDialog::ClassMessageMap(), {
      Command(IDC_TRACE_BROWSE, &CIMSTracePrintDlg::OnBrowse),
  });
  return &map;
}

CIMSTracePrintDlg::CIMSTracePrintDlg(CWnd* pParent) : CIdeDialog(IDD_TRACE_PRINT, pParent) {}

AfxModule* CIMSTracePrintDlg::GetResourceModule() const { return ImsModule(); }

void CIMSTracePrintDlg::DoDataExchange(CDataExchange* pDX) {
  CIdeDialog::DoDataExchange(pDX);
  DDX_CBString(pDX, IDC_TRACE_LENGTH, m_strLength);
  DDX_CBString(pDX, IDC_TRACE_TOP_BLANKS, m_strTopBlanks);
  DDX_CBString(pDX, IDC_TRACE_WIDTH, m_strWidth);
  DDX_Text(pDX, IDC_TRACE_INPUT, m_strInputFile);
  DDX_CBIndex(pDX, IDC_TRACE_EJECT, m_nEject);
}

CString CIMSTracePrintDlg::ProposedInputFile() {
  CatalogLock lock(ImsFrg().OpenLocation());
  CatalogRequest request;
  std::memset(&request, ' ', sizeof request);
  // A read-only catalog stays open: the system record can still be read there.
  lock.OpenToRead(&request, IMS_CAT_SYSTEM, 1);
  bool read = lock.GetUnique(&request, IMS_CAT_SYSTEM, nullptr) != 0;
  CString name = read ? StringFromSpaceTerm(request.RecordArea + SystemRecord::TraceInputFile, 44) : CString();
  lock.CloseFile(&request, IMS_CAT_SYSTEM);
  return name;
}

BOOL CIMSTracePrintDlg::OnInitDialog() {
  CIdeDialog::OnInitDialog();
  m_strInputFile = ProposedInputFile();
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TRACE_INPUT))) edit->ReplaceSel(m_strInputFile);
  struct Start {
    UINT id;
    int position;
  };
  // Every opening starts from the same layout: width 50, length 999, top blanks 1, eject End.
  for (Start s : {Start{IDC_TRACE_WIDTH, 0}, Start{IDC_TRACE_LENGTH, 2}, Start{IDC_TRACE_TOP_BLANKS, 0},
                  Start{IDC_TRACE_EJECT, 2}})
    if (auto* list = dynamic_cast<CComboBox*>(GetDlgItem(s.id))) list->SetCurSel(s.position);
  return 1;
}

void CIMSTracePrintDlg::OnBrowse() {
  CIdeFileDialog dialog(true, "lst", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTraceFilter, nullptr);
  if (dialog.DoModal() != IDOK) return;
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_TRACE_INPUT))) edit->ReplaceSel(dialog.GetPathName());
}

CString CIMSTracePrintDlg::BuildArguments() const {
  // A file name with blanks (a path chosen with Browse) goes in quotes, to arrive as one word.
  std::string input = m_strInputFile.str();
  if (!input.empty()) input = QuoteCommandWord(input);
  CString arguments;
  arguments.Format("%s ECHO(MSGS,4,50) WIDTH(%s) LENGTH(%s) %s TOPBLANKS(%s) imsdev", input.c_str(),
                   m_strWidth.c_str(), m_strLength.c_str(), EjectKeyword(m_nEject), m_strTopBlanks.c_str());
  return arguments;
}

void CQvImsFrg::OnTracePrint() {
  if (m_pImsService && m_pImsService->QueryStatus() < 0) {
    ReportRuntimeUnavailable("Trace Print");
    return;
  }
  CIMSTracePrintDlg dialog(nullptr);
  if (dialog.DoModal() != IDOK) return;
  LaunchProgram("zqimsw.exe TRACELST", dialog.BuildArguments());
}
