// ide_dialogs.cpp - host dialogs, pages and sheets in their plug-in's resources.
// SPDX-License-Identifier: Apache-2.0
#include "ide_dialogs.h"

CIdeDialog::CIdeDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent), m_pModule(AfxGetCurrentModule()) {}

const DialogTemplate* CIdeDialog::FindTemplate() const {
  CModuleSwitch use(GetResourceModule());
  return AfxFindDialog(m_nIDTemplate);
}

int CIdeDialog::DoModal() {
  CModuleSwitch use(GetResourceModule());
  return CDialog::DoModal();
}

CIdePropertyPage::CIdePropertyPage(UINT templateId, UINT captionId)
    : CPropertyPage(templateId, captionId), m_pModule(AfxGetCurrentModule()) {}

const DialogTemplate* CIdePropertyPage::FindTemplate() const {
  CModuleSwitch use(GetResourceModule());
  return AfxFindDialog(m_nIDTemplate);
}

BOOL CIdePropertyPage::OnInitDialog() {
  CModuleSwitch use(GetResourceModule());
  return CPropertyPage::OnInitDialog();
}

CIdePropertySheet::CIdePropertySheet(const char* caption, CWnd* parent, UINT selectPage, CCmdTarget* owner)
    : CPropertySheet(caption, parent, selectPage), m_pOwner(owner), m_pModule(AfxGetCurrentModule()) {}

CIdePropertySheet::CIdePropertySheet(UINT captionId, CWnd* parent, UINT selectPage, CCmdTarget* owner)
    : CPropertySheet(captionId, parent, selectPage), m_pOwner(owner), m_pModule(AfxGetCurrentModule()) {}

int CIdePropertySheet::DoModal() {
  CModuleSwitch use(m_pModule);
  return CPropertySheet::DoModal();
}

const MessageMap* CIdeDialog::ClassMessageMap() {
  static const MessageMap map(CDialog::ClassMessageMap(), {
      Message(WM_COMMANDHELP, &CIdeDialog::OnHelpQuery),
      Message(WM_HELPHITTEST, &CIdeDialog::OnHelpQuery),
  });
  return &map;
}

const MessageMap* CIdePropertyPage::ClassMessageMap() {
  static const MessageMap map(CPropertyPage::ClassMessageMap(), {
      Message(WM_COMMANDHELP, &CIdePropertyPage::OnHelpQuery),
      Message(WM_HELPHITTEST, &CIdePropertyPage::OnHelpQuery),
  });
  return &map;
}
