// afx_ctrl_edit.h - CEdit: a dialog's edit control with its text, selection and caret, input
// limit and the template's input rules (read-only, digits only, upper case).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_wnd.h"

class CEdit : public CWnd {
 public:
  // The text a person may type: 0 means no limit.
  void SetLimitText(int limit);
  void LimitText(int limit = 0) { SetLimitText(limit); }
  int GetLimitText() const { return m_nLimit; }

  bool IsReadOnly() const { return m_bReadOnly; }
  bool SetReadOnly(bool readOnly = true);
  bool IsDigitsOnly() const { return HasStyleWord("number"); }
  bool IsUpperCase() const { return HasStyleWord("uppercase"); }
  bool IsMultiLine() const { return HasStyleWord("multiline"); }

  // The selection as character positions; start == end is the caret. -1 as end means the end
  // of the text; SetSel(-1, ...) removes the selection and leaves the caret where it is.
  void SetSel(int start, int end, bool noScroll = false);
  void GetSel(int& start, int& end) const {
    start = m_nSelStart;
    end = m_nSelEnd;
  }
  // Replaces the selection with `text` (the caret goes after it), keeping within the limit.
  void ReplaceSel(const char* text, bool canUndo = false);
  void Clear() { ReplaceSel(""); }

  // What a person does: typing replaces the selection, following the input rules (upper
  // case, digits only, the limit, read-only) and telling the parent (EN_CHANGE). `Type`
  // answers false when nothing could be typed because the edit is read-only.
  bool Type(const char* text);
  // Selects everything and types `text` over it.
  bool TypeOver(const char* text);

  // Program text changes keep the selection inside the new text.
  void SetWindowText(const char* text) override;

  void InitFromTemplate(const DialogControlTemplate& item) override;
  void AdoptControlState(CWnd& from) override;
  CString DescribeState() const override;

 private:
  CString Filtered(const char* text, int room) const;
  void Clamp();
  int m_nLimit = 0;
  bool m_bReadOnly = false;
  int m_nSelStart = 0;
  int m_nSelEnd = 0;
};
