// ReportListModel.cpp - the lazily asked report list model and its view.
// SPDX-License-Identifier: Apache-2.0
#include "ReportListModel.h"

#include <QHeaderView>

ReportListModel::ReportListModel(ReportListSource source, QObject* parent)
    : QAbstractTableModel(parent), m_source(std::move(source)) {
  m_rows = m_source.rowCount ? m_source.rowCount() : 0;
  m_columns = m_source.columnCount ? m_source.columnCount() : 0;
}

int ReportListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_rows;
}

int ReportListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_columns;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole && m_source.cell) {
    // The list may have shrunk since the last reload, which is on its way.
    int rows = m_source.rowCount ? m_source.rowCount() : 0;
    int columns = m_source.columnCount ? m_source.columnCount() : 0;
    if (index.row() >= rows || index.column() >= columns) return {};
    return m_source.cell(index.row(), index.column());
  }
  if (role == Qt::TextAlignmentRole && m_source.format) {
    int format = m_source.format(index.column());
    Qt::Alignment horizontal = format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    return QVariant::fromValue(static_cast<int>(horizontal | Qt::AlignVCenter));
  }
  return {};
}

QVariant ReportListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section >= (m_source.columnCount ? m_source.columnCount() : 0)) return {};
  if (role == Qt::DisplayRole && m_source.title) return m_source.title(section);
  if (role == Qt::TextAlignmentRole && m_source.format) {
    int format = m_source.format(section);
    return static_cast<int>((format == 1 ? Qt::AlignRight : format == 2 ? Qt::AlignHCenter : Qt::AlignLeft) |
                            Qt::AlignVCenter);
  }
  return {};
}

void ReportListModel::Reload() {
  beginResetModel();
  m_rows = m_source.rowCount ? m_source.rowCount() : 0;
  m_columns = m_source.columnCount ? m_source.columnCount() : 0;
  endResetModel();
}

void ReportListModel::RowsChanged(int first, int last) {
  if (first > last || columnCount() == 0) return;
  emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

QTreeView* CreateReportView(QWidget* parent) {
  auto* view = new QTreeView(parent);
  ConfigureReportView(view);
  return view;
}

void ConfigureReportView(QTreeView* view) {
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  // Every row one line high: the view need not measure rows it does not show.
  view->setUniformRowHeights(true);
  view->setAllColumnsShowFocus(true);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSortingEnabled(false);
  QHeaderView* header = view->header();
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setStretchLastSection(false);
  header->setSectionResizeMode(QHeaderView::Interactive);
}
