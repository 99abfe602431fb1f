// ide_listctrl.cpp - the host's report list: callback cells, column sorting, saved layouts.
#include "ide_listctrl.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <strings.h>

#include "afx_app.h"

CIdeData IdeData;

namespace {
std::vector<CIdeListCtrl*>& Lists() {
  static std::vector<CIdeListCtrl*> lists;
  return lists;
}

std::vector<int> ParseInts(const std::string& text) {
  std::vector<int> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(std::atoi(text.substr(at, end - at).c_str()));
    at = end + 1;
  }
  return out;
}

std::string JoinInts(const std::vector<int>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(values[i]);
  }
  return out;
}
}  // namespace

CIdeListCtrl::CIdeListCtrl() { Lists().push_back(this); }

CIdeListCtrl::~CIdeListCtrl() {
  auto& lists = Lists();
  lists.erase(std::remove(lists.begin(), lists.end(), this), lists.end());
}

const MessageMap* CIdeListCtrl::ClassMessageMap() {
  static const MessageMap map(CWnd::ClassMessageMap(), {
      Message(WM_KEYDOWN, &CIdeListCtrl::OnKeyDownMessage),
  });
  return &map;
}
const MessageMap* CIdeListCtrl::GetMessageMap() const { return ClassMessageMap(); }

LRESULT CIdeListCtrl::OnKeyDownMessage(WPARAM key, LPARAM flags) {
  // Ctrl+C is the application's Copy, which copies the selected rows.
  if (key == 'C' && (flags & 2) != 0) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 1), 0);
    return 0;
  }
  if (key != VK_F5) return Default();
  NotifyParent(IDE_LVN_RELOAD);
  return 0;
}

void CIdeListCtrl::RefreshAllLists() {
  for (CIdeListCtrl* list : std::vector<CIdeListCtrl*>(Lists()))
    if (list->IsCreated()) list->NotifyParent(IDE_LVN_HOSTREFRESH);
}

void CIdeListCtrl::RegisterGetColFunction(void* context, IdeGetColFunction function) {
  m_pColContext = context;
  m_pfnGetCol = function;
}

bool CIdeListCtrl::GetCallbackCell(int row, int subItem, CString* text, IdeSortKey* sortKey, bool* hasKey) const {
  *hasKey = false;
  if (!m_pfnGetCol || row < 0 || row >= GetItemCount()) return false;
  int entry = static_cast<int>(GetItemData(row));
  // A key column writes the key; two different presets tell "written" from "left alone".
  constexpr IdeSortKey kPresetA = -9223372036854770001LL;
  constexpr IdeSortKey kPresetB = 9223372036854770001LL;
  IdeSortKey key = kPresetA;
  if (!m_pfnGetCol(m_pColContext, entry, subItem, text, &key)) return false;
  if (key == kPresetA) {
    CString again;
    IdeSortKey second = kPresetB;
    m_pfnGetCol(m_pColContext, entry, subItem, &again, &second);
    if (second == kPresetB) return true;
    key = second;
  }
  *hasKey = true;
  *sortKey = key;
  return true;
}

CString CIdeListCtrl::GetDisplayText(int row, int column) const {
  if (!m_pfnGetCol) return GetItemText(row, column);
  CString text;
  IdeSortKey key = 0;
  bool hasKey = false;
  GetCallbackCell(row, GetColumnSubItem(column), &text, &key, &hasKey);
  return text;
}

void CIdeListCtrl::AppendRowText(int row, std::string* out) const {
  if (!m_pfnGetCol) {
    CListCtrl::AppendRowText(row, out);
    return;
  }
  // One call of the owner per cell: the filter needs the text, not the sort key.
  int entry = static_cast<int>(GetItemData(row));
  CString text;
  for (int c = 0; c < GetColumnCount(); ++c) {
    IdeSortKey key = 0;
    text.Empty();
    if (m_pfnGetCol(m_pColContext, entry, GetColumnSubItem(c), &text, &key)) *out += text.str();
    *out += '\x1f';
  }
}

void CIdeListCtrl::SetSortColumn(int subItem) {
  if (subItem == m_nSortColumn) {
    m_bSortAscending = !m_bSortAscending;
  } else {
    m_nSortColumn = subItem;
    m_bSortAscending = true;
  }
  ApplySort();
}

void CIdeListCtrl::RegisterGetRowKeyFunction(void* context, IdeGetRowKeyFunction function) {
  m_pKeyContext = context;
  m_pfnGetRowKey = function;
}

bool CIdeListCtrl::RowKey(int row, CString* key) const {
  return m_pfnGetRowKey && m_pfnGetRowKey(m_pKeyContext, static_cast<int>(GetItemData(row)), key);
}

bool CIdeListCtrl::DeleteAllItems() {
  m_place = Place();
  if (m_pfnGetRowKey) {
    m_place.pending = true;
    CString key;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
      if (RowKey(row, &key)) m_place.selected.insert(key.str());
    m_place.focusedRow = GetNextItem(-1, LVNI_FOCUSED);
    if (m_place.focusedRow >= 0 && !RowKey(m_place.focusedRow, &m_place.focused)) m_place.focusedRow = -1;
  }
  return CListCtrl::DeleteAllItems();
}

void CIdeListCtrl::Refresh() {
  ApplySort();
  RestorePlace();
}

void CIdeListCtrl::RestorePlace() {
  if (!m_place.pending) return;
  Place place = std::move(m_place);
  m_place = Place();
  int focus = -1;
  CString key;
  for (int row = 0; row < GetItemCount(); ++row) {
    if (!RowKey(row, &key)) continue;
    if (place.selected.count(key.str()))
      SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    if (place.focusedRow >= 0 && focus < 0 && key == place.focused) focus = row;
  }
  if (focus < 0 && place.focusedRow >= 0 && GetItemCount() > 0) focus = std::min(place.focusedRow, GetItemCount() - 1);
  if (focus >= 0) SetItemState(focus, LVIS_FOCUSED, LVIS_FOCUSED);
}

bool CIdeListCtrl::DeleteColumn(int index) {
  int subItem = GetColumnSubItem(index);
  if (!CListCtrl::DeleteColumn(index)) return false;
  // Other columns are other entries: nothing of the rows' place carries over.
  m_place = Place();
  if (subItem == m_nSortColumn) {
    m_nSortColumn = -1;
    m_bSortAscending = true;
  }
  return true;
}

void CIdeListCtrl::ApplySort() {
  if (m_nSortColumn < 0 || GetItemCount() < 2) return;
  int column = -1;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (GetColumnSubItem(i) == m_nSortColumn) column = i;
  if (column < 0) return;
  struct SortCell {
    bool hasKey = false;
    IdeSortKey key = 0;
    std::string text;
  };
  std::vector<SortCell> cells(static_cast<std::size_t>(GetItemCount()));
  for (int row = 0; row < GetItemCount(); ++row) {
    SortCell& c = cells[static_cast<std::size_t>(row)];
    CString text;
    IdeSortKey key = 0;
    bool hasKey = false;
    if (m_pfnGetCol) {
      if (GetCallbackCell(row, m_nSortColumn, &text, &key, &hasKey)) c.text = std::move(text.str());
    } else {
      c.text = GetItemText(row, column).str();
    }
    c.hasKey = hasKey;
    c.key = key;
  }
  auto less = [&](int a, int b) {
    const SortCell& x = cells[static_cast<std::size_t>(a)];
    const SortCell& y = cells[static_cast<std::size_t>(b)];
    if (x.hasKey || y.hasKey) {
      if (x.hasKey != y.hasKey) return !x.hasKey;  // cells without a value come first
      return x.key < y.key;
    }
    return strcasecmp(x.text.c_str(), y.text.c_str()) < 0;
  };
  std::vector<int> order(cells.size());
  std::iota(order.begin(), order.end(), 0);
  if (m_bSortAscending) {
    std::stable_sort(order.begin(), order.end(), less);
  } else {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
  }
  ReorderRows(order);
}

bool CIdeListCtrl::SaveSettings(const char* section, const char* key) {
  CWinApp* app = AfxGetApp();
  if (!app || !section || !key || !*key) return false;
  std::vector<int> widths;
  for (int i = 0; i < GetColumnCount(); ++i) widths.push_back(GetColumnWidth(i));
  std::string value = JoinInts(widths) + ";" + JoinInts(GetColumnOrder()) + ";" + std::to_string(m_nSortColumn) +
                      ";" + (m_bSortAscending ? "1" : "0");
  return app->WriteProfileString(section, key, value.c_str());
}

bool CIdeListCtrl::RestoreSettings(const char* section, const char* key) {
  CWinApp* app = AfxGetApp();
  if (!app || !section || !key || !*key) return false;
  std::string value = app->GetProfileString(section, key, "").str();
  if (value.empty()) return false;
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (true) {
    std::size_t end = value.find(';', at);
    parts.push_back(value.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (parts.size() != 4) return false;
  std::vector<int> widths = ParseInts(parts[0]);
  // A layout saved for other columns is not applied.
  if (static_cast<int>(widths.size()) != GetColumnCount()) return false;
  for (int i = 0; i < GetColumnCount(); ++i)
    if (widths[static_cast<std::size_t>(i)] >= 0) SetColumnWidth(i, widths[static_cast<std::size_t>(i)]);
  SetColumnOrder(ParseInts(parts[1]));
  m_nSortColumn = std::atoi(parts[2].c_str());
  m_bSortAscending = parts[3] != "0";
  ApplySort();
  return true;
}
