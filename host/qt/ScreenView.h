// ScreenView.h - a 3270 screen of the MFS screen model drawn as its SVG picture draws it (green
// on black, high intensity white, unprotected fields underlined, the cursor a block, the message
// on the last line), scaled to the widget; PNG and SVG exports of it.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QWidget>

#include "platform/imsrt/mfs/screen.h"

class ScreenView : public QWidget {
 public:
  explicit ScreenView(QWidget* parent);

  void SetScreen(const imsrt::mfs::Screen& screen);
  const imsrt::mfs::Screen& Shown() const { return m_screen; }
  // A preview also marks what the terminal does not show: where the non-display fields are,
  // and the attribute bytes of modified ('*') and numeric ('#') fields.
  void SetDesignMarks(bool on) { m_marks = on; update(); }

  // The screen position under a point of the widget, or false outside the screen.
  bool PositionAt(QPoint point, int* line, int* column) const;
  // The widget rectangle of a screen position.
  QRect PositionRect(int line, int column) const;

  // The picture at its own size: a position is Screen::kCellWidth x kCellHeight pixels.
  static QSize PictureSize(const imsrt::mfs::Screen& screen);
  static void Paint(QPainter& painter, const imsrt::mfs::Screen& screen, bool marks);
  // The PNG at the picture's size; the SVG the screen model writes.
  bool ExportPng(const QString& path, QString* error) const;
  bool ExportSvg(const QString& path, QString* error) const;

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The scale and offset of the picture in the widget (the whole screen, its shape kept).
  double Scale() const;

  imsrt::mfs::Screen m_screen;
  bool m_marks = false;
};
