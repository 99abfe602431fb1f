// DesktopSession.h - the desktop window over the test host as a person has it, for one test:
// the main window, its front end and the model's keys, with a location opened and a category
// chosen by the mouse.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include <QSize>
#include <QString>

#include "HostApp.h"
#include "MainWindow.h"
#include "ModelKeys.h"
#include "QtFrontEnd.h"
#include "WindowMirror.h"

class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

struct DesktopSession {
  // The main window at the screen's top left corner, `size` big; `live` as the host's own.
  explicit DesktopSession(HostApp& host, QSize size = QSize(1000, 700), bool live = false);
  // Closes the location windows and takes the front end away.
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Opens `imsl`; the location window's frame, or null.
  CWnd* Open(const std::string& imsl);
  // The tree and the list of the active location window, or null.
  QTreeWidget* Tree();
  QTreeView* List();
  // Clicks the tree's `category`; the list once it shows `rows` rows, or null.
  QTreeView* Choose(const char* category, int rows);
  // Open, then Choose.
  QTreeView* OpenCategory(const std::string& imsl, const char* category, int rows);
  // The active page of the sheet showing now, or null.
  CWnd* ShownPage();

  HostApp& app;
  WindowMirror mirror;
  MainWindow window;
  QtFrontEnd frontEnd;
  ModelKeyFilter keys;
};

// The first item of `tree` (expanded or not) whose text is `text`, or null.
QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text);
