// ListSteps.cpp - finding entries in scripts:
//   filter TEXT       types TEXT into the filter box over the active window's list ("" clears it)
//   show status       status: what the status bar says of the list ("12 of 100 transactions")
//   show clipboard    clipboard: LINE, one line each, of what Copy put there
// SPDX-License-Identifier: Apache-2.0
#include "ListSteps.h"

#include "Clipboard.h"
#include "ListExport.h"
#include "ScriptRunner.h"
#include "afx_ctrl_list.h"

namespace {
using W = const std::vector<std::string>&;

void Filter(ScriptRunner& r, W w) {
  CListCtrl* list = ShownList(r.App().MainFrame() ? r.App().MainFrame()->MDIGetActive() : nullptr);
  if (!list) r.Fail(2, "the active window shows no list to filter");
  list->SetFilterText(CString(w[1]));
}

void ShowClipboard(ScriptRunner& r, W) {
  std::string text = ClipboardText();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (char& c : line)
      if (c == '\t') c = '|';
    r.Out().Line("clipboard: " + line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
}
}  // namespace

const ScriptStepTable& ListSteps() {
  static const ScriptStepTable steps = {
      {"filter", nullptr, 1, 1, "filter TEXT", kStepPlugins, &Filter},
      {"show", "status", 1, 1, "show status", kStepPlugins,
       [](ScriptRunner& r, W) { r.Out().Line("status: " + r.App().ListStatusText()); }},
      {"show", "clipboard", 1, 1, "show clipboard", kStepPlugins, &ShowClipboard},
  };
  return steps;
}
