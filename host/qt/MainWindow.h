// MainWindow.h - the host's main window: its menu bar with the plug-ins' menus, one window per
// open document, the output pane (started programs and their logs, the IMS log) and the
// status bar; a live window keeps its layout in the profile.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <string>

#include <QMainWindow>
#include <QPointer>

#include "HostApp.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class OutputView;
class QTimer;
class WindowMirror;

class MainWindow : public QMainWindow, private IWindowObserver {
 public:
  // `live`: the window a person uses (output pane fed by the transcript, programs and logs
  // watched); otherwise a still picture of the model, as screenshots take it.
  MainWindow(HostApp& app, WindowMirror& mirror, bool live);
  ~MainWindow() override;

  // Runs the update handlers and rebuilds every menu of the menu bar.
  void RefreshMenus();
  // Looks at the location state, started programs and the logs once.
  void Poll();
  // The size, place and panes the window had when it last closed; false when none is saved.
  bool RestoreLayout();

  QMdiArea* DocumentArea() const { return m_area; }
  QString StatusText() const;
  // "Ln 12, Col 16" of the caret of the active source window; empty for other windows.
  QString CaretText() const;
  QString OutputText() const;
  QString ImsLogText() const;
  // The document window of a model frame, or null.
  QMdiSubWindow* DocumentWindowFor(CWnd* frame) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // After every key, wherever the focus was (an editor, the filter box, a list): the model may
  // have been asked to exit.
  bool eventFilter(QObject* object, QEvent* event) override;
  // Once shown, the document area shows the model's active window (showing its windows may
  // have brought another tab to the front).
  void showEvent(QShowEvent* event) override;

 private:
  struct Tail {
    std::string path;
    long long offset = 0;
  };
  void CloseIfExitRequested();
  // Follows the caret of the source editor of the active document window, if it has one.
  void TrackCaret();
  void FillMenu(QMenu* menu, const CMenu& model);
  void Command(UINT id);
  void AddDocumentWindow(CWnd* frame);
  void SyncActiveDocument();
  void AppendOutput(const QString& text);
  static QString ReadNew(Tail& tail);

  void OnWindowCreated(CWnd* window) override;
  void OnWindowChanged(CWnd* window, WindowChange what) override;
  void OnWindowDestroyed(CWnd* window) override;

  HostApp& m_app;
  WindowMirror& m_mirror;
  bool m_live;
  QMdiArea* m_area = nullptr;
  OutputView* m_output = nullptr;
  OutputView* m_imsLog = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_caret = nullptr;
  QMetaObject::Connection m_caretWatch;
  QMetaObject::Connection m_caretTriggers[2];
  QTimer* m_poll = nullptr;
  std::map<CWnd*, QPointer<QMdiSubWindow>> m_documents;
  std::map<int, Tail> m_programLogs;  // by process id
  std::map<int, bool> m_reported;     // process id -> its end was shown
  Tail m_imsLogTail;
  bool m_syncing = false;
  bool m_exitCheckPending = false;
  int m_keyLoopLevel = 0;  // the event loop the key came from
};
