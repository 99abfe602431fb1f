// IMSTransactionPage.cpp - the transaction properties page: its fields, their rules and the
// record mapping.
// SPDX-License-Identifier: Apache-2.0
#include "IMSTransactionPage.h"

#include <cstdio>
#include <cstring>

#include "CatalogRecords.h"
#include "ImsCategories.h"
#include "catalog_key.h"
#include "resource.h"

namespace {
CString Upper(const CString& text, int width) {
  CString upper = text.Left(width);
  upper.MakeUpper();
  return upper;
}

void PutText(char* record, int offset, int width, const CString& text) {
  std::memset(record + offset, ' ', static_cast<std::size_t>(width));
  const CString upper = Upper(text, width);
  std::memcpy(record + offset, upper.c_str(), static_cast<std::size_t>(upper.GetLength()));
}

void PutNumber(char* record, int offset, int width, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%0*d", width, value);
  std::memcpy(record + offset, digits + std::strlen(digits) - width, static_cast<std::size_t>(width));
}

// The field a transaction of `programType` is filed under, and its name for messages.
void KeyField(const CString& programType, UINT* control, const char** what) {
  const bool program = CIMSTransactionPage::KeyedByProgram(Upper(programType, 4));
  *control = program ? IDC_TRAN_PROGRAM : IDC_TRAN_NAME;
  *what = program ? "The program name" : "The transaction name";
}

// A field the entry is filed under must be there: "The program name is missing: a BMP
// transaction is filed under it."
void DDV_KeyPresent(CDataExchange* pDX, const CString& value, const CString& programType, UINT control) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate || !value.IsEmpty()) return;
  UINT keyControl = 0;
  const char* what = nullptr;
  KeyField(programType, &keyControl, &what);
  if (keyControl != control) return;
  CString format, text;
  format.LoadString(IDS_TRAN_KEY_MISSING);
  text.Format(format, what, Upper(programType, 4).c_str());
  pDX->Fail(text);
}
}  // namespace

CIMSTransactionPage::CIMSTransactionPage(WORD nLocation)
    : CIMSEntryPage(IDD_IMS_TRANSACTION_PAGE, IMS_CAT_TRANSACTION, nLocation) {}

bool CIMSTransactionPage::KeyedByProgram(const CString& programType) { return imskey::KeyedByProgram(programType.str()); }

void CIMSTransactionPage::FillFromRecord(const char* record) {
  m_strProgramType = TrimmedField(record + TransactionRecord::ProgramType, 4);
  m_strTransactionName = TrimmedField(record + TransactionRecord::TransactionName, 8);
  m_strPsbName = TrimmedField(record + TransactionRecord::PsbName, 8);
  m_strProgramName = TrimmedField(record + TransactionRecord::ProgramName, 8);
  m_nProcessingLimit = ParseFixedInt(record + TransactionRecord::ProcessingLimit, 4);
  m_nSpaSize = ParseFixedInt(record + TransactionRecord::SpaSize, 5);
  m_nMaxSegmentNumber = ParseFixedInt(record + TransactionRecord::MaxSegmentNumber, 5);
}

void CIMSTransactionPage::ClearKey() {
  if (KeyedByProgram(Upper(m_strProgramType, 4)))
    m_strProgramName.Empty();
  else
    m_strTransactionName.Empty();
}

void CIMSTransactionPage::BuildRecord(char* record) const {
  const Fields now = Current();
  if (Writes(now.type != m_shown.type)) PutText(record, TransactionRecord::ProgramType, 4, m_strProgramType);
  if (Writes(now.transaction != m_shown.transaction))
    PutText(record, TransactionRecord::TransactionName, 8, m_strTransactionName);
  if (Writes(now.psb != m_shown.psb)) PutText(record, TransactionRecord::PsbName, 8, m_strPsbName);
  if (Writes(now.program != m_shown.program)) PutText(record, TransactionRecord::ProgramName, 8, m_strProgramName);
  if (Writes(now.limit != m_shown.limit)) PutNumber(record, TransactionRecord::ProcessingLimit, 4, m_nProcessingLimit);
  if (Writes(now.spa != m_shown.spa)) PutNumber(record, TransactionRecord::SpaSize, 5, m_nSpaSize);
  if (Writes(now.segments != m_shown.segments))
    PutNumber(record, TransactionRecord::MaxSegmentNumber, 5, m_nMaxSegmentNumber);
}

// The fields in the order the person reads them, each with the stage 1 import's rule: the
// program type a name of at most 4 characters, the names IMS names (the one the entry is
// filed under required), the processing limit count 0-9999, the SPA size and the maximum
// segment number 0-99999 (0: IMS's default).
void CIMSTransactionPage::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRAN_PROGRAM_TYPE, m_comboProgramType);
  DDX_Control(pDX, IDC_TRAN_NAME, m_editTransactionName);
  DDX_Control(pDX, IDC_TRAN_PROGRAM, m_editProgramName);
  DDX_Text(pDX, IDC_TRAN_PROGRAM_TYPE, m_strProgramType);
  DDV_MaxChars(pDX, m_strProgramType, 4);
  DDV_ImsName(pDX, m_strProgramType, "The program type", true, IDS_PROGRAM_TYPE_RULE);
  DDX_Text(pDX, IDC_TRAN_NAME, m_strTransactionName);
  DDV_MaxChars(pDX, m_strTransactionName, 8);
  DDV_KeyPresent(pDX, m_strTransactionName, m_strProgramType, IDC_TRAN_NAME);
  DDV_ImsName(pDX, m_strTransactionName, "The transaction name", false);
  DDX_Text(pDX, IDC_TRAN_PSB, m_strPsbName);
  DDV_MaxChars(pDX, m_strPsbName, 8);
  DDV_ImsName(pDX, m_strPsbName, "The PSB name", false);
  DDX_Text(pDX, IDC_TRAN_PROGRAM, m_strProgramName);
  DDV_MaxChars(pDX, m_strProgramName, 8);
  DDV_KeyPresent(pDX, m_strProgramName, m_strProgramType, IDC_TRAN_PROGRAM);
  DDV_ImsName(pDX, m_strProgramName, "The program name", false);
  DDX_Text(pDX, IDC_TRAN_SPA_SIZE, m_nSpaSize);
  DDV_MinMaxInt(pDX, m_nSpaSize, 0, 99999);
  DDX_Text(pDX, IDC_TRAN_PROC_LIMIT, m_nProcessingLimit);
  DDV_MinMaxInt(pDX, m_nProcessingLimit, 0, 9999);
  DDX_Text(pDX, IDC_TRAN_MAX_SEGMENT, m_nMaxSegmentNumber);
  DDV_MinMaxInt(pDX, m_nMaxSegmentNumber, 0, 99999);
}

BOOL CIMSTransactionPage::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  m_shown = Current();
  // A stored entry keeps what it is filed under: its program type and its key.
  if (m_bExistingEntry) {
    UINT keyControl = 0;
    const char* what = nullptr;
    KeyField(m_strProgramType, &keyControl, &what);
    m_comboProgramType.EnableWindow(FALSE);
    (keyControl == IDC_TRAN_PROGRAM ? m_editProgramName : m_editTransactionName).EnableWindow(FALSE);
  }
  return TRUE;
}

CIMSTransactionPage::Fields CIMSTransactionPage::Current() const {
  return {m_strProgramType, m_strTransactionName, m_strPsbName, m_strProgramName, m_nSpaSize, m_nProcessingLimit,
          m_nMaxSegmentNumber};
}

bool CIMSTransactionPage::HasChanges() const { return !(Current() == m_shown); }

CString CIMSTransactionPage::EntryKey() const {
  return KeyedByProgram(Upper(m_strProgramType, 4)) ? Upper(m_strProgramName, 8) : Upper(m_strTransactionName, 8);
}

UINT CIMSTransactionPage::KeyControl() const {
  UINT control = 0;
  const char* what = nullptr;
  KeyField(m_strProgramType, &control, &what);
  return control;
}
