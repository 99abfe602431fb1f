// ImsDetailView.cpp - the detail list of the location window: columns per category, filling
// the list from the category's entries, cell texts, the empty-view text, help answers and the
// list's context menus.
#include "ImsDetailView.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <locale.h>

#include "ImsDoc.h"
#include "ImsView.h"
#include "QvImsFrg.h"
#include "resource.h"

CImsDetailView* g_pImsDetailView = nullptr;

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
      Notify(IDE_LVN_HOSTREFRESH, IDC_IMS_LIST, &CImsDetailView::OnReloadList),
      Message(WM_COMMANDHELP, &CImsDetailView::OnCommandHelp),
      Message(WM_HELPHITTEST, &CImsDetailView::OnHelpHitTest),
      Command(ID_IMS_NEXT_PANE, &CImsDetailView::OnNextPane),
  });
  return &map;
}

// ---- column tables ----

namespace {
template <class Entry>
const Entry& As(const void* e) {
  return *static_cast<const Entry*>(e);
}

ImsFieldValue Text(const CString& s) {
  ImsFieldValue v;
  v.text = &s;
  return v;
}
ImsFieldValue Number(LONG n) {
  ImsFieldValue v;
  v.number = n;
  return v;
}
ImsFieldValue Time(const FILETIME& t) {
  ImsFieldValue v;
  v.time = t;
  return v;
}
// The name and the location number lead every entry type.
template <class Entry>
ImsFieldValue Name(const void* e) {
  return Text(As<Entry>(e).m_strName);
}
template <class Entry>
ImsFieldValue Location(const void* e) {
  return Number(As<Entry>(e).m_nLocation);
}

const ImsColumnDesc kDbdGenColumns[] = {
    {"DBD Name", 100, ColumnText, &Name<DbdGenEntry>},
    {"Last Gen", 160, ColumnDateTime, [](const void* e) { return Time(As<DbdGenEntry>(e).m_ftLastGen); }},
    {"Location", 300, ColumnLocation, &Location<DbdGenEntry>},
};

const ImsColumnDesc kMfsGenColumns[] = {
    {"MOD Name", 100, ColumnText, &Name<MfsGenEntry>},
    {"MOD Length", 80, ColumnNumber, [](const void* e) { return Number(As<MfsGenEntry>(e).m_nModLength); }},
    {"MID Length", 80, ColumnNumber, [](const void* e) { return Number(As<MfsGenEntry>(e).m_nMidLength); }},
    {"Last Gen", 160, ColumnDateTime, [](const void* e) { return Time(As<MfsGenEntry>(e).m_ftLastGen); }},
    {"Location", 300, ColumnLocation, &Location<MfsGenEntry>},
};

const ImsColumnDesc kPsbGenColumns[] = {
    {"PSB Name", 100, ColumnText, &Name<PsbGenEntry>},
    {"Last Gen", 160, ColumnDateTime, [](const void* e) { return Time(As<PsbGenEntry>(e).m_ftLastGen); }},
    {"Location", 300, ColumnLocation, &Location<PsbGenEntry>},
};

const ImsColumnDesc kTransactionColumns[] = {
    {"Prog Type", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strProgramType); }},
    {"Tran Name", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strTransactionName); }},
    {"PSB Name", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strPsbName); }},
    {"Prog Name", 80, ColumnText, [](const void* e) { return Text(As<TransactionEntry>(e).m_strProgramName); }},
    {"SPA Size", 60, ColumnNumber, [](const void* e) { return Number(As<TransactionEntry>(e).m_nSpaSize); }},
    {"Proc Lim Count", 100, ColumnNumber,
     [](const void* e) { return Number(As<TransactionEntry>(e).m_nProcessingLimit); }},
    {"Max Seg No", 80, ColumnNumber, [](const void* e) { return Number(As<TransactionEntry>(e).m_nMaxSegmentNumber); }},
    {"Last Gen", 160, ColumnDateTime, [](const void* e) { return Time(As<TransactionEntry>(e).m_ftLastGen); }},
    {"Location", 300, ColumnLocation, &Location<TransactionEntry>},
};

const ImsColumnDesc kPrinterColumns[] = {
    {"Name", 120, ColumnText, &Name<PrinterEntry>},
    {"Type", 120, ColumnText, [](const void* e) { return Text(As<PrinterEntry>(e).m_strType); }},
    {"Last Gen", 160, ColumnDateTime, [](const void* e) { return Time(As<PrinterEntry>(e).m_ftLastGen); }},
    {"Location", 300, ColumnLocation, &Location<PrinterEntry>},
};

const ImsColumnDesc kDatabaseColumns[] = {
    {"DBD Name", 100, ColumnText, &Name<DatabaseEntry>},
    {"Type", 60, ColumnText, [](const void* e) { return Text(As<DatabaseEntry>(e).m_strType); }},
    {"Key Compress", 100, ColumnText, [](const void* e) { return Text(As<DatabaseEntry>(e).m_strKeyCompression); }},
    {"Data Compress", 100, ColumnText,
     [](const void* e) { return Text(As<DatabaseEntry>(e).m_strDataCompression); }},
    {"DB Format", 120, ColumnText, [](const void* e) { return Text(As<DatabaseEntry>(e).m_strFormat); }},
    {"Last Gen", 160, ColumnDateTime, [](const void* e) { return Time(As<DatabaseEntry>(e).m_ftLastGen); }},
    {"Location", 300, ColumnLocation, &Location<DatabaseEntry>},
};

template <std::size_t N>
const ImsColumnDesc* Table(const ImsColumnDesc (&table)[N], int* count) {
  *count = static_cast<int>(N);
  return table;
}

// Profile keys of the column layouts, by category.
const char* SettingsKeyOf(UINT category) {
  switch (category) {
    case IMS_CAT_DBD_GENS: return "ImsDBDView";
    case IMS_CAT_MFS_GENS: return "ImsMFSView";
    case IMS_CAT_PSB_GENS: return "ImsPSBView";
    case IMS_CAT_TRANSACTION: return "ImsTransView";
    case IMS_CAT_PRINTER: return "ImsTermView";
    case IMS_CAT_DATABASE: return "ImsDatabaseView";
    default: return "";
  }
}

// The user's date and time format (LC_TIME of the environment; the C format without one).
locale_t UserTimeLocale() {
  static locale_t locale = [] {
    locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffset = 11644473600LL;

// The stored time is already local: it is shown with the calendar fields it holds.
void FormatLocalFileTime(const FILETIME& ft, CString& text, LONG* sortKey) {
  std::uint64_t ticks = (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  std::int64_t seconds = static_cast<std::int64_t>(ticks / 10000000ULL) - kFileTimeEpochOffset;
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  char buf[128] = "";
  if (gmtime_r(&t, &tm)) strftime_l(buf, sizeof buf, "%x %X", &tm, UserTimeLocale());
  text = buf;
  if (sortKey) *sortKey = static_cast<LONG>(seconds);
}
}  // namespace

const ImsColumnDesc* ImsColumnTable(UINT category, int* count) {
  switch (category) {
    case IMS_CAT_DBD_GENS: return Table(kDbdGenColumns, count);
    case IMS_CAT_MFS_GENS: return Table(kMfsGenColumns, count);
    case IMS_CAT_PSB_GENS: return Table(kPsbGenColumns, count);
    case IMS_CAT_TRANSACTION: return Table(kTransactionColumns, count);
    case IMS_CAT_PRINTER: return Table(kPrinterColumns, count);
    case IMS_CAT_DATABASE: return Table(kDatabaseColumns, count);
    default:
      *count = 0;
      return nullptr;
  }
}

// ---- construction ----

CImsDetailView::CImsDetailView() {
  m_strNoView.LoadString(IDS_NO_VIEW);
  m_strNoIms.LoadString(IDS_NO_IMS);
  m_strBuilding.LoadString(IDS_BUILDING);
}

CImsDetailView::~CImsDetailView() {
  if (g_pImsDetailView == this) g_pImsDetailView = nullptr;
}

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
  g_pImsDetailView = this;
  CView::OnInitialUpdate();
}

void CImsDetailView::OnActivateView(bool activate, CView* activated, CView* deactivated) {
  CView::OnActivateView(activate, activated, deactivated);
  if (activate && activated == this) m_list.SetFocus();
}

// ---- state ----

CImsDoc* CImsDetailView::GetImsDoc() const { return dynamic_cast<CImsDoc*>(GetDocument()); }

bool CImsDetailView::IsBuildRunning() const {
  HostBuildService* build = ImsFrg().m_pBuildService;
  return build && build->IsBuilding() != 0;
}

int CImsDetailView::EntryCount(UINT category) const {
  switch (category) {
    case IMS_CAT_DBD_GENS: return m_dbdGens.GetSize();
    case IMS_CAT_MFS_GENS: return m_mfsGens.GetSize();
    case IMS_CAT_PSB_GENS: return m_psbGens.GetSize();
    case IMS_CAT_TRANSACTION: return m_transactions.GetSize();
    case IMS_CAT_PRINTER: return m_printers.GetSize();
    case IMS_CAT_DATABASE: return m_databases.GetSize();
    default: return 0;
  }
}

void* CImsDetailView::EntryAt(UINT category, int index) {
  if (index < 0 || index >= EntryCount(category)) return nullptr;
  switch (category) {
    case IMS_CAT_DBD_GENS: return &m_dbdGens[index];
    case IMS_CAT_MFS_GENS: return &m_mfsGens[index];
    case IMS_CAT_PSB_GENS: return &m_psbGens[index];
    case IMS_CAT_TRANSACTION: return &m_transactions[index];
    case IMS_CAT_PRINTER: return &m_printers[index];
    case IMS_CAT_DATABASE: return &m_databases[index];
    default: return nullptr;
  }
}

void* CImsDetailView::GetEntry(int row) {
  if (row < 0 || row >= m_list.GetItemCount() || !IsListCategory(m_nCategory)) return nullptr;
  return EntryAt(m_nCategory, static_cast<int>(m_list.GetItemData(row)));
}

bool CImsDetailView::CanAddEntry() {
  return !IsBuildRunning() && m_locationWritable.GetSize() >= 1 && m_locationWritable[0] == 1;
}

const CString& CImsDetailView::CurrentText() const {
  if (!ImsFrg().g_bLocationLoaded) return m_strNoIms;
  if (IsBuildRunning()) return m_strBuilding;
  return m_strNoView;
}

// ---- category change and reload ----

void CImsDetailView::OnUpdate(CView*, LPARAM, CObject*) {
  CQvImsFrg& frg = ImsFrg();
  if (!frg.g_bLocationLoaded) m_nCategory = IMS_CAT_SYSTEM;
  CWaitCursor wait;
  m_list.DeleteAllItems();
  if (m_nRequestedCategory != m_nCategory) {
    ClearColumns();
    SelectCategory(m_nRequestedCategory);
  }
  m_bShowText = FALSE;
  if (IsListCategory(m_nCategory)) {
    if (frg.m_pImsService && frg.m_pImsService->QueryStatus() >= 0) LoadCategory();
    m_list.ShowWindow(SW_SHOW);
    FillList();
    m_list.Refresh();
  } else {
    m_bShowText = TRUE;
    m_list.ShowWindow(SW_HIDE);
  }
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
    m_list.InsertColumn(i, &column);
  }
  RestoreColumnSettings();
}

CString CImsDetailView::GetSettingsKey() const { return SettingsKeyOf(m_nCategory); }

void CImsDetailView::SaveColumnSettings() {
  CString key = GetSettingsKey();
  if (!key.IsEmpty()) m_list.SaveSettings("ImsView", key);
}

void CImsDetailView::RestoreColumnSettings() {
  CString key = GetSettingsKey();
  if (!key.IsEmpty()) m_list.RestoreSettings("ImsView", key);
}

void CImsDetailView::FillList() {
  int columns = 0;
  ImsColumnTable(m_nCategory, &columns);
  int count = EntryCount(m_nCategory);
  CString text;
  for (int i = 0; i < count; ++i) {
    m_list.InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, i);
    for (int j = 0; j < columns; ++j) {
      text.Empty();
      if (GetCellText(i, j, text, nullptr, nullptr)) m_list.SetItemText(i, j, text);
    }
  }
}

// ---- cells ----

bool CImsDetailView::GetCellText(int entry, int column, CString& text, int* kind, LONG* sortKey) {
  if (!IsListCategory(m_nCategory)) return false;
  int count = 0;
  const ImsColumnDesc* table = ImsColumnTable(m_nCategory, &count);
  const void* e = EntryAt(m_nCategory, entry);
  if (!e || column < 0 || column >= count) return false;
  const ImsColumnDesc& d = table[column];
  ImsFieldValue v = d.source(e);
  switch (d.kind) {
    case ColumnText:
      text = v.text ? *v.text : CString();
      break;
    case ColumnNumber:
      if (v.number == -1) return false;
      text.Format("%ld", static_cast<long>(v.number));
      if (sortKey) *sortKey = v.number;
      break;
    case ColumnDateTime:
      if (v.time.dwLowDateTime == 0xFFFFFFFFu) return false;
      if (v.time.dwLowDateTime == 0 && v.time.dwHighDateTime == 0) {
        text.Empty();
        if (sortKey) *sortKey = 0;
      } else {
        FormatLocalFileTime(v.time, text, sortKey);
      }
      break;
    case ColumnLocation: {
      if (v.number == -1) return false;
      CImsDoc* doc = GetImsDoc();
      if (!doc || v.number < 1 || v.number > doc->m_locations.GetSize()) return false;
      text = doc->m_locations[static_cast<int>(v.number) - 1];
      break;
    }
    default:
      return false;
  }
  if (kind) *kind = d.kind;
  return true;
}

BOOL CImsDetailView::GetColumnTextCallback(void* context, int entry, int column, CString* text, LONG* sortKey) {
  auto* view = static_cast<CImsDetailView*>(context);
  if (!view || !text) return FALSE;
  if (column == -1) column = 0;
  return view->GetCellText(entry, column, *text, nullptr, sortKey) ? TRUE : FALSE;
}

// ---- drawing and help ----

void CImsDetailView::OnDraw(CDC* dc) {
  if (!m_bShowText && ImsFrg().g_bLocationLoaded) return;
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
  return (m_bShowText || !ImsFrg().g_bLocationLoaded) ? 1 : 0;
}

LRESULT CImsDetailView::OnHelpHitTest(WPARAM, LPARAM) {
  return (m_bShowText || !ImsFrg().g_bLocationLoaded) ? 0x20000 + IDC_IMS_LIST : 0;
}

// ---- list notifications and commands ----

void CImsDetailView::RouteCommand(UINT id) {
  CWnd* target = GetParentFrame();
  if (!target) target = this;
  // A double click runs its command without asking the command's enable rule.
  target->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

void CImsDetailView::OnDblClkList(NMHDR*, LRESULT* result) {
  switch (m_nCategory) {
    case IMS_CAT_DBD_GENS:
    case IMS_CAT_PSB_GENS:
      RouteCommand(ID_IMS_SHOW_DETAILS);
      break;
    case IMS_CAT_TRANSACTION:
    case IMS_CAT_DATABASE:
      RouteCommand(ID_IMS_PROPERTIES);
      break;
    default:
      break;
  }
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

void CImsDetailView::OnNextPane() {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(g_pImsTreeView);
}

void CImsDetailView::OnContextMenu(CWnd*, CPoint point) {
  if (point.x == -1 && point.y == -1) {
    CRect rect;
    GetWindowRect(&rect);
    point = rect.TopLeft();
  }
  int first = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (!IsListCategory(m_nCategory)) return;
  CMenu* popup = nullptr;
  if (first < 0) {
    bool gens = m_nCategory == IMS_CAT_DBD_GENS || m_nCategory == IMS_CAT_MFS_GENS || m_nCategory == IMS_CAT_PSB_GENS;
    popup = (gens ? m_menuNoItemGens : m_menuNoItemRest).GetSubMenu(0);
  } else {
    switch (m_nCategory) {
      case IMS_CAT_DBD_GENS:
        // Reloaded each time, so that items removed for an earlier menu come back.
        m_menuItemDbd.DestroyMenu();
        m_menuItemDbd.LoadMenu(IDR_MENU_ITEM_DBD);
        popup = m_menuItemDbd.GetSubMenu(0);
        if (popup && m_list.GetSelectedCount() > 1) popup->RemoveMenu(ID_IMS_DBD_MAP, MF_BYCOMMAND);
        if (popup && !ImsFrg().m_pImsService) popup->RemoveMenu(ID_IMS_PROPERTIES, MF_BYCOMMAND);
        break;
      case IMS_CAT_PSB_GENS:
        m_menuItemPsb.DestroyMenu();
        m_menuItemPsb.LoadMenu(IDR_MENU_ITEM_PSB);
        popup = m_menuItemPsb.GetSubMenu(0);
        if (popup && m_list.GetSelectedCount() > 1) popup->RemoveMenu(ID_IMS_VERIFY_PSB, MF_BYCOMMAND);
        break;
      case IMS_CAT_MFS_GENS:
        popup = m_menuItemMfs.GetSubMenu(0);
        break;
      case IMS_CAT_PRINTER:
        popup = m_menuItemPrinter.GetSubMenu(0);
        break;
      default:
        popup = m_menuItemRest.GetSubMenu(0);
        break;
    }
  }
  if (popup) popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParentFrame());
}
