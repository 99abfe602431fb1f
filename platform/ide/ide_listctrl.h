// ide_listctrl.h - CIdeListCtrl, the host's report list: cell texts and sort keys from a
// callback, sorting by a column, column layouts kept in the host profile, reload requests;
// and IdeData, the data block the host shares with its plug-ins (the UI font).
#pragma once

#include "afx_ctrl_list.h"
#include "afx_frame.h"

// What the host shares with plug-ins.
struct CIdeData {
  CFont m_fontUI;  // the font of the host's windows
};
extern CIdeData IdeData;

// Fills `text` (and, for number and date columns, `sortKey`) for entry `entry` of the list's
// owner and column `column`; nonzero when the cell has a value.
using IdeGetColFunction = BOOL (*)(void* context, int entry, int column, CString* text, LONG* sortKey);

// Notifications a list sends its parent: F5 in the list, and the host asking for a refresh.
enum : int { IDE_LVN_RELOAD = -1700, IDE_LVN_HOSTREFRESH = -1701 };

class CIdeListCtrl : public CListCtrl {
 public:
  CIdeListCtrl();
  ~CIdeListCtrl() override;

  // Re-applies the current sort (after the owner has filled the rows).
  virtual void Refresh();

  void RegisterGetColFunction(void* context, IdeGetColFunction function);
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
  bool GetCallbackCell(int row, int subItem, CString* text, LONG* sortKey, bool* hasKey) const;

  // The host asks every list to reload (IDE_LVN_HOSTREFRESH to each list's parent).
  static void RefreshAllLists();

  LRESULT OnKeyDownMessage(WPARAM key, LPARAM flags);
  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

 private:
  void ApplySort();

  void* m_pColContext = nullptr;
  IdeGetColFunction m_pfnGetCol = nullptr;
  int m_nSortColumn = -1;
  bool m_bSortAscending = true;
};
