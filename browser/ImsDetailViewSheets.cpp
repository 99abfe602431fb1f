// ImsDetailViewSheets.cpp - the detail view's entry sheets: Add New Entry, Properties and
// Copy Entry for databases, printers/LTERMs and transactions (the DBD source for generated
// DBDs), Properties of the IMS system record, with the catalog lock held while the sheets
// show and the reload rules afterwards.
// SPDX-License-Identifier: Apache-2.0
#include <cstring>
#include <vector>

#include "CatalogGateway.h"
#include "IMSDatabasePage.h"
#include "IMSLtermPage.h"
#include "IMSSystemPage.h"
#include "IMSTransactionPage.h"
#include "ImsDetailView.h"
#include "QvImsFrg.h"
#include "ide_app.h"
#include "ide_dialogs.h"
#include "resource.h"

namespace {
// Shows one page in its own sheet (the category's caption) without an Apply button; true
// when it ended with OK.
bool ShowSheet(UINT category, CIMSEntryPage* page) {
  CString caption = FindImsCategory(category)->sheetCaption;
  if (page->m_bReadOnly) caption += " (read-only)";
  CIdePropertySheet sheet(caption, nullptr, 0);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(page);
  return sheet.DoModal() == IDOK;
}

// The list categories whose rows have Properties: a sheet of their own, or the source of a
// generated DBD.
bool HasProperties(UINT category) {
  const ImsCategory* row = FindImsCategory(category);
  return row && IsListCategory(category) && (row->sheetCaption || row->editOpensSource);
}

// A request with a blank record area, so that a read that delivers nothing fills a page
// with empty fields.
void BlankRequest(CatalogRequest* request) {
  std::memset(request, 0, sizeof *request);
  std::memset(request->RecordArea, ' ', sizeof request->RecordArea);
}

// Reads the entry `key` of `category` at `location` into the request; true when it is there.
// The lock is the caller's.
bool ReadEntry(const CatalogLock& lock, CatalogRequest* request, UINT category, WORD location, const CString& key) {
  BlankRequest(request);
  if (!lock.OpenForRead(request, category, location)) return false;
  const bool read = lock.GetUnique(request, category, key);
  lock.CloseFile(request, category);
  return read;
}

}  // namespace

// ---- commands and their enable rules ----

void CImsDetailView::OnAddNewEntry() { AddNewEntry(); }
void CImsDetailView::OnUpdateAddNewEntry(CCmdUI* pCmdUI) { pCmdUI->Enable(CanAddEntry()); }
void CImsDetailView::OnProperties() { EditSelectedEntries(false); }
void CImsDetailView::OnCopyEntry() { EditSelectedEntries(true); }

void CImsDetailView::OnUpdateProperties(CCmdUI* pCmdUI) {
  bool enable = !IsBuildRunning() && HasProperties(m_nCategory) && m_list.GetSelectedCount() <= 1;
  int row = enable ? m_list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED) : -1;
  if (row < 0) {
    enable = false;
  } else if (FindImsCategory(m_nCategory)->editOpensSource) {
    enable = ImsFrg().ImsService() != nullptr;
  }
  // A row of a catalog that can only be read opens its sheet read-only.
  pCmdUI->Enable(enable);
}

void CImsDetailView::OnUpdateCopyEntry(CCmdUI* pCmdUI) { pCmdUI->Enable(m_list.GetSelectedCount() < 2 && CanAddEntry()); }

// ---- the sheets ----

namespace {
// Add New Entry of a category: its sheet for a new entry; false for the categories that take
// no new entries from the list (generated objects come from the generators).
template <class Entry>
bool AddNewOf() {
  return false;
}

template <>
bool AddNewOf<TransactionEntry>() {
  CIMSTransactionPage page(1);
  page.m_bExistingEntry = 0;
  ShowSheet(IMS_CAT_TRANSACTION, &page);
  return true;
}

template <>
bool AddNewOf<PrinterEntry>() {
  CIMSLtermPage page(1);
  page.m_bExistingEntry = 0;
  ShowSheet(IMS_CAT_PRINTER, &page);
  return true;
}

template <>
bool AddNewOf<DatabaseEntry>() {
  CIMSDatabasePage page(1);
  page.m_bExistingEntry = 0;
  // The defaults of a new database come from the IMS system record; the lock stays held
  // until the sheet has closed.
  CatalogLock lock(ImsFrg().OpenLocation());
  CatalogRequest request;
  BlankRequest(&request);
  lock.OpenForRead(&request, IMS_CAT_SYSTEM, 0);
  lock.GetUnique(&request, IMS_CAT_SYSTEM, nullptr);
  page.FillFromSystemDefaults(request.RecordArea);
  lock.CloseFile(&request, IMS_CAT_SYSTEM);
  ShowSheet(IMS_CAT_DATABASE, &page);
  return true;
}

// Properties (or, with `copy`, Copy Entry) of one entry; true when its sheet ended with OK
// and may have written. The entry is read where the list found it; a copy goes to location 1.
// Properties of an entry whose catalog can only be read shows it `readOnly`.
template <class Entry>
bool EditOf(const CatalogLock&, const Entry&, bool, bool) {
  return false;
}

// A generated DBD is edited in its source, which the host opens.
template <>
bool EditOf<DbdGenEntry>(const CatalogLock&, const DbdGenEntry& entry, bool copy, bool) {
  HostImsService* ims = ImsFrg().ImsService();
  if (!copy && ims && ims->QueryStatus() >= 0)
    if (CIdeApp* app = IdeGetApp()) app->OpenDocument(CString("DBD ") + entry.m_strName + ".VoVIZUZ");
  return false;
}

template <>
bool EditOf<TransactionEntry>(const CatalogLock& lock, const TransactionEntry& entry, bool copy, bool readOnly) {
  const WORD location = static_cast<WORD>(entry.m_nLocation);
  CatalogRequest request;
  const bool read = ReadEntry(lock, &request, IMS_CAT_TRANSACTION, location, ImsCategoryTraits<TransactionEntry>::Key(entry));
  CIMSTransactionPage page(copy ? 1 : location);
  page.FillFromRecord(request.RecordArea);
  if (read) page.SetRecord(request.RecordArea);
  // A copy needs a key of its own.
  if (copy) page.ClearKey();
  page.m_bExistingEntry = copy ? 0 : 1;
  page.m_bReadOnly = readOnly;
  return ShowSheet(IMS_CAT_TRANSACTION, &page);
}

template <>
bool EditOf<PrinterEntry>(const CatalogLock& lock, const PrinterEntry& entry, bool copy, bool readOnly) {
  const WORD location = static_cast<WORD>(entry.m_nLocation);
  CatalogRequest request;
  const bool read = ReadEntry(lock, &request, IMS_CAT_PRINTER, location, entry.m_strName.c_str());
  CIMSLtermPage page(copy ? 1 : location);
  page.FillFromRecord(request.RecordArea);
  if (read) page.SetRecord(request.RecordArea);
  page.m_bExistingEntry = copy ? 0 : 1;
  page.m_bReadOnly = readOnly;
  return ShowSheet(IMS_CAT_PRINTER, &page);
}

template <>
bool EditOf<DatabaseEntry>(const CatalogLock& lock, const DatabaseEntry& entry, bool copy, bool readOnly) {
  const WORD location = static_cast<WORD>(entry.m_nLocation);
  CatalogRequest request;
  const bool read = ReadEntry(lock, &request, IMS_CAT_DATABASE, location, entry.m_strName.c_str());
  CIMSDatabasePage page(copy ? 1 : location);
  page.FillFromRecord(request.RecordArea);
  if (read) page.SetRecord(request.RecordArea);
  if (copy) page.m_strDbdName.Empty();
  page.m_bExistingEntry = copy ? 0 : 1;
  page.m_bReadOnly = readOnly;
  return ShowSheet(IMS_CAT_DATABASE, &page);
}
}  // namespace

void CImsDetailView::AddNewEntry() {
  bool offered = false;
  VisitListCategory(m_nCategory, [&](auto traits) { offered = AddNewOf<typename decltype(traits)::Entry>(); });
  // Whatever the sheet's end: a new entry may have been added before a later Cancel.
  if (offered) OnUpdate(nullptr, 0, nullptr);
}

void CImsDetailView::EditSelectedEntries(bool bCopy) {
  if (!HasProperties(m_nCategory)) return;
  CatalogLock lock(ImsFrg().OpenLocation());
  bool anyOk = false;
  // The rows as they are now: the sheets do not change the list before the reload.
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  for (int row : rows) {
    VisitListCategory(m_nCategory, [&](auto traits) {
      using Entry = typename decltype(traits)::Entry;
      // A copy: a reload while the sheet shows refills the collection under it.
      if (const Entry* entry = GetEntryAs<Entry>(row)) {
        const bool readOnly = !bCopy && !IsEntryWritable(row);
        if (EditOf<Entry>(lock, Entry(*entry), bCopy, readOnly) && !readOnly) anyOk = true;
      }
    });
  }
  if (anyOk) OnUpdate(nullptr, 0, nullptr);
}

bool CImsDetailView::CanEditSystemEntry() const {
  // As for the lists: no catalog work while a build runs or the host has IMS switched off.
  HostImsService* ims = ImsFrg().ImsService();
  return !IsBuildRunning() && ImsFrg().ImsUsable() && ims && ims->QueryStatus() >= 0;
}

void CImsDetailView::EditSystemEntry() {
  if (!CanEditSystemEntry()) return;
  // The system record of location 1, where new entries take their defaults from; without
  // one the page makes it.
  CatalogLock lock(ImsFrg().OpenLocation());
  CatalogRequest request;
  CIMSSystemPage page(1);
  if (ReadEntry(lock, &request, IMS_CAT_SYSTEM, 1, CString())) {
    page.FillFromRecord(request.RecordArea);
    page.SetRecord(request.RecordArea);
    page.m_bExistingEntry = 1;
  }
  if (ShowSheet(IMS_CAT_SYSTEM, &page)) OnUpdate(nullptr, 0, nullptr);
}
