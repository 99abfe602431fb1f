// FindReplaceDialog.cpp - the Find and Replace dialogs of the source window.
// SPDX-License-Identifier: Apache-2.0
#include "FindReplaceDialog.h"

#include <string>

#include "SourceView.h"
#include "afx_ddx.h"

namespace {
const DialogTemplate& Template() {
  static const DialogTemplate dialog = [] {
    auto id = [](UINT v) { return std::to_string(v); };
    std::string text = "DIALOG 1 0 0 260 96 \"Replace\"\n"
                       "  CONTROL label 65535 \"Fi&nd what:\" 7 9 52 8\n"
                       "  CONTROL edit " + id(IDC_FIND_WHAT) + " \"\" 62 7 130 12\n"
                       "  CONTROL label " + id(IDC_REPLACE_LABEL) + " \"Re&place with:\" 7 26 52 8\n"
                       "  CONTROL edit " + id(IDC_REPLACE_WITH) + " \"\" 62 24 130 12\n"
                       "  CONTROL checkbox " + id(IDC_MATCH_CASE) + " \"Match &case\" 7 44 110 10\n"
                       "  CONTROL checkbox " + id(IDC_WHOLE_WORD) + " \"Match &whole word only\" 7 57 110 10\n"
                       "  CONTROL checkbox " + id(IDC_SEARCH_UP) + " \"Search &up\" 7 70 110 10\n"
                       "  CONTROL label " + id(IDC_FIND_STATUS) + " \"\" 7 84 185 8\n"
                       "  CONTROL defbutton " + id(IDC_FIND_NEXT) + " \"&Find Next\" 200 7 53 14\n"
                       "  CONTROL button " + id(IDC_REPLACE_ONE) + " \"&Replace\" 200 24 53 14\n"
                       "  CONTROL button " + id(IDC_REPLACE_ALL) + " \"Replace &All\" 200 41 53 14\n"
                       "  CONTROL button 2 \"Close\" 200 58 53 14\n"
                       "END\n";
    return DialogTemplateFromText(text);
  }();
  return dialog;
}
}  // namespace

const MessageMap* FindReplaceDialog::GetMessageMap() const {
  static const MessageMap map(CDialog::ClassMessageMap(), {
      Command(IDC_FIND_NEXT, &FindReplaceDialog::OnFindNext),
      UpdateCommand(IDC_FIND_NEXT, &FindReplaceDialog::OnUpdateNeedsText),
      Command(IDC_REPLACE_ONE, &FindReplaceDialog::OnReplaceOne),
      UpdateCommand(IDC_REPLACE_ONE, &FindReplaceDialog::OnUpdateReplace),
      Command(IDC_REPLACE_ALL, &FindReplaceDialog::OnReplaceAll),
      UpdateCommand(IDC_REPLACE_ALL, &FindReplaceDialog::OnUpdateReplace),
  });
  return &map;
}

FindReplaceDialog::FindReplaceDialog(SourceView* view, bool replace)
    : CDialog(0, nullptr), m_view(view), m_replace(replace) {
  m_what = SourceView::s_findText;
  m_with = SourceView::s_replaceText;
  m_matchCase = SourceView::s_findOptions.matchCase ? 1 : 0;
  m_wholeWord = SourceView::s_findOptions.wholeWord ? 1 : 0;
  m_searchUp = SourceView::s_findOptions.backwards ? 1 : 0;
}

const DialogTemplate* FindReplaceDialog::FindTemplate() const { return &Template(); }

BOOL FindReplaceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_replace ? "Replace" : "Find");
  if (!m_replace)
    for (UINT id : {IDC_REPLACE_LABEL, IDC_REPLACE_WITH, IDC_REPLACE_ONE, IDC_REPLACE_ALL})
      if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  return TRUE;
}

void FindReplaceDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_FIND_WHAT, m_what);
  DDX_Text(pDX, IDC_REPLACE_WITH, m_with);
  DDX_Check(pDX, IDC_MATCH_CASE, m_matchCase);
  DDX_Check(pDX, IDC_WHOLE_WORD, m_wholeWord);
  DDX_Check(pDX, IDC_SEARCH_UP, m_searchUp);
}

// The fields as they stand now become the find text and options of every source window.
bool FindReplaceDialog::Read() {
  if (!UpdateData(TRUE)) return false;
  SourceView::s_findText = m_what.str();
  SourceView::s_replaceText = m_with.str();
  SourceView::s_findOptions.matchCase = m_matchCase != 0;
  SourceView::s_findOptions.wholeWord = m_wholeWord != 0;
  SourceView::s_findOptions.backwards = m_searchUp != 0;
  return !m_what.IsEmpty();
}

void FindReplaceDialog::Say(const std::string& text) { SetDlgItemText(IDC_FIND_STATUS, text.c_str()); }

void FindReplaceDialog::OnFindNext() {
  if (!Read()) return;
  Say(m_view->FindNext(SourceView::s_findText, SourceView::s_findOptions) ? "" : "Cannot find \"" + m_what.str() + "\".");
}

void FindReplaceDialog::OnReplaceOne() {
  if (!Read()) return;
  bool more = m_view->ReplaceNext(SourceView::s_findText, SourceView::s_replaceText, SourceView::s_findOptions);
  Say(more ? "" : "No more matches of \"" + m_what.str() + "\".");
}

void FindReplaceDialog::OnReplaceAll() {
  if (!Read()) return;
  int n = m_view->ReplaceAll(SourceView::s_findText, SourceView::s_replaceText, SourceView::s_findOptions);
  Say(n == 0 ? "Cannot find \"" + m_what.str() + "\"." : std::to_string(n) + (n == 1 ? " match" : " matches") + " replaced.");
}

void FindReplaceDialog::OnUpdateNeedsText(CCmdUI* ui) {
  CWnd* what = GetDlgItem(IDC_FIND_WHAT);
  ui->Enable(what && !what->GetWindowTextValue().IsEmpty());
}

void FindReplaceDialog::OnUpdateReplace(CCmdUI* ui) {
  CWnd* what = GetDlgItem(IDC_FIND_WHAT);
  SourceDocument* doc = m_view->GetSourceDocument();
  ui->Enable(what && !what->GetWindowTextValue().IsEmpty() && doc && !doc->IsReadOnly());
}
