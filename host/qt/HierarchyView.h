// HierarchyView.h - the hierarchy diagram drawn with Qt's graphics view from its layout
// model: boxes with name, length and key, lines to the parent, a PSB's PCB titles, the
// segments a PCB is not sensitive to in grey; exported as PNG, SVG or PDF, or printed.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QGraphicsView>

#include "HierarchyLayout.h"

class QPainter;
class QPrinter;

class HierarchyView : public QGraphicsView {
 public:
  explicit HierarchyView(QWidget* parent = nullptr);
  void SetDiagram(const DiagramLayout& layout);
  const DiagramLayout& Diagram() const { return m_layout; }

  // Writes the whole diagram; false with the reason.
  bool ExportPng(const QString& path, QString* error) const;
  bool ExportSvg(const QString& path, QString* error) const;
  bool ExportPdf(const QString& path, QString* error) const;
  // By the file's extension: .png, .svg or .pdf.
  bool Export(const QString& path, QString* error) const;
  // The print dialog, then the printer.
  void Print();

  // The picture's size on the screen against its own (1); Ctrl+wheel and Ctrl++/Ctrl+- zoom.
  double Zoom() const;
  void SetZoom(double zoom);
  void ZoomIn();
  void ZoomOut();
  // The whole picture in the window (never larger than its own size).
  void FitToWindow();

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Render(QPainter* painter, const QRectF& target) const;
  // The parts of the picture each printed page shows, and the printed size (device pixels per
  // picture pixel).
  std::vector<DiagramPage> PrintedParts(const QPrinter& printer, double* scale) const;
  bool PrintPages(QPrinter* printer) const;
  DiagramLayout m_layout;
};
