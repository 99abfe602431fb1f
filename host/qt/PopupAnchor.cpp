// PopupAnchor.cpp - the place a context menu was asked for.
// SPDX-License-Identifier: Apache-2.0
#include "PopupAnchor.h"

#include <QAbstractItemView>

namespace {
PopupAnchor* s_current = nullptr;
}  // namespace

PopupAnchor::PopupAnchor(QPoint global) : m_global(global), m_outer(s_current) { s_current = this; }

PopupAnchor::~PopupAnchor() { s_current = m_outer; }

const QPoint* PopupAnchor::Current() { return s_current ? &s_current->m_global : nullptr; }

QPoint PopupAnchor::ForKeyboard(QWidget* widget) {
  if (!widget) return {};
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
    QRect row = view->visualRect(view->currentIndex());
    if (row.isValid() && view->viewport()->rect().intersects(row))
      return view->viewport()->mapToGlobal(QPoint(row.left() + 8, row.center().y()));
    return view->viewport()->mapToGlobal(QPoint(8, 8));
  }
  return widget->mapToGlobal(widget->rect().center());
}
