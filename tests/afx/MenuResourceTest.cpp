// MenuResourceTest.cpp - menus built from module resources, the resource chain, item edits
// and popup tracking through the front end.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_menu.h"
#include "afx_module.h"
#include "afx_wnd.h"

namespace {

const char kFirst[] = R"(# the first module registered: the application's
STRING 1 "first one"
STRING 2 "first two"
MENU 900
  POPUP "&Tools"
    ITEM 57213 "<insert1>"
    POPUP "&IMS"
      ITEM 33951 "&Database Utility..."
      SEPARATOR
      ITEM 33952 "&Remote Test" GRAYED
      ITEM 33957 "&Trace Print..." CHECKED
    END
  END
  POPUP "&Help"
    ITEM 1 "&About"
  END
END
)";

const char kSecond[] = R"(STRING 1 "second one"
MENU 900
  POPUP "Other"
    ITEM 5 "Five"
  END
END
)";

class MenuResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    first = AfxRegisterModule("first", &anchors[0], kFirst, &error);
    ASSERT_NE(first, nullptr) << error;
    second = AfxRegisterModule("second", &anchors[1], kSecond, &error);
    ASSERT_NE(second, nullptr) << error;
  }
  void TearDown() override {
    AfxUnregisterModule(second);
    AfxUnregisterModule(first);
  }
  char anchors[2] = {};
  AfxModule* first = nullptr;
  AfxModule* second = nullptr;
};

TEST_F(MenuResourceTest, LoadMenuBuildsPopupsItemsAndStates) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(900));
  ASSERT_EQ(menu.GetMenuItemCount(), 2);
  CString text;
  menu.GetMenuString(0, text, MF_BYPOSITION);
  EXPECT_EQ(text, "&Tools");
  CMenu* tools = menu.GetSubMenu(0);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(menu.GetMenuItemID(0), 0xFFFFFFFFu);  // a popup
  ASSERT_EQ(tools->GetMenuItemCount(), 2);
  EXPECT_EQ(tools->GetMenuItemID(0), 57213u);
  CMenu* ims = tools->GetSubMenu(1);
  ASSERT_NE(ims, nullptr);
  ASSERT_EQ(ims->GetMenuItemCount(), 4);
  EXPECT_EQ(ims->GetMenuItemID(0), 33951u);
  EXPECT_EQ(ims->GetMenuItemID(1), 0u);  // the separator
  EXPECT_EQ(ims->GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(ims->GetMenuState(33952, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(ims->GetMenuState(33957, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // Look-ups by command reach into nested popups.
  int length = menu.GetMenuString(33957, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "&Trace Print...");
  EXPECT_EQ(length, text.GetLength());
  EXPECT_EQ(menu.GetMenuState(4711, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(MenuResourceTest, MissingMenuDoesNotLoad) {
  CMenu menu;
  EXPECT_FALSE(menu.LoadMenu(901));
  EXPECT_FALSE(menu.IsLoaded());
  EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
}

TEST_F(MenuResourceTest, CurrentModuleFirstThenTheChain) {
  CString s;
  ASSERT_TRUE(s.LoadString(1));
  EXPECT_EQ(s, "first one");  // no switch: the application's module
  {
    CModuleSwitch sw(second);
    ASSERT_TRUE(s.LoadString(1));
    EXPECT_EQ(s, "second one");
    ASSERT_TRUE(s.LoadString(2));  // not in the current module: found along the chain
    EXPECT_EQ(s, "first two");
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(900));
    EXPECT_EQ(menu.GetSubMenu(0)->GetMenuItemID(0), 5u);
  }
  EXPECT_FALSE(s.LoadString(3));
}

TEST_F(MenuResourceTest, ItemEdits) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(900));
  CMenu* ims = menu.GetSubMenu(0)->GetSubMenu(1);
  EXPECT_EQ(menu.EnableMenuItem(33952, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(ims->GetMenuState(33952, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(menu.EnableMenuItem(4711, MF_GRAYED), 0xFFFFFFFFu);
  EXPECT_EQ(menu.CheckMenuItem(33957, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
  EXPECT_TRUE(menu.RemoveMenu(33951, MF_BYCOMMAND));  // removed from the nested popup
  EXPECT_EQ(ims->GetMenuItemCount(), 3);
  EXPECT_FALSE(menu.RemoveMenu(33951, MF_BYCOMMAND));
  EXPECT_TRUE(ims->InsertMenu(99, MF_BYPOSITION, 7, "Appended"));  // past the end: appended
  EXPECT_EQ(ims->GetMenuItemID(3), 7u);
  std::unique_ptr<CMenu> help = menu.DetachSubMenu(1);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(menu.GetMenuItemCount(), 1);
  EXPECT_EQ(help->GetMenuItemID(0), 1u);
  EXPECT_EQ(menu.DetachSubMenu(5), nullptr);
}

struct StripCase {
  const char* in;
  const char* out;
};
class StripKeys : public ::testing::TestWithParam<StripCase> {};
TEST_P(StripKeys, RemovesMarksAndKeepsDoubledAmpersands) {
  EXPECT_EQ(StripAccessKeys(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Cases, StripKeys,
                         ::testing::Values(StripCase{"&File", "File"}, StripCase{"Save &As...", "Save As..."},
                                           StripCase{"A&&B", "A&B"}, StripCase{"&&&X", "&X"},
                                           StripCase{"End&", "End"}, StripCase{"", ""}));

// ---- popup tracking ----

class ChoosingFrontEnd : public IFrontEnd {
 public:
  int RunModal(CWnd*) override { return IDCANCEL; }
  int MessageBox(const char*, const char*, UINT) override { return IDOK; }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu* popup, UINT, CPoint point, CWnd*) override {
    for (const CMenu::Item& it : popup->Items()) seen.push_back(StripAccessKeys(it.text).str() +
                                                               ((it.flags & MF_GRAYED) ? " (disabled)" : ""));
    at = point;
    return choice;
  }
  void SetWaitCursor(bool) override {}
  UINT choice = 0;
  std::vector<std::string> seen;
  CPoint at;
};

class Owner : public CWnd {
 public:
  void OnFive() { ++fives; }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CWnd::ClassMessageMap(), {Command(5, &Owner::OnFive)});
    return &map;
  }
  int fives = 0;
};

TEST_F(MenuResourceTest, TrackPopupAsksUpdatesThenSendsTheChoiceToTheOwner) {
  ChoosingFrontEnd fe;
  AfxSetFrontEnd(&fe);
  Owner owner;
  owner.Create("window", "owner", WS_VISIBLE, CRect(0, 0, 10, 10), nullptr, 1);
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, 5, "&Five");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, 6, "&Six");
  fe.choice = 5;
  EXPECT_EQ(popup.TrackPopupMenu(TPM_LEFTALIGN, 30, 40, &owner), 1u);
  EXPECT_EQ(owner.fives, 1);
  EXPECT_EQ(fe.seen, (std::vector<std::string>{"Five", "", "Six (disabled)"}));
  EXPECT_EQ(fe.at, CPoint(30, 40));
  // With TPM_RETURNCMD the command comes back instead of being sent.
  EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &owner), 5u);
  EXPECT_EQ(owner.fives, 1);
  fe.choice = 0;  // dismissed
  EXPECT_EQ(popup.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &owner), 0u);
  EXPECT_EQ(owner.fives, 1);
  owner.DestroyWindow();
  AfxSetFrontEnd(nullptr);
}

}  // namespace
