// ImsDetailViewCommands.cpp - the commands of the detail list and the rule that enables each:
// delete and reorganize entries, show the generation details of a DBD or PSB, and start the
// DBD map, PSB verify and zero load utilities on a generated DBD or PSB.
// SPDX-License-Identifier: Apache-2.0
#include <cstring>
#include <vector>

#include "CatalogGateway.h"
#include "CatalogMessages.h"
#include "CatalogRecords.h"
#include "DBDDetailsDlg.h"
#include "EjectKeyword.h"
#include "IMSDBDMapDlg.h"
#include "ImsDetailView.h"
#include "PSBDetailsDlg.h"
#include "QvImsFrg.h"
#include "ide_app.h"
#include "resource.h"

// Each command sits beside its enable rule. Add New Entry, Properties and Copy Entry open
// the entry sheets (ImsDetailViewSheets.cpp); zero load has no rule: it is always enabled.
const MessageMap* CImsDetailView::CommandMessageMap() {
  // Built on the first call and kept from then on; GetMessageMap links it to the view's window
  // messages and notifications.
  static const MessageMap map(CView::ClassMessageMap(), {
      Command(ID_IMS_ADD_NEW, &CImsDetailView::OnAddNewEntry),
      UpdateCommand(ID_IMS_ADD_NEW, &CImsDetailView::OnUpdateAddNewEntry),
      Command(ID_IMS_PROPERTIES, &CImsDetailView::OnProperties),
      UpdateCommand(ID_IMS_PROPERTIES, &CImsDetailView::OnUpdateProperties),
      Command(ID_IMS_DELETE, &CImsDetailView::OnDelete),
      UpdateCommand(ID_IMS_DELETE, &CImsDetailView::OnUpdateDelete),
      Command(ID_IMS_REORGANIZE, &CImsDetailView::OnReorganize),
      UpdateCommand(ID_IMS_REORGANIZE, &CImsDetailView::OnUpdateReorganize),
      Command(ID_IMS_SHOW_DETAILS, &CImsDetailView::OnShowEntryDetails),
      UpdateCommand(ID_IMS_SHOW_DETAILS, &CImsDetailView::OnUpdateNoBuild),
      Command(ID_IMS_COPY_ENTRY, &CImsDetailView::OnCopyEntry),
      UpdateCommand(ID_IMS_COPY_ENTRY, &CImsDetailView::OnUpdateCopyEntry),
      Command(ID_IMS_DBD_MAP, &CImsDetailView::OnDbdMap),
      UpdateCommand(ID_IMS_DBD_MAP, &CImsDetailView::OnUpdateNoBuild),
      Command(ID_IMS_VERIFY_PSB, &CImsDetailView::OnVerifyPsb),
      UpdateCommand(ID_IMS_VERIFY_PSB, &CImsDetailView::OnUpdateNoBuild),
      Command(ID_IMS_ZERO_LOAD, &CImsDetailView::OnZeroLoad),
  });
  return &map;
}

namespace {
// The selected rows in list order.
std::vector<int> SelectedRows(CListCtrl& list) {
  // Starting from -1 includes row 0, and the search ends when GetNextItem returns a negative row.
  // The rows are copied out first, so callers can work through them without depending on the live
  // selection.
  std::vector<int> rows;
  for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
    rows.push_back(row);
  return rows;
}

}  // namespace

bool CImsDetailView::GetEntryHead(int row, ImsEntryHead* head) {
  bool found = false;
  VisitListCategory(m_nCategory, [&](auto traits) {
    using Entry = typename decltype(traits)::Entry;
    // The visitor supplies the entry type of the current category, so the type test in GetEntryAs
    // passes and null can only mean that the row has no entry. In that case head is left
    // untouched.
    if (Entry* entry = GetEntryAs<Entry>(row)) {
      head->key = traits.Key(*entry);
      head->location = entry->m_nLocation;
      head->writable = entry->m_bWritable;
      found = true;
    }
  });
  return found;
}

bool CImsDetailView::IsEntryWritable(int row) {
  ImsEntryHead head;
  // A row without an entry counts as not writable.
  return GetEntryHead(row, &head) && head.writable != 0;
}

// With nothing selected, GetNextItem gives -1 and GetEntryAs turns that into null. It also gives
// null when the current category holds another entry type, which lets callers use this as a test
// of the category. Name and location are written only on success.
template <class Entry>
bool CImsDetailView::FirstSelected(CString* name, LONG* location) {
  Entry* entry = GetEntryAs<Entry>(m_list.GetNextItem(-1, LVNI_SELECTED));
  if (!entry) return false;
  *name = entry->m_strName;
  *location = entry->m_nLocation;
  return true;
}

void CImsDetailView::ShowCatalogFailure(const CString& entry, const char* action, WORD location, DWORD status,
                                        const CatalogRequest& request) {
  AppMessageBox(CatalogFailureText(entry, action, location, status, request), MB_OK | MB_ICONEXCLAMATION, 0);
}

// ---- enable rules ----

void CImsDetailView::OnUpdateNoBuild(CCmdUI* pCmdUI) { pCmdUI->Enable(!IsBuildRunning()); }

void CImsDetailView::OnUpdateDelete(CCmdUI* pCmdUI) {
  // One entry that cannot be written disables the command for the whole selection. With no
  // selection the loop never runs, so the command stays enabled unless a build is running, and
  // OnDelete then merely reloads the list.
  bool enable = !IsBuildRunning();
  for (int row : SelectedRows(m_list))
    if (enable && !IsEntryWritable(row)) enable = false;
  pCmdUI->Enable(enable);
}

void CImsDetailView::OnUpdateReorganize(CCmdUI* pCmdUI) {
  // The row must be both focused and selected. If the focus has moved to an unselected row, the
  // result is -1 and the command is disabled.
  int row = m_list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
  pCmdUI->Enable(!IsBuildRunning() && IsGensCategory(m_nCategory) && row >= 0 && IsEntryWritable(row));
}

// ---- catalog changes ----

void CImsDetailView::OnDelete() {
  const std::vector<int> rows = SelectedRows(m_list);
  // A delete cannot be taken back: one entry goes at the key, as the person sees it selected;
  // more than one (a Shift+click too far, Ctrl+A) is asked about first.
  if (rows.size() > 1) {
    CString pattern, text;
    pattern.LoadString(IDS_DELETE_SEVERAL);
    text.Format(pattern, static_cast<int>(rows.size()));
    if (AppMessageBox(text, MB_YESNO | MB_ICONQUESTION, 0) != IDYES) return;
  }
  CWaitCursor wait;
  UINT category = m_nCategory;
  for (int row : rows) {
    ImsEntryHead head;
    if (!GetEntryHead(row, &head)) continue;
    const WORD location = static_cast<WORD>(head.location);
    CatalogLock lock(ImsFrg().OpenLocation());
    CatalogRequest request;
    std::memset(&request, ' ', sizeof request);
    // Each failure says which entry, where and why; the other entries are deleted all the same.
    const DWORD open = lock.OpenForUpdate(&request, category, location, 0) & 0xFFFF;
    if (open != 0) {
      ShowCatalogFailure(head.key, "deleted", location, open, request);
      continue;
    }
    if (!lock.GetUnique(&request, category, head.key) || !lock.DeleteRecord(&request, category))
      ShowCatalogFailure(head.key, "deleted", location, CatalogStatus(request), request);
    lock.CloseFile(&request, category);
  }
  OnUpdate(nullptr, 0, nullptr);
}

void CImsDetailView::OnReorganize() {
  if (!IsGensCategory(m_nCategory)) return;
  int row = m_list.GetNextItem(-1, LVNI_FOCUSED | LVNI_SELECTED);
  ImsEntryHead head;
  if (row < 0 || !GetEntryHead(row, &head)) return;
  CatalogLock lock(ImsFrg().OpenLocation());
  CatalogRequest request;
  std::memset(&request, ' ', sizeof request);
  bool done;
  {
    CWaitCursor wait;
    done = lock.ReorganizeFile(&request, m_nCategory, static_cast<WORD>(head.location)) != 0;
  }
  // A reorganization that did not happen is worth knowing: the file stays as it was.
  if (!done)
    ShowCatalogFailure(FindImsCategory(m_nCategory)->fileTitle, "reorganized", static_cast<WORD>(head.location),
                       CatalogStatus(request), request);
}

// ---- details and utilities ----

void CImsDetailView::OnShowEntryDetails() {
  CString name;
  LONG location = 0;
  if (FirstSelected<DbdGenEntry>(&name, &location)) {
    CDBDDetailsDlg dialog(nullptr, name, static_cast<WORD>(location));
    dialog.DoModal();
  } else if (FirstSelected<PsbGenEntry>(&name, &location)) {
    CPSBDetailsDlg dialog(nullptr, name, static_cast<WORD>(location));
    dialog.DoModal();
  } else if (FirstSelected<MfsGenEntry>(&name, &location)) {
    // The catalog keeps a format's names and lengths only: its screen is shown beside the
    // source that defines it, which the host finds and opens.
    if (CIdeApp* app = IdeGetApp()) app->OpenDocument(CString("MFS ") + name + ".VoVIZUZ");
  }
}

void CImsDetailView::OnDbdMap() {
  CString name;
  LONG location = 0;
  if (!FirstSelected<DbdGenEntry>(&name, &location)) return;
  CIMSDBDMapDlg dialog(nullptr);
  dialog.m_strDatabaseName = name;
  // The dialog opens with the choices last confirmed in this view, which start as 2, 2, 2, 2, 0.
  // They are copied back only after OK, so cancelling keeps the earlier ones.
  for (int i = 0; i < 5; ++i) dialog.m_nSelections[i] = m_dbdMapSettings[i];
  if (dialog.DoModal() != IDOK) return;
  for (int i = 0; i < 5; ++i) m_dbdMapSettings[i] = dialog.m_nSelections[i];
  // The location goes in as a number: a DBD named ORDERS from location 2 gives text that starts
  // with "ORDERS ECHO(MSGS,4,50)" and ends with "IMSLIBNO(2) imsdev". The strings are passed
  // through c_str() because a variadic format needs plain character pointers.
  CString arguments;
  arguments.Format("%s ECHO(MSGS,4,50) WIDTH(%s) VERTSPACES(%s) HORZSPACES(%s) %s TOPBLANKS(%s) IMSLIBNO(%d) imsdev",
                   name.c_str(), dialog.m_strWidth.c_str(), dialog.m_strVertSpaces.c_str(),
                   dialog.m_strHorzSpaces.c_str(), EjectKeyword(dialog.m_nEject), dialog.m_strTopBlanks.c_str(),
                   static_cast<int>(location));
  ImsFrg().LaunchProgram("DBDMAP", arguments);
}

void CImsDetailView::OnVerifyPsb() {
  CString name;
  LONG location = 0;
  // Leaves quietly unless the current category is the PSB one and a row is selected.
  if (!FirstSelected<PsbGenEntry>(&name, &location)) return;
  CString arguments;
  // For a PSB named PAYROLL from location 1 this gives "PAYROLL ECHO(MSGS,4,50) IMSLIBNO(1)
  // imsdev".
  arguments.Format("%s ECHO(MSGS,4,50) IMSLIBNO(%d) imsdev", name.c_str(), static_cast<int>(location));
  ImsFrg().LaunchProgram("PSBVERIFY", arguments);
}

void CImsDetailView::OnZeroLoad() {
  CString name;
  LONG location = 0;
  // As the command is never disabled, this test is what stops it when no DBD entry is selected.
  if (!FirstSelected<DbdGenEntry>(&name, &location)) return;
  // A DBD named ORDERS gives the arguments "ORDERS imsdev".
  ImsFrg().LaunchProgram("ZEROLOAD", name + " imsdev");
}
