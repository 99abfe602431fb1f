// afx_ctrl_list.cpp - the report list control model.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_list.h"

#include <algorithm>
#include <numeric>

#include "afx_frame.h"
#include "afx_frontend.h"
#include "afx_list_filter.h"

int CListCtrl::s_headerHeight = 20;
int CListCtrl::s_rowHeight = 16;

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

bool CListCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create("listview", "", style, rect, parent, id);
}

const MessageMap* CListCtrl::ClassMessageMap() {
  static const MessageMap map(CWnd::ClassMessageMap(), {
      WmSetFocus(&CListCtrl::OnSetFocus),
  });
  return &map;
}
const MessageMap* CListCtrl::GetMessageMap() const { return ClassMessageMap(); }

void CListCtrl::OnSetFocus(CWnd*) { NotifyParent(NM_SETFOCUS); }

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  DWORD old = m_dwExStyle;
  m_dwExStyle = style;
  if (old != style) AfxNotifyWindowChanged(this, WindowChange::Style);
  return old;
}

// ---- cells ----

std::string CListCtrl::CellOf(const std::string& cells, int column) {
  std::size_t at = 0;
  for (int i = 0; i < column; ++i) {
    std::size_t end = cells.find('\0', at);
    if (end == std::string::npos) return {};
    at = end + 1;
  }
  if (at >= cells.size()) return {};
  std::size_t end = cells.find('\0', at);
  return cells.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

namespace {
std::vector<std::string> SplitCells(const std::string& cells) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < cells.size()) {
    std::size_t end = cells.find('\0', at);
    if (end == std::string::npos) end = cells.size();
    out.push_back(cells.substr(at, end - at));
    at = end + 1;
  }
  return out;
}
std::string JoinCells(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    out += p;
    out += '\0';
  }
  return out;
}
}  // namespace

void CListCtrl::SetCell(std::string* cells, int column, const char* text) {
  // Cells are ended by '\0': a text keeps what comes before an embedded one.
  const char* value = text ? text : "";
  std::size_t at = 0;
  for (int i = 0; i < column; ++i) {
    std::size_t end = cells->find('\0', at);
    if (end == std::string::npos) {
      // Missing cells before this one are empty.
      cells->append(static_cast<std::size_t>(column - i), '\0');
      cells->append(value);
      cells->push_back('\0');
      return;
    }
    at = end + 1;
  }
  if (at >= cells->size()) {
    cells->append(value);
    cells->push_back('\0');
    return;
  }
  std::size_t end = cells->find('\0', at);
  cells->replace(at, end - at, value);
}

void CListCtrl::InsertCell(std::string* cells, int column) {
  if (cells->empty()) return;
  auto parts = SplitCells(*cells);
  if (static_cast<int>(parts.size()) < column) return;
  parts.insert(parts.begin() + column, std::string());
  *cells = JoinCells(parts);
}

void CListCtrl::RemoveCell(std::string* cells, int column) {
  auto parts = SplitCells(*cells);
  if (static_cast<int>(parts.size()) <= column) return;
  parts.erase(parts.begin() + column);
  *cells = JoinCells(parts);
}

// ---- columns ----

int CListCtrl::InsertColumn(int index, const LVCOLUMN* column) {
  if (!column || index < 0) return -1;
  index = std::min(index, GetColumnCount());
  Column c;
  if (column->mask & LVCF_TEXT) c.title = column->pszText;
  if (column->mask & LVCF_FMT) c.format = column->fmt & 3;
  c.width = (column->mask & LVCF_WIDTH) ? column->cx : 100;
  c.subItem = (column->mask & LVCF_SUBITEM) ? column->iSubItem : index;
  c.textMax = column->cchTextMax;
  m_columns.insert(m_columns.begin() + index, c);
  for (int& o : m_order)
    if (o >= index) ++o;
  m_order.insert(m_order.begin() + std::min<std::size_t>(static_cast<std::size_t>(index), m_order.size()), index);
  for (std::string& cells : m_texts) InsertCell(&cells, index);
  ColumnsChanged();
  ContentChanged();
  return index;
}

int CListCtrl::InsertColumn(int index, const char* heading, int format, int width, int subItem) {
  LVCOLUMN c;
  c.mask = LVCF_TEXT | LVCF_FMT;
  c.pszText = heading;
  c.fmt = format;
  if (width >= 0) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (subItem >= 0) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = subItem;
  }
  return InsertColumn(index, &c);
}

bool CListCtrl::DeleteColumn(int index) {
  if (index < 0 || index >= GetColumnCount()) return false;
  m_columns.erase(m_columns.begin() + index);
  m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
  for (int& o : m_order)
    if (o > index) --o;
  for (std::string& cells : m_texts) RemoveCell(&cells, index);
  ColumnsChanged();
  ContentChanged();
  return true;
}

CString CListCtrl::GetColumnTitle(int index) const {
  return index >= 0 && index < GetColumnCount() ? m_columns[static_cast<std::size_t>(index)].title : CString();
}
int CListCtrl::GetColumnFormat(int index) const {
  return index >= 0 && index < GetColumnCount() ? m_columns[static_cast<std::size_t>(index)].format : LVCFMT_LEFT;
}
int CListCtrl::GetColumnSubItem(int index) const {
  return index >= 0 && index < GetColumnCount() ? m_columns[static_cast<std::size_t>(index)].subItem : -1;
}
int CListCtrl::GetColumnWidth(int index) const {
  return index >= 0 && index < GetColumnCount() ? m_columns[static_cast<std::size_t>(index)].width : 0;
}

bool CListCtrl::SetColumnWidth(int index, int width) {
  if (index < 0 || index >= GetColumnCount() || width < 0) return false;
  m_columns[static_cast<std::size_t>(index)].width = width;
  ContentChanged();
  return true;
}

bool CListCtrl::SetColumnOrder(const std::vector<int>& order) {
  if (static_cast<int>(order.size()) != GetColumnCount()) return false;
  std::vector<int> check = order;
  std::sort(check.begin(), check.end());
  for (int i = 0; i < static_cast<int>(check.size()); ++i)
    if (check[static_cast<std::size_t>(i)] != i) return false;
  m_order = order;
  ContentChanged();
  return true;
}

// ---- rows ----

const CListCtrl::Row* CListCtrl::RowAt(int row) const {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  return &m_rows[static_cast<std::size_t>(row)];
}

void CListCtrl::SetRedraw(bool redraw) {
  if (!redraw) {
    ++m_nNoRedraw;
    return;
  }
  if (m_nNoRedraw == 0 || --m_nNoRedraw > 0) return;
  if (m_bContentPending) AfxNotifyWindowChanged(this, WindowChange::Content);
  if (m_bSelectionPending) AfxNotifyWindowChanged(this, WindowChange::Selection);
  m_bContentPending = m_bSelectionPending = false;
}

void CListCtrl::ContentChanged() {
  if (m_nNoRedraw > 0) m_bContentPending = true;
  else AfxNotifyWindowChanged(this, WindowChange::Content);
}

void CListCtrl::SelectionChanged() {
  if (m_nNoRedraw > 0) m_bSelectionPending = true;
  else AfxNotifyWindowChanged(this, WindowChange::Selection);
}

int CListCtrl::InsertItem(const LVITEM* item) {
  if (!item || item->iItem < 0) return -1;
  int at = std::min(item->iItem, GetItemCount());
  Row r;
  if (item->mask & LVIF_PARAM) r.data = item->lParam;
  if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACK) {
    m_texts.emplace_back();
    SetCell(&m_texts.back(), 0, item->pszText);
    r.texts = static_cast<UINT>(m_texts.size());
  }
  // Rows go at the end when a list is filled: no rows move then.
  if (at == GetItemCount()) m_rows.push_back(r);
  else m_rows.insert(m_rows.begin() + at, r);
  FilterRowsChanged();
  if (item->mask & LVIF_STATE) SetItemState(at, item->state, item->stateMask);
  ContentChanged();
  return at;
}

int CListCtrl::InsertItem(int index, const char* text) {
  LVITEM item;
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = text;
  return InsertItem(&item);
}

int CListCtrl::InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image, LPARAM data) {
  LVITEM item;
  item.mask = mask;
  item.iItem = index;
  item.pszText = text;
  item.state = state;
  item.stateMask = stateMask;
  item.iImage = image;
  item.lParam = data;
  return InsertItem(&item);
}

bool CListCtrl::DeleteItem(int index) {
  const Row* r = RowAt(index);
  if (!r) return false;
  // Its texts' place stays, empty: the other rows keep pointing at theirs.
  if (r->texts) std::string().swap(m_texts[r->texts - 1]);
  m_rows.erase(m_rows.begin() + index);
  FilterRowsChanged();
  ContentChanged();
  return true;
}

bool CListCtrl::DeleteAllItems() {
  std::vector<Row>().swap(m_rows);
  std::vector<std::string>().swap(m_texts);
  FilterRowsChanged();
  ContentChanged();
  return true;
}

bool CListCtrl::SetItemText(int row, int column, const char* text) {
  if (!RowAt(row) || column < 0 || column >= std::max(GetColumnCount(), 1)) return false;
  Row& r = m_rows[static_cast<std::size_t>(row)];
  if (!r.texts) {
    m_texts.emplace_back();
    r.texts = static_cast<UINT>(m_texts.size());
  }
  SetCell(&m_texts[r.texts - 1], column, text);
  FilterRowsChanged();
  ContentChanged();
  return true;
}

CString CListCtrl::GetItemText(int row, int column) const {
  const Row* r = RowAt(row);
  return r && r->texts ? CString(CellOf(m_texts[r->texts - 1], column)) : CString();
}

LPARAM CListCtrl::GetItemData(int row) const {
  const Row* r = RowAt(row);
  return r ? r->data : 0;
}

bool CListCtrl::SetItemData(int row, LPARAM data) {
  if (!RowAt(row)) return false;
  m_rows[static_cast<std::size_t>(row)].data = data;
  return true;
}

void CListCtrl::NotifyItemChanged(int row, UINT oldState, UINT newState) {
  NMLISTVIEW nm;
  nm.iItem = row;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = LVIF_STATE;
  nm.lParam = GetItemData(row);
  NotifyParent(LVN_ITEMCHANGED, &nm.hdr);
}

bool CListCtrl::SetItemState(int row, UINT state, UINT mask) {
  mask &= LVIS_FOCUSED | LVIS_SELECTED;
  if (row != -1 && !RowAt(row)) return false;
  if (row != -1 && (mask & LVIS_SELECTED) && (GetStyle() & LVS_SINGLESEL) && (state & LVIS_SELECTED))
    SetItemState(-1, 0, LVIS_SELECTED);
  if (row != -1 && (mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
    for (int i = 0; i < GetItemCount(); ++i)
      if (i != row && (m_rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)) {
        UINT old = m_rows[static_cast<std::size_t>(i)].state;
        m_rows[static_cast<std::size_t>(i)].state &= ~LVIS_FOCUSED;
        NotifyItemChanged(i, old, m_rows[static_cast<std::size_t>(i)].state);
      }
  }
  bool changed = false;
  int first = row == -1 ? 0 : row;
  int last = row == -1 ? GetItemCount() - 1 : row;
  for (int i = first; i <= last; ++i) {
    Row& r = m_rows[static_cast<std::size_t>(i)];
    UINT old = r.state;
    UINT next = (old & ~mask) | (state & mask);
    // Setting the focus on every row at once would leave several focused rows.
    if (row == -1 && (next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) next &= ~LVIS_FOCUSED;
    if (next == old) continue;
    r.state = next;
    changed = true;
    NotifyItemChanged(i, old, next);
  }
  if (changed) SelectionChanged();
  return true;
}

UINT CListCtrl::GetItemState(int row, UINT mask) const {
  const Row* r = RowAt(row);
  return r ? (r->state & mask) : 0;
}

int CListCtrl::GetSelectedCount() const {
  int n = 0;
  for (const Row& r : m_rows)
    if (r.state & LVIS_SELECTED) ++n;
  return n;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int first = GetNextItem(-1, LVNI_SELECTED);
  return first < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(first) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int row = static_cast<int>(reinterpret_cast<std::uintptr_t>(pos)) - 1;
  int next = GetNextItem(row, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<std::uintptr_t>(next) + 1);
  return row;
}

int CListCtrl::GetNextItem(int start, int flags) const {
  UINT want = ((flags & LVNI_SELECTED) ? LVIS_SELECTED : 0u) | ((flags & LVNI_FOCUSED) ? LVIS_FOCUSED : 0u);
  for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
    if ((m_rows[static_cast<std::size_t>(i)].state & want) == want) return i;
  return -1;
}

void CListCtrl::ReorderRows(const std::vector<int>& order) {
  std::vector<Row> sorted;
  sorted.reserve(m_rows.size());
  for (int from : order) sorted.push_back(m_rows[static_cast<std::size_t>(from)]);
  m_rows = std::move(sorted);
  if (m_filter) m_filter->RowsReordered(order);
  ContentChanged();
}

// ---- filter ----

void CListCtrl::FilterRowsChanged() {
  if (m_filter) m_filter->RowsChanged();
}

void CListCtrl::ColumnsChanged() {
  // Other columns make another list (a new category): its filter starts empty.
  m_nFilterColumn = -1;
  if (!m_filter) return;
  m_filter->SetText({});
  m_filter->RowsChanged();
}

CString CListCtrl::GetDisplayText(int row, int column) const { return GetItemText(row, column); }

bool CListCtrl::FilterLooksIn(int column) const {
  return m_nFilterColumn < 0 ? IsColumnSearched(column) : column == m_nFilterColumn;
}

bool CListCtrl::IsColumnSearched(int column) const {
  return column >= 0 && column < GetColumnCount() && m_columns[static_cast<std::size_t>(column)].searched;
}

void CListCtrl::SetColumnSearched(int column, bool searched) {
  if (column < 0 || column >= GetColumnCount()) return;
  m_columns[static_cast<std::size_t>(column)].searched = searched;
  FilterRowsChanged();
}

void CListCtrl::SetFilterColumn(int column) {
  if (column >= GetColumnCount()) column = -1;
  if (column < -1) column = -1;
  if (column == m_nFilterColumn) return;
  m_nFilterColumn = column;
  if (!m_filter) return;
  // The index holds the texts of the columns looked in: it is read again.
  m_filter->RowsChanged();
  if (m_filter->Active()) StepFilter(0);
}

void CListCtrl::AppendRowText(int row, std::string* out) const {
  for (int c = 0; c < GetColumnCount(); ++c) {
    if (!FilterLooksIn(c)) continue;
    *out += GetDisplayText(row, c).str();
    *out += '\x1f';
  }
}

void CListCtrl::SetFilterText(const CString& text, bool now) {
  if (!m_filter) {
    if (text.IsEmpty()) return;
    m_filter = std::make_unique<ListRowFilter>();
  }
  bool wasCurrent = m_filter->Current() && m_filter->Text() == text.str();
  m_filter->SetText(text.str());
  if (wasCurrent) return;
  if (now) StepFilter(0);
}

CString CListCtrl::GetFilterText() const { return m_filter ? CString(m_filter->Text()) : CString(); }
bool CListCtrl::IsFilterActive() const { return m_filter && m_filter->Active(); }
bool CListCtrl::IsFilterPending() const { return m_filter && !m_filter->Current(); }

bool CListCtrl::StepFilter(int budget) {
  if (!m_filter || m_filter->Current()) return true;
  bool done = m_filter->Step(GetItemCount(), [this](int row, std::string* out) { AppendRowText(row, out); }, budget);
  if (done) FilterResultCame();
  return done;
}

bool CListCtrl::PrepareFilter(int budget) {
  if (!m_filter) m_filter = std::make_unique<ListRowFilter>();
  return m_filter->Prepare(GetItemCount(), [this](int row, std::string* out) { AppendRowText(row, out); }, budget);
}

std::size_t CListCtrl::FilterIndexBytes() const { return m_filter ? m_filter->IndexBytes() : 0; }

void CListCtrl::FilterResultCame() {
  // What the filter hides cannot stay selected: a command would act on rows out of sight.
  if (IsFilterActive())
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
      if (m_filter->PositionOf(row) < 0) SetItemState(row, 0, LVIS_SELECTED);
  ContentChanged();
}

bool CListCtrl::EnsureFilterResult() {
  if (!IsFilterActive()) return false;
  // Rows changed since the last result: it is made again now (a refilter under way for a new
  // text keeps showing the last result meanwhile).
  if (!m_filter->HasResult()) {
    m_filter->Step(GetItemCount(), [this](int row, std::string* out) { AppendRowText(row, out); }, 0);
    FilterResultCame();
  }
  return IsFilterActive();
}

int CListCtrl::GetVisibleCount() {
  if (!EnsureFilterResult()) return GetItemCount();
  return static_cast<int>(m_filter->Visible().size());
}

int CListCtrl::GetVisibleRow(int position) {
  if (!EnsureFilterResult()) return position >= 0 && position < GetItemCount() ? position : -1;
  const auto& visible = m_filter->Visible();
  return position >= 0 && position < static_cast<int>(visible.size()) ? visible[static_cast<std::size_t>(position)] : -1;
}

int CListCtrl::GetVisiblePosition(int row) {
  if (!EnsureFilterResult()) return row >= 0 && row < GetItemCount() ? row : -1;
  return m_filter->PositionOf(row);
}

CRect CListCtrl::GetRowRect(int row) const {
  CRect client;
  GetClientRect(&client);
  int top = s_headerHeight + row * s_rowHeight;
  return CRect(0, top, std::max(client.Width(), 1), top + s_rowHeight);
}

CString CListCtrl::DescribeState() const {
  CString s;
  s.Format("columns=%d rows=%d selected=%d", GetColumnCount(), GetItemCount(), GetSelectedCount());
  if (IsFilterActive()) s += CString(" filter=\"" + m_filter->Text() + "\" shown=" + std::to_string(m_filter->Visible().size()));
  if (m_dwExStyle & LVS_EX_FULLROWSELECT) s += " fullrow";
  return s;
}

void CListCtrl::UserSelect(const std::vector<int>& rows) {
  AfxMouseActivate(this);
  SetItemState(-1, 0, LVIS_SELECTED);
  for (int row : rows) SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  if (!rows.empty()) SetItemState(rows.back(), LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListCtrl::UserFocus(int row) {
  AfxMouseActivate(this);
  SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListCtrl::UserClick(int row, Click click, const CPoint* clientPoint) {
  AfxMouseActivate(this);
  bool onRow = RowAt(row) != nullptr;
  if (!onRow) {
    row = -1;
    SetItemState(-1, 0, LVIS_SELECTED);
  } else if (click != Click::Right || !GetItemState(row, LVIS_SELECTED)) {
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else {
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
  }
  CRect rect = onRow ? GetRowRect(row) : GetRowRect(GetItemCount());
  NMITEMACTIVATE nm;
  nm.iItem = row;
  nm.ptAction = clientPoint ? *clientPoint : CPoint(rect.left + 4, rect.top + 4);
  int code = click == Click::Left ? NM_CLICK : click == Click::Right ? NM_RCLICK : NM_DBLCLK;
  if (NotifyParent(code, &nm.hdr) != 0 || click != Click::Right) return;
  CPoint screen = nm.ptAction;
  ClientToScreen(&screen);
  SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(this), PackPoint(screen));
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  int focused = GetNextItem(-1, LVNI_FOCUSED);
  if (message == WM_CONTEXTMENU && UnpackPoint(lParam) == CPoint(-1, -1) && focused >= 0) {
    // From the keyboard: the menu belongs at the focused row, not at the corner of the window.
    CRect rect = GetRowRect(focused);
    CPoint screen(rect.left + 4, rect.top + rect.Height() / 2);
    ClientToScreen(&screen);
    return CWnd::DefWindowProc(message, wParam, PackPoint(screen));
  }
  if (message == WM_KEYDOWN && wParam == VK_RETURN && focused >= 0) {
    UserClick(focused, Click::Double);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

void CListCtrl::UserColumnClick(int column) {
  if (column < 0 || column >= GetColumnCount()) return;
  AfxMouseActivate(this);
  NMLISTVIEW nm;
  nm.iItem = -1;
  nm.iSubItem = GetColumnSubItem(column);
  NotifyParent(LVN_COLUMNCLICK, &nm.hdr);
}
