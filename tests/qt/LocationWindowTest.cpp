// LocationWindowTest.cpp - the location window in the desktop: the category tree with its
// images, the detail list with its columns, and what a person does in them.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "MainWindow.h"
#include "ModelKeys.h"
#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "afx_menu.h"

namespace {
std::string WriteLocationFile(const std::string& name) {
  std::string dir = TestDir() + "/" + name + "-catalog";
  std::filesystem::create_directories(dir);
  std::string path = TestDir() + "/" + name + ".imsl";
  std::ofstream(path) << dir << "\n";
  return path;
}

struct LocationWindow : ::testing::Test {
  void SetUp() override {
    window = std::make_unique<MainWindow>(TestHost(), mirror, false);
    window->resize(1000, 700);
    window->show();
    ASSERT_NE(TestHost().OpenDocumentFile(WriteLocationFile("tree").c_str()), nullptr);
    SpinEvents();
    CWnd* frame = TestHost().MainFrame()->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    tree = AfxFindChild<CTreeCtrl>(frame);
    list = AfxFindChild<CListCtrl>(frame);
    ASSERT_TRUE(tree && list);
    treeWidget = qobject_cast<QTreeWidget*>(mirror.WidgetFor(tree));
    listWidget = qobject_cast<QTreeView*>(mirror.WidgetFor(list));
    ASSERT_TRUE(treeWidget && listWidget);
  }
  void TearDown() override {
    for (CMDIChildWnd* child : TestHost().MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
    SpinEvents();
    window.reset();
  }
  WindowMirror mirror;
  std::unique_ptr<MainWindow> window;
  CTreeCtrl* tree = nullptr;
  CListCtrl* list = nullptr;
  QTreeWidget* treeWidget = nullptr;
  QTreeView* listWidget = nullptr;
};
}  // namespace

TEST_F(LocationWindow, TheTreeShowsTheCategoriesWithTheirImages) {
  EXPECT_TRUE(treeWidget->isVisible());
  EXPECT_EQ(treeWidget->size(), treeWidget->parentWidget()->size()) << "the tree fills its pane";
  ASSERT_GT(treeWidget->topLevelItemCount(), 0);
  int items = 0;
  for (QTreeWidgetItemIterator it(treeWidget); *it; ++it) {
    ++items;
    EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
  }
  EXPECT_EQ(items, tree->GetCount());
}

// Qt reports expansion from inside its layout (expandAll, the '*' key): the tree's items must
// survive it, and the model must end with what the person sees.
TEST_F(LocationWindow, ExpandingEverythingKeepsTheTreeAndTellsTheModel) {
  auto expandedParents = [&] {
    int parents = 0;
    for (QTreeWidgetItemIterator it(treeWidget); *it; ++it) {
      if ((*it)->childCount() == 0) continue;
      auto item = reinterpret_cast<HTREEITEM>((*it)->data(0, Qt::UserRole).value<quintptr>());
      if (!(*it)->isExpanded() || !(tree->GetItemState(item) & TVIS_EXPANDED)) return -1;
      ++parents;
    }
    return parents;
  };
  treeWidget->setFocus();
  for (int round = 0; round < 2; ++round) {
    treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    QTest::keyClick(treeWidget, Qt::Key_Left);  // collapses the root
    SpinEvents();
    ASSERT_FALSE(tree->GetItemState(tree->GetRootItem()) & TVIS_EXPANDED);
    if (round == 0) QTest::keyClick(treeWidget, Qt::Key_Asterisk);
    else treeWidget->expandAll();
    EXPECT_GT(expandedParents(), 0) << "at once, round " << round;
    SpinEvents();
    EXPECT_GT(expandedParents(), 0) << "mirrored again, round " << round;
    int items = 0;
    for (QTreeWidgetItemIterator it(treeWidget); *it; ++it) ++items;
    EXPECT_EQ(items, tree->GetCount());
  }
}

namespace {
// A person who looks at each popup menu and closes it.
class PopupRecorder : public IFrontEnd {
 public:
  int RunModal(CWnd* window) override {
    window->EndModalLoop(IDCANCEL);
    return IDCANCEL;
  }
  int MessageBox(const char*, const char*, UINT) override { return IDCANCEL; }
  bool RunFileDialog(FileDialogRequest&) override { return false; }
  UINT TrackPopupMenu(CMenu* popup, UINT, CPoint, CWnd*) override {
    QStringList items;
    for (const CMenu::Item& it : popup->Items()) items << QString::fromStdString(it.text.str());
    menus << items.join(QStringLiteral(" | "));
    return 0;
  }
  void SetWaitCursor(bool) override {}
  QStringList menus;
};
}  // namespace

TEST_F(LocationWindow, ChoosingACategoryShowsItsColumnsAndHeadingsTalkToTheList) {
  EXPECT_TRUE(listWidget->isHidden()) << "no category yet: the view shows its text";
  QTreeWidgetItem* transactions = ItemNamed(treeWidget, QStringLiteral("Transactions"));
  ASSERT_NE(transactions, nullptr);
  treeWidget->setCurrentItem(transactions);
  SpinEvents();
  ASSERT_NE(tree->GetSelectedItem(), nullptr);
  EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), "Transactions");
  EXPECT_FALSE(listWidget->isHidden());

  QHeaderView* header = listWidget->header();
  ASSERT_EQ(header->count(), list->GetColumnCount());
  ASSERT_GT(list->GetColumnCount(), 2);
  for (int c = 0; c < list->GetColumnCount(); ++c) {
    EXPECT_EQ(listWidget->model()->headerData(c, Qt::Horizontal).toString().toStdString(), list->GetColumnTitle(c).str());
    EXPECT_GE(header->sectionSize(c), list->GetColumnWidth(c)) << c << ": the list's width, or its title's when wider";
  }

  // A heading click sorts by that column in the list; the view shows which.
  emit header->sectionClicked(1);
  SpinEvents();
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 1);

  // Widths and order the person gives the columns are the list's, so its settings keep them.
  header->resizeSection(0, 123);
  EXPECT_EQ(list->GetColumnWidth(0), 123);
  header->moveSection(0, 2);
  std::vector<int> order = list->GetColumnOrder();
  ASSERT_GT(order.size(), 2u);
  EXPECT_EQ(order[2], 0);
  EXPECT_EQ(order[0], 1);
}

TEST_F(LocationWindow, ARightClickInTheTreeAsksTheModelForItsMenu) {
  PopupRecorder person;
  AfxSetFrontEnd(&person);
  QTreeWidgetItem* catalog = ItemNamed(treeWidget, QStringLiteral("DB Catalog"));
  ASSERT_NE(catalog, nullptr);
  QPoint at = treeWidget->visualItemRect(catalog).center();

  QContextMenuEvent click(QContextMenuEvent::Mouse, at, treeWidget->viewport()->mapToGlobal(at));
  QApplication::sendEvent(treeWidget->viewport(), &click);
  SpinEvents();
  AfxSetFrontEnd(nullptr);
  ASSERT_EQ(person.menus.size(), 1);
  EXPECT_EQ(person.menus[0], QStringLiteral("Add &New Database..."));
  EXPECT_EQ(tree->GetItemText(tree->GetSelectedItem()), "DB Catalog");
  EXPECT_EQ(treeWidget->currentItem(), catalog);
}

TEST_F(LocationWindow, TabMovesTheFocusBetweenThePanesThroughTheModel) {
  treeWidget->setCurrentItem(ItemNamed(treeWidget, QStringLiteral("Transactions")));
  treeWidget->setFocus();
  SpinEvents();
  ASSERT_TRUE(tree->HasFocus());
  SendKeyToModel(VK_TAB, false, TestHost().MainFrame());
  SpinEvents();
  EXPECT_TRUE(list->HasFocus());
  EXPECT_EQ(QApplication::focusWidget(), listWidget);
  SendKeyToModel(VK_TAB, false, TestHost().MainFrame());
  SpinEvents();
  EXPECT_TRUE(tree->HasFocus());
  EXPECT_EQ(QApplication::focusWidget(), treeWidget);
}

TEST_F(LocationWindow, KeysOfTheWindowGoToTheModel) {
  ModelKeyFilter keys(mirror, window.get(), [] { return TestHost().MainFrame(); });
  qApp->installEventFilter(&keys);
  treeWidget->setCurrentItem(ItemNamed(treeWidget, QStringLiteral("Transactions")));
  treeWidget->setFocus();
  SpinEvents();
  auto press = [](QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &event);
    SpinEvents();
  };

  press(treeWidget, Qt::Key_Tab);
  EXPECT_TRUE(list->HasFocus()) << "the model's next-pane key";
  press(listWidget, Qt::Key_Tab);
  EXPECT_TRUE(tree->HasFocus());

  PopupRecorder person;
  AfxSetFrontEnd(&person);
  press(treeWidget, Qt::Key_F10, Qt::ShiftModifier);
  press(treeWidget, Qt::Key_Menu);
  AfxSetFrontEnd(nullptr);
  EXPECT_EQ(person.menus, (QStringList{"Add &New Transaction... | &Import stage 1 file...",
                                       "Add &New Transaction... | &Import stage 1 file..."}));

  // Delete in a text field deletes its characters.
  auto* field = new QLineEdit(QStringLiteral("PAYROLL"), window.get());
  field->show();
  field->setFocus();
  field->setCursorPosition(0);
  press(field, Qt::Key_Delete);
  EXPECT_EQ(field->text(), QStringLiteral("AYROLL"));
  delete field;
  qApp->removeEventFilter(&keys);
}

TEST_F(LocationWindow, RowsAndSelectionsGoBothWays) {
  treeWidget->setCurrentItem(ItemNamed(treeWidget, QStringLiteral("Transactions")));
  SpinEvents();
  for (const char* name : {"TRANA", "TRANB", "TRANC"}) list->InsertItem(list->GetItemCount(), name);
  SpinEvents();
  ASSERT_EQ(listWidget->model()->rowCount(), 3);
  EXPECT_EQ(listWidget->model()->index(1, 0).data().toString(), QStringLiteral("TRANB"));

  // The person selects two rows: the list has them, the last one focused.
  QItemSelection rows;
  rows.select(listWidget->model()->index(0, 0), listWidget->model()->index(0, 0));
  rows.select(listWidget->model()->index(2, 0), listWidget->model()->index(2, 0));
  listWidget->selectionModel()->setCurrentIndex(listWidget->model()->index(2, 0), QItemSelectionModel::NoUpdate);
  listWidget->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(list->GetSelectedCount(), 2);
  EXPECT_TRUE(list->GetItemState(0, LVIS_SELECTED));
  EXPECT_TRUE(list->GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED) == (LVIS_SELECTED | LVIS_FOCUSED));

  // The model selects: the view follows.
  list->SetItemState(-1, 0, LVIS_SELECTED);
  list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  SpinEvents();
  QModelIndexList shown = listWidget->selectionModel()->selectedRows();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].row(), 1);
}

TEST_F(LocationWindow, FillingTheListRowByRowIsOneChangeForTheView) {
  treeWidget->setCurrentItem(ItemNamed(treeWidget, QStringLiteral("Transactions")));
  SpinEvents();
  int resets = 0;
  QObject::connect(listWidget->model(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });
  for (int i = 0; i < 2000; ++i) {
    int row = list->InsertItem(list->GetItemCount(), ("TRAN" + std::to_string(i)).c_str());
    list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  SpinEvents();
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(listWidget->model()->rowCount(), 2000);
  EXPECT_EQ(listWidget->selectionModel()->selectedRows().size(), 2000);
}

// A location directory removed while the location is open is said at the next F5, once; the
// other location's entries stay listed.
TEST(LocationRefresh, F5SaysWhichDirectoryHasGone) {
  const std::string first = TestDir() + "/gone-1", second = TestDir() + "/gone-2";
  for (const std::string& dir : {first, second}) {
    std::filesystem::create_directories(dir);
    ASSERT_NE(RunImscat({"put", "--location", dir, "database", dir == first ? "DBONE" : "DBTWO"}), "");
  }
  const std::string imsl = TestDir() + "/gone.imsl";
  std::ofstream(imsl) << first << "\n" << second << "\n";
  DesktopSession session(TestHost());
  QTreeView* list = session.OpenCategory(imsl, "DB Catalog", 2);
  ASSERT_NE(list, nullptr);
  std::filesystem::remove_all(second);

  // What the boxes said; the watcher outlives the test by its time-out and must not answer
  // another test's box.
  auto seen = std::make_shared<QStringList>();
  auto watching = std::make_shared<bool>(true);
  auto answerNextBox = [seen, watching] {
    WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, [seen, watching] {
      if (!*watching) return;
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      *seen << box->text();
      box->button(QMessageBox::Ok)->click();
    }, 2000);
  };
  answerNextBox();
  QTest::keyClick(list, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() == 1; }));
  ASSERT_EQ(seen->size(), 1);
  const QString said = seen->front();
  EXPECT_TRUE(said.contains(QStringLiteral("gone.imsl"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QString::fromStdString("location 2: " + second))) << said.toStdString();
  EXPECT_FALSE(said.contains(QStringLiteral("location 1:"))) << said.toStdString();

  // The next F5 says nothing more about it.
  answerNextBox();
  QTest::keyClick(list, Qt::Key_F5);
  SpinEvents(300);
  EXPECT_EQ(seen->size(), 1);
  *watching = false;
}
