// IMSLtermPage.cpp - the printer/LTERM properties page: the model list and the save into
// the first location.
#include "IMSLtermPage.h"

#include <cstring>

#include "CatalogGateway.h"
#include "CatalogRecords.h"
#include "IMSEntrySave.h"
#include "QvImsFrg.h"
#include "afx_ddx.h"
#include "resource.h"

namespace {
constexpr const char* kModelCodes[] = {"P2", "M2", "M3", "M4", "M5"};
constexpr int kModelCount = 5;
// Printer/LTERM entries live in the first location, whatever location lists them.
constexpr WORD kLtermLocation = 1;
}  // namespace

CIMSLtermPage::CIMSLtermPage() : CIdePropertyPage(IDD_IMS_LTERM_PAGE) {
  std::memset(&m_request, 0, sizeof m_request);
  std::memset(m_request.RecordArea, ' ', sizeof m_request.RecordArea);
}

AfxModule* CIMSLtermPage::GetResourceModule() const { return ImsModule(); }

int CIMSLtermPage::ModelIndex(const CString& code) {
  for (int i = 1; i < kModelCount; ++i)
    if (code == kModelCodes[i]) return i;
  return 0;
}

const char* CIMSLtermPage::ModelCode(int index) { return index >= 0 && index < kModelCount ? kModelCodes[index] : nullptr; }

void CIMSLtermPage::FillFromRecord(const char* record) {
  m_strTerminalName = TrimmedField(record + PrinterRecord::Name, 8);
  m_strTerminalCode = TrimmedField(record + PrinterRecord::Type, 2);
}

void CIMSLtermPage::BuildRecord(char* record) const {
  std::memset(record, ' ', sizeof m_request.RecordArea);
  CString name = m_strTerminalName.Left(8);
  name.MakeUpper();
  std::memcpy(record + PrinterRecord::Name, name.c_str(), static_cast<std::size_t>(name.GetLength()));
  CString code = m_strTerminalCode.Left(2);
  std::memcpy(record + PrinterRecord::Type, code.c_str(), static_cast<std::size_t>(code.GetLength()));
}

void CIMSLtermPage::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LTERM_NAME, m_editName);
  DDX_Control(pDX, IDC_LTERM_MODEL, m_comboModel);
  DDX_Text(pDX, IDC_LTERM_NAME, m_strTerminalName);
  DDV_MaxChars(pDX, m_strTerminalName, 8);
}

BOOL CIMSLtermPage::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  if (m_bExistingEntry) m_editName.EnableWindow(FALSE);
  m_comboModel.SetCurSel(ModelIndex(m_strTerminalCode));
  m_strShownName = m_strTerminalName;
  m_nShownModel = m_comboModel.GetCurSel();
  return TRUE;
}

// Saving on OK, into the first location: replace the stored entry or insert the new one; a
// refused write shows the catalog's message and keeps the page open. When the file cannot
// be opened for the write, an entry that was only looked at closes as it is, and anything
// else keeps the page open with a message that nothing was saved and why.
BOOL CIMSLtermPage::OnKillActive() {
  CatalogLock lock;
  DWORD status = OpenForUpdate(&m_request, IMS_CAT_PRINTER, kLtermLocation, 0) & 0xFFFF;
  if (status != 0) {
    if (!UpdateData(TRUE)) return FALSE;
    if (m_bExistingEntry && m_strTerminalName == m_strShownName && m_comboModel.GetCurSel() == m_nShownModel)
      return CIdePropertyPage::OnKillActive();
    AfxMessageBox(NotSavedMessage(m_request, status, kLtermLocation), MB_OK | MB_ICONEXCLAMATION, 0);
    return FALSE;
  }
  if (!UpdateData(TRUE)) {
    CloseFile(&m_request, IMS_CAT_PRINTER);
    return FALSE;
  }
  if (const char* code = ModelCode(m_comboModel.GetCurSel())) m_strTerminalCode = code;
  BuildRecord(m_request.RecordArea);
  int saved = m_bExistingEntry ? ReplaceRecord(&m_request, IMS_CAT_PRINTER, m_strTerminalName)
                               : InsertRecord(&m_request, IMS_CAT_PRINTER);
  if (saved) {
    CloseFile(&m_request, IMS_CAT_PRINTER);
    return CIdePropertyPage::OnKillActive();
  }
  AfxMessageBox(TrimmedField(m_request.MessageText, static_cast<int>(sizeof m_request.MessageText)), 0, 0);
  CloseFile(&m_request, IMS_CAT_PRINTER);
  return FALSE;
}
