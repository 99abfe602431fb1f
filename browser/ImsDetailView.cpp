// ImsDetailView.cpp - the detail list of the location window: columns per category, filling
// the list from the category's entries, cell texts, the empty-view text, help answers and the
// list's context menus.
// SPDX-License-Identifier: Apache-2.0
#include "ImsDetailView.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "ImsDoc.h"
#include "ImsTimeText.h"
#include "ImsView.h"
#include "QvImsFrg.h"
#include "resource.h"


const CRuntimeClass CImsDetailView::classCImsDetailView =
    MakeRuntimeClass<CImsDetailView>("CImsDetailView", &CView::classCView, true);
static RuntimeClassRegistration s_regImsDetailView(&CImsDetailView::classCImsDetailView);
const CRuntimeClass* CImsDetailView::GetRuntimeClass() const { return &classCImsDetailView; }

const MessageMap* CImsDetailView::GetMessageMap() const {
  // The entry commands and their enable rules come first (ImsDetailViewCommands.cpp).
  static const MessageMap map(CImsDetailView::CommandMessageMap(), {
      WmCreate(&CImsDetailView::OnCreate),
      WmSize(&CImsDetailView::OnSize),
      WmDestroy(&CImsDetailView::OnDestroy),
      WmSetFocus(&CImsDetailView::OnSetFocus),
      WmContextMenu(&CImsDetailView::OnContextMenu),
      Notify(NM_DBLCLK, IDC_IMS_LIST, &CImsDetailView::OnDblClkList),
      Notify(LVN_COLUMNCLICK, IDC_IMS_LIST, &CImsDetailView::OnColumnClickList),
      Notify(IDE_LVN_RELOAD, IDC_IMS_LIST, &CImsDetailView::OnReloadList),
      Notify(IDE_LVN_HOSTREFRESH, IDC_IMS_LIST, &CImsDetailView::OnHostRefresh),
      Message(WM_COMMANDHELP, &CImsDetailView::OnCommandHelp),
      Message(WM_HELPHITTEST, &CImsDetailView::OnHelpHitTest),
      Command(ID_IMS_NEXT_PANE, &CImsDetailView::OnNextPane),
  });
  return &map;
}

// ---- columns ----

const ImsColumnDesc* ImsColumnTable(UINT category, int* count) {
  ImsColumnTableRef table{nullptr, 0};
  VisitListCategory(category, [&](auto traits) { table = traits.Columns(); });
  *count = table.count;
  return table.columns;
}

// ---- construction ----

CImsDetailView::CImsDetailView() {
  m_strNoView.LoadString(IDS_NO_VIEW);
  m_strNoIms.LoadString(IDS_NO_IMS);
  m_strBuilding.LoadString(IDS_BUILDING);
}

CImsDetailView::~CImsDetailView() = default;

int CImsDetailView::OnCreate(CREATESTRUCT* cs) {
  CView::OnCreate(cs);
  m_menuItemDbd.LoadMenu(IDR_MENU_ITEM_DBD);
  m_menuItemPsb.LoadMenu(IDR_MENU_ITEM_PSB);
  m_menuItemMfs.LoadMenu(IDR_MENU_ITEM_MFS);
  m_menuItemRest.LoadMenu(IDR_MENU_ITEM_REST);
  m_menuNoItemGens.LoadMenu(IDR_MENU_NOITEM_GENS);
  m_menuNoItemRest.LoadMenu(IDR_MENU_NOITEM_REST);
  m_menuItemPrinter.LoadMenu(IDR_MENU_ITEM_PRINTER);
  m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 0, 0), this, IDC_IMS_LIST);
  m_list.RegisterGetColFunction(this, &CImsDetailView::GetColumnTextCallback);
  m_list.RegisterGetSortKeysFunction(this, &CImsDetailView::GetSortKeysCallback);
  m_list.RegisterGetRowKeyFunction(this, &CImsDetailView::GetRowKeyCallback);
  m_list.ShowWindow(SW_SHOWNA);
  SelectCategory(0);
  return 0;
}

void CImsDetailView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_list.IsCreated()) m_list.MoveWindow(0, 0, cx, cy, true);
}

void CImsDetailView::OnDestroy() {
  SaveColumnSettings();
  CWnd::OnDestroy();
}

// While the list covers the view, the keyboard goes to the list.
void CImsDetailView::OnSetFocus(CWnd*) {
  if (m_list.IsCreated() && m_list.IsVisibleFlag()) m_list.SetFocus();
}

void CImsDetailView::OnInitialUpdate() {
  CView::OnInitialUpdate();
}

void CImsDetailView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
  CView::OnActivateView(activate, activated, deactivated);
  if (activate && activated == this) m_list.SetFocus();
}

// ---- state ----

CImsDoc* CImsDetailView::GetImsDoc() const { return dynamic_cast<CImsDoc*>(GetDocument()); }

bool CImsDetailView::IsBuildRunning() const {
  HostBuildService* build = ImsFrg().BuildService();
  return build && build->IsBuilding() != 0;
}

int CImsDetailView::EntryCount(UINT category) const {
  int count = 0;
  VisitListCategory(category, [&](auto traits) { count = (this->*traits.kCollection).GetSize(); });
  return count;
}

void* CImsDetailView::EntryAt(UINT category, int index) {
  void* entry = nullptr;
  VisitListCategory(category, [&](auto traits) {
    auto& collection = this->*traits.kCollection;
    if (index >= 0 && index < collection.GetSize()) entry = &collection[index];
  });
  return entry;
}

void* CImsDetailView::GetEntry(int row) {
  if (row < 0 || row >= m_list.GetItemCount() || !IsListCategory(m_nCategory)) return nullptr;
  return EntryAt(m_nCategory, static_cast<int>(m_list.GetItemData(row)));
}

bool CImsDetailView::CanAddEntry() {
  return !IsBuildRunning() && m_locationWritable.GetSize() >= 1 && m_locationWritable[0] == 1;
}

const CString& CImsDetailView::CurrentText() const {
  if (!ImsFrg().ImsUsable()) return m_strNoIms;
  if (IsBuildRunning()) return m_strBuilding;
  return m_strNoView;
}

// ---- category change and reload ----

void CImsDetailView::OnUpdate(CView*, LPARAM hint, CObject* hintObject) {
  if (hint == kHintCategoryChosen)
    if (auto* choice = dynamic_cast<CategoryChoice*>(hintObject)) SetRequestedCategory(choice->category);
  CQvImsFrg& frg = ImsFrg();
  if (!frg.ImsUsable()) m_nCategory = IMS_CAT_SYSTEM;
  CWaitCursor wait;
  // The rows going, the columns, the new rows, their order and their selection are one change
  // of the list for the window.
  m_list.SetRedraw(false);
  m_list.DeleteAllItems();
  if (m_nRequestedCategory != m_nCategory) {
    ClearColumns();
    SelectCategory(m_nRequestedCategory);
  }
  m_bShowText = FALSE;
  if (IsListCategory(m_nCategory)) {
    if (frg.ImsService() && frg.ImsService()->QueryStatus() >= 0) LoadCategory();
    m_list.ShowWindow(SW_SHOW);
    FillList();
    m_list.Refresh();
  } else {
    m_bShowText = TRUE;
    m_list.ShowWindow(SW_HIDE);
  }
  m_list.SetRedraw(true);
  Invalidate();
}

void CImsDetailView::ClearColumns() {
  SaveColumnSettings();
  m_nCategory = 0;
  while (m_list.DeleteColumn(0)) {
  }
}

void CImsDetailView::SelectCategory(UINT category) {
  m_nCategory = category;
  int count = 0;
  const ImsColumnDesc* table = ImsColumnTable(category, &count);
  for (int i = 0; i < count; ++i) {
    const ImsColumnDesc& d = table[i];
    if (d.width == 0) continue;
    LVCOLUMN column;
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = d.kind == ColumnNumber ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = d.width;
    column.pszText = d.title;
    column.cchTextMax = static_cast<int>(std::strlen(d.title));
    column.iSubItem = i;
    const int index = m_list.InsertColumn(i, &column);
    // A word typed into the filter box is a name or a type, hardly a digit of a time stamp.
    if (d.kind == ColumnDateTime) m_list.SetColumnSearched(index, false);
  }
  RestoreColumnSettings();
}

CString CImsDetailView::GetSettingsKey() const {
  const ImsCategory* row = FindImsCategory(m_nCategory);
  return row ? row->settingsKey : "";
}

void CImsDetailView::LoadCategory() {
  CImsDoc* doc = GetImsDoc();
  CImsCatalogLoader(*this).LoadCategory(m_nCategory, doc ? doc->Location() : imsloc::Location());
}

void CImsDetailView::SaveColumnSettings() {
  CString key = GetSettingsKey();
  if (!key.IsEmpty()) m_list.SaveSettings("ImsView", key);
}

void CImsDetailView::RestoreColumnSettings() {
  CString key = GetSettingsKey();
  if (!key.IsEmpty()) m_list.RestoreSettings("ImsView", key);
}

void CImsDetailView::FillList() {
  // A row carries its entry's index only: the list asks GetColumnTextCallback for the cells
  // it shows and GetSortKeysCallback for the keys it sorts by.
  const int count = EntryCount(m_nCategory);
  for (int i = 0; i < count; ++i) m_list.InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, i);
}

// ---- cells ----

bool CImsDetailView::GetCellText(int entry, int column, CString& text, int* kind, IdeSortKey* sortKey) {
  if (!IsListCategory(m_nCategory)) return false;
  int count = 0;
  const ImsColumnDesc* table = ImsColumnTable(m_nCategory, &count);
  const void* e = EntryAt(m_nCategory, entry);
  if (!e || column < 0 || column >= count) return false;
  const ImsColumnDesc& d = table[column];
  ImsFieldValue v = d.source(e);
  IdeSortKey key = 0;
  switch (d.kind) {
    case ColumnText:
      text = CString(v.text);
      break;
    case ColumnNumber: {
      if (!CellSortKey(d, v, &key)) return false;
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, v.number).ptr;
      text = CString(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      if (sortKey) *sortKey = key;
      break;
    }
    case ColumnDateTime:
      if (!CellSortKey(d, v, &key)) return false;
      // The stored time is already local: it is shown with the calendar fields it holds.
      text = FileTimeText(v.time);
      if (sortKey) *sortKey = key;
      break;
    case ColumnLocation: {
      if (v.number == -1) return false;
      CImsDoc* doc = GetImsDoc();
      if (!doc || v.number < 1 || v.number > doc->Location().Count()) return false;
      text = doc->Location().Entries()[static_cast<std::size_t>(v.number - 1)].text.c_str();
      break;
    }
    default:
      return false;
  }
  if (kind) *kind = d.kind;
  return true;
}

BOOL CImsDetailView::GetColumnTextCallback(void* context, int entry, int column, CString* text,
                                             IdeSortKey* sortKey) {
  auto* view = static_cast<CImsDetailView*>(context);
  if (!view || !text) return FALSE;
  if (column == -1) column = 0;
  return view->GetCellText(entry, column, *text, nullptr, sortKey) ? TRUE : FALSE;
}

bool CImsDetailView::CellSortKey(const ImsColumnDesc& column, const ImsFieldValue& value, IdeSortKey* key) {
  if (column.kind == ColumnNumber) {
    *key = value.number;
    return value.number != -1;
  }
  // A date sorts by its whole value (2040 after 2030).
  *key = static_cast<IdeSortKey>(FileTimeValue(value.time));
  return value.time.dwLowDateTime != 0xFFFFFFFFu;
}

BOOL CImsDetailView::GetSortKeysCallback(void* context, int column, int count, const LPARAM* entries,
                                           IdeSortKey* keys, BYTE* hasValue) {
  auto* view = static_cast<CImsDetailView*>(context);
  if (!view) return FALSE;
  if (column == -1) column = 0;
  int columns = 0;
  const ImsColumnDesc* table = ImsColumnTable(view->m_nCategory, &columns);
  if (!table || column < 0 || column >= columns) return FALSE;
  const ImsColumnDesc& d = table[column];
  if (d.kind != ColumnNumber && d.kind != ColumnDateTime) return FALSE;
  // The same keys GetCellText gives, read straight from the entries.
  return VisitListCategory(view->m_nCategory, [&](auto traits) {
    const auto& collection = view->*traits.kCollection;
    for (int i = 0; i < count; ++i) {
      const LPARAM entry = entries[i];
      keys[i] = 0;
      hasValue[i] = 0;
      if (entry < 0 || entry >= collection.GetSize()) continue;
      hasValue[i] = CellSortKey(d, d.source(&collection[static_cast<int>(entry)]), &keys[i]) ? 1 : 0;
    }
  }) ? TRUE : FALSE;
}

BOOL CImsDetailView::GetRowKeyCallback(void* context, int entry, CString* key) {
  auto* view = static_cast<CImsDetailView*>(context);
  if (!view || !key) return FALSE;
  bool named = false;
  VisitListCategory(view->m_nCategory, [&](auto traits) {
    const auto& collection = view->*traits.kCollection;
    if (entry < 0 || entry >= collection.GetSize()) return;
    key->Format("%u %ld ", view->m_nCategory, static_cast<long>(collection[entry].m_nLocation));
    *key += decltype(traits)::Key(collection[entry]);
    named = true;
  });
  return named ? TRUE : FALSE;
}

// ---- drawing and help ----

void CImsDetailView::OnDraw(CDC* dc) {
  if (!m_bShowText && ImsFrg().ImsUsable()) return;
  const CString& text = CurrentText();
  int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&IdeData.m_fontUI);
  CRect client;
  GetClientRect(&client);
  CRect rect = client;
  dc->DrawText(text, &rect, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
  rect.OffsetRect((client.Width() - rect.Width()) / 2, (client.Height() - rect.Height()) / 2);
  dc->DrawText(text, &rect, DT_WORDBREAK | DT_CENTER);
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
}

LRESULT CImsDetailView::OnCommandHelp(WPARAM, LPARAM) {
  return (m_bShowText || !ImsFrg().ImsUsable()) ? 1 : 0;
}

LRESULT CImsDetailView::OnHelpHitTest(WPARAM, LPARAM) {
  return (m_bShowText || !ImsFrg().ImsUsable()) ? 0x20000 + IDC_IMS_LIST : 0;
}

// ---- list notifications and commands ----

void CImsDetailView::RouteCommand(UINT id) {
  CWnd* target = GetParentFrame();
  if (!target) target = this;
  // A double click runs its command without asking the command's enable rule.
  target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

void CImsDetailView::OnDblClkList(NMHDR*, LRESULT* result) {
  const ImsCategory* row = FindImsCategory(m_nCategory);
  if (row && row->doubleClick != 0) RouteCommand(row->doubleClick);
  *result = 0;
}

void CImsDetailView::OnColumnClickList(NMHDR* header, LRESULT* result) {
  auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
  m_list.SetSortColumn(nm->iSubItem);
  *result = 0;
}

void CImsDetailView::OnReloadList(NMHDR*, LRESULT* result) {
  OnUpdate(nullptr, 0, nullptr);
  *result = 0;
}

void CImsDetailView::OnHostRefresh(NMHDR* header, LRESULT* result) {
  // F5 is where a person looks again: a directory removed meanwhile is said, not just missed.
  if (CImsDoc* doc = ImsFrg().LocationDoc()) doc->ReportDirectoriesGone();
  OnReloadList(header, result);
}

void CImsDetailView::OnNextPane() {
  CImsDoc* doc = GetImsDoc();
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(doc ? doc->TreeView() : nullptr);
}

CMenu& CImsDetailView::MenuOf(UINT resource) {
  static constexpr struct {
    UINT resource;
    CMenu CImsDetailView::*menu;
  } kMenus[] = {
      {IDR_MENU_ITEM_DBD, &CImsDetailView::m_menuItemDbd},       {IDR_MENU_ITEM_PSB, &CImsDetailView::m_menuItemPsb},
      {IDR_MENU_ITEM_MFS, &CImsDetailView::m_menuItemMfs},       {IDR_MENU_ITEM_REST, &CImsDetailView::m_menuItemRest},
      {IDR_MENU_NOITEM_GENS, &CImsDetailView::m_menuNoItemGens}, {IDR_MENU_NOITEM_REST, &CImsDetailView::m_menuNoItemRest},
      {IDR_MENU_ITEM_PRINTER, &CImsDetailView::m_menuItemPrinter},
  };
  for (const auto& entry : kMenus)
    if (entry.resource == resource) return this->*entry.menu;
  return m_menuItemRest;
}

void CImsDetailView::OnContextMenu(CWnd*, CPoint point) {
  if (point.x == -1 && point.y == -1) {
    CRect rect;
    GetWindowRect(&rect);
    point = rect.TopLeft();
  }
  int first = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (!IsListCategory(m_nCategory)) return;
  const ImsCategory& row = *FindImsCategory(m_nCategory);
  CMenu* popup = nullptr;
  if (first < 0) {
    popup = MenuOf(row.noItemMenu).GetSubMenu(0);
  } else {
    // Reloaded each time, so that items removed for an earlier menu come back.
    CMenu& menu = MenuOf(row.itemMenu);
    menu.DestroyMenu();
    menu.LoadMenu(row.itemMenu);
    popup = menu.GetSubMenu(0);
    // DBD Map and Verify PSB Entry act on one entry; Edit of a DBD needs the IMS service.
    if (popup && m_list.GetSelectedCount() > 1) popup->RemoveMenu(ID_IMS_DBD_MAP, MF_BYCOMMAND);
    if (popup && m_list.GetSelectedCount() > 1) popup->RemoveMenu(ID_IMS_VERIFY_PSB, MF_BYCOMMAND);
    if (popup && row.editOpensSource && !ImsFrg().ImsService()) popup->RemoveMenu(ID_IMS_PROPERTIES, MF_BYCOMMAND);
  }
  if (popup) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
}
