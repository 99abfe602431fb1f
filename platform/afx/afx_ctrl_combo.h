// afx_ctrl_combo.h - CComboBox: a drop-down list, or a combo box with an edit field; items
// with item data, the current selection, the edit text and its limit, sorting and upper case.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_wnd.h"

// Combo box notifications (WM_COMMAND codes) and answers.
enum : int { CBN_EDITCHANGE = 5, CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9 };
enum : int { CB_ERR = -1, CB_ERRSPACE = -2 };

class CComboBox : public CWnd {
 public:
  // "dropdownlist": the person can only pick an item; otherwise the box has an edit field.
  bool HasEdit() const { return !HasStyleWord("dropdownlist"); }
  bool IsSorted() const { return HasStyleWord("sort"); }
  bool IsUpperCase() const { return HasStyleWord("uppercase"); }

  int GetCount() const { return static_cast<int>(m_items.size()); }
  // Adds an item: at its place by case-insensitive order in a sorted box, else at the end.
  // Returns its index.
  int AddString(const char* text);
  int GetLBText(int index, CString& text) const;  // the length, or CB_ERR
  CString GetLBText(int index) const;
  DWORD GetItemData(int index) const;
  int SetItemData(int index, DWORD data);
  // The first item from after `start` (-1: from the beginning) whose text begins with
  // `prefix`, without regard to case; CB_ERR when none.
  int FindString(int start, const char* prefix) const;
  // The same for the whole text.
  int FindStringExact(int start, const char* text) const;

  int GetCurSel() const { return m_nCurSel; }
  // Selects item `index` (-1 clears the selection); the edit field shows the item's text.
  int SetCurSel(int index);

  // The edit field of a box with one: its limit (0 none) and selection.
  bool LimitText(int limit);
  int GetLimitText() const { return m_nLimit; }
  bool SetEditSel(int start, int end);
  void GetEditSel(int& start, int& end) const {
    start = m_nSelStart;
    end = m_nSelEnd;
  }

  // What a person does: pick an item (CBN_SELCHANGE), or type into the edit field (upper
  // case and the limit apply; CBN_EDITCHANGE). Type answers false without an edit field.
  bool Pick(int index);
  bool Type(const char* text);

  // The edit text, or for a drop-down list the text of the selected item.
  CString GetWindowTextValue() const override;
  // A box with an edit sets its edit text; a drop-down list selects the item of that text.
  void SetWindowText(const char* text) override;

  void InitFromTemplate(const DialogControlTemplate& item) override;
  void AdoptControlState(CWnd& from) override;
  CString DescribeState() const override;

 private:
  struct Item {
    CString text;
    DWORD data = 0;
  };
  bool Valid(int index) const { return index >= 0 && index < GetCount(); }
  std::vector<Item> m_items;
  int m_nCurSel = -1;
  int m_nLimit = 0;
  int m_nSelStart = 0;
  int m_nSelEnd = 0;
};
