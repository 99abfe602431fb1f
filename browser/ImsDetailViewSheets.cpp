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
  bool enable = !IsBuildRunning() &&
                (m_nCategory == IMS_CAT_DBD_GENS || m_nCategory == IMS_CAT_TRANSACTION ||
                 m_nCategory == IMS_CAT_PRINTER || m_nCategory == IMS_CAT_DATABASE) &&
                m_list.GetSelectedCount() <= 1;
  int row = enable ? m_list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED) : -1;
  if (row < 0) {
    enable = false;
  } else if (m_nCategory == IMS_CAT_DBD_GENS) {
    enable = ImsFrg().m_pImsService != nullptr;
  } else {
    LONG writable = 0;
    if (auto* e = GetEntryAs<TransactionEntry>(row)) writable = e->m_bWritable;
    else if (auto* p = GetEntryAs<PrinterEntry>(row)) writable = p->m_bWritable;
    else if (auto* d = GetEntryAs<DatabaseEntry>(row)) writable = d->m_bWritable;
    enable = writable != 0;
  }
  pCmdUI->Enable(enable);
}

void CImsDetailView::OnUpdateCopyEntry(CCmdUI* pCmdUI) { pCmdUI->Enable(m_list.GetSelectedCount() < 2 && CanAddEntry()); }

// ---- the sheets ----

void CImsDetailView::AddNewEntry() {
  switch (m_nCategory) {
    case IMS_CAT_TRANSACTION:
      break;
    case IMS_CAT_PRINTER: {
      CIMSLtermPage page;
      page.m_bExistingEntry = 0;
      ShowSheet(kLtermCaption, &page);
      break;
    }
    case IMS_CAT_DATABASE: {
      CIMSDatabasePage page(1);
      page.m_bExistingEntry = 0;
      // The defaults of a new database come from the IMS system record; the lock stays
      // held until the sheet has closed.
      CatalogLock lock;
      CatalogRequest request;
      BlankRequest(&request);
      OpenForRead(&request, IMS_CAT_SYSTEM, 0);
      GetUnique(&request, IMS_CAT_SYSTEM, nullptr);
      page.FillFromSystemDefaults(request.RecordArea);
      CloseFile(&request, IMS_CAT_SYSTEM);
      ShowSheet(kDatabaseCaption, &page);
      break;
    }
    default:
      return;
  }
  // Whatever the sheet's end: a new entry may have been added before a later Cancel.
  OnUpdate(nullptr, 0, nullptr);
}

void CImsDetailView::EditSelectedEntries(bool bCopy) {
  UINT category = m_nCategory;
  if (category != IMS_CAT_DBD_GENS && category != IMS_CAT_TRANSACTION && category != IMS_CAT_PRINTER &&
      category != IMS_CAT_DATABASE)
    return;
  CatalogLock lock;
  bool anyOk = false;
  // The rows as they are now: the sheets do not change the list before the reload.
  std::vector<int> rows;
  for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  for (int row : rows) {
    CatalogRequest request;
    BlankRequest(&request);
    if (category == IMS_CAT_DBD_GENS) {
      auto* entry = GetEntryAs<DbdGenEntry>(row);
      HostImsService* ims = ImsFrg().m_pImsService;
      if (entry && !bCopy && ims && ims->QueryStatus() >= 0)
        if (CIdeApp* app = IdeGetApp()) app->OpenDocument(CString("DBD ") + entry->m_strName + ".VoVIZUZ");
    } else if (category == IMS_CAT_PRINTER) {
      auto* entry = GetEntryAs<PrinterEntry>(row);
      if (!entry) continue;
      CString name = entry->m_strName;
      // Printer/LTERM entries are read (and saved) in the first location.
      OpenForUpdate(&request, IMS_CAT_PRINTER, 1, 0);
      GetUnique(&request, IMS_CAT_PRINTER, name);
      CloseFile(&request, IMS_CAT_PRINTER);
      CIMSLtermPage page;
      page.FillFromRecord(request.RecordArea);
      page.m_bExistingEntry = bCopy ? 0 : 1;
      if (ShowSheet(kLtermCaption, &page)) anyOk = true;
    } else if (category == IMS_CAT_DATABASE) {
      auto* entry = GetEntryAs<DatabaseEntry>(row);
      if (!entry) continue;
      CString name = entry->m_strName;
      WORD location = static_cast<WORD>(entry->m_nLocation);
      OpenForRead(&request, IMS_CAT_DATABASE, location);
      GetUnique(&request, IMS_CAT_DATABASE, name);
      CloseFile(&request, IMS_CAT_DATABASE);
      CIMSDatabasePage page(bCopy ? 1 : location);
      page.FillFromRecord(request.RecordArea);
      if (bCopy) page.m_strDbdName.Empty();
      page.m_bExistingEntry = bCopy ? 0 : 1;
      if (ShowSheet(kDatabaseCaption, &page)) anyOk = true;
    }
  }
  if (anyOk) OnUpdate(nullptr, 0, nullptr);
}
