// ListFilterHeader.cpp - the filter box in the detail list's heading.
// SPDX-License-Identifier: Apache-2.0
#include "ListFilterHeader.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include "QtText.h"
#include "afx_ctrl_list.h"

ListFilterHeader::ListFilterHeader(CListCtrl* list, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_list(list) {
  m_box = new QLineEdit(this);
  m_box->setPlaceholderText(QStringLiteral("Filter"));
  m_box->setClearButtonEnabled(true);
  m_box->setObjectName(QStringLiteral("listfilter"));
  m_box->setAccessibleName(QStringLiteral("Filter the list"));
  // Escape, Enter and Delete are the box's own, not the list's commands.
  m_box->setProperty("imsideOwnKeys", true);
  m_box->installEventFilter(this);
  m_column = new QToolButton(this);
  m_column->setObjectName(QStringLiteral("listfiltercolumn"));
  m_column->setAccessibleName(QStringLiteral("Filter in column"));
  m_column->setPopupMode(QToolButton::InstantPopup);
  m_column->setMenu(new QMenu(m_column));
  connect(m_column->menu(), &QMenu::aboutToShow, this, [this] { FillColumnMenu(); });
  m_work = new QTimer(this);
  m_work->setInterval(0);
  connect(m_work, &QTimer::timeout, this, [this] { Work(); });
  connect(m_box, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!m_list || FromQt(text) == m_list->GetFilterText()) return;
    m_list->SetFilterText(FromQt(text), false);
    m_work->start();
  });
  SyncText();
}

int ListFilterHeader::BoxHeight() const { return m_box->sizeHint().height(); }

QSize ListFilterHeader::sizeHint() const {
  QSize size = QHeaderView::sizeHint();
  size.setHeight(size.height() + BoxHeight());
  return size;
}

void ListFilterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // The titles sit below the box.
  QHeaderView::paintSection(painter, rect.adjusted(0, BoxHeight(), 0, 0), logicalIndex);
}

bool ListFilterHeader::viewportEvent(QEvent* event) {
  // The strip of the box is no part of a column title.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
      event->type() == QEvent::MouseButtonRelease)
    if (static_cast<QMouseEvent*>(event)->position().y() < BoxHeight()) return true;
  return QHeaderView::viewportEvent(event);
}

void ListFilterHeader::resizeEvent(QResizeEvent* event) {
  QHeaderView::resizeEvent(event);
  PlaceBox();
}

void ListFilterHeader::PlaceBox() {
  ShowColumnChoice();
  const int button = std::min(m_column->sizeHint().width(), width() / 3);
  m_box->setGeometry(0, 0, width() - button, BoxHeight());
  m_column->setGeometry(width() - button, 0, button, BoxHeight());
  m_box->raise();
  m_column->raise();
}

void ListFilterHeader::ShowColumnChoice() {
  const int column = m_list ? m_list->GetFilterColumn() : -1;
  const QString text = column < 0 ? QStringLiteral("All columns") : ToQt(m_list->GetColumnTitle(column));
  if (m_column->text() == text) return;
  m_column->setText(text);
  m_column->setToolTip(column < 0 ? QStringLiteral("The filter looks in every column but the time stamps")
                                  : QStringLiteral("The filter looks in column %1 only").arg(text));
  if (width() > 0) PlaceBox();
}

void ListFilterHeader::FillColumnMenu() {
  QMenu* menu = m_column->menu();
  menu->clear();
  if (!m_list) return;
  auto choice = [this, menu](const QString& title, int column) {
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(m_list->GetFilterColumn() == column);
    connect(action, &QAction::triggered, this, [this, column] {
      if (!m_list) return;
      m_list->SetFilterColumn(column);
      ShowColumnChoice();
    });
  };
  choice(QStringLiteral("All columns"), -1);
  menu->addSeparator();
  for (int c = 0; c < m_list->GetColumnCount(); ++c) choice(ToQt(m_list->GetColumnTitle(c)), c);
}

bool ListFilterHeader::eventFilter(QObject* object, QEvent* event) {
  if (object == m_box && m_list) {
    if (event->type() == QEvent::FocusIn && !m_list->IsFilterPending()) {
      // Reading the rows now makes the first key fast.
      m_indexing = true;
      m_work->start();
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Escape && !m_box->text().isEmpty()) {
        m_box->clear();
        return true;
      }
      if (key->key() == Qt::Key_Down) {
        if (QWidget* list = parentWidget()) list->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
  }
  return QHeaderView::eventFilter(object, event);
}

void ListFilterHeader::Work() {
  if (!m_list) {
    m_work->stop();
    return;
  }
  if (m_list->IsFilterPending()) {
    // The result comes through the list's own change notice.
    if (m_list->StepFilter(kFilterSlice)) m_work->stop();
    return;
  }
  if (m_indexing && !m_list->PrepareFilter(kIndexSlice)) return;
  m_indexing = false;
  m_work->stop();
}

void ListFilterHeader::SyncText() {
  if (!m_list) return;
  ShowColumnChoice();
  QString text = ToQt(m_list->GetFilterText());
  if (m_box->text() != text) {
    QSignalBlocker block(m_box);
    m_box->setText(text);
  }
}
