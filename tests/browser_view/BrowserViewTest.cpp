// BrowserViewTest.cpp - the location window through the framework model: the category tree,
// its context menus and build rule, the detail list's columns, cells, layouts, sorting, help
// answers, context menus and double-click commands.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "HostApp.h"
#include "ImsDetailView.h"
#include "ImsDoc.h"
#include "ImsFrame.h"
#include "ImsView.h"
#include "QvImsFrg.h"
#include "catalog_store.h"
#include "ide_fragment.h"
#include "resource.h"

namespace {

// Answers popups by item text (without access keys) and records what a person would see.
class TestFrontEnd : public IFrontEnd {
 public:
  int RunModal(CWnd* window) override {
    modals.push_back(window->GetWindowTextValue().str());
    window->EndModalLoop(IDCANCEL);
    return IDCANCEL;
  }
  int MessageBox(const char* text, const char*, UINT) override {
    messages.push_back(text);
    return IDOK;
  }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu* popup, UINT, CPoint point, CWnd* owner) override {
    std::vector<std::string> items;
    UINT chosen = 0;
    for (const CMenu::Item& it : popup->Items()) {
      if (it.flags & MF_SEPARATOR) {
        items.push_back("-");
        continue;
      }
      bool disabled = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
      items.push_back(it.text.str() + (disabled ? " (disabled)" : ""));
      if (!disabled && StripAccessKeys(it.text).str() == choose) chosen = it.id;
    }
    popups.push_back(items);
    popupPoints.push_back(point);
    popupOwners.push_back(owner);
    return chosen;
  }
  void SetWaitCursor(bool on) override {
    wait += on ? 1 : -1;
    if (wait > 0) waitSeen = true;
  }

  std::vector<std::vector<std::string>> popups;
  std::vector<CPoint> popupPoints;
  std::vector<CWnd*> popupOwners;
  std::vector<std::string> messages;
  std::vector<std::string> modals;
  std::string choose;
  int wait = 0;
  bool waitSeen = false;
};

// The commands that reach the end of the routing unhandled.
class CommandRecorder : public CIdeFragment {
 public:
  bool OnCmdMsg(UINT id, int code, void*, AFX_CMDHANDLERINFO* info) override {
    if (code != CN_COMMAND || info || id < 33950 || id > 33999) return false;
    commands.push_back(id);
    return true;
  }
  std::vector<UINT> commands;
};

FILETIME MakeFileTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  std::uint64_t ticks = (static_cast<std::uint64_t>(timegm(&tm)) + 11644473600ULL) * 10000000ULL;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

TransactionEntry Transaction(const char* type, const char* tran, LONG spa, FILETIME gen, LONG location = 1) {
  TransactionEntry e;
  e.m_nLocation = location;
  e.m_bWritable = 1;
  e.m_strProgramType = type;
  e.m_strTransactionName = tran;
  e.m_strPsbName = "PSB1";
  e.m_strProgramName = "PROG1";
  e.m_nSpaSize = spa;
  e.m_nProcessingLimit = 65535 % 10000;
  e.m_nMaxSegmentNumber = 0;
  e.m_ftLastGen = gen;
  return e;
}

template <class Entry>
Entry Named(const char* name, LONG location = 1) {
  Entry e;
  e.m_strName = name;
  e.m_nLocation = location;
  e.m_bWritable = 1;
  return e;
}

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C", 1);
    char tmpl[] = "/tmp/browser-view-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    m_dir = tmpl;
    std::filesystem::create_directories(m_dir + "/loc1");
    std::filesystem::create_directories(m_dir + "/loc2");
    m_imsl = m_dir + "/two.imsl";
    std::ofstream(m_imsl) << m_dir << "/loc1\n" << m_dir << "/loc2\n";
    m_transcript.SetEcho(false);
    HostSettings settings;
    settings.pluginDir = IMSIDE_PLUGIN_DIR;
    settings.startPrograms = false;
    m_app = std::make_unique<HostApp>(settings, &m_transcript);
    std::string error;
    ASSERT_TRUE(m_app->Initialize(&error)) << error;
    m_app->MainFrame()->MoveWindow(0, 0, 600, 400);
    m_app->SetImsStatus(-1);  // the catalog is not read: the lists show what a test puts in
    AfxSetFrontEnd(&m_frontEnd);
  }

  void TearDown() override {
    if (m_app) m_app->Shutdown();
    m_app.reset();
    AfxSetFrontEnd(nullptr);
    std::filesystem::remove_all(m_dir);
  }

  // Opens the location; `allCategories` is the profile value (-1: left as a new profile has it).
  void Open(int allCategories = 0) {
    if (allCategories >= 0) m_app->WriteProfileInt("Ide", "IMS All Categories", allCategories);
    m_app->StartPlugins();
    m_app->AddFragment(&m_recorder);
    ASSERT_NE(m_app->OpenDocumentFile(m_imsl.c_str()), nullptr);
    ASSERT_NE(ImsTreeView(), nullptr);
    ASSERT_NE(ImsDetailView(), nullptr);
  }

  CTreeCtrl& Tree() { return ImsTreeView()->GetTree(); }
  CImsDetailView& Detail() { return *ImsDetailView(); }
  CIdeListCtrl& List() { return ImsDetailView()->GetList(); }
  CFrameWnd* Frame() { return ImsTreeView()->GetParentFrame(); }

  HTREEITEM Item(const std::string& text) {
    for (HTREEITEM item : Tree().VisibleItems())
      if (Tree().GetItemText(item).str() == text) return item;
    return nullptr;
  }
  void Select(const std::string& text) {
    HTREEITEM item = Item(text);
    ASSERT_NE(item, nullptr) << text;
    Tree().UserClick(item);
  }
  void RightClick(const std::string& text) {
    CRect rect;
    ASSERT_TRUE(Tree().GetItemRect(Item(text), &rect, true)) << text;
    Tree().UserRightClick(CPoint(rect.left + 2, rect.top + 4));
  }
  void RightClickEmpty() { Tree().UserRightClick(CPoint(4, 40 * CTreeCtrl::s_itemHeight)); }
  // A key as the host delivers it: accelerators first, then the focused window.
  void Key(UINT vk, bool shift = false) {
    CWnd* target = CWnd::GetFocus();
    ASSERT_NE(target, nullptr);
    for (CWnd* w = target; w; w = w->GetParent())
      if (w->PreTranslateMessage(WM_KEYDOWN, vk, shift ? 1 : 0)) return;
    if (shift && vk == VK_F10) {
      target->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(target), PackPoint(CPoint(-1, -1)));
      return;
    }
    target->SendMessage(WM_KEYDOWN, vk, shift ? 1 : 0);
  }
  std::vector<std::string> Row(int row) {
    std::vector<std::string> cells;
    for (int c = 0; c < List().GetColumnCount(); ++c) cells.push_back(List().GetItemText(row, c).str());
    return cells;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (int c = 0; c < List().GetColumnCount(); ++c) titles.push_back(List().GetColumnTitle(c).str());
    return titles;
  }
  std::vector<std::string> DrawnTexts() {
    CDC dc;
    Detail().Paint(&dc);
    std::vector<std::string> texts;
    for (const CDC::TextOp& op : dc.TextOps()) texts.push_back(op.text.str());
    return texts;
  }
  std::string Loc(int n) { return m_dir + "/loc" + std::to_string(n); }

  std::string m_dir;
  std::string m_imsl;
  Transcript m_transcript;
  TestFrontEnd m_frontEnd;
  CommandRecorder m_recorder;
  std::unique_ptr<HostApp> m_app;
};

// ---- frame and tree ----

TEST_F(BrowserTest, PanesTakeAThirdAndTwoThirdsOfTheFrame) {
  Open();
  CImsFrame* frame = dynamic_cast<CImsFrame*>(Frame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetRect().Width(), 600);
  EXPECT_EQ(frame->m_pLeftPane->GetRect().Width(), 198);
  EXPECT_EQ(frame->m_pRightPane->GetRect().Width(), 402);
  EXPECT_EQ(frame->m_pRightPane->GetRect().left, 198);
  // The tree and the list fill their views.
  EXPECT_EQ(Tree().GetRect(), CRect(0, 0, 198, 400));
  EXPECT_EQ(List().GetRect(), CRect(0, 0, 402, 400));
  // A location window cannot be duplicated.
  CCmdUI ui;
  ui.m_nID = ID_WINDOW_NEW;
  ui.DoUpdate(frame, true);
  EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(BrowserTest, TreeOffersThreeCategoriesOrSixWithTheProfileValue) {
  struct Case {
    int profile;
    std::vector<std::pair<std::string, LPARAM>> children;
  };
  const std::vector<std::pair<std::string, LPARAM>> base = {
      {"DBD Gens", 12000}, {"PSB Gens", 12002}, {"DB Catalog", 12005}};
  std::vector<std::pair<std::string, LPARAM>> all = base;
  all.insert(all.end(), {{"MFS Gens", 12001}, {"Transactions", 12003}, {"Printers/LTERMs", 12004}});
  for (const Case& c : {Case{0, base}, Case{1, all}, Case{7, base}}) {
    TearDown();
    SetUp();
    Open(c.profile);
    HTREEITEM root = Tree().GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Tree().GetItemText(root), "IMS System");
    EXPECT_EQ(Tree().GetItemData(root), 12006);
    int image = 0, selected = 0;
    Tree().GetItemImage(root, image, selected);
    EXPECT_EQ(std::make_pair(image, selected), std::make_pair(1, 2));
    EXPECT_TRUE(Tree().GetItemState(root) & TVIS_EXPANDED);
    EXPECT_EQ(Tree().GetNextSiblingItem(root), nullptr);
    std::vector<std::pair<std::string, LPARAM>> seen;
    for (HTREEITEM item = Tree().GetChildItem(root); item; item = Tree().GetNextSiblingItem(item)) {
      seen.emplace_back(Tree().GetItemText(item).str(), Tree().GetItemData(item));
      Tree().GetItemImage(item, image, selected);
      EXPECT_EQ(std::make_pair(image, selected), std::make_pair(3, 4));
    }
    EXPECT_EQ(seen, c.children) << "profile value " << c.profile;
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
  }
}

TEST_F(BrowserTest, TreeImagesComeFromBitmap600WithTealTransparent) {
  Open();
  const CImageList* images = Tree().GetImageList(TVSIL_NORMAL);
  ASSERT_NE(images, nullptr);
  ASSERT_EQ(images->GetImageCount(), 6);
  EXPECT_EQ(images->GetImageSize(), CSize(16, 16));
  const CImageList::Image* empty = images->GetImage(5);
  for (std::uint32_t p : empty->pixels) EXPECT_EQ(p >> 24, 0u);
  int opaque = 0;
  for (std::uint32_t p : images->GetImage(3)->pixels) opaque += (p >> 24) != 0;
  EXPECT_GT(opaque, 100);
}

TEST_F(BrowserTest, RightClickOnEachTreeItem) {
  struct Case {
    std::string item;
    std::vector<std::string> menu;  // empty: no menu
    UINT listCategory;
  };
  // The catalog is not read here (the host refuses IMS work): the root's Properties wait.
  const std::vector<Case> cases = {
      {"IMS System", {"&Properties... (disabled)"}, 12006},
      {"DBD Gens", {}, 12000},
      {"PSB Gens", {}, 12002},
      {"DB Catalog", {"Add &New Database... (disabled)"}, 12005},
      {"MFS Gens", {}, 12001},
      {"Transactions", {"Add &New Transaction... (disabled)", "&Import stage 1 file..."}, 12003},
      {"Printers/LTERMs", {"Add &New Printer/LTERM... (disabled)"}, 12004},
  };
  Open(1);
  for (const Case& c : cases) {
    m_frontEnd.popups.clear();
    RightClick(c.item);
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), c.item);
    EXPECT_EQ(Detail().GetCategory(), c.listCategory) << c.item;
    if (c.menu.empty()) {
      EXPECT_TRUE(m_frontEnd.popups.empty()) << c.item;
    } else {
      ASSERT_EQ(m_frontEnd.popups.size(), 1u) << c.item;
      EXPECT_EQ(m_frontEnd.popups[0], c.menu);
      EXPECT_EQ(m_frontEnd.popupOwners[0], Frame());
    }
    // The item holds its format again for the next menu.
    CString text;
    ImsTreeView()->m_menu.GetSubMenu(0)->GetMenuString(ID_IMS_ADD_NEW, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Add &New %s...");
    ImsTreeView()->m_menu.GetSubMenu(2)->GetMenuString(ID_IMS_ADD_NEW, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Add &New %s...");
  }
}

TEST_F(BrowserTest, AddNewFromTheTreeFollowsTheFirstLocationAndReachesTheDetailView) {
  Open();
  RightClick("DB Catalog");
  Detail().m_locationWritable.Add(1);
  Detail().m_locationWritable.Add(0);
  m_frontEnd.choose = "Add New Database...";
  RightClick("DB Catalog");
  ASSERT_EQ(m_frontEnd.popups.size(), 2u);
  EXPECT_EQ(m_frontEnd.popups[1], std::vector<std::string>{"Add &New Database..."});
  // The tree forwards the command to the detail view, whose handler comes with the commands.
  EXPECT_TRUE(m_recorder.commands.empty());
  // Properties of the root shows the IMS system record once the host gives catalog access.
  m_frontEnd.choose = "Properties...";
  m_frontEnd.modals.clear();
  m_app->SetImsStatus(0);
  RightClick("IMS System");
  EXPECT_EQ(m_frontEnd.popups.back(), std::vector<std::string>{"&Properties..."});
  EXPECT_EQ(m_frontEnd.modals, std::vector<std::string>{"IMS System Properties"});
  EXPECT_TRUE(m_recorder.commands.empty());
}

TEST_F(BrowserTest, RightClickOnEmptySpaceOrFromTheKeyboardKeepsTheSelection) {
  Open();
  Select("DB Catalog");
  RightClickEmpty();
  EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), "DB Catalog");
  ASSERT_EQ(m_frontEnd.popups.size(), 1u);
  EXPECT_EQ(m_frontEnd.popups[0], std::vector<std::string>{"Add &New Database... (disabled)"});

  // Shift+F10: the menu opens at the view's top-left corner.
  Key(VK_F10, true);
  ASSERT_EQ(m_frontEnd.popups.size(), 2u);
  CRect rect;
  ImsTreeView()->GetWindowRect(&rect);
  EXPECT_EQ(m_frontEnd.popupPoints[1], rect.TopLeft());
  EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), "DB Catalog");

  // With nothing selected (or DBD Gens), no menu.
  Select("DBD Gens");
  RightClickEmpty();
  EXPECT_EQ(m_frontEnd.popups.size(), 2u);
}

TEST_F(BrowserTest, DuringABuildTheSelectionGoesBackToTheRoot) {
  Open();
  Select("DB Catalog");
  m_app->SetBuilding(true);
  Select("PSB Gens");
  EXPECT_EQ(Tree().GetSelectedItem(), Tree().GetRootItem());
  EXPECT_EQ(ImsTreeView()->GetTreeCategory(), 12006);
  EXPECT_EQ(Detail().GetCategory(), 12006u);
  EXPECT_FALSE(List().IsVisibleFlag());
  CString building;
  building.LoadString(IDS_BUILDING);
  EXPECT_EQ(DrawnTexts(), std::vector<std::string>{building.str()});
  m_app->SetBuilding(false);
  Select("PSB Gens");
  EXPECT_EQ(Detail().GetCategory(), 12002u);
  EXPECT_TRUE(List().IsVisibleFlag());
}

TEST_F(BrowserTest, WithoutALoadedLocationTheTreeIsEmptyAndTheListShowsNoIms) {
  Open();
  Select("DB Catalog");
  ImsFrg().SetImsUsable(false);
  ImsTreeView()->OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(Tree().GetCount(), 0);
  // The columns are rebuilt on every update, and nothing is saved for the category left.
  List().SetColumnWidth(0, 33);
  Detail().OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(List().GetColumnWidth(0), 100);
  EXPECT_EQ(m_app->GetProfileString("ImsView", "ImsDatabaseView", ""), "");
  Detail().SetRequestedCategory(IMS_CAT_SYSTEM);
  Detail().OnUpdate(nullptr, 0, nullptr);
  EXPECT_FALSE(List().IsVisibleFlag());
  EXPECT_EQ(DrawnTexts(), std::vector<std::string>{"The current project does not use IMS."});
  // F1 is answered by the view itself whatever it shows.
  LRESULT answer = 0;
  EXPECT_EQ(AfxQueryHelp(&List(), WM_COMMANDHELP, &answer), ImsDetailView());
  ImsFrg().SetImsUsable(true);
}

TEST_F(BrowserTest, TabMovesBetweenThePanes) {
  Open();
  EXPECT_EQ(Frame()->GetActiveView(), ImsTreeView());
  EXPECT_TRUE(Tree().HasFocus());
  Key(VK_TAB);
  EXPECT_EQ(Frame()->GetActiveView(), ImsDetailView());
  EXPECT_TRUE(List().HasFocus());
  Key(VK_TAB);
  EXPECT_EQ(Frame()->GetActiveView(), ImsTreeView());
  EXPECT_TRUE(Tree().HasFocus());
}

// ---- detail list ----

TEST_F(BrowserTest, NoCategoryDrawsTheNoViewTextCentred) {
  Open();
  CDC dc;
  Detail().Paint(&dc);
  ASSERT_EQ(dc.TextOps().size(), 1u);
  const CDC::TextOp& op = dc.TextOps()[0];
  CString noView;
  noView.LoadString(IDS_NO_VIEW);
  EXPECT_EQ(op.text, noView);
  EXPECT_TRUE(op.transparent);
  EXPECT_EQ(op.format & (DT_WORDBREAK | DT_CENTER), UINT(DT_WORDBREAK | DT_CENTER));
  CRect client;
  Detail().GetClientRect(&client);
  EXPECT_EQ(op.rect.left, (client.Width() - op.rect.Width()) / 2);
  EXPECT_EQ(op.rect.top, (client.Height() - op.rect.Height()) / 2);
  // Resizing keeps it centred.
  Detail().MoveWindow(0, 0, 300, 200);
  CDC small;
  Detail().Paint(&small);
  const CDC::TextOp& again = small.TextOps()[0];
  EXPECT_EQ(again.rect.left, (300 - again.rect.Width()) / 2);
  EXPECT_EQ(again.rect.top, (200 - again.rect.Height()) / 2);
}

TEST_F(BrowserTest, EmptyCategoryShowsItsColumnsAndNoRows) {
  struct Case {
    const char* item;
    std::vector<std::string> titles;
  };
  const std::vector<Case> cases = {
      {"DBD Gens", {"DBD Name", "Last Gen", "Location"}},
      {"MFS Gens", {"MOD Name", "MOD Length", "MID Length", "Last Gen", "Location"}},
      {"PSB Gens", {"PSB Name", "Last Gen", "Location"}},
      {"Transactions",
       {"Prog Type", "Tran Name", "PSB Name", "Prog Name", "SPA Size", "Proc Lim Count", "Max Seg No", "Last Gen",
        "Location"}},
      {"Printers/LTERMs", {"Name", "Type", "Last Gen", "Location"}},
      {"DB Catalog", {"DBD Name", "Type", "Key Compress", "Data Compress", "DB Format", "Last Gen", "Location"}},
  };
  Open(1);
  for (const Case& c : cases) {
    Select(c.item);
    EXPECT_TRUE(List().IsVisibleFlag());
    EXPECT_FALSE(Detail().IsShowingText());
    EXPECT_EQ(Titles(), c.titles) << c.item;
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(DrawnTexts().empty());
  }
  EXPECT_TRUE(m_frontEnd.waitSeen);
  EXPECT_EQ(m_frontEnd.wait, 0);
}

TEST_F(BrowserTest, TransactionCellsNumbersDatesAndLocations) {
  Open(1);
  FILETIME gen = MakeFileTime(2026, 3, 15, 10, 20, 30);
  Detail().m_transactions.Add(Transaction("BMP", "TRAN1", 512, gen, 2));
  Detail().m_transactions.Add(Transaction("DLI", "TRAN2", -1, FILETIME{}, 1));
  Select("Transactions");
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"BMP", "TRAN1", "PSB1", "PROG1", "512", "5535", "0",
                                              "2026-03-15 10:20:30", Loc(2)}));
  // No value (-1) and a zero date give empty cells.
  EXPECT_EQ(Row(1), (std::vector<std::string>{"DLI", "TRAN2", "PSB1", "PROG1", "", "5535", "0", "", Loc(1)}));
  for (int c = 0; c < List().GetColumnCount(); ++c)
    EXPECT_EQ(List().GetColumnFormat(c), (c >= 4 && c <= 6) ? LVCFMT_RIGHT : LVCFMT_LEFT) << c;
  EXPECT_EQ(List().GetColumnWidth(4), 60);

  CString text;
  int kind = -1;
  IdeSortKey key = 99;
  ASSERT_TRUE(Detail().GetCellText(1, 7, text, &kind, &key));
  EXPECT_EQ(text, "");
  EXPECT_EQ(kind, ColumnDateTime);
  EXPECT_EQ(key, 0);
  EXPECT_FALSE(Detail().GetCellText(1, 4, text, &kind, &key));
  ASSERT_TRUE(Detail().GetCellText(0, 8, text, &kind, nullptr));
  EXPECT_EQ(kind, ColumnLocation);
  EXPECT_FALSE(Detail().GetCellText(0, 9, text, nullptr, nullptr));
  EXPECT_FALSE(Detail().GetCellText(5, 0, text, nullptr, nullptr));
  // A transaction's name is empty; GetEntry follows the row's item data.
  ASSERT_NE(Detail().GetEntry(1), nullptr);
  EXPECT_EQ(static_cast<TransactionEntry*>(Detail().GetEntry(1))->m_strTransactionName, "TRAN2");
  EXPECT_EQ(Detail().GetEntry(-1), nullptr);
  EXPECT_EQ(Detail().GetEntry(2), nullptr);
}

// A reload is one change of the list for the window, whatever the number of rows; the rows
// hold their entries' indexes and the cells are read from the entries when they are asked for.
TEST_F(BrowserTest, AReloadIsOneChangeAndCellsComeFromTheEntries) {
  Open(1);
  for (int i = 0; i < 50; ++i)
    Detail().m_transactions.Add(Transaction("MPP", ("T" + std::to_string(i)).c_str(), i, FILETIME{}));
  Select("Transactions");
  List().UserSelect({3});
  struct Counter : IWindowObserver {
    CWnd* list = nullptr;
    int content = 0;
    int selection = 0;
    void OnWindowChanged(CWnd* window, WindowChange what) override {
      if (window != list) return;
      if (what == WindowChange::Content) ++content;
      if (what == WindowChange::Selection) ++selection;
    }
  } counter;
  counter.list = &List();
  AfxAddWindowObserver(&counter);
  List().SetFocus();
  Key(VK_F5);
  AfxRemoveWindowObserver(&counter);
  EXPECT_EQ(counter.content, 1);
  EXPECT_LE(counter.selection, 1);
  EXPECT_EQ(List().GetItemCount(), 50);
  EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), 3);
  Detail().m_transactions[7].m_nSpaSize = 4321;
  EXPECT_EQ(List().GetItemText(7, 4), "4321");
}

TEST_F(BrowserTest, ColumnClicksSortByKeyOrTextAndTheReloadKeepsTheOrder) {
  Open(1);
  Detail().m_transactions.Add(Transaction("BMP", "tranb", 512, MakeFileTime(2026, 1, 2, 0, 0, 0)));
  Detail().m_transactions.Add(Transaction("MPP", "TRANC", 80, FILETIME{}));
  Detail().m_transactions.Add(Transaction("DLI", "TRANA", 1024, MakeFileTime(2025, 12, 31, 0, 0, 0)));
  Select("Transactions");
  auto column = [&](int c) {
    std::vector<std::string> out;
    for (int r = 0; r < List().GetItemCount(); ++r) out.push_back(List().GetItemText(r, c).str());
    return out;
  };
  List().UserColumnClick(4);  // SPA Size: by number, not by text
  EXPECT_EQ(column(4), (std::vector<std::string>{"80", "512", "1024"}));
  List().UserColumnClick(4);
  EXPECT_EQ(column(4), (std::vector<std::string>{"1024", "512", "80"}));
  List().UserColumnClick(7);  // Last Gen: the zero date first
  EXPECT_EQ(column(1), (std::vector<std::string>{"TRANC", "TRANA", "tranb"}));
  List().UserColumnClick(1);  // Tran Name: text without regard to case
  EXPECT_EQ(column(1), (std::vector<std::string>{"TRANA", "tranb", "TRANC"}));
  // Item data moves with the rows.
  EXPECT_EQ(static_cast<TransactionEntry*>(Detail().GetEntry(0))->m_strTransactionName, "TRANA");
  // F5 reloads; the sort is applied again to the new rows.
  Detail().m_transactions.Add(Transaction("BMP", "TRAN0", 1, FILETIME{}));
  List().SetFocus();
  Key(VK_F5);
  EXPECT_EQ(column(1), (std::vector<std::string>{"TRAN0", "TRANA", "tranb", "TRANC"}));
  // So does the host's refresh request.
  Detail().m_transactions.Add(Transaction("BMP", "TRAN9", 1, FILETIME{}));
  CIdeListCtrl::RefreshAllLists();
  EXPECT_EQ(List().GetItemCount(), 5);
  EXPECT_EQ(column(1), (std::vector<std::string>{"TRAN0", "TRAN9", "TRANA", "tranb", "TRANC"}));
}

// Last Gen sorts by the whole date, also past 2038, and reads with four-digit years.
TEST_F(BrowserTest, LastGenSortsAcrossTheCenturiesAndShowsFourDigitYears) {
  Open(1);
  Detail().m_transactions.Add(Transaction("MPP", "T2040", 1, MakeFileTime(2040, 1, 1, 0, 0, 0)));
  Detail().m_transactions.Add(Transaction("MPP", "T1999", 1, MakeFileTime(1999, 12, 31, 23, 59, 59)));
  Detail().m_transactions.Add(Transaction("MPP", "T2030", 1, MakeFileTime(2030, 6, 1, 12, 0, 0)));
  Select("Transactions");
  auto column = [&](int c) {
    std::vector<std::string> out;
    for (int r = 0; r < List().GetItemCount(); ++r) out.push_back(List().GetItemText(r, c).str());
    return out;
  };
  List().UserColumnClick(7);
  EXPECT_EQ(column(1), (std::vector<std::string>{"T1999", "T2030", "T2040"}));
  EXPECT_EQ(column(7), (std::vector<std::string>{"1999-12-31 23:59:59", "2030-06-01 12:00:00", "2040-01-01 00:00:00"}));
  List().UserColumnClick(7);
  EXPECT_EQ(column(1), (std::vector<std::string>{"T2040", "T2030", "T1999"}));
}

TEST_F(BrowserTest, ReselectingACategoryReloadsRowsAndKeepsTheLayout) {
  Open();
  Detail().m_dbdGens.Add(Named<DbdGenEntry>("DBD1"));
  Select("DBD Gens");
  List().SetColumnWidth(0, 55);
  Detail().m_dbdGens.Add(Named<DbdGenEntry>("DBD2", 2));
  // A rebuild of the tree reselects the category: the detail view reloads it.
  ImsTreeView()->OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), "DBD Gens");
  EXPECT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetColumnWidth(0), 55);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"DBD2", "", Loc(2)}));
  // A rebuild never selects the root.
  Select("IMS System");
  ImsTreeView()->OnUpdate(nullptr, 0, nullptr);
  EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
  // A nonzero hint changes nothing.
  HTREEITEM root = Tree().GetRootItem();
  ImsTreeView()->OnUpdate(nullptr, 1, nullptr);
  EXPECT_EQ(Tree().GetRootItem(), root);
}

TEST_F(BrowserTest, LayoutIsSavedUnderTheOldKeyBeforeTheNewColumnsComeIn) {
  Open(1);
  m_app->WriteProfileString("ImsView", "ImsTransView", "11,12,13,14,15,16,17,18,19;8,0,1,2,3,4,5,6,7;4;0");
  Select("DB Catalog");
  List().SetColumnWidth(0, 77);
  Select("Transactions");
  EXPECT_EQ(m_app->GetProfileString("ImsView", "ImsDatabaseView", ""), "77,60,100,100,120,160,300;0,1,2,3,4,5,6;-1;1");
  EXPECT_EQ(List().GetColumnWidth(0), 11);
  EXPECT_EQ(List().GetColumnWidth(8), 19);
  EXPECT_EQ(List().GetColumnOrder().front(), 8);
  EXPECT_EQ(List().GetSortColumn(), 4);
  EXPECT_FALSE(List().IsSortAscending());
  // The root has no key: leaving transactions saves them, nothing is saved for the root.
  Select("IMS System");
  EXPECT_EQ(m_app->GetProfileString("ImsView", "ImsTransView", ""), "11,12,13,14,15,16,17,18,19;8,0,1,2,3,4,5,6,7;4;0");
  EXPECT_EQ(List().GetColumnCount(), 0);
  // Closing the window saves the current category.
  Select("DB Catalog");
  List().SetColumnWidth(1, 66);
  m_app->Shutdown();
  EXPECT_EQ(m_app->GetProfileString("ImsView", "ImsDatabaseView", ""), "77,66,100,100,120,160,300;0,1,2,3,4,5,6;-1;1");
}

TEST_F(BrowserTest, DoubleClickRunsTheCategorysCommand) {
  struct Case {
    const char* item;
    std::vector<UINT> commands;  // reaching the end of the routing unhandled
    std::vector<std::string> sheets;
  };
  // The view handles its commands itself: a DBD or PSB shows its details, a transaction, a
  // database or a printer/LTERM its sheet; an MFS format has neither.
  const std::vector<Case> cases = {
      {"DBD Gens", {}, {"DBD Gen Details -  DBD1"}}, {"PSB Gens", {}, {"PSB Gen Details - PSB1"}},
      {"Transactions", {}, {"Transaction Properties"}}, {"DB Catalog", {}, {"Database Properties"}},
      {"MFS Gens", {}, {}},                    {"Printers/LTERMs", {}, {"Printer/LTERM Properties"}},
  };
  Open(1);
  Detail().m_dbdGens.Add(Named<DbdGenEntry>("DBD1"));
  Detail().m_psbGens.Add(Named<PsbGenEntry>("PSB1"));
  Detail().m_transactions.Add(Transaction("BMP", "T1", 0, FILETIME{}));
  Detail().m_databases.Add(Named<DatabaseEntry>("DB1"));
  Detail().m_mfsGens.Add(Named<MfsGenEntry>("MOD1"));
  Detail().m_printers.Add(Named<PrinterEntry>("LTERM1"));
  for (const Case& c : cases) {
    Select(c.item);
    m_recorder.commands.clear();
    m_frontEnd.modals.clear();
    List().UserClick(0, CListCtrl::Click::Double);
    EXPECT_EQ(m_recorder.commands, c.commands) << c.item;
    EXPECT_EQ(m_frontEnd.modals, c.sheets) << c.item;
    EXPECT_EQ(Frame()->GetActiveView(), ImsDetailView());
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), 0);
  }
}

TEST_F(BrowserTest, HelpOverTheTextIsTheViewsAndOverTheListTheFrames) {
  Open();
  LRESULT answer = 0;
  // No category: the text is shown.
  EXPECT_EQ(AfxQueryHelp(&List(), WM_COMMANDHELP, &answer), ImsDetailView());
  EXPECT_EQ(AfxQueryHelp(&List(), WM_HELPHITTEST, &answer), ImsDetailView());
  EXPECT_EQ(answer, 0x2027D);
  Select("DBD Gens");
  EXPECT_EQ(AfxQueryHelp(&List(), WM_COMMANDHELP, &answer), nullptr);
  EXPECT_EQ(AfxQueryHelp(&List(), WM_HELPHITTEST, &answer), nullptr);
}

TEST_F(BrowserTest, ListContextMenusFollowCategoryAndSelection) {
  struct Case {
    const char* item;
    std::vector<int> selected;
    bool imsService;
    std::vector<std::string> menu;
  };
  const std::vector<Case> cases = {
      {"DBD Gens", {}, true, {"&Reorganize (disabled)"}},
      {"Transactions", {}, true, {"Add &New Entry... (disabled)"}},
      {"DBD Gens", {0, 1}, true,
       {"&Edit (disabled)", "&Delete", "-", "&Show Entry Details...", "-", "&Reorganize"}},
      {"DBD Gens", {0}, false, {"&Delete", "-", "&Show Entry Details...", "DBD &Map...", "-", "&Reorganize"}},
      // Items removed for the previous menus come back.
      {"DBD Gens", {0}, true,
       {"&Edit", "&Delete", "-", "&Show Entry Details...", "DBD &Map...", "-", "&Reorganize"}},
      {"PSB Gens", {0, 1}, true, {"&Delete", "-", "&Show Entry Details...", "-", "&Reorganize"}},
      {"MFS Gens", {0}, true, {"&Delete", "-", "&Reorganize"}},
      {"Printers/LTERMs", {0}, true, {"Add &New Entry... (disabled)", "&Delete", "-", "&Properties"}},
      {"DB Catalog", {0}, true,
       {"Add &New Entry... (disabled)", "&Copy Entry (disabled)", "&Delete", "-", "&Properties"}},
  };
  Open(1);
  for (const char* n : {"A", "B"}) {
    Detail().m_dbdGens.Add(Named<DbdGenEntry>(n));
    Detail().m_psbGens.Add(Named<PsbGenEntry>(n));
    Detail().m_mfsGens.Add(Named<MfsGenEntry>(n));
    Detail().m_printers.Add(Named<PrinterEntry>(n));
    Detail().m_databases.Add(Named<DatabaseEntry>(n));
  }
  HostImsService* ims = ImsFrg().ImsService();
  for (const Case& c : cases) {
    Select(c.item);
    ImsFrg().SetImsService(c.imsService ? ims : nullptr);
    List().UserSelect(c.selected);
    m_frontEnd.popups.clear();
    if (c.selected.empty()) {
      List().UserClick(-1, CListCtrl::Click::Right);
    } else {
      List().UserClick(c.selected.back(), CListCtrl::Click::Right);
      EXPECT_EQ(List().GetSelectedCount(), static_cast<int>(c.selected.size()));
    }
    ASSERT_EQ(m_frontEnd.popups.size(), 1u) << c.item;
    EXPECT_EQ(m_frontEnd.popups[0], c.menu) << c.item << " with " << c.selected.size() << " selected";
  }
  ImsFrg().SetImsService(ims);
  // Nothing for the root, from the mouse or the keyboard.
  Select("IMS System");
  m_frontEnd.popups.clear();
  List().SetFocus();
  Key(VK_F10, true);
  EXPECT_TRUE(m_frontEnd.popups.empty());
}

TEST_F(BrowserTest, CanAddEntryNeedsAWritableFirstLocationAndNoBuild) {
  Open();
  EXPECT_FALSE(Detail().CanAddEntry());
  Detail().m_locationWritable.Add(0);
  Detail().m_locationWritable.Add(1);
  EXPECT_FALSE(Detail().CanAddEntry());
  Detail().m_locationWritable[0] = 1;
  EXPECT_TRUE(Detail().CanAddEntry());
  m_app->SetBuilding(true);
  EXPECT_FALSE(Detail().CanAddEntry());
  m_app->SetBuilding(false);
}

// ---- over the real catalog ----

// Writes transaction records ("type tran psb prog", SPA size, date yyyymmdd, time hhmmss)
// into a location's catalog.
void FillTransactions(const std::string& dir, const std::vector<std::string>& records) {
  namespace store = imsrt::store;
  store::Error error;
  auto catalog = store::Location::Open(dir, store::Location::Mode::Write, true, &error);
  ASSERT_TRUE(catalog) << error.message;
  ASSERT_TRUE(catalog->CreateFile(store::File::Transactions, &error)) << error.message;
  for (const std::string& text : records) {
    store::Record record = store::BlankRecord();
    std::memcpy(record.data(), text.data(), std::min(text.size(), record.size()));
    ASSERT_TRUE(catalog->Insert(store::File::Transactions, record, &error)) << error.message;
  }
}

TEST_F(BrowserTest, ListsTheCatalogOfEveryLocation) {
  //                  type tran    psb     prog    plc spa   maxsg date    time
  FillTransactions(Loc(1), {"BMP TRANA   PSBA    PROGA   001000512000102026031510203000",
                            "MPP TRANB   PSBB    PROGB   000100080000052025123123595900"});
  FillTransactions(Loc(2), {"MPP TRANC   PSBC    PROGC   000100000000010000000000000000"});
  m_app->SetImsStatus(0);
  Open(1);
  Select("Transactions");
  ASSERT_EQ(List().GetItemCount(), 3);
  std::vector<std::string> first = Row(0);
  // The catalog stamps each record with the time it was written.
  EXPECT_EQ(first[7].size(), std::string("2026-03-15 10:20:30").size()) << first[7];
  first[7].clear();
  EXPECT_EQ(first, (std::vector<std::string>{"BMP", "TRANA", "PSBA", "PROGA", "512", "10", "10", "", Loc(1)}));
  EXPECT_EQ(Row(2)[1], "TRANC");
  EXPECT_EQ(Row(2)[8], Loc(2));
  ASSERT_EQ(Detail().m_locationWritable.GetSize(), 2);
  EXPECT_EQ(Detail().m_locationWritable[0], 1u);
  EXPECT_EQ(Detail().m_locationWritable[1], 1u);
  RightClick("Transactions");
  EXPECT_EQ(m_frontEnd.popups.back()[0], "Add &New Transaction...");

  // Location 1 has no database file: the load creates it, so new databases can be added.
  Select("DB Catalog");
  EXPECT_EQ(List().GetItemCount(), 0);
  ASSERT_EQ(Detail().m_locationWritable.GetSize(), 2);
  EXPECT_EQ(Detail().m_locationWritable[0], 1u);
  EXPECT_EQ(Detail().m_locationWritable[1], 0u);
  EXPECT_TRUE(Detail().CanAddEntry());

  // Generated DBDs are never created by the list.
  Select("DBD Gens");
  EXPECT_FALSE(Detail().CanAddEntry());

  // F5 reads the catalog again.
  Select("Transactions");
  FillTransactions(Loc(2), {"MPP TRAND   PSBD    PROGD   000100000000010000000000000000"});
  List().SetFocus();
  Key(VK_F5);
  EXPECT_EQ(List().GetItemCount(), 4);
}

}  // namespace
