// ListFilterHeader.cpp - the filter box in the detail list's heading.
#include "ListFilterHeader.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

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
  m_box->setGeometry(0, 0, width(), BoxHeight());
  m_box->raise();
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
  QString text = ToQt(m_list->GetFilterText());
  if (m_box->text() != text) {
    QSignalBlocker block(m_box);
    m_box->setText(text);
  }
}
