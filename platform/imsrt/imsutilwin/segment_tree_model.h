// segment_tree_model.h - a database's segments as a tree that reads only what is shown: the
// roots, and the dependents of a segment when it is expanded, a batch at a time.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractItemModel>

#include <memory>
#include <string>
#include <vector>

#include "platform/imsrt/db/database.h"

namespace imsrt::imsutilwin {

class SegmentTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Column { kSegment, kKey, kLength, kColumns };
  static constexpr int kBatch = 500;  // dependents read at a time

  // The model reads `database`, which must outlive it.
  explicit SegmentTreeModel(db::Database* database, QObject* parent = nullptr);
  ~SegmentTreeModel() override;

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // The stored segment behind an index (null for none).
  const db::StoredSegment* Segment(const QModelIndex& index) const;
  // The last read failure, empty when none.
  const std::string& Problem() const { return m_problem; }
  // How many segments the model has read from the database so far.
  long long SegmentsRead() const { return m_read; }

 private:
  struct Node;
  Node* NodeOf(const QModelIndex& index) const;

  db::Database* m_database;
  std::unique_ptr<Node> m_root;
  mutable std::string m_problem;
  mutable long long m_read = 0;
};

}  // namespace imsrt::imsutilwin
