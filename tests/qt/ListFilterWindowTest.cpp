// ListFilterWindowTest.cpp - finding an entry among 100,000 transactions in the desktop
// window: keys typed into the filter box over the list narrow it (the status bar counts
// them), a click on a shown row selects that entry, Ctrl+C copies it with every column,
// Escape shows every row again.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "ListFilterHeader.h"
#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "transaction_location.h"

TEST(ListFilterWindow, KeysInTheFilterBoxFindAnEntryAmong100000) {
  HostApp& app = TestHost();
  std::string dir = TestDir() + "/many";
  std::filesystem::create_directories(dir);
  bench_location::Fill(dir, 100000);
  std::ofstream(dir + ".imsl") << dir << "\n";

  DesktopSession session(app, QSize(1100, 800));
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  QTreeWidget* tree = session.Tree();
  CListCtrl* list = AfxFindChild<CListCtrl>(app.MainFrame()->MDIGetActive());
  QTreeView* view = session.List();
  ASSERT_TRUE(tree && list && view);
  QTreeWidgetItem* transactions = ItemNamed(tree, QStringLiteral("Transactions"));
  ASSERT_NE(transactions, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(transactions).center());
  ASSERT_TRUE(WaitFor([&] { return view->isVisible() && view->model()->rowCount() == 100000; }, 20000));
  QLabel* status = session.window.statusBar()->findChild<QLabel*>(QStringLiteral("liststatus"));
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("100,000 transactions"); })) << status->text().toStdString();

  // The box is above the column titles; the person clicks into it and types.
  auto* header = dynamic_cast<ListFilterHeader*>(view->header());
  ASSERT_NE(header, nullptr);
  QLineEdit* box = header->Box();
  ASSERT_TRUE(box->isVisible());
  EXPECT_LT(box->geometry().bottom(), header->sectionViewportPosition(0) + header->height());
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QTest::keyClicks(box, "t001230");
  ASSERT_TRUE(WaitFor([&] { return view->model()->rowCount() == 10; }, 20000)) << view->model()->rowCount();
  ASSERT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("10 of 100,000 transactions"); }))
      << status->text().toStdString();
  EXPECT_EQ(list->GetFilterText(), "t001230");

  // A click on the third row shown selects that entry, whatever its place among all rows.
  QModelIndex third = view->model()->index(2, 1);
  EXPECT_EQ(view->model()->data(third).toString(), QStringLiteral("T0012302"));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(third).center());
  SpinEvents();
  ASSERT_EQ(list->GetSelectedCount(), 1);
  int selected = list->GetNextItem(-1, LVNI_SELECTED);
  EXPECT_EQ(list->GetDisplayText(selected, 1), "T0012302");
  EXPECT_EQ(list->GetVisiblePosition(selected), 2);

  QApplication::clipboard()->clear();
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QString copied = QApplication::clipboard()->text();
  QStringList cells = copied.trimmed().split(QLatin1Char('\t'));
  ASSERT_EQ(cells.size(), 9) << copied.toStdString();
  EXPECT_EQ(cells[0], QStringLiteral("MPP"));
  EXPECT_EQ(cells[1], QStringLiteral("T0012302"));
  EXPECT_EQ(cells[2], QStringLiteral("PSB12302"));
  EXPECT_EQ(cells[8], QString::fromStdString(dir));

  // Escape in the box shows every row again; the entry stays selected.
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QTest::keyClick(box, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return view->model()->rowCount() == 100000; }, 20000));
  EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), selected);
  EXPECT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("100,000 transactions"); }));
}

// The window's keys work while the person types in the filter box: F5 reloads, Ctrl+O asks for
// a file, Ctrl+W closes the location's window, Ctrl+Q ends the window.
TEST(ListFilterWindow, TheWindowsKeysWorkFromTheFilterBox) {
  HostApp& app = TestHost();
  std::string dir = TestDir() + "/keysfrombox";
  std::filesystem::create_directories(dir);
  const std::string fixtures = IMSIDE_TEST_FIXTURES;
  ASSERT_NE(RunImscat({"import-transactions", "--location", dir, fixtures + "/transactions.txt"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  QTreeView* view = session.OpenCategory(dir + ".imsl", "Transactions", 3);
  ASSERT_NE(view, nullptr);
  QLineEdit* box = dynamic_cast<ListFilterHeader*>(view->header())->Box();
  auto intoBox = [&] {
    // The window comes to the front as the person clicks it (the offscreen platform does not
    // bring it back by itself once a dialog has closed).
    box->window()->activateWindow();
    WaitFor([&] { return box->window()->isActiveWindow(); });
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    return QApplication::focusWidget() == box;
  };

  ASSERT_TRUE(intoBox());
  ASSERT_NE(RunImscat({"delete", "--location", dir, "transaction", "ONLINETR"}), "");
  QTest::keyClick(box, Qt::Key_F5);
  EXPECT_TRUE(WaitFor([&] { return view->model()->rowCount() == 2; })) << "F5";

  ASSERT_TRUE(intoBox());
  bool asked = false;
  WhenReady([] { return QApplication::activeModalWidget() != nullptr; }, [&asked] {
    asked = QApplication::activeModalWidget()->inherits("QFileDialog");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  QTest::keyClick(box, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return asked; })) << "Ctrl+O";

  // The box's own editing keys stay the box's.
  ASSERT_TRUE(intoBox());
  QTest::keyClicks(box, "ONL");
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(box->text(), QString());
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ONL"));

  ASSERT_TRUE(intoBox());
  QTest::keyClick(box, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return app.MainFrame()->GetChildFrames().empty(); })) << "Ctrl+W";

  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  QTreeView* again = session.Choose("Transactions", 2);
  ASSERT_NE(again, nullptr);
  box = dynamic_cast<ListFilterHeader*>(again->header())->Box();
  ASSERT_TRUE(intoBox());
  QTest::keyClick(box, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return !session.window.isVisible(); })) << "Ctrl+Q";
}

// The box looks in the columns a person reads: a year typed finds no row by its Last Gen time;
// the button beside the box narrows the search to one column, and another category starts
// again with every column.
TEST(ListFilterWindow, TheFilterLooksInTheColumnChosenAndNotInTheTimeStamps) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/filter-columns";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/trans.dat") << "MPP TRANA   PSBB    PGMA    00100008000005\n"
                                       "MPP TRANB   PSBA    PGMB    00100008000005\n";
  ASSERT_NE(RunImscat({"import-transactions", "--location", dir, dir + "/trans.dat"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  app.WriteProfileString("Ide", "IMS All Categories", "1");
  QTreeView* view = session.OpenCategory(dir + ".imsl", "Transactions", 2);
  ASSERT_NE(view, nullptr);
  auto* header = dynamic_cast<ListFilterHeader*>(view->header());
  ASSERT_NE(header, nullptr);
  QLineEdit* box = header->Box();
  QToolButton* column = header->ColumnButton();
  ASSERT_TRUE(column->isVisible());
  EXPECT_EQ(column->text(), QStringLiteral("All columns"));
  EXPECT_LE(box->geometry().right(), column->geometry().left()) << "the button is beside the box";

  const QString year = QString::number(QDate::currentDate().year());
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QTest::keyClicks(box, year);
  EXPECT_TRUE(WaitFor([&] { return view->model()->rowCount() == 0; })) << "the time stamps are not searched";
  box->clear();
  QTest::keyClicks(box, "A");
  EXPECT_TRUE(WaitFor([&] { return view->model()->rowCount() == 2; })) << "TRANA by its name, TRANB by its PSB";

  // The person picks "PSB Name" from the button's menu: only TRANB's PSB holds an A.
  WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("PSB Name")) {
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    menu->close();
  });
  QTest::mouseClick(column, Qt::LeftButton, {}, column->rect().center());
  ASSERT_TRUE(WaitFor([&] { return column->text() == QStringLiteral("PSB Name"); }));
  ASSERT_TRUE(WaitFor([&] { return view->model()->rowCount() == 1; }));
  EXPECT_EQ(view->model()->data(view->model()->index(0, 1)).toString(), QStringLiteral("TRANB"));

  // Another list starts with every column again.
  ASSERT_NE(session.Choose("Printers/LTERMs", 0), nullptr);
  EXPECT_TRUE(WaitFor([&] { return column->text() == QStringLiteral("All columns"); }));
}
