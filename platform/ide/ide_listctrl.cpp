// ide_listctrl.cpp - the host's report list: callback cells, column sorting, saved layouts.
// SPDX-License-Identifier: Apache-2.0
#include "ide_listctrl.h"

#include <algorithm>
#include <array>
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

// A row and the unsigned key it sorts by.
struct KeyedRow {
  std::uint64_t key;
  int row;
};

// Sorts by key, rows with equal keys in the order they had: a radix sort a byte at a time,
// which passes over the bytes that every key has alike (the high bytes of dates and numbers).
void RadixSortByKey(std::vector<KeyedRow>* rows) {
  const std::size_t n = rows->size();
  if (n < 2) return;
  std::vector<std::array<std::size_t, 256>> counts(8);
  for (auto& c : counts) c.fill(0);
  for (const KeyedRow& r : *rows)
    for (int d = 0; d < 8; ++d) ++counts[static_cast<std::size_t>(d)][(r.key >> (8 * d)) & 0xFF];
  std::vector<KeyedRow> other(n);
  KeyedRow* from = rows->data();
  KeyedRow* to = other.data();
  for (int d = 0; d < 8; ++d) {
    std::array<std::size_t, 256>& count = counts[static_cast<std::size_t>(d)];
    if (count[(from[0].key >> (8 * d)) & 0xFF] == n) continue;
    std::size_t at = 0;
    for (std::size_t& c : count) {
      const std::size_t here = c;
      c = at;
      at += here;
    }
    for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> (8 * d)) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != rows->data()) rows->swap(other);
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

void CIdeListCtrl::RegisterGetSortKeysFunction(void* context, IdeGetSortKeysFunction function) {
  m_pKeysContext = context;
  m_pfnGetSortKeys = function;
}

CString CIdeListCtrl::GetItemText(int row, int column) const {
  CString text;
  if (CallbackText(row, column, &text)) return text;
  return CListCtrl::GetItemText(row, column);
}

bool CIdeListCtrl::CallbackText(int row, int column, CString* text) const {
  if (!m_pfnGetCol || row < 0 || row >= GetItemCount()) return false;
  IdeSortKey key = 0;
  return m_pfnGetCol(m_pColContext, static_cast<int>(GetItemData(row)), GetColumnSubItem(column), text, &key) != 0;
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

void CIdeListCtrl::AppendRowText(int row, std::string* out) const {
  if (!m_pfnGetCol) {
    CListCtrl::AppendRowText(row, out);
    return;
  }
  // One call of the owner per cell: the filter needs the text, not the sort key.
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (!FilterLooksIn(c)) continue;
    *out += GetItemText(row, c).str();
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
  if (place.selected.empty() && place.focusedRow < 0) return;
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
  std::vector<int> order;
  if (!SortOrderByKeys(&order)) SortOrderByTexts(column, &order);
  ReorderRows(order);
}

bool CIdeListCtrl::SortOrderByKeys(std::vector<int>* order) const {
  if (!m_pfnGetSortKeys) return false;
  const int rows = GetItemCount();
  // Rows with a value by their key, in the direction of the sort; rows without one apart.
  std::vector<KeyedRow> valued;
  valued.reserve(static_cast<std::size_t>(rows));
  std::vector<int> noValue;
  // The owner is asked for a block of rows at a time.
  constexpr int kBlock = 1024;
  LPARAM entries[kBlock];
  IdeSortKey keys[kBlock];
  BYTE hasValue[kBlock];
  for (int first = 0; first < rows; first += kBlock) {
    const int count = std::min(kBlock, rows - first);
    for (int i = 0; i < count; ++i) entries[i] = m_rows[static_cast<std::size_t>(first + i)].data;
    if (!m_pfnGetSortKeys(m_pKeysContext, m_nSortColumn, count, entries, keys, hasValue)) return false;
    for (int i = 0; i < count; ++i) {
      if (!hasValue[i]) {
        noValue.push_back(first + i);
        continue;
      }
      // Signed keys as unsigned ones in the same order; a descending sort on the complement.
      std::uint64_t key = static_cast<std::uint64_t>(keys[i]) ^ (std::uint64_t{1} << 63);
      valued.push_back({m_bSortAscending ? key : ~key, first + i});
    }
  }
  RadixSortByKey(&valued);
  // Cells without a value come before every key going up, after them going down.
  order->clear();
  order->reserve(static_cast<std::size_t>(rows));
  if (m_bSortAscending) order->insert(order->end(), noValue.begin(), noValue.end());
  for (const KeyedRow& r : valued) order->push_back(r.row);
  if (!m_bSortAscending) order->insert(order->end(), noValue.begin(), noValue.end());
  return true;
}

void CIdeListCtrl::SortOrderByTexts(int column, std::vector<int>* order) const {
  // Each row's cell is asked for once; an owner without a key function may still give keys.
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
    if (!m_pfnGetCol) {
      c.text = CListCtrl::GetItemText(row, column).str();
    } else if (m_pfnGetSortKeys) {
      if (m_pfnGetCol(m_pColContext, static_cast<int>(GetItemData(row)), m_nSortColumn, &text, &key))
        c.text = std::move(text.str());
    } else if (GetCallbackCell(row, m_nSortColumn, &text, &key, &hasKey)) {
      c.text = std::move(text.str());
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
  order->resize(cells.size());
  std::iota(order->begin(), order->end(), 0);
  if (m_bSortAscending) {
    std::stable_sort(order->begin(), order->end(), less);
  } else {
    std::stable_sort(order->begin(), order->end(), [&](int a, int b) { return less(b, a); });
  }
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
