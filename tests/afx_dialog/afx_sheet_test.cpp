// afx_sheet_test.cpp - property sheets: pages initialised on first activation, OnKillActive
// guarding page changes and OK, the no-Apply flag, Cancel.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "afx_ctrl_button.h"
#include "afx_ctrl_edit.h"
#include "afx_ddx.h"
#include "afx_propsheet.h"
#include "test_front_end.h"

namespace {

class CountingPage : public CPropertyPage {
 public:
  CountingPage(UINT templateId, UINT editId) : CPropertyPage(templateId), m_nEditId(editId) {}
  UINT m_nEditId;
  CString m_strText;
  int m_nInits = 0, m_nKills = 0, m_nOKs = 0, m_nCancels = 0;
  bool m_bRefuse = false;

  BOOL OnInitDialog() override {
    ++m_nInits;
    return CPropertyPage::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, static_cast<int>(m_nEditId), m_strText);
    DDV_MaxChars(pDX, m_strText, 4);
  }
  BOOL OnKillActive() override {
    ++m_nKills;
    if (m_bRefuse) return FALSE;
    return CPropertyPage::OnKillActive();
  }
  void OnOK() override { ++m_nOKs; }
  void OnCancel() override { ++m_nCancels; }
};

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTemplates(); }
  TestFrontEnd fe;
  CountingPage first{101, 20};
  CountingPage second{102, 21};
};

TEST_F(SheetTest, PagesAreInitialisedOnFirstActivation) {
  CPropertySheet sheet("Settings");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_EQ(w->GetKind(), "propertysheet");
    EXPECT_EQ(first.m_nInits, 1);
    EXPECT_EQ(second.m_nInits, 0);
    EXPECT_FALSE(second.IsCreated());
    EXPECT_EQ(first.GetKind(), "propertypage");
    EXPECT_EQ(first.GetPageCaption(), std::string("First page"));
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(first.m_nKills, 1);
    EXPECT_FALSE(first.IsVisibleFlag());
    EXPECT_TRUE(second.IsVisibleFlag());
    ASSERT_TRUE(sheet.SetActivePage(0));
    ASSERT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(second.m_nInits, 1);  // once, however often it is shown
    // Apply is there (and disabled until a page changes); no Help without the flag.
    ASSERT_NE(w->GetDlgItem(ID_APPLY_NOW), nullptr);
    EXPECT_FALSE(w->GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    EXPECT_EQ(w->GetDlgItem(IDHELP), nullptr);
    sheet.PressOK();
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(first.m_nOKs, 1);
  EXPECT_EQ(second.m_nOKs, 1);
}

TEST_F(SheetTest, OkAsksOnlyTheActivePageAndEndsOnlyWhenItAgrees) {
  CPropertySheet sheet("Settings");
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_EQ(w->GetDlgItem(ID_APPLY_NOW), nullptr);  // the no-Apply flag
    first.m_bRefuse = true;
    EXPECT_FALSE(sheet.SetActivePage(1));  // the active page keeps the sheet on it
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    dynamic_cast<CButton*>(w->GetDlgItem(IDOK))->Click();
    EXPECT_TRUE(w->IsModalLoopRunning());
    EXPECT_EQ(first.m_nOKs, 0);
    first.m_bRefuse = false;
    dynamic_cast<CEdit*>(first.GetDlgItem(20))->TypeOver("TOOLONG");  // the edit took the limit 4
    EXPECT_EQ(first.GetDlgItemText(20), std::string("TOOL"));
    first.SetDlgItemText(20, "TOOLONG");
    w->PreTranslateMessage(WM_KEYDOWN, VK_RETURN, 0);  // Enter is the sheet's OK
    EXPECT_TRUE(w->IsModalLoopRunning());
    EXPECT_EQ(fe.messages, std::vector<std::string>{"Please enter no more than 4 characters."});
    first.SetDlgItemText(20, "OK");
    w->PreTranslateMessage(WM_KEYDOWN, VK_RETURN, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(first.m_nKills, 4);
  EXPECT_EQ(second.m_nKills, 0);
  EXPECT_EQ(first.m_strText, std::string("OK"));
  EXPECT_EQ(second.m_nOKs, 0);  // never shown, never created
}

TEST_F(SheetTest, CancelAsksNoPageAndEscapeCancels) {
  CPropertySheet sheet("Settings", nullptr, 1);
  second.m_psp.dwFlags |= PSP_HASHELP;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  fe.modal.push_back([&](CWnd* w) {
    EXPECT_NE(w->GetDlgItem(IDHELP), nullptr);  // a page with help brings the Help button
    EXPECT_EQ(sheet.GetActivePage(), &second);  // the start page
    EXPECT_EQ(CWnd::GetFocus(), second.GetDlgItem(21));
    w->PreTranslateMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(second.m_nKills, 0);
  EXPECT_EQ(second.m_nCancels, 1);
  EXPECT_EQ(first.m_nCancels, 0);
}

TEST_F(SheetTest, APageDestroyedBeforeItsSheetLeavesIt) {
  CPropertySheet sheet("Settings");
  {
    CountingPage page(101, 20);
    sheet.AddPage(&page);
    EXPECT_EQ(sheet.GetPageCount(), 1);
  }
  EXPECT_EQ(sheet.GetPageCount(), 0);
  EXPECT_EQ(sheet.DoModal(), -1);
}

}  // namespace
