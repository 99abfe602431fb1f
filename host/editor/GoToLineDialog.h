// GoToLineDialog.h - "Go to Line": asks for a line number of the source window.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_dialog.h"

enum : UINT { IDC_GOTO_LINE = 0x8101, IDC_GOTO_LABEL = 0x8102 };

class GoToLineDialog : public CDialog {
 public:
  // `current`: the caret's line; `lines`: how many the source has (both 1-based).
  GoToLineDialog(int current, int lines);
  int Line() const { return m_line; }

  const DialogTemplate* FindTemplate() const override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

 private:
  int m_line;
  int m_lines;
};
