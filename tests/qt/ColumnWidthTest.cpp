// ColumnWidthTest.cpp - the lists of the desktop window show their column titles whole, with
// room for the sort arrow, and their first rows' texts unshortened: the detail list of every
// category the person clicks in the tree, and the lists of the DBD and PSB gen details.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"

namespace {
// Each column of `list` against its title and its cells; the failures name `where`.
void CheckColumns(QTreeView* list, const QString& where, int* columns) {
  QHeaderView* header = list->header();
  QStyle* style = header->style();
  const int arrow = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
  const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int cellMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  QAbstractItemModel* model = list->model();
  for (int c = 0; c < header->count(); ++c) {
    QString title = model->headerData(c, Qt::Horizontal).toString();
    int needed = header->fontMetrics().horizontalAdvance(title) + arrow + 2 * margin;
    EXPECT_GE(header->sectionSize(c), needed) << where.toStdString() << ": \"" << title.toStdString() << "\"";
    for (int row = 0; row < model->rowCount(); ++row) {
      QString text = model->data(model->index(row, c)).toString();
      EXPECT_LE(list->fontMetrics().horizontalAdvance(text) + 2 * cellMargin, header->sectionSize(c))
          << where.toStdString() << ": \"" << title.toStdString() << "\" row " << row << " \"" << text.toStdString() << "\"";
    }
    ++*columns;
  }
}
}  // namespace

TEST(ColumnWidths, EveryListShowsItsTitlesAndFirstRowsWhole) {
  HostApp& app = TestHost();
  std::string dir = TestDir() + "/columns";
  std::filesystem::create_directories(dir);
  const std::string fixtures = IMSIDE_TEST_FIXTURES;
  ASSERT_NE(RunImscat({"gen", "--location", dir, fixtures + "/CUSTDB.dbd", fixtures + "/CUSTPSB.psb"}), "");
  ASSERT_NE(RunImscat({"put", "--location", dir, "database", "CUSTDB", "--large-format", "Y"}), "");
  ASSERT_NE(RunImscat({"import-transactions", "--location", dir, fixtures + "/transactions.txt"}), "");
  ASSERT_NE(RunImscat({"put", "--location", dir, "printer", "PRINTER1", "P2"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  QTreeWidget* tree = session.Tree();
  QTreeView* list = session.List();
  ASSERT_TRUE(tree && list);
  tree->expandAll();
  SpinEvents();

  // Each category as the person clicks it; the gen details open with a double click on the
  // first row of their category.
  int columns = 0, categories = 0, details = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QString category = (*it)->text(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
    if (!WaitFor([&] { return !list->isHidden(); }, 500)) continue;
    SpinEvents();
    ++categories;
    CheckColumns(list, category, &columns);
    if (category != QStringLiteral("DBD Gens") && category != QStringLiteral("PSB Gens")) continue;
    ASSERT_EQ(list->model()->rowCount(), 1) << category.toStdString();
    bool checked = false;
    WhenReady(
        [&] {
          if (session.frontEnd.ModalWindows().empty()) return false;
          auto* rows = qobject_cast<QTreeView*>(session.mirror.WidgetFor(AfxFindChild<CListCtrl>(session.frontEnd.ModalWindows().back())));
          return rows && rows->isVisible() && rows->model()->rowCount() > 0;
        },
        [&] {
          CWnd* modal = session.frontEnd.ModalWindows().back();
          SpinEvents();
          CheckColumns(qobject_cast<QTreeView*>(session.mirror.WidgetFor(AfxFindChild<CListCtrl>(modal))),
                       category + QStringLiteral(" details"), &columns);
          checked = true;
          for (QPushButton* b : session.mirror.TopLevelFor(modal)->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) b->click();
        });
    QPoint first = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    ASSERT_TRUE(WaitFor([&] { return checked && session.frontEnd.ModalWindows().empty(); })) << category.toStdString();
    ++details;
  }
  EXPECT_GE(categories, 6);
  EXPECT_EQ(details, 2);
  EXPECT_GE(columns, 40);
}
