// HierarchyView.cpp - drawing, exporting and printing the hierarchy diagram.
// SPDX-License-Identifier: Apache-2.0
#include "HierarchyView.h"

#include <algorithm>

#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>

#include "QtText.h"

namespace {
const QColor kLine(0x50, 0x60, 0x78);
const QColor kSensitive(0xdc, 0xe8, 0xfa);
const QColor kOther(0xef, 0xef, 0xef);
constexpr double kSmallestZoom = 0.1;
constexpr double kLargestZoom = 4.0;
constexpr double kZoomStep = 1.25;
// The smallest a printed picture is made, against its size on the screen.
constexpr double kSmallestPrint = 0.8;
}  // namespace

HierarchyView::HierarchyView(QWidget* parent) : QGraphicsView(parent) {
  setScene(new QGraphicsScene(this));
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(Qt::white);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void HierarchyView::SetDiagram(const DiagramLayout& layout) {
  m_layout = layout;
  QGraphicsScene* s = scene();
  s->clear();
  QFont font = this->font();
  QFont bold = font;
  bold.setBold(true);
  QPen line(kLine, 1.2);
  // Lines first, under the boxes: down from the parent, across, down to the child.
  for (const DiagramLink& link : layout.links) {
    const DiagramBox& p = layout.boxes[static_cast<std::size_t>(link.parent)];
    const DiagramBox& c = layout.boxes[static_cast<std::size_t>(link.child)];
    qreal px = p.x + p.width / 2.0, py = p.y + p.height;
    qreal cx = c.x + c.width / 2.0, cy = c.y;
    qreal mid = py + (cy - py) / 2.0;
    QPainterPath path(QPointF(px, py));
    path.lineTo(px, mid);
    path.lineTo(cx, mid);
    path.lineTo(cx, cy);
    s->addPath(path, line);
  }
  for (const DiagramBox& b : layout.boxes) {
    QPen border(b.sensitive ? kLine : QColor(0xa0, 0xa0, 0xa0), b.sensitive ? 1.5 : 1.0, b.sensitive ? Qt::SolidLine : Qt::DashLine);
    auto* rect = s->addRect(b.x, b.y, b.width, b.height, border, b.sensitive ? kSensitive : kOther);
    rect->setToolTip(ToQt(b.name));
    qreal y = b.y + 3;
    for (std::size_t i = 0; i < b.lines.size(); ++i) {
      auto* text = s->addSimpleText(ToQt(b.lines[i]), i == 0 ? bold : font);
      text->setBrush(b.sensitive ? QColor(0x10, 0x18, 0x28) : QColor(0x70, 0x70, 0x70));
      // Centred in the box, shrunk where a key name is long.
      qreal width = text->boundingRect().width();
      if (width > b.width - 6) text->setScale((b.width - 6) / width);
      text->setPos(b.x + (b.width - width * text->scale()) / 2.0, y);
      y += text->boundingRect().height() * text->scale();
    }
  }
  for (const DiagramTitle& t : layout.titles) {
    auto* text = s->addSimpleText(ToQt(t.text), bold);
    text->setPos(t.x, t.y);
  }
  s->setSceneRect(0, 0, layout.width, layout.height);
}

void HierarchyView::Render(QPainter* painter, const QRectF& target) const {
  painter->fillRect(target, Qt::white);
  scene()->render(painter, target, scene()->sceneRect(), Qt::KeepAspectRatio);
}

bool HierarchyView::ExportPng(const QString& path, QString* error) const {
  // Twice the screen's size, so that the picture stays sharp when it is printed or zoomed.
  QSize size = scene()->sceneRect().size().toSize() * 2;
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Render(&painter, QRectF(QPointF(0, 0), size));
  }
  if (!image.save(path, "PNG")) {
    *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

bool HierarchyView::ExportSvg(const QString& path, QString* error) const {
  QSvgGenerator svg;
  svg.setFileName(path);
  QSize size = scene()->sceneRect().size().toSize().expandedTo(QSize(1, 1));
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle(ToQt(m_layout.name));
  svg.setDescription(QStringLiteral("The segment hierarchy of %1").arg(ToQt(m_layout.name)));
  QPainter painter;
  if (!painter.begin(&svg)) {
    *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  Render(&painter, QRectF(QPointF(0, 0), size));
  painter.end();
  if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
    *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

std::vector<DiagramPage> HierarchyView::PrintedParts(const QPrinter& printer, double* scale) const {
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRectF scene = this->scene()->sceneRect();
  // The picture's pixels are the screen's (96 to the inch): at that size its text reads as on
  // the screen. The whole picture goes on one page while its text stays readable (at least
  // kSmallestPrint of that size); a wider one goes on as many pages as it needs at that size.
  const double natural = printer.resolution() / 96.0;
  const double fit = std::min(page.width() / std::max(scene.width(), 1.0), page.height() / std::max(scene.height(), 1.0));
  *scale = std::max(fit, natural * kSmallestPrint);
  return PagesOf(m_layout, static_cast<int>(page.width() / *scale), static_cast<int>(page.height() / *scale));
}

bool HierarchyView::PrintPages(QPrinter* printer) const {
  double scale = 1;
  const std::vector<DiagramPage> parts = PrintedParts(*printer, &scale);
  QPainter painter;
  if (!painter.begin(printer)) return false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) printer->newPage();
    const DiagramPage& part = parts[i];
    const QRectF target(0, 0, part.width * scale, part.height * scale);
    painter.fillRect(target, Qt::white);
    scene()->render(&painter, target, QRectF(part.x, part.y, part.width, part.height), Qt::KeepAspectRatio);
  }
  painter.end();
  return true;
}

bool HierarchyView::ExportPdf(const QString& path, QString* error) const {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setDocName(ToQt(m_layout.name));
  const QRectF rect = scene()->sceneRect();
  printer.setPageOrientation(rect.width() > rect.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
  if (!PrintPages(&printer)) {
    *error = QStringLiteral("cannot write %1").arg(path);
    return false;
  }
  return true;
}

bool HierarchyView::Export(const QString& path, QString* error) const {
  QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return ExportPng(path, error);
  if (suffix == QLatin1String("svg")) return ExportSvg(path, error);
  if (suffix == QLatin1String("pdf")) return ExportPdf(path, error);
  *error = QStringLiteral("%1: a diagram is written as .png, .svg or .pdf").arg(path);
  return false;
}

double HierarchyView::Zoom() const { return transform().m11(); }

void HierarchyView::SetZoom(double zoom) {
  zoom = std::clamp(zoom, kSmallestZoom, kLargestZoom);
  setTransform(QTransform::fromScale(zoom, zoom));
}

void HierarchyView::ZoomIn() { SetZoom(Zoom() * kZoomStep); }
void HierarchyView::ZoomOut() { SetZoom(Zoom() / kZoomStep); }

void HierarchyView::FitToWindow() {
  const QRectF rect = scene()->sceneRect();
  const QSize room = viewport()->size();
  if (rect.isEmpty() || room.isEmpty()) return;
  SetZoom(std::min({1.0, room.width() / rect.width(), room.height() / rect.height()}));
}

void HierarchyView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QGraphicsView::wheelEvent(event);
    return;
  }
  // About the pointer, as picture viewers zoom.
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  if (event->angleDelta().y() > 0) ZoomIn();
  else if (event->angleDelta().y() < 0) ZoomOut();
  setTransformationAnchor(QGraphicsView::AnchorViewCenter);
  event->accept();
}

void HierarchyView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
      ZoomIn();
      return;
    }
    if (event->key() == Qt::Key_Minus) {
      ZoomOut();
      return;
    }
  }
  QGraphicsView::keyPressEvent(event);
}

void HierarchyView::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(ToQt(m_layout.name));
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Print the Hierarchy of %1").arg(ToQt(m_layout.name)));
  if (dialog.exec() != QDialog::Accepted) return;
  PrintPages(&printer);
}
