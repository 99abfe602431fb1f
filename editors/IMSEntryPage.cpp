// IMSEntryPage.cpp - the entry pages' record and save.
// SPDX-License-Identifier: Apache-2.0
#include "IMSEntryPage.h"

#include <cstring>

#include "CatalogGateway.h"
#include "CatalogMessages.h"
#include "CatalogRecords.h"
#include "ImsNames.h"
#include "afx_ctrl_edit.h"
#include "QvImsFrg.h"
#include "ide_app.h"

CIMSEntryPage::CIMSEntryPage(UINT templateId, UINT category, WORD nLocation)
    : CIdePropertyPage(templateId), m_nLocation(nLocation), m_nCategory(category) {
  std::memset(&m_request, 0, sizeof m_request);
  std::memset(m_request.RecordArea, ' ', sizeof m_request.RecordArea);
  std::memset(m_record, ' ', sizeof m_record);
}

AfxModule* CIMSEntryPage::GetResourceModule() const { return ImsModule(); }

void CIMSEntryPage::SetRecord(const char* record) {
  std::memcpy(m_record, record, sizeof m_record);
  m_bHasRecord = true;
}

BOOL CIMSEntryPage::OnSetActive() {
  if (m_bReadOnly)
    for (CWnd* child : GetChildren()) {
      // Edits stay selectable, so that a value can still be copied.
      if (auto* edit = dynamic_cast<CEdit*>(child)) edit->SetReadOnly(true);
      else if (child->GetWindowKind() != WindowKind::Label && child->GetWindowKind() != WindowKind::GroupBox)
        child->EnableWindow(FALSE);
    }
  return CIdePropertyPage::OnSetActive();
}

BOOL CIMSEntryPage::OnKillActive() {
  if (m_bReadOnly) return TRUE;
  // Bad input is refused before any catalog request, with the focus on its field.
  if (!UpdateData(TRUE)) return FALSE;
  if (m_bExistingEntry && !HasChanges()) return CIdePropertyPage::OnKillActive();

  const char* action = m_bExistingEntry ? "saved" : "added";
  CatalogLock lock(ImsFrg().OpenLocation());
  DWORD status = lock.OpenForUpdate(&m_request, m_nCategory, m_nLocation, 0) & 0xFFFF;
  if (status == IMS_STATUS_NO_FILE && m_nLocation == 1 && CreatesMissingFile() &&
      lock.CreateCatalogFile(&m_request, m_nCategory))
    status = 0;
  if (status != 0) {
    AppMessageBox(CatalogFailureText(EntryTitle(), action, m_nLocation, status, m_request), MB_OK | MB_ICONEXCLAMATION, 0);
    return FALSE;
  }
  std::memcpy(m_request.RecordArea, m_record, sizeof m_record);
  BuildRecord(m_request.RecordArea);
  const CString key = EntryKey();
  const int saved = m_bExistingEntry ? lock.ReplaceRecord(&m_request, m_nCategory, key) : lock.InsertRecord(&m_request, m_nCategory);
  if (saved) {
    lock.CloseFile(&m_request, m_nCategory);
    return CIdePropertyPage::OnKillActive();
  }
  status = static_cast<DWORD>(CatalogStatus(m_request));
  AppMessageBox(CatalogFailureText(EntryTitle(), action, m_nLocation, status, m_request), MB_OK | MB_ICONEXCLAMATION, 0);
  lock.CloseFile(&m_request, m_nCategory);
  // A key the catalog does not take is corrected where it is typed.
  if (status == IMS_STATUS_DUPLICATE || status == IMS_STATUS_BAD_REQUEST)
    if (CWnd* control = GetDlgItem(KeyControl()); control && control->IsWindowEnabled()) control->SetFocus();
  return FALSE;
}

void DDV_ImsName(CDataExchange* pDX, const CString& value, const char* what, bool required, unsigned rule) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  // A greyed field is the catalog's, not the person's: it is not checked.
  CWnd* control = pDX->m_pDlgWnd ? pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl) : nullptr;
  if (control && !control->IsWindowEnabled()) return;
  if (!required && value.IsEmpty()) return;
  CString fault = ImsNameFault(value, what, rule);
  if (!fault.IsEmpty()) pDX->Fail(fault);
}
