// ListSteps.cpp - finding entries in scripts:
//   filter TEXT       types TEXT into the filter box over the active window's list ("" clears it)
//   show status       status: what the status bar says of the list ("12 of 100 transactions")
//   show clipboard    clipboard: LINE, one line each, of what Copy put there
#include "ListSteps.h"

#include "Clipboard.h"
#include "ListExport.h"
#include "ScriptRunner.h"
#include "afx_ctrl_list.h"

namespace {
bool ListStep(ScriptRunner& r, const std::vector<std::string>& w) {
  if (w[0] == "filter") {
    if (w.size() != 2) r.Fail(2, "filter TEXT");
    CListCtrl* list = ShownList(r.App().MainFrame() ? r.App().MainFrame()->MDIGetActive() : nullptr);
    if (!list) r.Fail(2, "the active window shows no list to filter");
    list->SetFilterText(CString(w[1]));
    return true;
  }
  if (w[0] == "show" && w.size() == 2 && w[1] == "status") {
    r.Out().Line("status: " + r.App().ListStatusText());
    return true;
  }
  if (w[0] == "show" && w.size() == 2 && w[1] == "clipboard") {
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
    return true;
  }
  return false;
}
}  // namespace

void RegisterListSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&ListStep);
}
