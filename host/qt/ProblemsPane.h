// ProblemsPane.h - the Problems list under the output pane: the build's errors and warnings
// with file and line (a double-click opens the source at the line), beside the build's own
// output; it also keeps a running build going (polls it) in the desktop window.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QDockWidget>

class HostApp;
class OutputView;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class ProblemsPane : public QDockWidget {
 public:
  // `live`: the window a person uses, where the pane polls a running build.
  ProblemsPane(HostApp& app, bool live, QWidget* parent);
  ~ProblemsPane() override;

  QTreeWidget* List() const { return m_list; }
  OutputView* Output() const { return m_output; }
  // Fills the list from the host's Problems list.
  void Refresh();

 private:
  void Open(QTreeWidgetItem* item);

  HostApp& m_app;
  QTabWidget* m_tabs = nullptr;
  QTreeWidget* m_list = nullptr;
  OutputView* m_output = nullptr;
  QTimer* m_poll = nullptr;
  int m_problemsListener = 0;
  int m_outputListener = 0;
  bool m_wasBuilding = false;
};
