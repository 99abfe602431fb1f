// afx_controls_test.cpp - edit, combo box and spin controls as a person uses them, what they
// tell front ends, and the file dialog's request.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <utility>

#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_spin.h"
#include "afx_dialog.h"
#include "afx_filedialog.h"
#include "test_front_end.h"

namespace {

struct Parent : CWnd {
  std::vector<int> codes;
  bool OnCommand(WPARAM wParam, LPARAM) override {
    codes.push_back(static_cast<std::int16_t>(HIWORD(wParam)));
    return true;
  }
};

template <class T>
void Make(T& control, Parent& parent, const char* kind, UINT id, std::vector<CString> styles) {
  control.SetStyleWords(std::move(styles));
  ASSERT_TRUE(control.Create(kind, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, id));
}

struct TypingCase {
  const char* styles;
  int limit;
  const char* before;
  int selStart, selEnd;
  const char* typed;
  const char* after;
  int caret;
};

TEST(EditTest, TypingFollowsTheInputRules) {
  const TypingCase cases[] = {
      {"", 0, "", 0, 0, "custdb", "custdb", 6},
      {"uppercase", 0, "", 0, 0, "custdb", "CUSTDB", 6},
      {"", 8, "", 0, 0, "ABCDEFGHIJ", "ABCDEFGH", 8},
      {"", 8, "ABCDEF", 2, 2, "XYZ", "ABXYCDEF", 4},          // the limit counts what stays
      {"", 8, "ABCDEFGH", 0, 8, "Q", "Q", 1},                  // over a selection
      {"number", 0, "", 0, 0, "1a2-3", "123", 3},
      {"", 0, "/tmp/file", 4, 4, "/x", "/tmp/x/file", 6},     // inserted at the caret
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(std::string(c.styles) + " " + c.typed);
    Parent parent;
    ASSERT_TRUE(parent.Create("dialog", "", 0, CRect(), nullptr, 0));
    CEdit edit;
    std::vector<CString> styles;
    if (*c.styles) styles.emplace_back(c.styles);
    Make(edit, parent, "edit", 5, styles);
    edit.SetLimitText(c.limit);
    edit.SetWindowText(c.before);
    edit.SetSel(c.selStart, c.selEnd);
    EXPECT_TRUE(edit.Type(c.typed));
    EXPECT_EQ(edit.GetWindowTextValue(), std::string(c.after));
    int s = 0, e = 0;
    edit.GetSel(s, e);
    EXPECT_EQ(s, c.caret);
    EXPECT_EQ(e, c.caret);
    EXPECT_EQ(parent.codes, std::vector<int>{EN_CHANGE});
  }
}

TEST(EditTest, AReadOnlyEditTakesNoTypingButTheProgramsText) {
  Parent parent;
  ASSERT_TRUE(parent.Create("dialog", "", 0, CRect(), nullptr, 0));
  CEdit edit;
  Make(edit, parent, "edit", 5, {});
  edit.SetReadOnly();
  EXPECT_FALSE(edit.TypeOver("typed"));
  edit.SetWindowText("shown");
  EXPECT_EQ(edit.GetWindowTextValue(), std::string("shown"));
  EXPECT_TRUE(parent.codes.empty());
  EXPECT_EQ(edit.DescribeState(), std::string("sel=0-0 readonly"));
}

TEST(ComboTest, SortedUpperCaseBoxFindsByPrefixAndExactText) {
  Parent parent;
  ASSERT_TRUE(parent.Create("dialog", "", 0, CRect(), nullptr, 0));
  CComboBox combo;
  Make(combo, parent, "combobox", 7, {"dropdown", "sort", "uppercase"});
  for (const char* name : {"custdbx", "CUST", "alpha", "Beta"}) combo.AddString(name);
  ASSERT_EQ(combo.GetCount(), 4);
  EXPECT_EQ(combo.GetLBText(0), std::string("ALPHA"));
  EXPECT_EQ(combo.GetLBText(2), std::string("CUST"));
  EXPECT_EQ(combo.GetLBText(3), std::string("CUSTDBX"));
  EXPECT_EQ(combo.FindString(-1, "cust"), 2);
  EXPECT_EQ(combo.FindString(2, "cust"), 3);
  EXPECT_EQ(combo.FindStringExact(-1, "custdb"), CB_ERR);
  EXPECT_EQ(combo.FindStringExact(-1, "custdbx"), 3);
  combo.LimitText(8);
  EXPECT_TRUE(combo.Type("newdatabase"));
  EXPECT_EQ(combo.GetWindowTextValue(), std::string("NEWDATAB"));
  EXPECT_EQ(combo.GetCurSel(), -1);
  EXPECT_TRUE(combo.Pick(1));
  EXPECT_EQ(combo.GetWindowTextValue(), std::string("BETA"));
  EXPECT_EQ(parent.codes, (std::vector<int>{CBN_EDITCHANGE, CBN_SELCHANGE}));
  EXPECT_EQ(combo.DescribeState(), std::string("sel=1 limit=8 items=[ALPHA|BETA|CUST|CUSTDBX]"));
}

TEST(ComboTest, ADropDownListShowsOnlyItsItems) {
  Parent parent;
  ASSERT_TRUE(parent.Create("dialog", "", 0, CRect(), nullptr, 0));
  CComboBox combo;
  Make(combo, parent, "combobox", 7, {"dropdownlist"});
  combo.AddString("Printer");
  combo.AddString("3270 model 2");
  EXPECT_EQ(combo.GetWindowTextValue(), std::string(""));
  EXPECT_FALSE(combo.Type("x"));
  combo.SetWindowText("3270 MODEL 2");
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_FALSE(combo.Pick(2));
}

TEST(SpinTest, StepsWithinItsRangeAndWritesTheBuddy) {
  Parent parent;
  ASSERT_TRUE(parent.Create("dialog", "", 0, CRect(), nullptr, 0));
  CEdit edit;
  Make(edit, parent, "edit", 5, {"number"});
  CSpinButtonCtrl spin;
  Make(spin, parent, "spin", 6, {"setbuddyint"});
  spin.SetBuddy(&edit);
  spin.SetRange(1, 127);
  edit.SetWindowText("126");
  EXPECT_TRUE(spin.Step(1));
  EXPECT_EQ(edit.GetWindowTextValue(), std::string("127"));
  EXPECT_TRUE(spin.Step(1));
  EXPECT_EQ(edit.GetWindowTextValue(), std::string("127"));
  edit.SetWindowText("");
  EXPECT_EQ(spin.GetPos(), 127);  // an empty buddy keeps the last position
  EXPECT_EQ(spin.DescribeState(), std::string("range=1-127 pos=127 buddy=5"));
}

TEST(FileDialogTest, AsksTheFrontEndWithTheRequestAndReturnsThePath) {
  TestFrontEnd fe;
  CFileDialog dlg(true, "lst", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Trace Files (*.lst)|*.lst|All Files (*.*)|*.*||");
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  fe.filePath = "/data/run 1/trace.lst";
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(fe.fileRequests.size(), 2u);
  EXPECT_TRUE(fe.fileRequests[0].open);
  EXPECT_EQ(fe.fileRequests[0].defaultExt, std::string("lst"));
  EXPECT_EQ(fe.fileRequests[0].flags, 6u);
  EXPECT_EQ(dlg.GetPathName(), std::string("/data/run 1/trace.lst"));
  EXPECT_EQ(dlg.GetFileName(), std::string("trace.lst"));
  EXPECT_EQ(dlg.GetFileExt(), std::string("lst"));
  EXPECT_EQ(dlg.GetFileTitle(), std::string("trace"));
}

// Observers see every change of a control's state, so a front end can mirror it.
TEST(ObserverTest, ControlChangesAreReported) {
  struct Recorder : IWindowObserver {
    std::vector<WindowChange> changes;
    void OnWindowChanged(CWnd*, WindowChange what) override { changes.push_back(what); }
  } recorder;
  Parent parent;
  ASSERT_TRUE(parent.Create("dialog", "", 0, CRect(), nullptr, 0));
  CComboBox combo;
  Make(combo, parent, "combobox", 7, {"dropdownlist"});
  AfxAddWindowObserver(&recorder);
  combo.AddString("A");
  combo.SetCurSel(0);
  AfxRemoveWindowObserver(&recorder);
  EXPECT_NE(std::find(recorder.changes.begin(), recorder.changes.end(), WindowChange::Content), recorder.changes.end());
  EXPECT_NE(std::find(recorder.changes.begin(), recorder.changes.end(), WindowChange::Selection), recorder.changes.end());
}

// An observer may leave, or make another leave, while it is told of a change: the others are
// told as before, the one that left hears nothing more, and one added meanwhile hears the
// next change.
TEST(ObserverTest, ObserversLeavingAndComingWhileAChangeIsTold) {
  struct Recorder : IWindowObserver {
    int heard = 0;
    IWindowObserver* removes = nullptr;
    IWindowObserver* adds = nullptr;
    void OnWindowChanged(CWnd*, WindowChange) override {
      ++heard;
      if (removes) AfxRemoveWindowObserver(std::exchange(removes, nullptr));
      if (adds) AfxAddWindowObserver(std::exchange(adds, nullptr));
    }
  } first, second, third, late;
  CWnd window;
  ASSERT_TRUE(window.Create("dialog", "", 0, CRect(), nullptr, 0));
  first.removes = &first;    // leaves while told
  second.removes = &third;   // makes the next one leave before it is told
  second.adds = &late;
  for (Recorder* r : {&first, &second, &third}) AfxAddWindowObserver(r);
  AfxNotifyWindowChanged(&window, WindowChange::Content);
  EXPECT_EQ(first.heard, 1);
  EXPECT_EQ(second.heard, 1);
  EXPECT_EQ(third.heard, 0);
  EXPECT_EQ(late.heard, 0);
  AfxNotifyWindowChanged(&window, WindowChange::Content);
  EXPECT_EQ(first.heard, 1);
  EXPECT_EQ(second.heard, 2);
  EXPECT_EQ(late.heard, 1);
  AfxRemoveWindowObserver(&second);
  AfxRemoveWindowObserver(&late);
  AfxNotifyWindowChanged(&window, WindowChange::Content);
  EXPECT_EQ(second.heard, 2);
  window.DestroyWindow();
}

}  // namespace
