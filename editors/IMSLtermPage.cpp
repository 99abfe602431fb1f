// IMSLtermPage.cpp - the printer/LTERM properties page: the model list and the save.
// SPDX-License-Identifier: Apache-2.0
#include "IMSLtermPage.h"

#include <cstring>

#include "CatalogRecords.h"
#include "ImsCategories.h"
#include "resource.h"

namespace {
constexpr const char* kModelCodes[] = {"P2", "M2", "M3", "M4", "M5"};
constexpr int kModelCount = 5;
}  // namespace

CIMSLtermPage::CIMSLtermPage(WORD nLocation) : CIMSEntryPage(IDD_IMS_LTERM_PAGE, IMS_CAT_PRINTER, nLocation) {}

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
  if (!m_bExistingEntry) {
    std::memset(record + PrinterRecord::Name, ' ', 8);
    const CString name = EntryKey();
    std::memcpy(record + PrinterRecord::Name, name.c_str(), static_cast<std::size_t>(name.GetLength()));
  }
  if (Writes(m_nModel != m_nShownModel)) {
    const char* code = ModelCode(m_nModel);
    std::memcpy(record + PrinterRecord::Type, code ? code : "P2", 2);
  }
}

void CIMSLtermPage::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LTERM_NAME, m_editName);
  DDX_Control(pDX, IDC_LTERM_MODEL, m_comboModel);
  DDX_Text(pDX, IDC_LTERM_NAME, m_strTerminalName);
  DDV_MaxChars(pDX, m_strTerminalName, 8);
  DDV_ImsName(pDX, m_strTerminalName, "The LTERM name");
}

BOOL CIMSLtermPage::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  if (m_bExistingEntry) m_editName.EnableWindow(FALSE);
  m_comboModel.SetCurSel(ModelIndex(m_strTerminalCode));
  m_strShownName = m_strTerminalName;
  m_nShownModel = m_nModel = m_comboModel.GetCurSel();
  return TRUE;
}

BOOL CIMSLtermPage::OnKillActive() {
  // The model list takes no part in the data exchange: its selection is read here.
  if (m_comboModel.GetCurSel() >= 0) m_nModel = m_comboModel.GetCurSel();
  if (const char* code = ModelCode(m_nModel); code && m_nModel != m_nShownModel) m_strTerminalCode = code;
  return CIMSEntryPage::OnKillActive();
}

CString CIMSLtermPage::EntryKey() const {
  CString name = m_strTerminalName.Left(8);
  name.MakeUpper();
  return name;
}

UINT CIMSLtermPage::KeyControl() const { return IDC_LTERM_NAME; }

bool CIMSLtermPage::HasChanges() const { return m_strTerminalName != m_strShownName || m_nModel != m_nShownModel; }
