// HierarchyView.h - the hierarchy diagram drawn with Qt's graphics view from its layout
// model: boxes with name, length and key, lines to the parent, a PSB's PCB titles, the
// segments a PCB is not sensitive to in grey; exported as PNG, SVG or PDF, or printed.
#pragma once

#include <QGraphicsView>

#include "HierarchyLayout.h"

class QPainter;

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

 private:
  void Render(QPainter* painter, const QRectF& target) const;
  DiagramLayout m_layout;
};
