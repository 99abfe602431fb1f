// MfsPreview.cpp - reading the source, the pages, the field under the pointer and the exports.
// SPDX-License-Identifier: Apache-2.0
#include "MfsPreview.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtText.h"
#include "ScreenView.h"
#include "afx_filedialog.h"
#include "platform/imsrt/macro/macro_source.h"

namespace mfs = imsrt::mfs;

MfsPreview::MfsPreview(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mfsPreview"));
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 4, 6, 4);
  m_pages = new QComboBox(this);
  m_pages->setFocusPolicy(Qt::TabFocus);
  connect(m_pages, &QComboBox::currentIndexChanged, this, [this](int index) { ShowPage(index); });
  column->addWidget(m_pages);
  m_view = new ScreenView(this);
  m_view->SetDesignMarks(true);
  m_view->setMouseTracking(true);
  m_view->installEventFilter(this);
  column->addWidget(m_view);
  for (QLabel** label : {&m_keys, &m_field, &m_problem}) {
    *label = new QLabel(this);
    (*label)->setWordWrap(true);
    (*label)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(*label);
  }
  m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
  auto* buttons = new QHBoxLayout;
  for (bool png : {true, false}) {
    auto* button = new QPushButton(png ? QStringLiteral("PNG...") : QStringLiteral("SVG..."), this);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QPushButton::clicked, this, [this, png] { ExportAs(png); });
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
}

QString MfsPreview::Problem() const { return m_problem->text(); }
QString MfsPreview::Keys() const { return m_keys->text(); }
QString MfsPreview::FieldInfo() const { return m_field->text(); }

void MfsPreview::Show(const std::string& text, const std::vector<std::string>& directories, const mfs::DeviceSizes& settings) {
  if (directories != m_sizesFrom) {
    m_sizesFrom = directories;
    m_decks.clear();
    for (const std::string& d : directories) {
      mfs::DeviceSizes more = mfs::SizesFromDecksIn(d);
      m_decks.merge(more);
    }
  }
  // A size the decks give comes first, as for the generator and the terminal.
  m_sizes = m_decks;
  mfs::DeviceSizes rest = settings;
  m_sizes.merge(rest);
  std::vector<imsrt::macro::Diagnostic> diagnostics;
  const auto statements = imsrt::macro::ReadSource(text, imsrt::macro::ReadOptions{}, &diagnostics);
  const mfs::Source source = mfs::ReadSource(statements, &diagnostics, m_sizes);
  for (const imsrt::macro::Diagnostic& d : diagnostics)
    if (d.severity == imsrt::macro::Severity::Error) {
      // The screen stays as it was last read without errors, so that a half-typed statement
      // does not blank it.
      m_problem->setText(QStringLiteral("line %1: %2").arg(d.line).arg(ToQt(d.message)) +
                         (m_shown.empty() ? QString() : QStringLiteral(" (the screen shown is the last one read without errors)")));
      return;
    }
  std::vector<Page> pages;
  for (const mfs::Format& format : source.formats) {
    const mfs::Device* device = format.Display();
    if (!device) continue;
    const std::size_t count = std::max<std::size_t>(device->pages.size(), 1);
    for (std::size_t p = 0; p < count; ++p) {
      QString label = QStringLiteral("%1 (%2, %3x%4)").arg(ToQt(format.name), ToQt(device->type)).arg(device->lines).arg(device->columns);
      if (count > 1)
        label += QStringLiteral(" page %1%2").arg(p + 1).arg(device->pages[p].name.empty() ? QString() : QStringLiteral(" ") + ToQt(device->pages[p].name));
      pages.push_back(Page{label, format.name, mfs::Screen::FromFormat(format, p)});
    }
  }
  m_blocks.clear();
  for (const imsrt::macro::Statement& st : statements)
    if (st.op == "FMT") {
      m_blocks.push_back({st.line, st.label});
    } else if (st.op == "MSG") {
      const mfs::MessageDescriptor* m = source.FindMessage(st.label);
      m_blocks.push_back({st.line, m ? m->source : std::string()});
    }
  m_problem->setText(pages.empty() ? QStringLiteral("No format of this source has a 3270 display device (DEV TYPE=(3270,1), (3270,2) or 3270-An).")
                                   : QString());
  const QString chosen = m_pages->currentText();
  m_shown = std::move(pages);
  {
    QSignalBlocker quiet(m_pages);
    m_pages->clear();
    for (const Page& p : m_shown) m_pages->addItem(p.label);
    const int again = m_pages->findText(chosen);
    m_pages->setCurrentIndex(again >= 0 ? again : 0);
  }
  ShowPage(m_pages->currentIndex());
}

void MfsPreview::FollowLine(int line) {
  const Block* in = nullptr;
  for (const Block& b : m_blocks)
    if (b.line <= line) in = &b;
  // Within the same part the person's own choice of page stays.
  if (!in || in->line == m_followed) return;
  m_followed = in->line;
  const std::string& format = in->format;
  for (std::size_t i = 0; i < m_shown.size(); ++i)
    if (m_shown[i].format == format) {
      if (m_pages->currentIndex() >= 0 && m_shown[static_cast<std::size_t>(m_pages->currentIndex())].format != format)
        m_pages->setCurrentIndex(static_cast<int>(i));
      return;
    }
}

void MfsPreview::ShowPage(int index) {
  if (index < 0 || index >= static_cast<int>(m_shown.size())) {
    m_view->SetScreen(mfs::Screen());
    m_keys->clear();
    m_field->clear();
    return;
  }
  const mfs::Screen& screen = m_shown[static_cast<std::size_t>(index)].screen;
  m_view->SetScreen(screen);
  QString keys = QStringLiteral("Cursor at %1,%2.").arg(screen.cursorLine).arg(screen.cursorColumn);
  if (screen.pfk.empty()) {
    keys += QStringLiteral(" No PF keys assigned.");
  } else {
    keys += QStringLiteral(" PF keys") + (screen.pfkField.empty() ? QString() : QStringLiteral(" (into %1)").arg(ToQt(screen.pfkField))) +
            QLatin1Char(':');
    for (const auto& [key, literal] : screen.pfk) keys += QStringLiteral(" PF%1=%2").arg(key).arg(ToQt(literal));
  }
  m_keys->setText(keys);
  m_field->setText(QStringLiteral("Point at a field to see its attributes."));
}

void MfsPreview::DescribeFieldAt(QPoint point) {
  int line = 0, column = 0;
  const mfs::ScreenField* f = m_view->PositionAt(point, &line, &column) ? m_view->Shown().FieldAt(line, column) : nullptr;
  if (!f) {
    m_field->setText(QStringLiteral("%1,%2: no field").arg(line).arg(column));
    return;
  }
  QStringList words;
  words << (f->attributes.protect ? QStringLiteral("protected") : QStringLiteral("unprotected"));
  if (f->attributes.numeric) words << QStringLiteral("numeric");
  if (f->attributes.high) words << QStringLiteral("high intensity");
  if (f->attributes.nodisplay) words << QStringLiteral("non-display");
  if (f->attributes.modified) words << QStringLiteral("modified");
  const QString name = f->literal ? QStringLiteral("literal '%1'").arg(ToQt(f->text)) : ToQt(f->name);
  m_field->setText(QStringLiteral("%1 at %2,%3, length %4: %5").arg(name).arg(f->line).arg(f->column).arg(f->length).arg(words.join(QStringLiteral(", "))));
}

bool MfsPreview::eventFilter(QObject* object, QEvent* event) {
  if (object == m_view && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
    DescribeFieldAt(static_cast<QMouseEvent*>(event)->position().toPoint());
  return QWidget::eventFilter(object, event);
}

void MfsPreview::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("Export Screen as &PNG..."), this, [this] { ExportAs(true); });
  menu.addAction(QStringLiteral("Export Screen as &SVG..."), this, [this] { ExportAs(false); });
  menu.exec(event->globalPos());
}

void MfsPreview::ExportAs(bool png) {
  const int index = m_pages->currentIndex();
  std::string name = index >= 0 && index < static_cast<int>(m_shown.size())
                         ? FromQt(m_shown[static_cast<std::size_t>(index)].label.section(QLatin1Char(' '), 0, 0)).str()
                         : std::string("screen");
  name += png ? ".png" : ".svg";
  CFileDialog dialog(false, png ? "png" : "svg", name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     png ? "PNG Images (*.png)|*.png||" : "SVG Drawings (*.svg)|*.svg||");
  if (dialog.DoModal() != IDOK) return;
  const QString path = ToQt(dialog.GetPathName());
  QString error;
  if (!(png ? m_view->ExportPng(path, &error) : m_view->ExportSvg(path, &error)))
    QMessageBox::warning(this, QStringLiteral("imside"), error);
}
