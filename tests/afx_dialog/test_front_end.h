// test_front_end.h - a front end for dialog tests: each modal run hands the window to the
// test's actions, message boxes and file dialogs are recorded and answered from a list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "afx_frontend.h"
#include "afx_module.h"
#include "afx_wnd.h"

class TestFrontEnd : public IFrontEnd {
 public:
  TestFrontEnd() { AfxSetFrontEnd(this); }
  ~TestFrontEnd() override { AfxSetFrontEnd(nullptr); }

  // What the person does while a modal window shows (one entry per run, in order; runs
  // beyond the list end with Cancel).
  std::vector<std::function<void(CWnd*)>> modal;
  std::vector<std::string> captions;
  std::vector<std::string> messages;
  std::vector<FileDialogRequest> fileRequests;
  std::string filePath;  // the file dialog's answer; empty cancels
  bool stillOpenAfterActions = false;

  int RunModal(CWnd* window) override {
    captions.push_back(window->GetWindowTextValue().str());
    std::size_t run = captions.size() - 1;
    if (run < modal.size() && modal[run]) modal[run](window);
    stillOpenAfterActions = window->IsModalLoopRunning();
    if (window->IsModalLoopRunning()) window->EndModalLoop(IDCANCEL);
    return window->GetModalResult();
  }
  int MessageBox(const char* text, const char*, UINT) override {
    messages.emplace_back(text ? text : "");
    return IDOK;
  }
  bool RunFileDialog(FileDialogRequest& request) override {
    fileRequests.push_back(request);
    if (filePath.empty()) return false;
    request.result = filePath;
    return true;
  }
  UINT TrackPopupMenu(CMenu*, UINT, CPoint, CWnd*) override { return 0; }
  void SetWaitCursor(bool) override {}
};

// Registers the test module's dialog templates once for the whole test program.
inline void RegisterTestTemplates() {
  static char anchor;
  static AfxModule* module = [] {
    std::string error;
    AfxModule* m = AfxRegisterModule("afx_dialog_test", &anchor, R"(
DIALOG 100 0 0 200 100 "Entry"
  CONTROL label -1 "&Name:" 4 4 40 8
  CONTROL edit 10 "" 50 4 60 12 STYLE "border"
  CONTROL checkbox 11 "&Numbered" 4 20 80 10
  CONTROL edit 12 "" 90 20 30 12 STYLE "number border"
  CONTROL spin 13 "" 120 20 10 14 STYLE "autobuddy setbuddyint"
  CONTROL combobox 14 "" 50 40 80 60 STYLE "dropdownlist"  ITEMS "Zero" "One" "Two"
  CONTROL combobox 15 "" 50 56 80 60 STYLE "dropdown sort uppercase"
  CONTROL radio 16 "&First" 4 70 40 10 STYLE "group"
  CONTROL radio 17 "&Second" 4 80 40 10
  CONTROL radio 18 "&Third" 4 90 40 10
  CONTROL defbutton 1 "OK" 140 4 50 14
  CONTROL button 2 "Cancel" 140 20 50 14
END
DIALOG 101 0 0 120 60 "First page"
  CONTROL edit 20 "" 4 4 60 12
END
DIALOG 103 0 0 160 80 "Details"
  CONTROL listview 30 "" 4 4 150 60 STYLE "border"
  CONTROL unknownkind 31 "" 4 66 10 10
END
DIALOG 102 0 0 160 80 "Second page"
  CONTROL edit 21 "" 4 4 60 12
  CONTROL checkbox 22 "&Flag" 4 20 60 10
END
)",
                                     &error);
    return m;
  }();
  (void)module;
}
