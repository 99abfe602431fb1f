// PopupAnchor.h - where the person asked for a context menu (the pointer, or the focused row
// for the menu key), for as long as the model handles that request: its popup opens there.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPoint>

class QWidget;

class PopupAnchor {
 public:
  explicit PopupAnchor(QPoint global);
  ~PopupAnchor();
  PopupAnchor(const PopupAnchor&) = delete;
  PopupAnchor& operator=(const PopupAnchor&) = delete;

  // The innermost anchor in force, or null.
  static const QPoint* Current();
  // For a keyboard request in `widget`: its current item when it is an item view or tree,
  // else its middle.
  static QPoint ForKeyboard(QWidget* widget);

 private:
  QPoint m_global;
  PopupAnchor* m_outer;
};
