// ListPlaceTest.cpp - the desktop window's list keeps its place over a reload: F5 shows what
// imscat changed meanwhile, with the same entry selected and the list scrolled where it was;
// Enter on the focused row does what a double click does.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "afx_propsheet.h"

namespace {
QString RowName(QTreeView* list, int row) { return list->model()->index(row, 0).data().toString(); }

QStringList SelectedNames(QTreeView* list) {
  QStringList names;
  for (const QModelIndex& index : list->selectionModel()->selectedRows()) names << RowName(list, index.row());
  return names;
}
}  // namespace

TEST(ListPlace, F5ShowsOutsideChangesAndKeepsTheSelectionAndTheScrollPosition) {
  HostApp& app = TestHost();
  std::string dir = TestDir() + "/place";
  std::filesystem::create_directories(dir);
  for (int i = 10; i < 70; ++i) ASSERT_NE(RunImscat({"put", "--location", dir, "database", "DB" + std::to_string(i)}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";

  DesktopSession session(app, QSize(780, 560));
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  QTreeWidget* tree = session.Tree();
  QTreeView* list = session.List();
  ASSERT_TRUE(tree && list);
  QList<QTreeWidgetItem*> items = tree->findItems(QStringLiteral("DB Catalog"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(items.size(), 1);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items[0]).center());
  ASSERT_TRUE(WaitFor([&] { return list->model()->rowCount() == 60; }));

  // The person scrolls half way down and clicks the row in the middle of the view.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
  ASSERT_GT(list->verticalScrollBar()->value(), 0);
  QModelIndex middle = list->indexAt(list->viewport()->rect().center());
  ASSERT_TRUE(middle.isValid());
  const QString chosen = RowName(list, middle.row());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(middle).center());
  const int scrolled = list->verticalScrollBar()->value();

  // Meanwhile imscat adds a database and removes another one above the chosen row.
  ASSERT_NE(RunImscat({"put", "--location", dir, "database", "DB05"}), "");
  ASSERT_NE(RunImscat({"delete", "--location", dir, "database", "DB11"}), "");
  bool reloaded = false;
  QObject::connect(list->model(), &QAbstractItemModel::modelReset, [&reloaded] { reloaded = true; });
  QTest::keyClick(list, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return reloaded; }));
  EXPECT_EQ(RowName(list, 0), QStringLiteral("DB05"));
  EXPECT_EQ(list->model()->rowCount(), 60);
  EXPECT_EQ(SelectedNames(list), QStringList{chosen});
  EXPECT_EQ(RowName(list, list->currentIndex().row()), chosen);
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);

  // Enter opens the focused row's properties, as a double click does.
  QString shown;
  WhenReady([&] { return !session.frontEnd.ModalWindows().empty(); },
            [&] {
              auto* sheet = dynamic_cast<CPropertySheet*>(session.frontEnd.ModalWindows().back());
              if (auto* name = sheet ? qobject_cast<QComboBox*>(session.mirror.WidgetFor(sheet->GetActivePage()->GetDlgItem(14991))) : nullptr)
                shown = name->currentText();
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_TRUE(WaitFor([&] { return session.frontEnd.ModalWindows().empty(); }));
  EXPECT_EQ(shown, chosen);
}
