// MergeMenusTest.cpp - a plug-in's menu merged into the host's menu bar.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "afx_module.h"
#include "ide_fragment.h"

namespace {

const char kPluginMenu[] = R"(MENU 611
  POPUP "&Tools"
    ITEM 57213 "<insert1>"
    POPUP "&IMS"
      ITEM 33951 "&Database Utility..."
      ITEM 33970 "&Import Stage 1 File..."
      ITEM 33952 "&Remote Test"
      ITEM 33957 "&Trace Print..."
    END
  END
  POPUP "&Extra"
    ITEM 40001 "&One"
    SEPARATOR
    ITEM 40002 "&Two" GRAYED
  END
END
)";

// The menu as text: one line an item, popups indented.
std::string Dump(const CMenu& menu, int depth = 0) {
  std::string out;
  for (const CMenu::Item& it : menu.Items()) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (it.flags & MF_SEPARATOR) {
      out += "-\n";
      continue;
    }
    out += StripAccessKeys(it.text).str();
    if (!it.popup) out += " " + std::to_string(it.id);
    if (it.flags & MF_GRAYED) out += " grayed";
    out += "\n";
    if (it.popup) out += Dump(*it.popup, depth + 1);
  }
  return out;
}

// A host bar with File and a Tools popup of `toolsItems` items.
void BuildHostBar(CMenu* bar, int toolsItems) {
  bar->CreateMenu();
  auto file = std::make_unique<CMenu>();
  file->CreatePopupMenu();
  file->AppendMenu(MF_STRING, 1, "&Open");
  bar->AppendPopup(std::move(file), "&File");
  auto tools = std::make_unique<CMenu>();
  tools->CreatePopupMenu();
  for (int i = 0; i < toolsItems; ++i) tools->AppendMenu(MF_STRING, 100 + static_cast<UINT>(i), "T");
  bar->AppendPopup(std::move(tools), "T&ools");  // access keys differ, titles match
}

class MergeMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    module = AfxRegisterModule("plugin", &anchor, kPluginMenu, &error);
    ASSERT_NE(module, nullptr) << error;
    CModuleSwitch sw(module);
    ASSERT_TRUE(plugin.LoadMenu(611));
  }
  void TearDown() override { AfxUnregisterModule(module); }
  char anchor = 0;
  AfxModule* module = nullptr;
  CMenu plugin;
};

TEST_F(MergeMenusTest, ShortToolsMenuGetsThePopupAtItsEnd) {
  CMenu bar;
  BuildHostBar(&bar, 1);
  ASSERT_TRUE(CIdeFragment::MergeMenus(&bar, &plugin, 4));
  EXPECT_EQ(Dump(bar),
            "File\n"
            "  Open 1\n"
            "Tools\n"
            "  T 100\n"
            "  IMS\n"
            "    Database Utility... 33951\n"
            "    Import Stage 1 File... 33970\n"
            "    Remote Test 33952\n"
            "    Trace Print... 33957\n"
            "Extra\n"
            "  One 40001\n"
            "  -\n"
            "  Two 40002 grayed\n");
}

TEST_F(MergeMenusTest, LongToolsMenuGetsThePopupAtThePosition) {
  CMenu bar;
  BuildHostBar(&bar, 6);
  ASSERT_TRUE(CIdeFragment::MergeMenus(&bar, &plugin, 4));
  CMenu* tools = bar.GetSubMenu(1);
  ASSERT_EQ(tools->GetMenuItemCount(), 7);  // the placeholder is not merged
  EXPECT_EQ(tools->GetMenuItemID(3), 103u);
  ASSERT_NE(tools->GetSubMenu(4), nullptr);
  EXPECT_EQ(tools->GetMenuItemID(5), 104u);
  EXPECT_EQ(bar.GetMenuState(57213, MF_BYCOMMAND), 0xFFFFFFFFu);
}

TEST_F(MergeMenusTest, MergedItemsAreCopiesThatOutliveThePluginMenu) {
  CMenu bar;
  BuildHostBar(&bar, 0);
  ASSERT_TRUE(CIdeFragment::MergeMenus(&bar, &plugin, 4));
  plugin.DestroyMenu();
  CString text;
  bar.GetMenuString(33957, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "&Trace Print...");
  // Changing the host's copy leaves a fresh load of the plug-in's menu alone.
  bar.EnableMenuItem(33951, MF_GRAYED);
  CModuleSwitch sw(module);
  CMenu again;
  ASSERT_TRUE(again.LoadMenu(611));
  EXPECT_EQ(again.GetMenuState(33951, MF_BYCOMMAND) & MF_GRAYED, 0u);
}

TEST_F(MergeMenusTest, MissingMenusAreRefused) {
  CMenu bar;
  BuildHostBar(&bar, 1);
  EXPECT_FALSE(CIdeFragment::MergeMenus(nullptr, &plugin, 4));
  EXPECT_FALSE(CIdeFragment::MergeMenus(&bar, nullptr, 4));
  EXPECT_EQ(bar.GetMenuItemCount(), 2);
}

}  // namespace
