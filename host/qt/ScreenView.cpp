// ScreenView.cpp - drawing and exporting a 3270 screen.
// SPDX-License-Identifier: Apache-2.0
#include "ScreenView.h"

#include <algorithm>

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "QtText.h"
#include "file_replace.h"

using imsrt::mfs::Screen;
using imsrt::mfs::ScreenField;

namespace {
constexpr int kW = Screen::kCellWidth, kH = Screen::kCellHeight;

QFont CellFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(15);
  return font;
}

// Draws `text` from a buffer position, one character a position, wrapping as the buffer does.
void Put(QPainter& painter, const Screen& screen, int line, int column, const std::string& text) {
  const int size = screen.lines() * screen.columns();
  int at = (line - 1) * screen.columns() + column - 1;
  for (char c : text) {
    if (at >= size) at -= size;
    const int x = (at % screen.columns()) * kW, y = (at / screen.columns()) * kH;
    if (c > 0x20 && c < 0x7f) painter.drawText(QRect(x, y, kW, kH), Qt::AlignHCenter | Qt::AlignBottom, QString(QLatin1Char(c)));
    ++at;
  }
}
}  // namespace

ScreenView::ScreenView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 80);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void ScreenView::SetScreen(const Screen& screen) {
  m_screen = screen;
  updateGeometry();
  update();
}

QSize ScreenView::PictureSize(const Screen& screen) { return QSize(screen.columns() * kW, screen.lines() * kH); }

QSize ScreenView::sizeHint() const { return PictureSize(m_screen); }

int ScreenView::heightForWidth(int width) const {
  const QSize picture = PictureSize(m_screen);
  return picture.width() > 0 ? width * picture.height() / picture.width() : 0;
}

double ScreenView::Scale() const {
  const QSize picture = PictureSize(m_screen);
  if (picture.isEmpty()) return 1;
  return std::min(static_cast<double>(width()) / picture.width(), static_cast<double>(height()) / picture.height());
}

bool ScreenView::PositionAt(QPoint point, int* line, int* column) const {
  const double scale = Scale();
  const int x = static_cast<int>(point.x() / scale), y = static_cast<int>(point.y() / scale);
  if (x < 0 || y < 0 || x >= m_screen.columns() * kW || y >= m_screen.lines() * kH) return false;
  *line = y / kH + 1;
  *column = x / kW + 1;
  return true;
}

QRect ScreenView::PositionRect(int line, int column) const {
  const double scale = Scale();
  return QRectF((column - 1) * kW * scale, (line - 1) * kH * scale, kW * scale, kH * scale).toAlignedRect();
}

void ScreenView::Paint(QPainter& painter, const Screen& screen, bool marks) {
  const QSize size = PictureSize(screen);
  painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
  painter.fillRect(QRect((screen.cursorColumn - 1) * kW, (screen.cursorLine - 1) * kH, kW, kH), QColor(0x33, 0xaa, 0x33));
  painter.setFont(CellFont());
  for (const ScreenField& f : screen.fields()) {
    const int start = (f.line - 1) * screen.columns() + f.column - 1;
    if (marks) {
      const int attribute = start > 0 ? start - 1 : screen.lines() * screen.columns() - 1;
      const QRect byte((attribute % screen.columns()) * kW, (attribute / screen.columns()) * kH, kW, kH);
      const char* mark = f.attributes.modified ? "*" : (f.attributes.numeric && !f.attributes.protect) ? "#" : nullptr;
      if (mark) {
        painter.setPen(f.attributes.modified ? QColor(0xe0, 0xc0, 0x40) : QColor(0x70, 0x70, 0x70));
        painter.drawText(byte, Qt::AlignCenter, QString::fromLatin1(mark));
      }
      if (f.attributes.nodisplay) {
        painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::DotLine));
        for (int i = 0; i < f.length; i += screen.columns()) {
          const int from = start + i, n = std::min(f.length - i, screen.columns() - from % screen.columns());
          painter.drawRect(QRect((from % screen.columns()) * kW, (from / screen.columns()) * kH, n * kW - 1, kH - 1));
        }
      }
    }
    if (f.attributes.nodisplay) continue;
    const QColor colour(QString::fromLatin1(Screen::Colour(f.attributes)));
    painter.setPen(colour);
    Put(painter, screen, f.line, f.column, f.text.substr(0, static_cast<std::size_t>(f.length)));
    if (!f.attributes.protect) {
      // Unprotected: underlined over the field's whole length, as the SVG shows it.
      for (int i = 0; i < f.length;) {
        const int from = (start + i) % (screen.lines() * screen.columns());
        const int n = std::min(f.length - i, screen.columns() - from % screen.columns());
        const int y = (from / screen.columns()) * kH + kH - 2;
        painter.drawLine((from % screen.columns()) * kW, y, (from % screen.columns() + n) * kW - 1, y);
        i += n;
      }
    }
  }
  if (!screen.message.empty()) {
    painter.fillRect(QRect(kW, (screen.lines() - 1) * kH, static_cast<int>(screen.message.size()) * kW, kH), Qt::black);
    painter.setPen(QColor(0xff, 0x66, 0x66));
    Put(painter, screen, screen.lines(), 2, screen.message.substr(0, static_cast<std::size_t>(screen.columns() - 1)));
  }
}

void ScreenView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const double scale = Scale();
  painter.scale(scale, scale);
  Paint(painter, m_screen, m_marks);
}

namespace {
// Whole or not at all, as every file the host writes.
bool Replace(const QString& path, std::string_view data, QString* error) {
  std::string reason;
  if (fileio::ReplaceFile(path.toStdString(), data, &reason)) return true;
  *error = QStringLiteral("cannot write %1: %2").arg(path, ToQt(reason));
  return false;
}
}  // namespace

bool ScreenView::ExportPng(const QString& path, QString* error) const {
  QImage image(PictureSize(m_screen), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    Paint(painter, m_screen, false);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    *error = QStringLiteral("cannot make the picture of %1").arg(path);
    return false;
  }
  return Replace(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())), error);
}

bool ScreenView::ExportSvg(const QString& path, QString* error) const { return Replace(path, m_screen.Svg(), error); }
