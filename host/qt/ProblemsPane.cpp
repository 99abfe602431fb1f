// ProblemsPane.cpp - the Problems list and the build output in the desktop window.
// SPDX-License-Identifier: Apache-2.0
#include "ProblemsPane.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "HostApp.h"
#include "OutputView.h"
#include "QtText.h"
#include "SourceEditor.h"

namespace {
QString BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return ToQt(slash == std::string::npos ? path : path.substr(slash + 1));
}
}  // namespace

ProblemsPane::ProblemsPane(HostApp& app, bool live, QWidget* parent)
    : QDockWidget(QStringLiteral("Problems"), parent), m_app(app) {
  setObjectName(QStringLiteral("problems"));
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  m_tabs = new QTabWidget(this);
  m_list = new QTreeWidget(m_tabs);
  m_list->setColumnCount(3);
  m_list->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("File"), QStringLiteral("Line")});
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->setAlternatingRowColors(true);
  m_list->header()->setStretchLastSection(false);
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { Open(item); });
  m_output = new OutputView(m_tabs);
  m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_tabs->addTab(m_list, QStringLiteral("Problems"));
  m_tabs->addTab(m_output, QStringLiteral("Build Output"));
  setWidget(m_tabs);

  m_problemsListener = m_app.Builds().Problems().AddListener([this] { Refresh(); });
  m_outputListener = m_app.Builds().AddOutputListener([this](const std::string& line) {
    m_output->AppendLine(ToQt(line));
  });
  Refresh();
  if (live) {
    // A build runs in the background while the person goes on working.
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, [this] {
      bool building = m_app.Builds().Running();
      bool before = m_wasBuilding || building;
      if (building) m_app.Builds().Poll();
      bool now = m_app.Builds().Running();
      // The output while it runs, the problems when it has ended with some.
      if (building && !m_wasBuilding) m_tabs->setCurrentWidget(m_output);
      if (before && !now && !m_app.Builds().Problems().Problems().empty()) m_tabs->setCurrentWidget(m_list);
      m_wasBuilding = now;
    });
    m_poll->start(50);
  }
}

ProblemsPane::~ProblemsPane() {
  m_app.Builds().Problems().RemoveListener(m_problemsListener);
  m_app.Builds().RemoveOutputListener(m_outputListener);
}

void ProblemsPane::Refresh() {
  m_list->clear();
  const auto& problems = m_app.Builds().Problems().Problems();
  QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
  QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  for (std::size_t i = 0; i < problems.size(); ++i) {
    const Problem& p = problems[i];
    auto* item = new QTreeWidgetItem(m_list);
    item->setIcon(0, p.error ? error : warning);
    item->setText(0, ToQt(p.message));
    item->setText(1, BaseName(p.path));
    item->setToolTip(1, ToQt(p.path));
    item->setText(2, p.line > 0 ? QString::number(p.line) : QString());
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    item->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
  }
  int errors = m_app.Builds().Problems().Errors(), warnings = m_app.Builds().Problems().Warnings();
  auto count = [](int n, const char* word) { return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(word)).arg(n == 1 ? "" : "s"); };
  m_tabs->setTabText(0, problems.empty() ? QStringLiteral("Problems")
                                         : QStringLiteral("Problems (%1, %2)").arg(count(errors, "error"), count(warnings, "warning")));
}

void ProblemsPane::Open(QTreeWidgetItem* item) {
  if (!item) return;
  if (!m_app.Builds().OpenProblem(static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong()))) return;
  // The keys go to the source at the line, also once the rest of the double-click (its
  // release) has reached the list.
  QTimer::singleShot(0, this, [this] {
    auto* area = window() ? window()->findChild<QMdiArea*>() : nullptr;
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    if (auto* editor = sub ? sub->findChild<SourceEditor*>() : nullptr) editor->setFocus(Qt::OtherFocusReason);
  });
}
