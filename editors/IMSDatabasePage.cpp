// IMSDatabasePage.cpp - the database properties page: the record mapping, the DBD name list,
// the enable rule of the routine number and the save.
// SPDX-License-Identifier: Apache-2.0
#include "IMSDatabasePage.h"

#include <cstring>

#include "CatalogGateway.h"
#include "QvImsFrg.h"
#include "CatalogRecords.h"
#include "ImsCategories.h"
#include "afx_ctrl_button.h"
#include "ide_app.h"
#include "resource.h"

namespace {
// The database type list's record letters, in list order.
constexpr char kTypeLetters[] = {'D', 'N', 'H', 'F', 'U', 'R'};
constexpr int kTypeCount = 6;
}  // namespace

CIMSDatabasePage::CIMSDatabasePage(WORD nLocation)
    : CIMSEntryPage(IDD_IMS_DATABASE_PAGE, IMS_CAT_DATABASE, nLocation) {}

const MessageMap* CIMSDatabasePage::GetMessageMap() const {
  static const MessageMap map(CIdePropertyPage::ClassMessageMap(), {
      UpdateCommand(IDC_DB_DATA_COMPRESSION, &CIMSDatabasePage::OnUpdateDataCompression),
  });
  return &map;
}

char CIMSDatabasePage::TypeLetter(int index) { return index >= 0 && index < kTypeCount ? kTypeLetters[index] : ' '; }

int CIMSDatabasePage::TypeIndex(char letter) {
  for (int i = 0; i < kTypeCount; ++i)
    if (kTypeLetters[i] == letter) return i;
  return -1;
}

void CIMSDatabasePage::ReadRoutine(const char* digits, int* dataCompression, int* routine) {
  const int number = ParseFixedInt(digits, 3);
  *dataCompression = number != 0;
  *routine = number != 0 ? number : 1;
}

void CIMSDatabasePage::WriteRoutine(char* digits, int dataCompression, int routine) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", dataCompression ? routine % 1000 : 0);
  std::memcpy(digits, text, 3);
}

void CIMSDatabasePage::FillFromRecord(const char* record) {
  m_strDbdName = TrimmedField(record + DatabaseRecord::Name, 8);
  if (int index = TypeIndex(record[DatabaseRecord::Type]); index >= 0) m_nDatabaseType = index;
  m_bKeyCompression = record[DatabaseRecord::KeyCompression] == 'Y';
  ReadRoutine(record + DatabaseRecord::DataCompression, &m_bDataCompression, &m_nRoutineNumber);
  m_bLargeFormat = record[DatabaseRecord::Format] == '8';
}

void CIMSDatabasePage::FillFromSystemDefaults(const char* record) {
  if (int index = TypeIndex(record[SystemRecord::DefaultDatabaseType]); index >= 0) m_nDatabaseType = index;
  m_bKeyCompression = record[SystemRecord::DefaultKeyCompression] == 'Y';
  ReadRoutine(record + SystemRecord::DefaultDataCompression, &m_bDataCompression, &m_nRoutineNumber);
  m_bLargeFormat = record[SystemRecord::DefaultFormat] == '8';
}

void CIMSDatabasePage::BuildRecord(char* record) const {
  const Fields now = Current();
  if (!m_bExistingEntry) {
    std::memset(record + DatabaseRecord::Name, ' ', 8);
    CString name = m_strDbdName.Left(8);
    name.MakeUpper();
    std::memcpy(record + DatabaseRecord::Name, name.c_str(), static_cast<std::size_t>(name.GetLength()));
  }
  // A type letter the list does not know stays as stored until another type is chosen.
  if (Writes(now.type != m_shown.type)) record[DatabaseRecord::Type] = TypeLetter(m_nDatabaseType);
  if (Writes(now.keyCompression != m_shown.keyCompression))
    record[DatabaseRecord::KeyCompression] = m_bKeyCompression ? 'Y' : 'N';
  if (Writes(now.dataCompression != m_shown.dataCompression ||
             (m_bDataCompression && now.routine != m_shown.routine)))
    WriteRoutine(record + DatabaseRecord::DataCompression, m_bDataCompression, m_nRoutineNumber);
  if (Writes(now.largeFormat != m_shown.largeFormat)) record[DatabaseRecord::Format] = m_bLargeFormat ? '8' : 'N';
}

void CIMSDatabasePage::DoDataExchange(CDataExchange* pDX) {
  CIdePropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DB_ROUTINE_SPIN, m_spinRoutine);
  DDX_Control(pDX, IDC_DB_DBD_NAME, m_comboDbdName);
  DDX_Control(pDX, IDC_DB_ROUTINE_NUMBER, m_editRoutine);
  DDX_Text(pDX, IDC_DB_DBD_NAME, m_strDbdName);
  DDV_MaxChars(pDX, m_strDbdName, 8);
  DDV_ImsName(pDX, m_strDbdName, "The DBD name");
  // The routine number counts only while data compression is on: its greyed edit is not read.
  if (!pDX->m_bSaveAndValidate || IsDlgButtonChecked(IDC_DB_DATA_COMPRESSION) == BST_CHECKED) {
    DDX_Text(pDX, IDC_DB_ROUTINE_NUMBER, m_nRoutineNumber);
    DDV_MinMaxInt(pDX, m_nRoutineNumber, 1, 127);
  }
  DDX_Check(pDX, IDC_DB_KEY_COMPRESSION, m_bKeyCompression);
  DDX_CBIndex(pDX, IDC_DB_TYPE, m_nDatabaseType);
  DDX_Check(pDX, IDC_DB_LARGE_FORMAT, m_bLargeFormat);
  DDX_Check(pDX, IDC_DB_DATA_COMPRESSION, m_bDataCompression);
}

BOOL CIMSDatabasePage::OnInitDialog() {
  CIdePropertyPage::OnInitDialog();
  m_shown = Current();
  if (m_bExistingEntry) m_comboDbdName.EnableWindow(FALSE);
  else FillDbdNames();
  m_spinRoutine.SetRange(1, 127);
  return TRUE;
}

void CIMSDatabasePage::FillDbdNames() {
  CatalogLock lock(ImsFrg().OpenLocation());
  if (!lock.OpenForRead(&m_request, IMS_CAT_DBD_GENS, 0)) return;
  for (int ok = lock.GetFirstMember(&m_request, IMS_CAT_DBD_GENS, nullptr); ok;
       ok = lock.GetNextMember(&m_request, IMS_CAT_DBD_GENS)) {
    CString name = StringFromSpaceTerm(m_request.RecordArea + DbdGenMemberRecord::Name, 8);
    // The whole name decides: a name that begins another one is a name of its own.
    if (!name.IsEmpty() && m_comboDbdName.FindStringExact(-1, name) == CB_ERR) m_comboDbdName.AddString(name);
  }
  lock.CloseFile(&m_request, IMS_CAT_DBD_GENS);
}

void CIMSDatabasePage::OnUpdateDataCompression(CCmdUI*) {
  m_editRoutine.EnableWindow(IsDlgButtonChecked(IDC_DB_DATA_COMPRESSION) == BST_CHECKED);
}

CIMSDatabasePage::Fields CIMSDatabasePage::Current() const {
  return {m_strDbdName, m_nRoutineNumber, m_bKeyCompression, m_nDatabaseType, m_bLargeFormat, m_bDataCompression};
}

bool CIMSDatabasePage::HasChanges() const {
  Fields now = Current();
  // A routine number typed while compression is off is not part of the entry.
  if (!now.dataCompression && !m_shown.dataCompression) now.routine = m_shown.routine;
  return !(now == m_shown);
}

CString CIMSDatabasePage::EntryKey() const {
  CString name = m_strDbdName.Left(8);
  name.MakeUpper();
  return name;
}

UINT CIMSDatabasePage::KeyControl() const { return IDC_DB_DBD_NAME; }
