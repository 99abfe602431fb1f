// ImsDetailViewSheets.cpp - the detail view's entry sheets: Add New Entry, Properties and
// Copy Entry for databases and printers/LTERMs (the DBD source for generated DBDs), with the
// catalog lock held while the sheets show and the reload rules afterwards.
#include <cstring>
#include <vector>

#include "CatalogGateway.h"
#include "IMSDatabasePage.h"
#include "IMSLtermPage.h"
#include "ImsDetailView.h"
#include "QvImsFrg.h"
#include "ide_app.h"
#include "ide_dialogs.h"
#include "resource.h"

namespace {
const char kDatabaseCaption[] = "Database Properties";
const char kLtermCaption[] = "Printer/LTERM Properties";

// Shows one page in its own sheet without an Apply button; true when it ended with OK.
bool ShowSheet(const char* caption, CPropertyPage* page) {
  CIdePropertySheet sheet(caption, nullptr, 0);
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(page);
  return sheet.DoModal() == IDOK;
}

// The categories whose rows have Properties: a sheet of their own, the source of a
// generated DBD, or (transactions) a command that is offered and does nothing.
bool HasProperties(UINT category) {
  const ImsCategory* row = FindImsCategory(category);
  return row && IsListCategory(category) && (row->sheetCaption || row->editOpensSource || row->entryName);
}

// A request with a blank record area, so that a read that delivers nothing fills a page
// with empty fields.
void BlankRequest(CatalogRequest* request) {
  std::memset(request, 0, sizeof *request);
  std::memset(request->RecordArea, ' ', sizeof request->RecordArea);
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
    enable = ImsFrg().m_pImsService != nullptr;
  } else {
    enable = IsEntryWritable(row);
  }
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

// Transactions have no sheet: Add New Entry only reloads the list.
template <>
bool AddNewOf<TransactionEntry>() {
  return true;
}

template <>
bool AddNewOf<PrinterEntry>() {
  CIMSLtermPage page;
  page.m_bExistingEntry = 0;
  ShowSheet(kLtermCaption, &page);
  return true;
}

template <>
bool AddNewOf<DatabaseEntry>() {
  CIMSDatabasePage page(1);
  page.m_bExistingEntry = 0;
  // The defaults of a new database come from the IMS system record; the lock stays held
  // until the sheet has closed.
  CatalogLock lock;
  CatalogRequest request;
  BlankRequest(&request);
  OpenForRead(&request, IMS_CAT_SYSTEM, 0);
  GetUnique(&request, IMS_CAT_SYSTEM, nullptr);
  page.FillFromSystemDefaults(request.RecordArea);
  CloseFile(&request, IMS_CAT_SYSTEM);
  ShowSheet(kDatabaseCaption, &page);
  return true;
}

// Properties (or, with `copy`, Copy Entry) of one entry; true when its sheet ended with OK.
template <class Entry>
bool EditOf(const Entry&, bool) {
  return false;
}

// A generated DBD is edited in its source, which the host opens.
template <>
bool EditOf<DbdGenEntry>(const DbdGenEntry& entry, bool copy) {
  HostImsService* ims = ImsFrg().m_pImsService;
  if (!copy && ims && ims->QueryStatus() >= 0)
    if (CIdeApp* app = IdeGetApp()) app->OpenDocument(CString("DBD ") + entry.m_strName + ".VoVIZUZ");
  return false;
}

template <>
bool EditOf<PrinterEntry>(const PrinterEntry& entry, bool copy) {
  CatalogRequest request;
  BlankRequest(&request);
  // Printer/LTERM entries are read (and saved) in the first location.
  OpenForUpdate(&request, IMS_CAT_PRINTER, 1, 0);
  GetUnique(&request, IMS_CAT_PRINTER, entry.m_strName);
  CloseFile(&request, IMS_CAT_PRINTER);
  CIMSLtermPage page;
  page.FillFromRecord(request.RecordArea);
  page.m_bExistingEntry = copy ? 0 : 1;
  return ShowSheet(kLtermCaption, &page);
}

template <>
bool EditOf<DatabaseEntry>(const DatabaseEntry& entry, bool copy) {
  CatalogRequest request;
  BlankRequest(&request);
  WORD location = static_cast<WORD>(entry.m_nLocation);
  OpenForRead(&request, IMS_CAT_DATABASE, location);
  GetUnique(&request, IMS_CAT_DATABASE, entry.m_strName);
  CloseFile(&request, IMS_CAT_DATABASE);
  CIMSDatabasePage page(copy ? 1 : location);
  page.FillFromRecord(request.RecordArea);
  if (copy) page.m_strDbdName.Empty();
  page.m_bExistingEntry = copy ? 0 : 1;
  return ShowSheet(kDatabaseCaption, &page);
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
  CatalogLock lock;
  bool anyOk = false;
  // The rows as they are now: the sheets do not change the list before the reload.
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  for (int row : rows) {
    VisitListCategory(m_nCategory, [&](auto traits) {
      using Entry = typename decltype(traits)::Entry;
      // A copy: a reload while the sheet shows refills the collection under it.
      if (const Entry* entry = GetEntryAs<Entry>(row))
        if (EditOf<Entry>(Entry(*entry), bCopy)) anyOk = true;
    });
  }
  if (anyOk) OnUpdate(nullptr, 0, nullptr);
}
