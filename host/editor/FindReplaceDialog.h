// FindReplaceDialog.h - "Find" and "Replace" for a source window: the dialog stays open while
// the person finds the next match, replaces it, or replaces every match.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_dialog.h"

class SourceView;

enum : UINT {
  IDC_FIND_WHAT = 0x8111,
  IDC_REPLACE_WITH = 0x8112,
  IDC_REPLACE_LABEL = 0x8113,
  IDC_MATCH_CASE = 0x8114,
  IDC_WHOLE_WORD = 0x8115,
  IDC_SEARCH_UP = 0x8116,
  IDC_FIND_NEXT = 0x8117,
  IDC_REPLACE_ONE = 0x8118,
  IDC_REPLACE_ALL = 0x8119,
  IDC_FIND_STATUS = 0x811A,
};

class FindReplaceDialog : public CDialog {
 public:
  FindReplaceDialog(SourceView* view, bool replace);

  const DialogTemplate* FindTemplate() const override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  void OnFindNext();
  void OnReplaceOne();
  void OnReplaceAll();
  void OnUpdateNeedsText(CCmdUI* ui);
  void OnUpdateReplace(CCmdUI* ui);
  const MessageMap* GetMessageMap() const override;

 private:
  bool Read();
  void Say(const std::string& text);

  SourceView* m_view;
  bool m_replace;
  CString m_what;
  CString m_with;
  int m_matchCase = 0;
  int m_wholeWord = 0;
  int m_searchUp = 0;
};
