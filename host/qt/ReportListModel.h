// ReportListModel.h - a report list on a Qt item model that asks for each cell only when the
// view shows it, so that lists of any length scroll at once; and the view set up for it
// (clickable, movable headings; uniform rows).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QTreeView>

// Where the rows come from: the list control of the model, asked row by row.
struct ReportListSource {
  std::function<int()> rowCount;
  std::function<int()> columnCount;
  std::function<QString(int column)> title;
  std::function<int(int column)> format;  // 0 left, 1 right, 2 centre
  std::function<QString(int row, int column)> cell;
};

class ReportListModel : public QAbstractTableModel {
 public:
  explicit ReportListModel(ReportListSource source, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The rows or columns changed as a whole (a new category, a sort): the counts are read again.
  void Reload();
  // The texts of rows first..last changed.
  void RowsChanged(int first, int last);

 private:
  ReportListSource m_source;
  // The counts as of the last reload: a view sees one consistent list until it is told.
  int m_rows = 0;
  int m_columns = 0;
};

// Sets a view up for a report list: one line a row, no tree decoration, whole rows selected,
// headings that can be clicked (sorting is the list's own business), moved and resized.
void ConfigureReportView(QTreeView* view);
QTreeView* CreateReportView(QWidget* parent);
