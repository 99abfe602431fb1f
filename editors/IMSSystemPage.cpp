// IMSSystemPage.cpp - the IMS system page: its fields, their rules and the record mapping.
// SPDX-License-Identifier: Apache-2.0
#include "IMSSystemPage.h"

#include <cstdio>
#include <cstring>

#include "CatalogRecords.h"
#include "IMSDatabasePage.h"
#include "ImsCategories.h"
#include "afx_ctrl_button.h"
#include "ide_app.h"
#include "resource.h"

namespace {
constexpr int kTraceFileWidth = 44;

// The trace input file is read up to its first blank, as printable text.
void DDV_TraceFile(CDataExchange* pDX, const CString& value) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  bool printable = true;
  for (int i = 0; i < value.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x20 || c > 0x7e) printable = false;
  }
  if (value.Find(' ') < 0 && printable) return;
  CString format, text;
  format.LoadString(printable ? IDS_TRACE_BLANK : IDS_TRACE_UNPRINTABLE);
  text.Format(format, value.c_str());
  pDX->Fail(text);
}
}  // namespace

CIMSSystemPage::CIMSSystemPage(WORD nLocation) : CIMSEntryPage(IDD_IMS_SYSTEM_PAGE, IMS_CAT_SYSTEM, nLocation) {}

const MessageMap* CIMSSystemPage::GetMessageMap() const {
  static const MessageMap map(CIdePropertyPage::ClassMessageMap(), {
      UpdateCommand(IDC_SYS_DATA_COMPRESSION, &CIMSSystemPage::OnUpdateDataCompression),
  });
  return &map;
}

void CIMSSystemPage::FillFromRecord(const char* record) {
  m_strTraceFile = StringFromSpaceTerm(record + SystemRecord::TraceInputFile, kTraceFileWidth);
  if (int index = CIMSDatabasePage::TypeIndex(record[SystemRecord::DefaultDatabaseType]); index >= 0)
    m_nDatabaseType = index;
  m_bKeyCompression = record[SystemRecord::DefaultKeyCompression] == 'Y';
  CIMSDatabasePage::ReadRoutine(record + SystemRecord::DefaultDataCompression, &m_bDataCompression, &m_nRoutineNumber);
  m_bLargeFormat = record[SystemRecord::DefaultFormat] == '8';
}

void CIMSSystemPage::BuildRecord(char* record) const {
  const Fields now = Current();
  if (Writes(now.trace != m_shown.trace)) {
    std::memset(record + SystemRecord::TraceInputFile, ' ', kTraceFileWidth);
    const CString trace = m_strTraceFile.Left(kTraceFileWidth);
    std::memcpy(record + SystemRecord::TraceInputFile, trace.c_str(), static_cast<std::size_t>(trace.GetLength()));
  }
  if (Writes(now.type != m_shown.type))
    record[SystemRecord::DefaultDatabaseType] = CIMSDatabasePage::TypeLetter(m_nDatabaseType);
  if (Writes(now.keyCompression != m_shown.keyCompression))
    record[SystemRecord::DefaultKeyCompression] = m_bKeyCompression ? 'Y' : 'N';
  if (Writes(now.dataCompression != m_shown.dataCompression || (m_bDataCompression && now.routine != m_shown.routine)))
    CIMSDatabasePage::WriteRoutine(record + SystemRecord::DefaultDataCompression, m_bDataCompression, m_nRoutineNumber);
  if (Writes(now.largeFormat != m_shown.largeFormat)) record[SystemRecord::DefaultFormat] = m_bLargeFormat ? '8' : 'N';
}

void CIMSSystemPage::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SYS_ROUTINE_NUMBER, m_editRoutine);
  DDX_Control(pDX, IDC_SYS_ROUTINE_SPIN, m_spinRoutine);
  DDX_Text(pDX, IDC_SYS_TRACE_FILE, m_strTraceFile);
  DDV_MaxChars(pDX, m_strTraceFile, kTraceFileWidth);
  DDV_TraceFile(pDX, m_strTraceFile);
  DDX_CBIndex(pDX, IDC_SYS_DB_TYPE, m_nDatabaseType);
  DDX_Check(pDX, IDC_SYS_LARGE_FORMAT, m_bLargeFormat);
  // The routine number counts only while data compression is on: its greyed edit is not read.
  if (!pDX->m_bSaveAndValidate || IsDlgButtonChecked(IDC_SYS_DATA_COMPRESSION) == BST_CHECKED) {
    DDX_Text(pDX, IDC_SYS_ROUTINE_NUMBER, m_nRoutineNumber);
    DDV_MinMaxInt(pDX, m_nRoutineNumber, 1, 127);
  }
  DDX_Check(pDX, IDC_SYS_DATA_COMPRESSION, m_bDataCompression);
  DDX_Check(pDX, IDC_SYS_KEY_COMPRESSION, m_bKeyCompression);
}

BOOL CIMSSystemPage::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  m_shown = Current();
  m_spinRoutine.SetRange(1, 127);
  m_editRoutine.EnableWindow(m_bDataCompression != 0);
  return TRUE;
}

void CIMSSystemPage::OnUpdateDataCompression(CCmdUI*) {
  m_editRoutine.EnableWindow(IsDlgButtonChecked(IDC_SYS_DATA_COMPRESSION) == BST_CHECKED);
}

CIMSSystemPage::Fields CIMSSystemPage::Current() const {
  return {m_strTraceFile, m_nDatabaseType, m_bKeyCompression, m_bDataCompression, m_nRoutineNumber, m_bLargeFormat};
}

bool CIMSSystemPage::HasChanges() const {
  Fields now = Current();
  if (!now.dataCompression && !m_shown.dataCompression) now.routine = m_shown.routine;
  return !(now == m_shown);
}
