// ide_listctrl.h - CIdeListCtrl, the host's report list: cell texts and sort keys from a
// callback, sorting by a column, column layouts kept in the host profile, reload requests;
// and IdeData, the data block the host shares with its plug-ins (the UI font).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "afx_ctrl_list.h"
#include "afx_frame.h"

// What the host shares with plug-ins.
struct CIdeData {
  CFont m_fontUI;  // the font of the host's windows
};
extern CIdeData IdeData;

// The key a number or date cell sorts by: 64 bits, so that a date sorts by its full value.
using IdeSortKey = std::int64_t;

// Fills `text` (and, for number and date columns, `sortKey`) for entry `entry` of the list's
// owner and column `column`; nonzero when the cell has a value.
using IdeGetColFunction = BOOL (*)(void* context, int entry, int column, CString* text, IdeSortKey* sortKey);

// Fills the sort keys of column `column` for `count` of the owner's entries: keys[i] for
// entries[i], and hasValue[i] nonzero when that cell has a value (a cell without one sorts
// before every key). FALSE, with nothing filled, when the column sorts by its text. The keys
// are those the text function gives with the texts.
using IdeGetSortKeysFunction = BOOL (*)(void* context, int column, int count, const LPARAM* entries,
                                        IdeSortKey* keys, BYTE* hasValue);

// Names the owner's entry `entry` so that a reload finds it again; nonzero with `key` filled.
using IdeGetRowKeyFunction = BOOL (*)(void* context, int entry, CString* key);

// Notifications a list sends its parent: F5 in the list, and the host asking for a refresh.
enum : int { IDE_LVN_RELOAD = -1700, IDE_LVN_HOSTREFRESH = -1701 };

class CIdeListCtrl : public CListCtrl {
 public:
  CIdeListCtrl();
  ~CIdeListCtrl() override;

  // Re-applies the current sort (after the owner has filled the rows), then the place the
  // rows had before the last DeleteAllItems: the same entries selected and focused when
  // they are still there; a focused entry that is gone leaves the focus on the row that
  // took its position.
  virtual void Refresh();
  // Deletes every row, remembering the place for Refresh (with a row key function).
  bool DeleteAllItems();

  // Rows without texts of their own (inserted with data only, or with LPSTR_TEXTCALLBACK)
  // show what the owner's function gives for their item data.
  void RegisterGetColFunction(void* context, IdeGetColFunction function);
  // With it, a number or date column sorts on the keys alone, without making any text.
  void RegisterGetSortKeysFunction(void* context, IdeGetSortKeysFunction function);
  void RegisterGetRowKeyFunction(void* context, IdeGetRowKeyFunction function);
  // Sorts by the column with sub-item `subItem`; asking for the sort column again reverses
  // the order. Number and date columns sort by their keys, text columns by their text.
  void SetSortColumn(int subItem);
  int GetSortColumn() const { return m_nSortColumn; }
  bool IsSortAscending() const { return m_bSortAscending; }

  // Deleting the sort column leaves the list unsorted.
  bool DeleteColumn(int index);

  // Column widths, display order and the sort column, kept in the host profile.
  bool SaveSettings(const char* section, const char* key);
  bool RestoreSettings(const char* section, const char* key);

  // A cell as the owner's callback gives it; false when it has no value (or no callback).
  bool GetCallbackCell(int row, int subItem, CString* text, IdeSortKey* sortKey, bool* hasKey) const;
  // With a callback the cells (shown, filtered, copied) are the owner's entries', and a row
  // needs no texts of its own; a cell the owner gives no value shows the text set on it.
  CString GetItemText(int row, int column) const override;

  // The host asks every list to reload (IDE_LVN_HOSTREFRESH to each list's parent).
  static void RefreshAllLists();

  LRESULT OnKeyDownMessage(WPARAM key, LPARAM flags);
  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

 protected:
  void AppendRowText(int row, std::string* out) const override;

 private:
  void ApplySort();
  // The order of the rows sorted by the current column; false when it cannot sort by keys.
  bool SortOrderByKeys(std::vector<int>* order) const;
  void SortOrderByTexts(int column, std::vector<int>* order) const;
  // The owner's text for the row's entry and the column's sub-item (one call); false when
  // there is no callback or it gives the cell no value.
  bool CallbackText(int row, int column, CString* text) const;

  bool RowKey(int row, CString* key) const;
  void RestorePlace();

  void* m_pColContext = nullptr;
  IdeGetColFunction m_pfnGetCol = nullptr;
  void* m_pKeysContext = nullptr;
  IdeGetSortKeysFunction m_pfnGetSortKeys = nullptr;
  void* m_pKeyContext = nullptr;
  IdeGetRowKeyFunction m_pfnGetRowKey = nullptr;
  // The place the rows had when they were deleted, until Refresh puts it back.
  struct Place {
    bool pending = false;
    std::unordered_set<std::string> selected;
    CString focused;
    int focusedRow = -1;
  } m_place;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
};
