// IdeListCtrlTest.cpp - the host's list control on its own: cells, states and the selection
// walk, sorting with and without the owner's callback, saved layouts.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "afx_app.h"
#include "ide_listctrl.h"

namespace {

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ide-list-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    m_dir = tmpl;
    m_profile.Load(m_dir + "/test.ini");
    m_app.SetProfile(&m_profile);
    ASSERT_TRUE(m_parent.Create("view", "", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 1));
    ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &m_parent, 637));
  }
  void TearDown() override {
    m_list.DestroyWindow();
    m_parent.DestroyWindow();
    std::filesystem::remove_all(m_dir);
  }
  void Columns(int n) {
    for (int i = 0; i < n; ++i) m_list.InsertColumn(i, ("C" + std::to_string(i)).c_str(), LVCFMT_LEFT, 50 + i, i);
  }
  std::vector<std::string> Column(int c) {
    std::vector<std::string> out;
    for (int r = 0; r < m_list.GetItemCount(); ++r) out.push_back(m_list.GetItemText(r, c).str());
    return out;
  }

  std::string m_dir;
  CIniProfile m_profile;
  CWinApp m_app;
  CWnd m_parent;
  CIdeListCtrl m_list;
};

TEST_F(ListTest, CellsFollowColumnInsertionAndDeletion) {
  Columns(2);
  m_list.InsertItem(0, "a0");
  m_list.SetItemText(0, 1, "a1");
  m_list.InsertItem(1, "b0");
  m_list.SetItemText(1, 1, "b1");
  m_list.InsertColumn(1, "middle", LVCFMT_RIGHT, 30, 2);
  EXPECT_EQ(m_list.GetItemText(0, 0), "a0");
  EXPECT_EQ(m_list.GetItemText(0, 1), "");
  EXPECT_EQ(m_list.GetItemText(0, 2), "a1");
  EXPECT_EQ(m_list.GetColumnFormat(1), LVCFMT_RIGHT);
  m_list.SetItemText(1, 1, "mid");
  m_list.SetItemText(1, 2, "longer text than before");
  EXPECT_EQ(m_list.GetItemText(1, 1), "mid");
  EXPECT_EQ(m_list.GetItemText(1, 2), "longer text than before");
  EXPECT_TRUE(m_list.DeleteColumn(0));
  EXPECT_EQ(m_list.GetItemText(1, 0), "mid");
  EXPECT_EQ(m_list.GetColumnOrder(), (std::vector<int>{0, 1}));
  while (m_list.DeleteColumn(0)) {
  }
  EXPECT_EQ(m_list.GetColumnCount(), 0);
  EXPECT_FALSE(m_list.DeleteColumn(0));
  // A cell set beyond the ones filled leaves empty cells between.
  Columns(4);
  m_list.InsertItem(2, "c0");
  m_list.SetItemText(2, 3, "c3");
  EXPECT_EQ(m_list.GetItemText(2, 2), "");
  EXPECT_EQ(m_list.GetItemText(2, 3), "c3");
}

TEST_F(ListTest, StatesAndTheSelectionWalk) {
  Columns(1);
  for (int i = 0; i < 5; ++i) m_list.InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, 100 + i);
  m_list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  m_list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SetItemState(4, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(m_list.GetSelectedCount(), 2);
  EXPECT_EQ(m_list.GetItemState(3, LVIS_FOCUSED), 0u);  // one focused row at a time
  std::vector<int> walk;
  for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;) walk.push_back(m_list.GetNextSelectedItem(pos));
  EXPECT_EQ(walk, (std::vector<int>{1, 3}));
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_SELECTED | LVNI_FOCUSED), -1);
  EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 4);
  EXPECT_EQ(m_list.GetItemData(3), 103);
  m_list.SetItemState(-1, LVIS_FOCUSED | LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(m_list.GetSelectedCount(), 5);
  m_list.UserClick(-1, CListCtrl::Click::Left);
  EXPECT_EQ(m_list.GetSelectedCount(), 0);
  EXPECT_EQ(m_list.GetFirstSelectedItemPosition(), nullptr);
}

// An owner whose number column 0 holds values and whose text column 1 holds names; entry 3
// has no value in column 0.
struct Owner {
  std::vector<std::pair<IdeSortKey, std::string>> entries;
  int calls = 0;
  static BOOL Cell(void* context, int entry, int column, CString* text, IdeSortKey* key) {
    auto* o = static_cast<Owner*>(context);
    ++o->calls;
    const auto& e = o->entries[static_cast<std::size_t>(entry)];
    if (column == 0) {
      if (e.first == -1) return FALSE;
      text->Format("%lld", static_cast<long long>(e.first));
      if (key) *key = e.first;
    } else {
      *text = e.second.c_str();
    }
    return TRUE;
  }
};

TEST_F(ListTest, SortsNumberColumnsByKeyAndTextColumnsByText) {
  Owner owner;
  // -9223372036854770001 is the value the control presets; a key of that value still counts as
  // a key.
  owner.entries = {{10, "beta"}, {9, "Alpha"}, {-9223372036854770001LL, "gamma"}, {-1, "delta"}, {100, "alpha"}};
  Columns(2);
  m_list.RegisterGetColFunction(&owner, &Owner::Cell);
  for (int i = 0; i < static_cast<int>(owner.entries.size()); ++i) {
    m_list.InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, i);
    CString t;
    IdeSortKey k = 0;
    if (Owner::Cell(&owner, i, 0, &t, &k)) m_list.SetItemText(i, 0, t);
    Owner::Cell(&owner, i, 1, &t, &k);
    m_list.SetItemText(i, 1, t);
  }
  m_list.SetSortColumn(0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"delta", "gamma", "Alpha", "beta", "alpha"}));
  m_list.SetSortColumn(0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"alpha", "beta", "Alpha", "gamma", "delta"}));
  m_list.SetSortColumn(1);
  EXPECT_TRUE(m_list.IsSortAscending());
  EXPECT_EQ(m_list.GetSortColumn(), 1);
  // Equal texts keep their previous order.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"alpha", "Alpha", "beta", "delta", "gamma"}));
  // Refresh sorts rows filled after the sort column was chosen.
  m_list.DeleteAllItems();
  for (int i : {4, 3, 2, 1, 0}) m_list.InsertItem(LVIF_PARAM, m_list.GetItemCount(), nullptr, 0, 0, 0, i);
  m_list.Refresh();
  EXPECT_EQ(m_list.GetItemData(0), 4);
  EXPECT_EQ(m_list.GetItemData(4), 2);
  // Without its sort column the list is unsorted again.
  m_list.DeleteColumn(0);
  EXPECT_EQ(m_list.GetSortColumn(), 1);
  m_list.DeleteColumn(0);
  EXPECT_EQ(m_list.GetSortColumn(), -1);
}

// With a key function, a number column sorts on the owner's keys without asking for a text,
// and a text column asks for each row's text once; rows without texts of their own show the
// owner's texts. Filling with redrawing off is one change for the observers.
TEST_F(ListTest, CallbackRowsSortOnKeysAloneAndFillAsOneChange) {
  struct KeyOwner : Owner {
    int keyCalls = 0;
    static BOOL Keys(void* context, int column, int count, const LPARAM* entries, IdeSortKey* keys, BYTE* has) {
      auto* o = static_cast<KeyOwner*>(context);
      if (column != 0) return FALSE;
      for (int i = 0; i < count; ++i) {
        ++o->keyCalls;
        const auto& e = o->entries[static_cast<std::size_t>(entries[i])];
        has[i] = e.first != -1;
        keys[i] = e.first;
      }
      return TRUE;
    }
  } owner;
  // Negative keys and keys beyond 32 bits sort by their whole value.
  owner.entries = {{10, "beta"}, {9, "Alpha"}, {10, "gamma"}, {-1, "delta"}, {100, "alpha"}, {-5, "epsilon"},
                   {IdeSortKey{1} << 40, "zeta"}};
  struct Counter : IWindowObserver {
    CWnd* list = nullptr;
    int content = 0;
    void OnWindowChanged(CWnd* window, WindowChange what) override {
      if (window == list && what == WindowChange::Content) ++content;
    }
  } counter;
  counter.list = &m_list;
  Columns(2);
  m_list.RegisterGetColFunction(&owner, &Owner::Cell);
  m_list.RegisterGetSortKeysFunction(&owner, &KeyOwner::Keys);
  AfxAddWindowObserver(&counter);
  m_list.SetRedraw(false);
  for (int i = 0; i < static_cast<int>(owner.entries.size()); ++i) m_list.InsertItem(LVIF_PARAM, i, nullptr, 0, 0, 0, i);
  m_list.SetSortColumn(0);
  EXPECT_EQ(counter.content, 0);
  m_list.SetRedraw(true);
  EXPECT_EQ(counter.content, 1);
  AfxRemoveWindowObserver(&counter);
  EXPECT_EQ(owner.calls, 0);
  EXPECT_EQ(owner.keyCalls, 7);
  // No value first, equal keys in their former order.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"delta", "epsilon", "Alpha", "beta", "gamma", "alpha", "zeta"}));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"", "-5", "9", "10", "10", "100", "1099511627776"}));
  // Going down: no value last, equal keys still in their former order.
  m_list.SetSortColumn(0);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"zeta", "alpha", "beta", "gamma", "Alpha", "epsilon", "delta"}));
  owner.calls = 0;
  m_list.SetSortColumn(1);
  EXPECT_EQ(owner.calls, 7);
  EXPECT_EQ(Column(1), (std::vector<std::string>{"alpha", "Alpha", "beta", "delta", "epsilon", "gamma", "zeta"}));
  // The texts are the owner's as they are now.
  owner.entries[4].second = "changed";
  EXPECT_EQ(m_list.GetItemText(0, 1), "changed");
}

TEST_F(ListTest, SavedLayoutsApplyOnlyToTheSameColumns) {
  Columns(3);
  m_list.SetColumnWidth(1, 99);
  m_list.SetColumnOrder({2, 0, 1});
  m_list.SetSortColumn(2);
  m_list.SetSortColumn(2);
  ASSERT_TRUE(m_list.SaveSettings("ImsView", "Key"));
  CString saved = m_app.GetProfileString("ImsView", "Key", "");
  EXPECT_EQ(saved, "50,99,52;2,0,1;2;0");
  while (m_list.DeleteColumn(0)) {
  }
  Columns(3);
  ASSERT_TRUE(m_list.RestoreSettings("ImsView", "Key"));
  EXPECT_EQ(m_list.GetColumnWidth(1), 99);
  EXPECT_EQ(m_list.GetColumnOrder(), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(m_list.GetSortColumn(), 2);
  EXPECT_FALSE(m_list.IsSortAscending());
  // Four columns: the saved layout is for others and is left alone.
  m_list.InsertColumn(3, "C3", LVCFMT_LEFT, 40, 3);
  m_list.SetColumnWidth(1, 10);
  EXPECT_FALSE(m_list.RestoreSettings("ImsView", "Key"));
  EXPECT_EQ(m_list.GetColumnWidth(1), 10);
  // Missing and malformed values change nothing.
  EXPECT_FALSE(m_list.RestoreSettings("ImsView", "Other"));
  m_app.WriteProfileString("ImsView", "Bad", "garbage");
  EXPECT_FALSE(m_list.RestoreSettings("ImsView", "Bad"));
  EXPECT_FALSE(m_list.SaveSettings("ImsView", ""));
}

TEST_F(ListTest, F5AndTheHostAskForAReload) {
  struct Parent : CWnd {
    std::vector<int> codes;
    bool OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
      codes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
      *result = 0;
      return true;
    }
  } parent;
  ASSERT_TRUE(parent.Create("view", "", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 2));
  CIdeListCtrl list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), &parent, 637));
  list.SendMessage(WM_KEYDOWN, VK_F5, 0);
  list.SendMessage(WM_KEYDOWN, VK_F1, 0);
  CIdeListCtrl::RefreshAllLists();
  EXPECT_EQ(parent.codes, (std::vector<int>{IDE_LVN_RELOAD, IDE_LVN_HOSTREFRESH}));
  list.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
