// ReportListTest.cpp - the report list asks only for the cells it shows.
// SPDX-License-Identifier: Apache-2.0
#include <set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include "QtTestSupport.h"
#include "ReportListModel.h"

TEST(ReportList, AHundredThousandRowsAreAskedOnlyWhereTheyShow) {
  constexpr int kRows = 100000;
  long asked = 0;
  std::set<int> rowsAsked;
  ReportListSource source;
  source.rowCount = [] { return kRows; };
  source.columnCount = [] { return 3; };
  source.title = [](int c) { return QStringList{"Name", "Location", "Size"}[c]; };
  source.format = [](int c) { return c == 2 ? 1 : 0; };
  source.cell = [&](int row, int column) {
    ++asked;
    rowsAsked.insert(row);
    return QStringLiteral("R%1C%2").arg(row).arg(column);
  };
  ReportListModel model(source);
  std::unique_ptr<QTreeView> view(CreateReportView(nullptr));
  view->setModel(&model);
  view->resize(400, 300);
  view->show();
  SpinEvents();
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Size"));
  EXPECT_EQ(model.data(model.index(5, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
  SpinEvents();
  EXPECT_TRUE(rowsAsked.count(kRows - 1)) << "the last row shows after scrolling to the end";
  // A screenful at the top and one at the end, not the whole list.
  EXPECT_LT(rowsAsked.size(), 200u);
  EXPECT_LT(asked, 5000);

  // Headings can be clicked (the list sorts itself) and moved.
  EXPECT_TRUE(view->header()->sectionsClickable());
  EXPECT_TRUE(view->header()->sectionsMovable());
}
