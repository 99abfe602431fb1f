// GoToLineDialog.cpp - the "Go to Line" dialog.
// SPDX-License-Identifier: Apache-2.0
#include "GoToLineDialog.h"

#include <string>

#include "afx_ctrl_edit.h"
#include "afx_ddx.h"

namespace {
const DialogTemplate& Template() {
  static const DialogTemplate dialog = [] {
    std::string text = "DIALOG 1 0 0 180 62 \"Go to Line\"\n"
                       "  CONTROL label " + std::to_string(IDC_GOTO_LABEL) + " \"&Line number:\" 7 9 166 8\n"
                       "  CONTROL edit " + std::to_string(IDC_GOTO_LINE) + " \"\" 7 20 166 12\n"
                       "  CONTROL defbutton 1 \"OK\" 69 40 50 14\n"
                       "  CONTROL button 2 \"Cancel\" 123 40 50 14\n"
                       "END\n";
    return DialogTemplateFromText(text);
  }();
  return dialog;
}
}  // namespace

GoToLineDialog::GoToLineDialog(int current, int lines) : CDialog(0, nullptr), m_line(current), m_lines(lines) {}

const DialogTemplate* GoToLineDialog::FindTemplate() const { return &Template(); }

BOOL GoToLineDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_GOTO_LABEL, ("&Line number (1 - " + std::to_string(m_lines) + "):").c_str());
  // The current line, selected: the person types the new one over it.
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_GOTO_LINE))) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
    return FALSE;
  }
  return TRUE;
}

void GoToLineDialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_GOTO_LINE, m_line);
  DDV_MinMaxInt(pDX, m_line, 1, m_lines);
}
