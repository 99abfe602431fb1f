// DiagramPanel.cpp - the diagram panel and its export buttons.
// SPDX-License-Identifier: Apache-2.0
#include "DiagramPanel.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "HierarchyView.h"
#include "QtText.h"

DiagramPanel::DiagramPanel(const DiagramLayout& layout, const QString& problem, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("diagram"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  auto* title = new QLabel(QStringLiteral("Hierarchy of %1").arg(ToQt(layout.name.empty() ? std::string("-") : layout.name)), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  column->addWidget(title);
  if (!problem.isEmpty()) {
    auto* label = new QLabel(problem, this);
    label->setWordWrap(true);
    column->addWidget(label, 1);
    return;
  }
  m_view = new HierarchyView(this);
  m_view->SetDiagram(layout);
  column->addWidget(m_view, 1);
  struct Button {
    const char* text;
    std::function<void()> act;
  };
  auto row = [this, column](std::initializer_list<Button> list) {
    auto* buttons = new QHBoxLayout;
    for (const Button& b : list) {
      auto* button = new QPushButton(QString::fromLatin1(b.text), this);
      button->setAutoDefault(false);
      button->setFocusPolicy(Qt::TabFocus);
      connect(button, &QPushButton::clicked, this, b.act);
      buttons->addWidget(button);
    }
    column->addLayout(buttons);
  };
  row({
      {"PNG...", [this] { ExportAs(QStringLiteral("PNG Images"), QStringLiteral("png")); }},
      {"SVG...", [this] { ExportAs(QStringLiteral("SVG Drawings"), QStringLiteral("svg")); }},
      {"PDF...", [this] { ExportAs(QStringLiteral("PDF Documents"), QStringLiteral("pdf")); }},
      {"Print...", [this] { m_view->Print(); }},
  });
  // The picture's size: a wide database is read by fitting it, then zooming in where needed.
  row({
      {"Fit", [this] { m_view->FitToWindow(); }},
      {"Zoom In", [this] { m_view->ZoomIn(); }},
      {"Zoom Out", [this] { m_view->ZoomOut(); }},
      {"100%", [this] { m_view->SetZoom(1); }},
  });
}

void DiagramPanel::ExportAs(const QString& kind, const QString& suffix) {
  QString name = ToQt(m_view->Diagram().name) + QLatin1Char('.') + suffix;
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export the Hierarchy"), name,
                                              QStringLiteral("%1 (*.%2)").arg(kind, suffix));
  if (path.isEmpty()) return;
  if (!path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive)) path += QLatin1Char('.') + suffix;
  QString error;
  if (!m_view->Export(path, &error)) QMessageBox::warning(this, QStringLiteral("imside"), error);
}
