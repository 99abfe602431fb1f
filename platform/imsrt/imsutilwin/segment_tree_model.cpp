// segment_tree_model.cpp - the lazily read segment tree.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/imsutilwin/segment_tree_model.h"

#include "platform/imsrt/db/hierarchy_key.h"
#include "platform/imsrt/imsutilwin/segment_bytes.h"

namespace imsrt::imsutilwin {

struct SegmentTreeModel::Node {
  db::StoredSegment segment;  // the root node's is empty
  Node* parent = nullptr;
  int row = 0;
  std::vector<std::unique_ptr<Node>> children;
  std::string next;           // where the next dependent is looked for
  bool complete = false;      // every dependent has been read
  int knownChildren = -1;     // -1 not yet asked, 0 none, 1 some
};

SegmentTreeModel::SegmentTreeModel(db::Database* database, QObject* parent)
    : QAbstractItemModel(parent), m_database(database), m_root(std::make_unique<Node>()) {
  m_root->next = std::string();
}

SegmentTreeModel::~SegmentTreeModel() = default;

SegmentTreeModel::Node* SegmentTreeModel::NodeOf(const QModelIndex& index) const {
  return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

const db::StoredSegment* SegmentTreeModel::Segment(const QModelIndex& index) const {
  return index.isValid() ? &NodeOf(index)->segment : nullptr;
}

QModelIndex SegmentTreeModel::index(int row, int column, const QModelIndex& parent) const {
  Node* node = NodeOf(parent);
  if (row < 0 || column < 0 || column >= kColumns || row >= static_cast<int>(node->children.size())) return {};
  return createIndex(row, column, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex SegmentTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  Node* parent = NodeOf(child)->parent;
  if (!parent || parent == m_root.get()) return {};
  return createIndex(parent->row, 0, parent);
}

int SegmentTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(NodeOf(parent)->children.size());
}

int SegmentTreeModel::columnCount(const QModelIndex&) const { return kColumns; }

bool SegmentTreeModel::hasChildren(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  Node* node = NodeOf(parent);
  if (!node->children.empty()) return true;
  if (node->complete) return false;
  if (node->knownChildren < 0) {
    // A dependent's key is the segment's key and more: the first key after the segment's
    // own that still starts with it.
    db::StoredSegment first;
    std::string from = node->segment.hkey + (node == m_root.get() ? "" : std::string(1, '\0'));
    bool found = m_database->First(from, &first, &m_problem) && first.hkey.size() > node->segment.hkey.size() &&
                 first.hkey.compare(0, node->segment.hkey.size(), node->segment.hkey) == 0;
    node->knownChildren = found ? 1 : 0;
  }
  return node->knownChildren > 0;
}

bool SegmentTreeModel::canFetchMore(const QModelIndex& parent) const {
  if (parent.column() > 0) return false;
  Node* node = NodeOf(parent);
  return !node->complete && hasChildren(parent);
}

void SegmentTreeModel::fetchMore(const QModelIndex& parent) {
  Node* node = NodeOf(parent);
  if (node->complete) return;
  const std::string& prefix = node->segment.hkey;
  if (node->children.empty() && node->next.empty() && node != m_root.get()) node->next = prefix + std::string(1, '\0');
  std::vector<std::unique_ptr<Node>> batch;
  while (static_cast<int>(batch.size()) < kBatch) {
    auto child = std::make_unique<Node>();
    if (!m_database->First(node->next, &child->segment, &m_problem) ||
        child->segment.hkey.compare(0, prefix.size(), prefix) != 0) {
      node->complete = true;
      break;
    }
    ++m_read;
    // The next dependent comes after this one's own dependents.
    node->next = db::PrefixEnd(child->segment.hkey);
    child->parent = node;
    batch.push_back(std::move(child));
    if (node->next.empty()) {
      node->complete = true;
      break;
    }
  }
  if (batch.empty()) return;
  const int first = static_cast<int>(node->children.size());
  beginInsertRows(parent, first, first + static_cast<int>(batch.size()) - 1);
  for (auto& child : batch) {
    child->row = static_cast<int>(node->children.size());
    node->children.push_back(std::move(child));
  }
  endInsertRows();
}

QVariant SegmentTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  const db::StoredSegment& s = NodeOf(index)->segment;
  const db::DatabaseDescription& dbd = m_database->Description();
  if (s.segment < 0 || s.segment >= static_cast<int>(dbd.Segments().size())) return QStringLiteral("?");
  const db::SegmentDef& def = dbd.Segment(s.segment);
  switch (index.column()) {
    case kSegment:
      return QString::fromStdString(def.name);
    case kKey:
      return def.Keyed() && s.data.size() >= static_cast<std::size_t>(def.KeyStart() + def.KeyLength() - 1)
                 ? QString::fromStdString(BytesAsText(db::SequenceField(def, s.data)))
                 : QString();
    case kLength:
      return static_cast<int>(s.data.size());
    default:
      return {};
  }
}

QVariant SegmentTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kSegment: return QStringLiteral("Segment");
    case kKey: return QStringLiteral("Key");
    case kLength: return QStringLiteral("Length");
    default: return {};
  }
}

}  // namespace imsrt::imsutilwin
