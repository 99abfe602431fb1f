// afx_ctrl_list.h - CListCtrl in report form: columns with title, width, alignment and order;
// rows with item data, selected and focused state and the cell texts set on them; the
// selection walk.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "afx_wnd.h"

class ListRowFilter;

using DWORD_PTR = std::uintptr_t;
using POSITION = void*;

enum : DWORD {
  LVS_REPORT = 0x0001,
  LVS_SINGLESEL = 0x0004,
  LVS_SHOWSELALWAYS = 0x0008,
};
// Extended styles.
enum : DWORD { LVS_EX_FULLROWSELECT = 0x00000020 };
enum : UINT { LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_SUBITEM = 0x8 };
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };
enum : UINT { LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8 };
enum : UINT { LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2 };
enum : int { LVNI_ALL = 0, LVNI_FOCUSED = 1, LVNI_SELECTED = 2 };

struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  const char* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
};

struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  const char* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};

// What a list tells its parent about a row or a column (LVN_ITEMCHANGED, LVN_COLUMNCLICK,
// NM_DBLCLK, NM_CLICK, NM_RCLICK).
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  CPoint ptAction;
  LPARAM lParam = 0;
};
using NMITEMACTIVATE = NMLISTVIEW;

// The text of a row inserted with it has none of its own: the list's owner gives the cells
// when they are asked for.
inline const char* const LPSTR_TEXTCALLBACK = reinterpret_cast<const char*>(static_cast<std::intptr_t>(-1));

using PFNLVCOMPARE = int (*)(LPARAM item1, LPARAM item2, LPARAM sortData);

class CListCtrl : public CWnd {
 public:
  CListCtrl();
  ~CListCtrl() override;

  // Creates the control as window kind "listview".
  bool Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  using CWnd::Create;

  // Columns, by index (the order they were inserted in); the display order is separate.
  int InsertColumn(int index, const LVCOLUMN* column);
  int InsertColumn(int index, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  bool DeleteColumn(int index);
  int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
  CString GetColumnTitle(int index) const;
  int GetColumnFormat(int index) const;
  int GetColumnSubItem(int index) const;
  int GetColumnWidth(int index) const;
  bool SetColumnWidth(int index, int width);
  // The display order: element i is the index of the column shown in position i.
  std::vector<int> GetColumnOrder() const { return m_order; }
  bool SetColumnOrder(const std::vector<int>& order);

  // Rows.
  int InsertItem(const LVITEM* item);
  int InsertItem(int index, const char* text);
  int InsertItem(UINT mask, int index, const char* text, UINT state, UINT stateMask, int image, LPARAM data);
  bool DeleteItem(int index);
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(m_rows.size()); }
  bool SetItemText(int row, int column, const char* text);
  // The text set on the cell; empty for a row that has none (a callback row).
  virtual CString GetItemText(int row, int column) const;
  // Off: the observers hear of changes to the rows once, when it is switched on again, so
  // that filling a list of any length is one change for a front end.
  void SetRedraw(bool redraw = true);
  LPARAM GetItemData(int row) const;
  bool SetItemData(int row, LPARAM data);
  // Selected and focused state. `row` -1 sets the state of every row. At most one row is
  // focused: focusing a row takes the focus from the others.
  bool SetItemState(int row, UINT state, UINT mask);
  UINT GetItemState(int row, UINT mask) const;
  int GetSelectedCount() const;
  // The selection walk in row order.
  POSITION GetFirstSelectedItemPosition() const;
  int GetNextSelectedItem(POSITION& pos) const;
  // The next row after `start` (-1: from the top) with all of `flags` (LVNI_SELECTED,
  // LVNI_FOCUSED); -1 when there is none.
  int GetNextItem(int start, int flags) const;

  // A row's rectangle and the row under a client point (for front ends and scripts).
  static int s_headerHeight;
  static int s_rowHeight;
  CRect GetRowRect(int row) const;

  // What a person does, for front ends and scripts. Each activates the view first.
  // Selects exactly `rows` (none: clears the selection); the last one gets the focus.
  void UserSelect(const std::vector<int>& rows);
  // Moves the focus to `row` without changing the selection.
  void UserFocus(int row);
  // A click on `row` (-1: empty space below the rows, the heading) at `clientPoint` (null:
  // inside the row's own rectangle). Left: selects the row alone. Right: keeps a selection
  // that holds the row, else selects it alone; on empty space clears the selection; then
  // NM_RCLICK and, unless the parent answers nonzero, the context menu message with the
  // screen point. Double: selects the row and sends NM_DBLCLK.
  enum class Click { Left, Right, Double };
  void UserClick(int row, Click click, const CPoint* clientPoint = nullptr);
  // A click on the heading of the column with index `column`: LVN_COLUMNCLICK.
  void UserColumnClick(int column);

  // The filter: only the rows whose cells, as shown, hold every word of `text` (case
  // ignored) are shown; an empty text shows every row. `now`: the rows are filtered at once;
  // otherwise StepFilter does it in slices while the last result stays shown. When a result
  // comes, hidden rows lose their selection (commands act on what the person sees) and the
  // list tells its observers (WindowChange::Content). Inserting or deleting a column (another
  // list) clears the filter.
  void SetFilterText(const CString& text, bool now = true);
  CString GetFilterText() const;
  // The columns the filter looks in: by default (-1) every column but those the owner left
  // out (SetColumnSearched: time stamps, say); or the one column of index `column`. Another
  // choice filters the rows again; another list (new columns) starts with the default.
  void SetFilterColumn(int column);
  int GetFilterColumn() const { return m_nFilterColumn; }
  void SetColumnSearched(int column, bool searched);
  bool IsColumnSearched(int column) const;
  bool IsFilterActive() const;
  bool IsFilterPending() const;
  // Filters at most `budget` more rows; true when the result is complete.
  bool StepFilter(int budget);
  // Reads the texts of at most `budget` more rows into the filter's search index ahead of
  // the first filter text (a filter box that gets the focus); true when all are read.
  bool PrepareFilter(int budget);
  // Bytes the filter's search index takes.
  std::size_t FilterIndexBytes() const;
  // The rows shown, in row order: position i shows row GetVisibleRow(i).
  int GetVisibleCount();
  int GetVisibleRow(int position);
  int GetVisiblePosition(int row);  // -1 when the filter hides the row
  // A cell's text as the list shows it (CIdeListCtrl: from its owner's callback).
  virtual CString GetDisplayText(int row, int column) const;

  // Extended styles (LVS_EX_FULLROWSELECT: a click anywhere in a row selects the whole row).
  DWORD GetExtendedStyle() const { return m_dwExStyle; }
  DWORD SetExtendedStyle(DWORD style);

  CString DescribeState() const override;
  // The parent hears of the focus as NM_SETFOCUS.
  void OnSetFocus(CWnd* old);
  // The keyboard's context menu request (Shift+F10, the menu key) names the focused row's
  // place; Enter on the focused row is a double click on it.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

 protected:
  DWORD m_dwExStyle = 0;
  // A row keeps its data and state; the texts set on its cells, when there are any, live in
  // m_texts, so that a list filled with data only holds 16 bytes a row.
  struct Row {
    LPARAM data = 0;
    UINT state = 0;
    UINT texts = 0;  // 1 + the index of the row's cells in m_texts; 0 none
  };
  struct Column {
    CString title;
    int format = LVCFMT_LEFT;
    int width = 0;
    int subItem = 0;
    int textMax = 0;
    bool searched = true;  // by the filter's default
  };
  // Puts the rows in `order` (element i is the old position of the new row i).
  void ReorderRows(const std::vector<int>& order);
  const Row* RowAt(int row) const;
  // The observers hear that the rows or their selection changed (later, while redrawing is off).
  void ContentChanged();
  void SelectionChanged();
  static std::string CellOf(const std::string& cells, int column);
  static void SetCell(std::string* cells, int column, const char* text);
  static void InsertCell(std::string* cells, int column);
  static void RemoveCell(std::string* cells, int column);
  void NotifyItemChanged(int row, UINT oldState, UINT newState);
  // The rows (or their texts) changed: the filter looks at them again.
  void FilterRowsChanged();
  void ColumnsChanged();
  // The texts of a row's cells as shown, each followed by '\x1f', for the filter's index.
  virtual void AppendRowText(int row, std::string* out) const;
  // Whether the filter looks in the cells of `column` now.
  bool FilterLooksIn(int column) const;

  std::vector<Column> m_columns;
  std::vector<int> m_order;
  std::vector<Row> m_rows;
  // The cell texts, each ended by '\0', in column index order, of the rows that have some.
  std::vector<std::string> m_texts;
  int m_nNoRedraw = 0;
  bool m_bContentPending = false;
  bool m_bSelectionPending = false;

 private:
  bool EnsureFilterResult();
  void FilterResultCame();
  std::unique_ptr<ListRowFilter> m_filter;
  int m_nFilterColumn = -1;
};
