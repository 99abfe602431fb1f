// afx_dialog_test.cpp - modal dialogs from templates: data exchange and validation order,
// control binding, keys, the idle pass of update handlers.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "afx_ctrl_button.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_spin.h"
#include "afx_ddx.h"
#include "afx_dialog.h"
#include "test_front_end.h"

namespace {

class EntryDialog : public CDialog {
 public:
  EntryDialog() : CDialog(100) {}

  CString m_strName;
  int m_bNumbered = 0;
  int m_nNumber = 1;
  int m_nKind = 0;
  CString m_strCode;
  int m_nChoice = 0;
  CEdit m_editNumber;
  CSpinButtonCtrl m_spin;
  CComboBox m_comboCode;
  int m_nInits = 0;

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 13, m_spin);
    DDX_Control(pDX, 15, m_comboCode);
    DDX_Control(pDX, 12, m_editNumber);
    DDX_Text(pDX, 10, m_strName);
    DDV_MaxChars(pDX, m_strName, 8);
    DDX_Check(pDX, 11, m_bNumbered);
    DDX_Text(pDX, 12, m_nNumber);
    DDV_MinMaxInt(pDX, m_nNumber, 1, 127);
    DDX_CBIndex(pDX, 14, m_nKind);
    DDX_CBString(pDX, 15, m_strCode);
    DDX_Radio(pDX, 16, m_nChoice);
  }
  BOOL OnInitDialog() override {
    ++m_nInits;
    CDialog::OnInitDialog();
    m_comboCode.AddString("beta");
    m_comboCode.AddString("alpha");
    m_spin.SetRange(1, 127);
    return TRUE;
  }
  void OnUpdateNumbered(CCmdUI*) { m_editNumber.EnableWindow(IsDlgButtonChecked(11) == BST_CHECKED); }

  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CDialog::ClassMessageMap(), {
        UpdateCommand(11, &EntryDialog::OnUpdateNumbered),
    });
    return &map;
  }
};

CEdit* Edit(CWnd* w, UINT id) { return dynamic_cast<CEdit*>(w->GetDlgItem(id)); }
CButton* Button(CWnd* w, UINT id) { return dynamic_cast<CButton*>(w->GetDlgItem(id)); }

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTemplates(); }
  TestFrontEnd fe;
};

TEST_F(DialogTest, LoadsMembersIntoTheControlsAndBindsControlObjects) {
  EntryDialog dlg;
  dlg.m_strName = "CUSTDB";
  dlg.m_bNumbered = 1;
  dlg.m_nNumber = 45;
  dlg.m_nKind = 2;
  dlg.m_strCode = "al";
  dlg.m_nChoice = 1;
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_EQ(w->GetKind(), "dialog");
    EXPECT_EQ(w->GetRect(), CRect(0, 0, 200, 100));  // dialog units, as the template has them
    EXPECT_EQ(dlg.GetDlgItemText(10), std::string("CUSTDB"));
    EXPECT_EQ(Edit(w, 10)->GetLimitText(), 8);
    EXPECT_EQ(Button(w, 11)->GetCheck(), BST_CHECKED);
    // The bound objects are the controls now, at the template's place in the tab order.
    EXPECT_EQ(w->GetDlgItem(12), &dlg.m_editNumber);
    EXPECT_EQ(w->GetChildren()[3], &dlg.m_editNumber);
    EXPECT_EQ(dlg.m_editNumber.GetRect(), CRect(90, 20, 120, 32));
    EXPECT_EQ(dlg.m_editNumber.GetWindowTextValue(), std::string("45"));
    // The spin's buddy is still the number edit after the edit was bound.
    EXPECT_EQ(dlg.m_spin.GetBuddy(), &dlg.m_editNumber);
    EXPECT_EQ(dlg.m_spin.GetPos(), 45);
    EXPECT_EQ(dynamic_cast<CComboBox*>(w->GetDlgItem(14))->GetCurSel(), 2);
    // A sorted, upper-case box; its text was loaded before its items were there.
    EXPECT_EQ(dlg.m_comboCode.GetLBText(0), std::string("ALPHA"));
    EXPECT_EQ(dlg.m_comboCode.GetLBText(1), std::string("BETA"));
    EXPECT_EQ(dlg.m_comboCode.GetWindowTextValue(), std::string("al"));
    EXPECT_EQ(Button(w, 17)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Button(w, 16)->GetCheck(), BST_UNCHECKED);
    // The focus is on the first tab stop with its text selected.
    EXPECT_EQ(CWnd::GetFocus(), w->GetDlgItem(10));
    int s = 0, e = 0;
    Edit(w, 10)->GetSel(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 6);
    Button(w, 1)->Click();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nInits, 1);
  EXPECT_EQ(fe.captions, std::vector<std::string>{"Entry"});
  EXPECT_FALSE(dlg.IsCreated());
  EXPECT_FALSE(dlg.m_editNumber.IsCreated());
}

struct ValidationCase {
  const char* name;
  const char* number;
  bool ok;
  const char* message;
  UINT focus;
};

TEST_F(DialogTest, TheFirstFailedExchangeShowsItsMessageFocusesItsControlAndStops) {
  const ValidationCase cases[] = {
      {"CUSTDB", "7", true, "", 0},
      {"ABCDEFGH", "127", true, "", 0},
      {"ABCDEFGHI", "200", false, "Please enter no more than 8 characters.", 10},
      {"CUSTDB", "200", false, "Please enter an integer between 1 and 127.", 12},
      {"CUSTDB", "0", false, "Please enter an integer between 1 and 127.", 12},
      {"CUSTDB", "", false, "Please enter an integer.", 12},
      {"CUSTDB", "12x", false, "Please enter an integer.", 12},
      {"CUSTDB", " 12 ", true, "", 0},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.number);
    fe.messages.clear();
    EntryDialog dlg;
    dlg.m_nNumber = 3;
    dlg.m_bNumbered = 1;  // the number edit is enabled
    fe.captions.clear();
    fe.modal = {[&](CWnd* w) {
      dlg.SetDlgItemText(10, c.name);  // the program's text ignores the input limit
      dlg.SetDlgItemText(12, c.number);
      Button(w, 1)->Click();
      if (!c.ok) {
        EXPECT_TRUE(w->IsModalLoopRunning());
        EXPECT_EQ(CWnd::GetFocus(), w->GetDlgItem(c.focus));
        int s = -1, e = -1;
        Edit(w, c.focus)->GetSel(s, e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, Edit(w, c.focus)->GetWindowTextLength());
      }
    }};
    int result = dlg.DoModal();
    EXPECT_EQ(result, c.ok ? IDOK : IDCANCEL);
    if (c.ok) {
      EXPECT_TRUE(fe.messages.empty());
    } else {
      ASSERT_EQ(fe.messages.size(), 1u);  // one message: the exchange stopped at the first
      EXPECT_EQ(fe.messages[0], c.message);
    }
    if (c.focus == 10) {
      EXPECT_EQ(dlg.m_nNumber, 3);  // nothing after the failure was read
    }
  }
}

TEST_F(DialogTest, ValidatesADisabledControlToo) {
  EntryDialog dlg;
  dlg.m_nNumber = 5;
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_FALSE(dlg.m_editNumber.IsWindowEnabled());  // the update handler: not numbered
    dlg.m_editNumber.SetWindowText("200");
    Button(w, 1)->Click();
    EXPECT_TRUE(w->IsModalLoopRunning());
  });
  dlg.DoModal();
  EXPECT_EQ(fe.messages, std::vector<std::string>{"Please enter an integer between 1 and 127."});
}

TEST_F(DialogTest, UpdateHandlersRunAfterEachCommandOfTheDialog) {
  EntryDialog dlg;
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_FALSE(dlg.m_editNumber.IsWindowEnabled());
    Button(w, 11)->Click();  // an automatic check box toggles itself
    EXPECT_EQ(Button(w, 11)->GetCheck(), BST_CHECKED);
    EXPECT_TRUE(dlg.m_editNumber.IsWindowEnabled());
    Button(w, 11)->Click();
    EXPECT_FALSE(dlg.m_editNumber.IsWindowEnabled());
    Button(w, 11)->SetCheck(BST_CHECKED);  // set by the program: shows at the idle pass
    EXPECT_FALSE(dlg.m_editNumber.IsWindowEnabled());
    AfxIdleUpdateDialogs();
    EXPECT_TRUE(dlg.m_editNumber.IsWindowEnabled());
  });
  dlg.DoModal();
}

TEST_F(DialogTest, RadioButtonsOfAGroupExcludeEachOther) {
  EntryDialog dlg;
  fe.modal.push_back([&](CWnd* w) {
    Button(w, 18)->Click();
    EXPECT_EQ(Button(w, 16)->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Button(w, 18)->GetCheck(), BST_CHECKED);
    Button(w, 1)->Click();
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nChoice, 2);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  {
    EntryDialog dlg;
    fe.modal.push_back([&](CWnd* w) {
      Edit(w, 10)->TypeOver("custdb");
      EXPECT_TRUE(w->GetDlgItem(10)->GetParent()->PreTranslateMessage(WM_KEYDOWN, VK_RETURN, 0));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, std::string("custdb"));
  }
  {
    EntryDialog dlg;
    dlg.m_strName = "KEEP";
    fe.modal.push_back([&](CWnd* w) {
      Edit(w, 10)->TypeOver("CHANGED");
      w->PreTranslateMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_strName, std::string("KEEP"));  // Cancel reads nothing back
  }
  {
    // Tab moves through the tab stops that can take the focus (the disabled number edit
    // is skipped).
    EntryDialog dlg;
    fe.modal.push_back([&](CWnd* w) {
      w->PreTranslateMessage(WM_KEYDOWN, VK_TAB, 0);
      EXPECT_EQ(CWnd::GetFocus(), w->GetDlgItem(11));
      w->PreTranslateMessage(WM_KEYDOWN, VK_TAB, 0);
      EXPECT_EQ(CWnd::GetFocus(), w->GetDlgItem(14));
      w->PreTranslateMessage(WM_KEYDOWN, VK_TAB, 1);
      EXPECT_EQ(CWnd::GetFocus(), w->GetDlgItem(11));
    });
    dlg.DoModal();
  }
}

TEST_F(DialogTest, ASecondRunStartsFromTheMembersAgain) {
  EntryDialog dlg;
  dlg.m_strName = "ONE";
  fe.modal.push_back([&](CWnd* w) { Edit(w, 10)->TypeOver("TWO"); });
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_EQ(dlg.GetDlgItemText(10), std::string("ONE"));
    Button(w, 1)->Click();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nInits, 2);
}

TEST_F(DialogTest, ControlKindsMakeTheirControlObjects) {
  CDialog dlg(103);
  fe.modal.push_back([&](CWnd* w) {
    auto* list = dynamic_cast<CListCtrl*>(w->GetDlgItem(30));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetKind(), "listview");
    EXPECT_EQ(CWnd::GetFocus(), list);
    // A kind the framework does not know is kept as a plain window of that kind.
    ASSERT_NE(w->GetDlgItem(31), nullptr);
    EXPECT_EQ(w->GetDlgItem(31)->GetKind(), "unknownkind");
  });
  dlg.DoModal();
}

TEST_F(DialogTest, AMissingTemplateEndsAtOnce) {
  CDialog dlg(999);
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_TRUE(fe.captions.empty());
}

}  // namespace
