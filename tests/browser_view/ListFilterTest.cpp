// ListFilterTest.cpp - the list filter: the rows whose shown cells hold every word, taken
// from the owner's entries through the callback, kept over sorts and row changes, narrowed
// or widened as a person types, in slices, and never leaving a hidden row selected.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "afx_app.h"
#include "ListExport.h"
#include "ide_listctrl.h"

namespace {

struct Entry {
  std::string name, type;
  IdeSortKey size;
};

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_parent.Create("view", "", WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 1));
    ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &m_parent, 637));
    m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 80, 0);
    m_list.InsertColumn(1, "Type", LVCFMT_LEFT, 80, 1);
    m_list.InsertColumn(2, "Size", LVCFMT_RIGHT, 60, 2);
    m_list.RegisterGetColFunction(this, &FilterTest::Cell);
  }
  void TearDown() override {
    m_list.DestroyWindow();
    m_parent.DestroyWindow();
  }
  static BOOL Cell(void* context, int entry, int column, CString* text, IdeSortKey* key) {
    auto* self = static_cast<FilterTest*>(context);
    const Entry& e = self->m_entries[static_cast<std::size_t>(entry)];
    if (column == 0) *text = e.name;
    if (column == 1) *text = e.type;
    if (column == 2) {
      text->Format("%lld", static_cast<long long>(e.size));
      if (key) *key = e.size;
    }
    return TRUE;
  }
  // Rows carry only their entry's index, as the detail view fills them.
  void Fill(std::vector<Entry> entries) {
    m_entries = std::move(entries);
    m_list.DeleteAllItems();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      m_list.InsertItem(LVIF_PARAM, static_cast<int>(i), nullptr, 0, 0, 0, static_cast<LPARAM>(i));
  }
  // The names shown, in order.
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (int p = 0; p < m_list.GetVisibleCount(); ++p)
      names.push_back(m_entries[static_cast<std::size_t>(m_list.GetItemData(m_list.GetVisibleRow(p)))].name);
    return names;
  }
  // The same by brute force: every word in one of the cells, case ignored.
  std::vector<std::string> Expected(const std::string& text) {
    auto lower = [](std::string s) {
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    std::vector<std::string> words;
    std::string w;
    for (char c : text + " ") {
      if (c == ' ') {
        if (!w.empty()) words.push_back(lower(w));
        w.clear();
      } else {
        w += c;
      }
    }
    std::vector<std::string> names;
    for (int r = 0; r < m_list.GetItemCount(); ++r) {
      const Entry& e = m_entries[static_cast<std::size_t>(m_list.GetItemData(r))];
      std::string cells = lower(e.name + "\x1f" + e.type + "\x1f" + std::to_string(e.size));
      bool all = true;
      for (const std::string& word : words) all = all && cells.find(word) != std::string::npos;
      if (all) names.push_back(e.name);
    }
    return names;
  }

  CWnd m_parent;
  CIdeListCtrl m_list;
  std::vector<Entry> m_entries;
};

}  // namespace

TEST_F(FilterTest, MatchesEveryWordInAnyColumnWithoutRegardToCase) {
  Fill({{"CUSTINQ", "MPP", 80}, {"CUSTUPD", "BMP", 512}, {"ORDERS", "MPP", 8}, {"PAYROLL", "BMP", 80}});
  struct Case {
    const char* text;
    std::vector<std::string> shown;
  } cases[] = {
      {"cust", {"CUSTINQ", "CUSTUPD"}},
      {"BMP", {"CUSTUPD", "PAYROLL"}},
      {"80", {"CUSTINQ", "PAYROLL"}},
      {"cust bmp", {"CUSTUPD"}},
      {"  mpp   8 ", {"CUSTINQ", "ORDERS"}},
      {"pmpp", {}},  // no match across two cells
      {"", {"CUSTINQ", "CUSTUPD", "ORDERS", "PAYROLL"}},
  };
  for (const Case& c : cases) {
    m_list.SetFilterText(c.text);
    EXPECT_EQ(Shown(), c.shown) << "'" << c.text << "'";
  }
  EXPECT_FALSE(m_list.IsFilterActive());
  EXPECT_EQ(m_list.GetVisiblePosition(2), 2);
}

TEST_F(FilterTest, TheOwnersEntriesCountNotCopiedCellTexts) {
  Fill({{"REAL", "MPP", 1}});
  m_list.SetItemText(0, 0, "STALE");  // a copy in the row, not what the owner shows
  m_list.SetFilterText("real");
  EXPECT_EQ(m_list.GetVisibleCount(), 1);
  m_list.SetFilterText("stale");
  EXPECT_EQ(m_list.GetVisibleCount(), 0);
}

TEST_F(FilterTest, TypingAndDeletingAgreeWithAFreshFilterThroughSortsAndChanges) {
  std::mt19937 random(7);
  std::vector<Entry> entries;
  const char* types[] = {"MPP", "BMP", "DLI", "FPP"};
  for (int i = 0; i < 2000; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "T%04d%c%c", static_cast<int>(random() % 10000), 'A' + static_cast<char>(random() % 26),
                  'A' + static_cast<char>(random() % 26));
    entries.push_back({name, types[random() % 4], static_cast<IdeSortKey>(random() % 1000)});
  }
  Fill(entries);
  // A person types, deletes and types again; the list is sorted and an entry goes away.
  const char* steps[] = {"t", "t1", "t12", "t1", "", "b", "bm", "bmp", "bmp 5", "bmp 5a", "bmp 5", "mp", "t0 d"};
  int step = 0;
  for (const char* text : steps) {
    m_list.SetFilterText(text);
    ASSERT_EQ(Shown(), Expected(text)) << "'" << text << "'";
    if (++step == 4) m_list.SetSortColumn(2);
    if (step == 8) {
      m_list.DeleteItem(0);
      ASSERT_EQ(Shown(), Expected(text)) << "after a row went: '" << text << "'";
    }
    if (step == 10) {
      m_list.SetSortColumn(0);
      ASSERT_EQ(Shown(), Expected(text)) << "after a sort: '" << text << "'";
    }
  }
}

TEST_F(FilterTest, ASlicedRefilterKeepsTheLastResultUntilItIsDone) {
  std::vector<Entry> entries;
  for (int i = 0; i < 1000; ++i) entries.push_back({"E" + std::to_string(i), i % 2 ? "MPP" : "BMP", i});
  Fill(entries);
  m_list.SetFilterText("mpp");
  ASSERT_EQ(m_list.GetVisibleCount(), 500);
  m_list.SetFilterText("bmp", false);
  EXPECT_TRUE(m_list.IsFilterPending());
  int slices = 1;
  while (!m_list.StepFilter(300)) {
    EXPECT_EQ(m_list.GetVisibleCount(), 500) << "the last result stays shown";
    ++slices;
  }
  EXPECT_EQ(slices, 4);
  EXPECT_EQ(m_list.GetVisibleCount(), 500);
  EXPECT_EQ(m_list.GetItemData(m_list.GetVisibleRow(0)), 0);
  EXPECT_FALSE(m_list.IsFilterPending());
}

TEST_F(FilterTest, HiddenRowsLoseTheirSelection) {
  Fill({{"KEEP1", "MPP", 1}, {"GONE", "BMP", 2}, {"KEEP2", "MPP", 3}});
  m_list.UserSelect({0, 1, 2});
  m_list.SetFilterText("keep");
  EXPECT_EQ(m_list.GetSelectedCount(), 2);
  EXPECT_FALSE(m_list.GetItemState(1, LVIS_SELECTED));
  // Cleared again, the hidden row stays unselected: nothing comes back by surprise.
  m_list.SetFilterText("");
  EXPECT_EQ(m_list.GetSelectedCount(), 2);
  EXPECT_EQ(m_list.GetVisibleCount(), 3);
}

TEST_F(FilterTest, CopyExportAndCountUseTheShownRowsInTheColumnsOrder) {
  Fill({{"A,B", "MPP", 1}, {"SAY \"HI\"", "BMP", 2}, {"TAB\tIN", "MPP", 3}});
  m_list.SetColumnOrder({1, 0, 2});
  m_list.SetFilterText("mpp");
  EXPECT_EQ(ListCountText(m_list, "transactions"), "2 of 3 transactions");
  EXPECT_EQ(ShownRowsAsCsv(m_list), "Type,Name,Size\r\nMPP,\"A,B\",1\r\nMPP,TAB\tIN,3\r\n");
  m_list.UserSelect({0, 2});
  EXPECT_EQ(SelectedRowsAsTabText(m_list), "MPP\tA,B\t1\nMPP\tTAB IN\t3\n");
  m_list.SetFilterText("");
  EXPECT_EQ(ShownRowsAsCsv(m_list).find("\"SAY \"\"HI\"\"\""), std::string("Type,Name,Size\r\nMPP,\"A,B\",1\r\nBMP,").size());
  EXPECT_EQ(ListCountText(m_list, "transactions"), "3 transactions");
  EXPECT_EQ(GroupedNumber(1000000), "1,000,000");
  EXPECT_EQ(GroupedNumber(999), "999");
}

// File > Export List replaces the file through one of a name nobody can guess: links planted
// at the names beside the export are not written through, a failure leaves the older
// export whole, and nothing is left behind.
TEST(ExportFile, ReplacesTheFileWholeAndWritesThroughNoPlantedLink) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/imside-export-test-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  std::ofstream(dir / "victim") << "precious";
  std::ofstream(dir / "list.csv") << "old";
  for (const char* planted : {"list.csv.export-tmp", "list.csv.tmp", ".list.csv.export"})
    fs::create_symlink(dir / "victim", dir / planted);
  std::string error;
  ASSERT_TRUE(WriteExportFile((dir / "list.csv").string(), "Name\r\nA\r\n", &error)) << error;
  EXPECT_EQ(read(dir / "list.csv"), "Name\r\nA\r\n");
  EXPECT_EQ(read(dir / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "list.csv"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);

  // A directory it cannot write in (as root every directory can be written): the reason,
  // the older export as it was, no file left.
  fs::create_directory(dir / "ro");
  std::ofstream(dir / "ro" / "list.csv") << "old";
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  if (::access((dir / "ro").c_str(), W_OK) != 0) {
    EXPECT_FALSE(WriteExportFile((dir / "ro" / "list.csv").string(), "new", &error));
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(read(dir / "ro" / "list.csv"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "ro"), fs::directory_iterator()), 1);
  }
  EXPECT_FALSE(WriteExportFile((dir / "gone" / "list.csv").string(), "new", &error));
  EXPECT_EQ(error, "No such file or directory");
  fs::permissions(dir / "ro", fs::perms::owner_all);
  fs::remove_all(dir);
}
