// IMSTransImportSheet.cpp - the Import Stage 1 File command and its extract and import sheet.
// SPDX-License-Identifier: Apache-2.0
#include "IMSTransImportSheet.h"

#include "QvImsFrg.h"
#include "afx_ctrl_button.h"
#include "afx_module.h"
#include "resource.h"

CIMSTransImportSheet::CIMSTransImportSheet(CWnd*) : CIdePropertySheet("") {
  CModuleSwitch module(ImsModule());
  CString title;
  title.LoadString(IDS_SHEET_STAGE1);
  SetTitle(title);
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_pageExtract);
  AddPage(&m_pageImport);
}

const MessageMap* CIMSTransImportSheet::ClassMessageMap() {
  static const MessageMap map(CIdePropertySheet::ClassMessageMap(), {
      Command(IDOK, &CIMSTransImportSheet::OnOK),
  });
  return &map;
}
const MessageMap* CIMSTransImportSheet::GetMessageMap() const { return ClassMessageMap(); }

bool CIMSTransImportSheet::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_RETURN) {
    CWnd* focus = GetFocus();
    if (!(focus && focus->HasStyleWord("wantreturn"))) {
      // A focused push button is pressed; otherwise Enter is the sheet's OK.
      auto* button = dynamic_cast<CButton*>(focus);
      if (button && button->IsPushButton() && IsChild(button)) button->Click();
      else SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return true;
    }
  }
  return CIdePropertySheet::PreTranslateMessage(message, wParam, lParam);
}

void CQvImsFrg::OnImportStage1() {
  if (!m_pImsService) return;
  if (m_pImsService->QueryStatus() < 0) {
    ReportRuntimeUnavailable("Import Stage 1 File");
    return;
  }
  CModuleSwitch module(ImsModule());
  CIMSTransImportSheet sheet(nullptr);
  sheet.DoModal();
}
