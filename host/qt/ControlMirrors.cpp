// ControlMirrors.cpp - tree and report list widgets over the framework's controls.
// SPDX-License-Identifier: Apache-2.0
#include "ControlMirrors.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QScrollBar>
#include <QHash>
#include <QSet>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTreeWidget>

#include "PopupAnchor.h"
#include "ListFilterHeader.h"
#include "QtText.h"
#include "ReportListModel.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "ide_listctrl.h"

namespace {
int s_syncing = 0;  // changes the widgets make in the model are not mirrored back

struct Syncing {
  Syncing() { ++s_syncing; }
  ~Syncing() { --s_syncing; }
};

QPixmap PixmapOf(const CImageList* images, int index) {
  const CImageList::Image* image = images ? images->GetImage(index) : nullptr;
  if (!image || image->width <= 0 || image->height <= 0) return {};
  QImage picture(image->width, image->height, QImage::Format_ARGB32);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      picture.setPixel(x, y, image->pixels[static_cast<std::size_t>(y * image->width + x)]);
  return QPixmap::fromImage(picture);
}

// An item's image, and its selected image for when the item is selected.
QIcon IconOf(const CImageList* images, int image, int selectedImage) {
  QIcon icon;
  QPixmap normal = PixmapOf(images, image);
  if (normal.isNull()) return icon;
  icon.addPixmap(normal, QIcon::Normal);
  QPixmap selected = PixmapOf(images, selectedImage);
  icon.addPixmap(selected.isNull() ? normal : selected, QIcon::Selected);
  return icon;
}

// The width a column's title needs in `header`, with room for the sort arrow whether or not the
// column is the sorted one (sorting by it must not cut its title).
int TitleWidth(QHeaderView* header, const QString& title) {
  QStyleOptionHeader option;
  option.initFrom(header);
  option.orientation = Qt::Horizontal;
  option.text = title;
  option.sortIndicator = QStyleOptionHeader::SortDown;
  option.fontMetrics = header->fontMetrics();
  return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

// The category tree.
class TreeWidget : public QTreeWidget {
 public:
  TreeWidget(CTreeCtrl* tree, QWidget* parent) : QTreeWidget(parent), m_tree(tree) {
    setHeaderHidden(true);
    setColumnCount(1);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      if (s_syncing || !item || !m_tree) return;
      Syncing guard;
      m_tree->UserClick(ItemOf(item));
    });
    // The view reports expansion from inside its own layout (expandAll, '*'): the tree's change
    // notice must not rebuild the items the layout is walking, so it is mirrored once it returns.
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
      if (s_syncing || !m_tree) return;
      Syncing guard;
      m_tree->Expand(ItemOf(item), TVE_EXPAND);
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
      if (s_syncing || !m_tree) return;
      Syncing guard;
      m_tree->Expand(ItemOf(item), TVE_COLLAPSE);
    });
    Rebuild();
  }

  // The tree is going away: its items are dropped with it.
  void Detach() {
    Syncing guard;
    m_tree = nullptr;
    clear();
  }

  // One rebuild for any number of changes made while the widget was busy.
  void ScheduleRebuild() {
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, [this] { Rebuild(); }, Qt::QueuedConnection);
  }

  void Rebuild() {
    m_rebuildPending = false;
    if (!m_tree) return;
    Syncing guard;
    clear();
    const CImageList* images = m_tree->GetImageList(TVSIL_NORMAL);
    if (images) setIconSize(QSize(images->GetImageSize().cx, images->GetImageSize().cy));
    for (HTREEITEM item = m_tree->GetRootItem(); item; item = m_tree->GetNextSiblingItem(item))
      addTopLevelItem(Build(item, images));
    // Expansion holds only for items that are in the tree.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
      (*it)->setExpanded((m_tree->GetItemState(ItemOf(*it)) & TVIS_EXPANDED) != 0);
    SyncSelection();
  }

  void SyncSelection() {
    if (!m_tree) return;
    Syncing guard;
    HTREEITEM selected = m_tree->GetSelectedItem();
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it)
      if (ItemOf(*it) == selected) {
        setCurrentItem(*it);
        return;
      }
    setCurrentItem(nullptr);
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (!m_tree) return;
    bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    PopupAnchor anchor(keyboard ? PopupAnchor::ForKeyboard(this) : event->globalPos());
    // The model finds the item from the point: give it the point of the item's own row.
    CPoint point(event->pos().x(), 0);
    QPoint at = viewport()->mapFromGlobal(event->globalPos());
    QTreeWidgetItem* under = keyboard ? currentItem() : viewport()->rect().contains(at) ? itemAt(at) : nullptr;
    CRect rect;
    if (under && m_tree->GetItemRect(ItemOf(under), &rect, false)) {
      point = CPoint(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    } else {
      point.y = static_cast<int>(m_tree->VisibleItems().size()) * CTreeCtrl::s_itemHeight + 1;
    }
    if (under && !keyboard) setCurrentItem(under);
    m_tree->UserRightClick(point);
  }

 private:
  static HTREEITEM ItemOf(QTreeWidgetItem* item) {
    return item ? reinterpret_cast<HTREEITEM>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
  }
  QTreeWidgetItem* Build(HTREEITEM item, const CImageList* images) {
    auto* q = new QTreeWidgetItem(QStringList{ToQt(m_tree->GetItemText(item))});
    q->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
    int image = 0, selectedImage = 0;
    if (m_tree->GetItemImage(item, image, selectedImage)) q->setIcon(0, IconOf(images, image, selectedImage));
    for (HTREEITEM child = m_tree->GetChildItem(item); child; child = m_tree->GetNextSiblingItem(child))
      q->addChild(Build(child, images));
    return q;
  }
  CTreeCtrl* m_tree;
  bool m_rebuildPending = false;
};

// The report list.
class ListWidget : public QTreeView {
 public:
  ListWidget(CListCtrl* list, QWidget* parent) : QTreeView(parent), m_list(list) {
    ReportListSource source;
    // The rows the filter shows; Qt's row numbers are positions among them.
    source.rowCount = [this] { return m_list ? m_list->GetVisibleCount() : 0; };
    source.columnCount = [this] { return m_list ? m_list->GetColumnCount() : 0; };
    source.title = [this](int column) { return m_list ? ToQt(m_list->GetColumnTitle(column)) : QString(); };
    source.format = [this](int column) { return m_list ? m_list->GetColumnFormat(column) : 0; };
    source.cell = [this](int row, int column) {
      return m_list ? ToQt(Cell(m_list->GetVisibleRow(row), column)) : QString();
    };
    m_model = new ReportListModel(source, this);
    // The host's lists (the detail list) get a filter box above their titles.
    if (dynamic_cast<CIdeListCtrl*>(list)) {
      m_filter = new ListFilterHeader(list, this);
      setHeader(m_filter);
    }
    ConfigureReportView(this);
    if (m_list->GetStyle() & LVS_SINGLESEL) setSelectionMode(SingleSelection);
    setModel(m_model);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
      if (!m_list) return;
      {
        Syncing guard;
        m_list->UserColumnClick(column);
      }
      SyncSortIndicator();
    });
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
      if (s_syncing || !m_list) return;
      m_list->SetColumnWidth(column, size);
      m_personSized.insert(column);
    });
    connect(header(), &QHeaderView::sectionMoved, this, [this](int, int, int) {
      if (s_syncing || !m_list) return;
      std::vector<int> order;
      for (int visual = 0; visual < header()->count(); ++visual) order.push_back(header()->logicalIndex(visual));
      m_list->SetColumnOrder(order);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UserSelection(); });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
      if (!m_list) return;
      Syncing guard;
      m_list->UserClick(m_list->GetVisibleRow(index.row()), CListCtrl::Click::Double);
    });
    Reload();
  }

  // The list is going away: the widget (deleted later) no longer asks it anything.
  void Detach() {
    m_list = nullptr;
    if (m_filter) m_filter->Detach();
    m_model->Reload();
  }

  // The list changed: reload once the model has finished (filling a list changes it row by row).
  void ScheduleReload() {
    if (m_reloadPending) return;
    m_reloadPending = true;
    QMetaObject::invokeMethod(this, [this] { Reload(); }, Qt::QueuedConnection);
  }

  void Reload() {
    m_reloadPending = false;
    if (!m_list) return;
    Syncing guard;
    // The same columns again (a refresh, a sort, rows added or gone) keep the place the
    // person scrolled to; other columns are another list, shown from its top.
    QStringList titles;
    for (int c = 0; c < m_list->GetColumnCount(); ++c) titles << ToQt(m_list->GetColumnTitle(c));
    bool sameList = titles == m_titles;
    m_titles = titles;
    if (!sameList) {
      m_personSized.clear();
      m_rowWidths.clear();
      m_fittedToRows = false;
    }
    QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (m_filter) m_filter->SyncText();
    m_model->Reload();
    // A column is at least as wide as its title and its first rows, unless the person made it
    // narrower; the list keeps the width it asked for.
    MeasureFirstRows();
    for (int c = 0; c < m_list->GetColumnCount(); ++c) {
      int width = m_list->GetColumnWidth(c);
      if (!m_personSized.contains(c))
        width = std::max({width, TitleWidth(header(), titles[c]), m_rowWidths.value(c)});
      header()->resizeSection(c, width);
    }
    std::vector<int> order = m_list->GetColumnOrder();
    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
      int from = header()->visualIndex(order[static_cast<std::size_t>(visual)]);
      if (from >= 0 && from != visual) header()->moveSection(from, visual);
    }
    SyncSortIndicator();
    if (sameList) {
      executeDelayedItemsLayout();
      horizontalScrollBar()->setValue(scrolled.x());
      verticalScrollBar()->setValue(scrolled.y());
    } else {
      scrollToTop();
    }
    // The rows the model selects again are where they were: no scrolling to them.
    bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    SyncSelection();
    setAutoScroll(autoScrolls);
  }

  // The first rows a set of columns shows tell the widths their texts need (the plug-in's
  // widths were made for a narrower font); later rows leave the widths alone.
  void MeasureFirstRows() {
    int rows = std::min(m_list->GetVisibleCount(), kRowsMeasured);
    if (m_fittedToRows || rows == 0) return;
    m_fittedToRows = true;
    const QFontMetrics metrics = fontMetrics();
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int c = 0; c < m_list->GetColumnCount(); ++c) {
      int widest = 0;
      for (int row = 0; row < rows; ++row)
        widest = std::max(widest, metrics.horizontalAdvance(ToQt(Cell(m_list->GetVisibleRow(row), c))));
      m_rowWidths[c] = widest + padding;
    }
  }

  // The heading of the list's sort column shows the direction.
  void SyncSortIndicator() {
    if (!m_list) return;
    auto* ide = dynamic_cast<CIdeListCtrl*>(m_list);
    int sorted = -1;
    for (int c = 0; ide && c < m_list->GetColumnCount(); ++c)
      if (m_list->GetColumnSubItem(c) == ide->GetSortColumn()) sorted = c;
    header()->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0) header()->setSortIndicator(sorted, ide->IsSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  }

  // Selecting rows one by one is one change for the view.
  void ScheduleSelectionSync() {
    if (m_reloadPending || m_selectionPending) return;
    m_selectionPending = true;
    QMetaObject::invokeMethod(this, [this] { SyncSelection(); }, Qt::QueuedConnection);
  }

  void SyncSelection() {
    m_selectionPending = false;
    if (!m_list) return;
    Syncing guard;
    QItemSelection selection;
    int columns = m_model->columnCount();
    if (columns == 0) return;
    for (int row = m_list->GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list->GetNextItem(row, LVNI_SELECTED))
      if (int shown = m_list->GetVisiblePosition(row); shown >= 0)
        selection.select(m_model->index(shown, 0), m_model->index(shown, columns - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    int focused = m_list->GetVisiblePosition(m_list->GetNextItem(-1, LVNI_FOCUSED));
    if (focused >= 0) selectionModel()->setCurrentIndex(m_model->index(focused, 0), QItemSelectionModel::NoUpdate);
    viewport()->update();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Copy is the application's: the selected rows with every column, not one cell.
    if (m_list && event->matches(QKeySequence::Copy)) {
      m_list->SendMessage(WM_KEYDOWN, 'C', 2);
      event->accept();
      return;
    }
    QTreeView::keyPressEvent(event);
  }
  bool event(QEvent* event) override {
    // A request from the heading comes up from there; a scroll area would let it pass on to
    // the view around the list, which acts on the selection instead.
    if (event->type() == QEvent::ContextMenu) {
      contextMenuEvent(static_cast<QContextMenuEvent*>(event));
      event->accept();
      return true;
    }
    return QTreeView::event(event);
  }
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (!m_list) return;
    Syncing guard;
    if (event->reason() == QContextMenuEvent::Keyboard) {
      PopupAnchor anchor(PopupAnchor::ForKeyboard(this));
      m_list->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list), PackPoint(CPoint(-1, -1)));
    } else {
      // The event comes from the viewport or, passed on, from the heading: where the pointer
      // is tells the row (none on the heading, below the last row, in an empty list).
      PopupAnchor anchor(event->globalPos());
      QPoint at = viewport()->mapFromGlobal(event->globalPos());
      QModelIndex index = viewport()->rect().contains(at) ? indexAt(at) : QModelIndex();
      QPoint inList = mapFromGlobal(event->globalPos());
      CPoint client(inList.x(), inList.y());
      m_list->UserClick(index.isValid() ? m_list->GetVisibleRow(index.row()) : -1, CListCtrl::Click::Right, &client);
    }
    SyncSelection();
  }

 private:
  // A host list gives its cells from its owner's callback, once a cell.
  CString Cell(int row, int column) const { return m_list->GetDisplayText(row, column); }
  void UserSelection() {
    if (s_syncing || !m_list) return;
    Syncing guard;
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(m_list->GetVisibleRow(index.row()));
    std::sort(rows.begin(), rows.end());
    QModelIndex current = selectionModel()->currentIndex();
    // The focused row comes last, so that the model gives it the focus.
    if (current.isValid()) {
      auto it = std::find(rows.begin(), rows.end(), m_list->GetVisibleRow(current.row()));
      if (it != rows.end()) {
        rows.erase(it);
        rows.push_back(m_list->GetVisibleRow(current.row()));
      }
    }
    m_list->UserSelect(rows);
  }

  CListCtrl* m_list;
  ReportListModel* m_model;
  ListFilterHeader* m_filter = nullptr;
  QStringList m_titles;  // the columns of the last reload
  QSet<int> m_personSized;  // columns the person gave a width, kept as given
  QHash<int, int> m_rowWidths;  // what the first rows' texts need, by column
  bool m_fittedToRows = false;  // the columns have been measured against their first rows
  static constexpr int kRowsMeasured = 100;
  bool m_reloadPending = false;
  bool m_selectionPending = false;
};
}  // namespace

QWidget* CreateControlWidget(CWnd* window, QWidget* parent) {
  if (auto* tree = dynamic_cast<CTreeCtrl*>(window)) return new TreeWidget(tree, parent);
  if (auto* list = dynamic_cast<CListCtrl*>(window)) return new ListWidget(list, parent);
  return nullptr;
}

void DetachControlWidget(QWidget* widget) {
  if (auto* tree = dynamic_cast<TreeWidget*>(widget)) tree->Detach();
  if (auto* list = dynamic_cast<ListWidget*>(widget)) list->Detach();
}

bool SyncControlWidget(CWnd*, QWidget* widget, WindowChange what) {
  if (auto* tree = dynamic_cast<TreeWidget*>(widget)) {
    if (what == WindowChange::Content) {
      // Not inside the tree's own signal: rebuild once it has returned.
      if (s_syncing) tree->ScheduleRebuild();
      else tree->Rebuild();
    } else if (what == WindowChange::Selection) {
      if (!s_syncing) tree->SyncSelection();
    } else {
      return false;
    }
    return true;
  }
  if (auto* list = dynamic_cast<ListWidget*>(widget)) {
    if (what == WindowChange::Content) {
      list->ScheduleReload();
    } else if (what == WindowChange::Selection) {
      if (!s_syncing) list->ScheduleSelectionSync();
    } else {
      return false;
    }
    return true;
  }
  return false;
}

