// ResourceParserTest.cpp - the resource text form: what parses, and every fault reported with
// its line.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <string>

#include "afx_module.h"
#include "afx_resource.h"
#include "afx_wnd.h"

namespace {

TEST(ResourceParser, ParsesEveryStatementKind) {
  const char text[] = R"(# comment line

STRING 10 "a\n\t\"q\" \\ end"   # trailing comment
STRING 0x10 "hex id"
ACCELERATORS 600
  KEY TAB 33967
  KEY f1 33968 SHIFT CONTROL
END
DIALOG 640 0 0 200 100 "Caption" STYLE "modal, border" FONT 8 "MS Sans Serif"
  CONTROL edit 1001 "" 10 20 30 12 STYLE "autohscroll"
  CONTROL label STATIC "Name:" 1 2 3 4
  CONTROL combobox 1002 "" 5 6 7 8 ITEMS "None" "Initial"
END
BITMAP 600 2 2
  COLOR a ff0000
  COLOR b 00ff00
  ROW "ab"
  ROW "ba"
END
)";
  ResourceTable t;
  std::string error;
  ASSERT_TRUE(ParseResources(text, &t, &error)) << error;
  EXPECT_EQ(t.strings[10], "a\n\t\"q\" \\ end");
  EXPECT_EQ(t.strings[16], "hex id");
  ASSERT_EQ(t.accelerators[600].size(), 2u);
  EXPECT_EQ(t.accelerators[600][0].key, static_cast<UINT>(VK_TAB));
  EXPECT_EQ(t.accelerators[600][1].key, static_cast<UINT>(VK_F1));
  EXPECT_TRUE(t.accelerators[600][1].shift);
  EXPECT_TRUE(t.accelerators[600][1].control);
  EXPECT_FALSE(t.accelerators[600][1].alt);
  const DialogTemplate& d = t.dialogs[640];
  EXPECT_EQ(d.caption, "Caption");
  EXPECT_EQ(d.rect, CRect(0, 0, 200, 100));
  EXPECT_TRUE(d.HasStyle("MODAL"));
  EXPECT_TRUE(d.HasStyle("border"));
  ASSERT_EQ(d.controls.size(), 3u);
  EXPECT_EQ(d.controls[0].rect, CRect(10, 20, 40, 32));
  EXPECT_TRUE(d.controls[0].HasStyle("autohscroll"));
  EXPECT_EQ(d.controls[1].id, IDC_STATIC);
  EXPECT_EQ(d.controls[2].items.size(), 2u);
  const BitmapResource& b = t.bitmaps[600];
  EXPECT_EQ(b.pixels, (std::vector<std::uint32_t>{0xff0000, 0x00ff00, 0x00ff00, 0xff0000}));
}

// Ids may be names that DEFINE lines give, before or after their use; the dialog buttons'
// names are always known.
TEST(ResourceParser, NamesStandForTheirNumbers) {
  const char text[] = R"(STRING IDS_HELLO "hello"
MENU IDR_MENU
  POPUP "File"
    ITEM ID_OPEN "&Open"
  END
END
ACCELERATORS IDR_MENU
  KEY F1 ID_OPEN
END
DIALOG IDD_ASK 0 0 10 10 "Ask"
  CONTROL label IDC_STATIC "Name:" 1 2 3 4
  CONTROL defbutton IDOK "OK" 1 2 3 4
  CONTROL button IDCANCEL "Cancel" 1 2 3 4
  CONTROL edit IDC_NAME "" 1 2 3 4
END
DEFINE IDS_HELLO 603
DEFINE IDR_MENU 0x262
DEFINE ID_OPEN 33958
DEFINE IDD_ASK 615
DEFINE IDC_NAME 14985
)";
  ResourceTable t;
  std::string error;
  ASSERT_TRUE(ParseResources(text, &t, &error)) << error;
  EXPECT_EQ(t.strings[603], "hello");
  ASSERT_EQ(t.menus[0x262].items.size(), 1u);
  EXPECT_EQ(t.menus[0x262].items[0].items[0].id, 33958u);
  EXPECT_EQ(t.accelerators[0x262][0].command, 33958u);
  const DialogTemplate& d = t.dialogs[615];
  ASSERT_EQ(d.controls.size(), 4u);
  EXPECT_EQ(d.controls[0].id, IDC_STATIC);
  EXPECT_EQ(d.controls[1].id, 1u);
  EXPECT_EQ(d.controls[2].id, 2u);
  EXPECT_EQ(d.controls[3].id, 14985u);
}

struct FaultCase {
  const char* name;
  const char* text;
  const char* error;
};

class ResourceFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ResourceFault, IsReportedWithItsLine) {
  ResourceTable t;
  std::string error;
  EXPECT_FALSE(ParseResources(GetParam().text, &t, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceFault,
    ::testing::Values(
        FaultCase{"UnknownStatement", "STRING 1 \"a\"\n\n# c\nSTRNG 2 \"b\"\n", "line 4: unknown statement 'STRNG'"},
        FaultCase{"StringIdUnknownName", "STRING x \"a\"", "line 1: unknown name 'x'"},
        FaultCase{"StringIdQuoted", "STRING \"1\" \"a\"", "line 1: a number was expected"},
        FaultCase{"DefineWithoutNumber", "STRING 1 \"a\"\nDEFINE IDS_X\n", "line 2: DEFINE NAME NUMBER expected"},
        FaultCase{"DefineOfANumber", "DEFINE 12 13\n", "line 1: DEFINE NAME NUMBER expected"},
        FaultCase{"StringTwice", "STRING IDS_A \"a\"\nSTRING IDS_B \"b\"\nDEFINE IDS_A 7\nDEFINE IDS_B 7\n",
                  "line 2: STRING 7 is defined twice"},
        FaultCase{"DialogTwice", "DIALOG 1 0 0 1 1 \"c\"\nEND\nDIALOG 1 0 0 1 1 \"d\"\nEND\n",
                  "line 4: DIALOG 1 is defined twice"},
        FaultCase{"StringIdTrailingJunk", "STRING 12a \"a\"", "line 1: a number was expected"},
        FaultCase{"StringTextNotQuoted", "STRING 1 abc", "line 1: a quoted text was expected"},
        FaultCase{"StringTextMissing", "STRING 1", "line 1: a quoted text was expected"},
        FaultCase{"UnterminatedQuote", "STRING 1 \"abc\n", "line 1: a quoted text is not closed"},
        FaultCase{"UnterminatedQuoteInMenu", "MENU 5\n POPUP \"a\n END\nEND\n", "line 2: a quoted text is not closed"},
        FaultCase{"MenuWithoutEnd", "MENU 5\n  POPUP \"a\"\n    ITEM 1 \"x\"\n  END\n", "line 5: END missing"},
        FaultCase{"MenuUnknownLine", "MENU 5\n  POPUP \"a\"\n    ITEMS 1 \"x\"\n", "line 3: POPUP, ITEM, SEPARATOR or END expected"},
        FaultCase{"MenuItemOption", "MENU 5\n POPUP \"a\"\n  ITEM 1 \"x\" BOLD\n END\nEND\n", "line 3: unknown menu item option 'BOLD'"},
        FaultCase{"MenuPopupTitle", "MENU 5\n POPUP a\n END\nEND\n", "line 2: a quoted text was expected"},
        FaultCase{"AcceleratorKey", "ACCELERATORS 1\n KEY NOSUCH 5\nEND\n", "line 2: unknown key 'NOSUCH'"},
        FaultCase{"AcceleratorShort", "ACCELERATORS 1\n KEY TAB\nEND\n", "line 2: KEY name id expected"},
        FaultCase{"AcceleratorModifier", "ACCELERATORS 1\n KEY TAB 5 META\nEND\n", "line 2: unknown key modifier 'META'"},
        FaultCase{"DialogRect", "DIALOG 1 0 0 x 10 \"c\"\nEND\n", "line 1: x y width height expected"},
        FaultCase{"DialogOption", "DIALOG 1 0 0 1 1 \"c\" COLOR \"x\"\nEND\n", "line 1: unknown dialog option 'COLOR'"},
        FaultCase{"DialogControlShort", "DIALOG 1 0 0 1 1 \"c\"\n CONTROL edit 5 \"\" 1 2 3\nEND\n",
                  "line 2: CONTROL kind id \"text\" x y w h expected"},
        FaultCase{"DialogControlId", "DIALOG 1 0 0 1 1 \"c\"\n CONTROL edit five \"\" 1 2 3 4\nEND\n",
                  "line 2: unknown name 'five'"},
        FaultCase{"DialogControlIdQuoted", "DIALOG 1 0 0 1 1 \"c\"\n CONTROL edit \"5\" \"\" 1 2 3 4\nEND\n",
                  "line 2: control id expected"},
        FaultCase{"DialogControlOption", "DIALOG 1 0 0 1 1 \"c\"\n CONTROL edit 5 \"\" 1 2 3 4 WIDE\nEND\n",
                  "line 2: unknown control option 'WIDE'"},
        FaultCase{"BitmapHeader", "BITMAP 1 0 2\nEND\n", "line 1: BITMAP id width height expected"},
        FaultCase{"BitmapRowWidth", "BITMAP 1 2 1\n COLOR a 000000\n ROW \"aaa\"\nEND\n",
                  "line 3: bitmap row has the wrong width"},
        FaultCase{"BitmapColour", "BITMAP 1 2 1\n COLOR a 000000\n ROW \"ab\"\nEND\n", "line 3: undefined colour 'b'"},
        FaultCase{"BitmapRows", "BITMAP 1 1 2\n COLOR a 000000\n ROW \"a\"\nEND\n",
                  "line 4: bitmap has the wrong number of rows"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(ResourceParser, ModuleWithBadResourcesIsNotRegistered) {
  char anchor = 0;
  std::string error;
  EXPECT_EQ(AfxRegisterModule("bad", &anchor, "STRING 1 \"ok\"\nMENU\n", &error), nullptr);
  EXPECT_EQ(error, "line 2: a number was expected");
  EXPECT_EQ(AfxFindModule(&anchor), nullptr);
}

struct KeyCase {
  const char* name;
  UINT key;
};
class KeyNames : public ::testing::TestWithParam<KeyCase> {};
TEST_P(KeyNames, MapToVirtualKeys) { EXPECT_EQ(VirtualKeyFromName(GetParam().name), GetParam().key); }
INSTANTIATE_TEST_SUITE_P(Cases, KeyNames,
                         ::testing::Values(KeyCase{"TAB", VK_TAB}, KeyCase{"delete", VK_DELETE},
                                           KeyCase{"ENTER", VK_RETURN}, KeyCase{"ESCAPE", VK_ESCAPE},
                                           KeyCase{"F1", VK_F1}, KeyCase{"F10", VK_F1 + 9}, KeyCase{"F12", VK_F1 + 11},
                                           KeyCase{"F13", 0}, KeyCase{"F0", 0}, KeyCase{"a", 'A'}, KeyCase{"Z", 'Z'},
                                           KeyCase{"", 0}, KeyCase{"TABX", 0}));

TEST(WindowKinds, AreNamedOnceByTheReaderAndByWindowCreation) {
  ResourceTable t;
  std::string error;
  ASSERT_TRUE(ParseResources("DIALOG 1 0 0 100 50 \"D\"\n"
                             "  CONTROL CheckBox 10 \"a\" 1 1 10 10\n"
                             "  CONTROL radio 11 \"b\" 1 12 10 10\n"
                             "  CONTROL defbutton 1 \"OK\" 1 24 10 10\n"
                             "  CONTROL gadget 12 \"?\" 1 36 10 10\n"
                             "END\n",
                             &t, &error))
      << error;
  const auto& controls = t.dialogs[1].controls;
  ASSERT_EQ(controls.size(), 4u);
  EXPECT_EQ(controls[0].windowKind, WindowKind::CheckBox);
  EXPECT_EQ(controls[1].windowKind, WindowKind::Radio);
  EXPECT_EQ(controls[2].windowKind, WindowKind::DefButton);
  EXPECT_EQ(controls[3].windowKind, WindowKind::Other);

  struct Case {
    const char* name;
    WindowKind kind;
  } cases[] = {{"propertysheet", WindowKind::PropertySheet}, {"sheet", WindowKind::PropertySheet},
               {"tree", WindowKind::TreeView},            {"TreeView", WindowKind::TreeView},
               {"view", WindowKind::View},                 {"mainframe", WindowKind::MainFrame},
               {"", WindowKind::Other}};
  for (const Case& c : cases) {
    EXPECT_EQ(WindowKindFromName(c.name), c.kind) << c.name;
    CWnd window;
    ASSERT_TRUE(window.Create(c.name, "", 0, CRect(0, 0, 10, 10), nullptr, 1));
    EXPECT_EQ(window.GetWindowKind(), c.kind) << c.name;
    EXPECT_EQ(window.GetKind(), c.name) << "the name stays as it was given";
  }
  EXPECT_TRUE(IsDialogKind(WindowKind::PropertyPage));
  EXPECT_FALSE(IsDialogKind(WindowKind::View));
  EXPECT_TRUE(IsControlKind(WindowKind::Spin));
  EXPECT_FALSE(IsControlKind(WindowKind::Splitter));
}

}  // namespace
