// IdePanes.cpp - the Problems pane in the main window and the desktop clipboard.
// SPDX-License-Identifier: Apache-2.0
#include "IdePanes.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QStatusBar>

#include "Clipboard.h"
#include "ListStatusLabel.h"
#include "ProblemsPane.h"
#include "QtText.h"

void AttachIdePanes(QMainWindow* window, QDockWidget* output, HostApp& app, bool live) {
  SetClipboardBackend(
      [](const std::string& text) {
        if (QApplication::instance()) QApplication::clipboard()->setText(ToQt(text));
      },
      []() -> std::string { return QApplication::instance() ? FromQt(QApplication::clipboard()->text()).str() : std::string(); });
  auto* problems = new ProblemsPane(app, live, window);
  window->addDockWidget(Qt::BottomDockWidgetArea, problems);
  if (output) window->splitDockWidget(output, problems, Qt::Vertical);
  window->statusBar()->addWidget(new ListStatusLabel(app, window));
}
