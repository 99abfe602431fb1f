// MainWindow.cpp - the host's main window over the model's main frame.
// SPDX-License-Identifier: Apache-2.0
#include "MainWindow.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include "OutputView.h"
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include "IdePanes.h"
#include "QtFrontEnd.h"
#include "QtText.h"
#include "SourceEditor.h"
#include "TerminalWindow.h"
#include "WindowLayout.h"
#include "WindowMirror.h"

namespace {
// A document window: closing it asks the model's frame to close.
class DocumentWindow : public QMdiSubWindow {
 public:
  explicit DocumentWindow(CWnd* frame) : m_frame(frame) { setAttribute(Qt::WA_DeleteOnClose, false); }
  void Detach() { m_frame = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (m_frame) m_frame->SendMessage(WM_CLOSE);
  }

 private:
  CWnd* m_frame;
};
}  // namespace

MainWindow::MainWindow(HostApp& app, WindowMirror& mirror, bool live) : m_app(app), m_mirror(mirror), m_live(live) {
  setWindowTitle(m_app.MainFrame() ? ToQt(m_app.MainFrame()->GetWindowTextValue()) : QStringLiteral("imside"));
  m_area = new QMdiArea(this);
  m_area->setViewMode(QMdiArea::TabbedView);
  m_area->setTabsClosable(true);
  m_area->setDocumentMode(true);
  setCentralWidget(m_area);
  connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // A still picture (a screenshot) shows the model's active window and never changes it.
    if (m_syncing || !sub || !m_live) return;
    for (auto& [frame, window] : m_documents)
      if (window == sub)
        if (auto* child = dynamic_cast<CMDIChildWnd*>(frame); child && m_app.MainFrame()->MDIGetActive() != child) {
          m_syncing = true;
          child->MDIActivate();
          m_syncing = false;
        }
  });

  auto* dock = new QDockWidget(QStringLiteral("Output"), this);
  dock->setObjectName(QStringLiteral("output"));
  dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  auto* tabs = new QTabWidget(dock);
  m_output = new OutputView(tabs);
  m_imsLog = new OutputView(tabs);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  m_output->setFont(fixed);
  m_imsLog->setFont(fixed);
  tabs->addTab(m_output, QStringLiteral("Programs"));
  tabs->addTab(m_imsLog, QStringLiteral("IMS Log"));
  dock->setWidget(tabs);
  addDockWidget(Qt::BottomDockWidgetArea, dock);
  resizeDocks({dock}, {150}, Qt::Vertical);
  AttachIdePanes(this, dock, m_app, m_live);

  m_caret = new QLabel(this);
  m_caret->setObjectName(QStringLiteral("caret"));
  statusBar()->addPermanentWidget(m_caret);
  m_status = new QLabel(this);
  statusBar()->addPermanentWidget(m_status);
  m_caretTriggers[0] = connect(m_area, &QMdiArea::subWindowActivated, this, [this] { TrackCaret(); });
  m_caretTriggers[1] = connect(qApp, &QApplication::focusChanged, this, [this] { TrackCaret(); });

  qApp->installEventFilter(this);
  AfxAddWindowObserver(this);
  if (CMDIFrameWnd* main = m_app.MainFrame())
    for (CMDIChildWnd* child : main->GetChildFrames()) AddDocumentWindow(child);
  SyncActiveDocument();
  RefreshMenus();
  Poll();

  if (m_live) {
    // The output pane is for the programs: of what the host tells a person it shows the
    // programs that did not start; errors go to the status bar.
    QPointer<OutputView> output = m_output;
    QPointer<QStatusBar> status = statusBar();
    m_app.GetTranscript()->AddSink([output, status](const std::string& line) {
      if (output && line.rfind("launch failed: ", 0) == 0) output->AppendLine(ToQt("not started: " + line.substr(15)));
      if (status && line.rfind("error: ", 0) == 0) status->showMessage(ToQt(line.substr(7)));
    });
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, &MainWindow::Poll);
    m_poll->start(500);
  }
  // Tools > IMS > Terminal...: a window of its own beside this one, closed with it.
  m_app.SetTerminalUi([this](const std::string& directory, const std::vector<std::string>& environment,
                              const std::string& imsrun) {
    auto* terminal = new TerminalWindow(directory, environment, imsrun, this);
    terminal->resize(terminal->sizeHint().expandedTo(QSize(780, 560)));
    terminal->show();
    terminal->activateWindow();
    return true;
  });
}

MainWindow::~MainWindow() {
  m_app.SetTerminalUi(nullptr);
  // The widgets going away below move the focus and the active window: not to this half-gone one.
  for (const QMetaObject::Connection& c : m_caretTriggers) disconnect(c);
  disconnect(m_caretWatch);
  qApp->removeEventFilter(this);
  // The widgets' own destruction moves the focus, after this is no longer a MainWindow.
  disconnect(qApp, nullptr, this, nullptr);
  AfxRemoveWindowObserver(this);
  for (auto& [frame, window] : m_documents)
    if (auto* doc = dynamic_cast<DocumentWindow*>(window.data())) doc->Detach();
}

void MainWindow::RefreshMenus() {
  m_app.IdlePass();
  QMenuBar* bar = menuBar();
  const CMenu& model = *m_app.MainMenu();
  QList<QAction*> actions = bar->actions();
  bool same = actions.size() == model.GetMenuItemCount();
  for (int i = 0; same && i < actions.size(); ++i)
    same = actions[i]->menu() && actions[i]->text() == ToQt(model.Items()[static_cast<std::size_t>(i)].text);
  if (!same) {
    bar->clear();
    for (const CMenu::Item& item : model.Items()) {
      if (!item.popup) continue;
      QMenu* menu = bar->addMenu(ToQt(item.text));
      connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (action->data().isValid()) Command(action->data().toUInt());
      });
      connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // The enable states as the model's update handlers say now.
        m_app.IdlePass();
        int index = static_cast<int>(menuBar()->actions().indexOf(menu->menuAction()));
        const CMenu& now = *m_app.MainMenu();
        if (index >= 0 && index < now.GetMenuItemCount() && now.Items()[static_cast<std::size_t>(index)].popup)
          FillMenu(menu, *now.Items()[static_cast<std::size_t>(index)].popup);
      });
    }
  }
  actions = bar->actions();
  for (int i = 0; i < actions.size() && i < model.GetMenuItemCount(); ++i)
    if (const auto& popup = model.Items()[static_cast<std::size_t>(i)].popup) FillMenu(actions[i]->menu(), *popup);
}

void MainWindow::FillMenu(QMenu* menu, const CMenu& model) {
  for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
  menu->clear();
  // The shortcuts of the window the keys would go to: the focused one, else the active
  // document's, else the main window's.
  const CWnd* keysFrom = CWnd::GetFocus();
  if (!keysFrom && m_app.MainFrame()) keysFrom = m_app.MainFrame()->MDIGetActive();
  if (!keysFrom) keysFrom = m_app.MainFrame();
  FillQtMenu(menu, model, keysFrom);
}

void MainWindow::Command(UINT id) {
  m_app.SendCommand(m_app.MainFrame(), id);
  if (m_app.ExitRequested()) close();
}

bool MainWindow::eventFilter(QObject* object, QEvent* event) {
  // The shortcut check comes before the key itself and reaches every filter: another one (the
  // model's keys) may take the key press and run the command without passing it on.
  if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && !m_exitCheckPending) {
    m_exitCheckPending = true;
    m_keyLoopLevel = QThread::currentThread()->loopLevel();
    QMetaObject::invokeMethod(this, [this] { CloseIfExitRequested(); }, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(object, event);
}

void MainWindow::CloseIfExitRequested() {
  // Once the key has gone wherever it goes, and the questions it asked are answered: not from
  // an event loop the key's command runs (a question, a dialog), even before its window shows.
  if (QThread::currentThread()->loopLevel() > m_keyLoopLevel || QApplication::activeModalWidget()) {
    QTimer::singleShot(50, this, [this] { CloseIfExitRequested(); });
    return;
  }
  m_exitCheckPending = false;
  if (m_app.ExitRequested()) close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The title bar's close button is File > Exit: unsaved sources are asked about, and a
  // Cancel keeps the window.
  if (!m_app.ExitRequested()) {
    m_app.SendCommand(m_app.MainFrame(), ID_APP_EXIT);
    if (!m_app.ExitRequested()) {
      event->ignore();
      return;
    }
  }
  m_app.ExitDone();
  if (m_poll) m_poll->stop();
  if (m_live) SaveWindowLayout(this, m_app);
  event->accept();
}

bool MainWindow::RestoreLayout() { return RestoreWindowLayout(this, m_app); }

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  QMetaObject::invokeMethod(this, [this] { SyncActiveDocument(); }, Qt::QueuedConnection);
}

QMdiSubWindow* MainWindow::DocumentWindowFor(CWnd* frame) const {
  auto it = m_documents.find(frame);
  return it == m_documents.end() ? nullptr : it->second.data();
}

void MainWindow::AddDocumentWindow(CWnd* frame) {
  if (m_documents.count(frame)) return;
  auto* sub = new DocumentWindow(frame);
  QWidget* content = m_mirror.Mirror(frame, nullptr);
  sub->setWidget(content);
  sub->setWindowTitle(ToQt(frame->GetWindowTextValue()));
  m_area->addSubWindow(sub);
  m_documents[frame] = sub;
  sub->showMaximized();
}

void MainWindow::SyncActiveDocument() {
  CMDIFrameWnd* main = m_app.MainFrame();
  if (!main || m_syncing) return;
  if (QMdiSubWindow* sub = DocumentWindowFor(main->MDIGetActive()); sub && m_area->activeSubWindow() != sub) {
    m_syncing = true;
    m_area->setActiveSubWindow(sub);
    m_syncing = false;
  }
}

void MainWindow::OnWindowCreated(CWnd* window) {
  if (window->GetParent() && window->GetParent() == m_app.MainFrame() && dynamic_cast<CMDIChildWnd*>(window))
    AddDocumentWindow(window);
  // A splitter of a document window takes the sizes the person gave the last one once its
  // last pane is there (the mirror has placed the pane by now).
  auto* model = window->GetParent() ? dynamic_cast<CSplitterWnd*>(window->GetParent()) : nullptr;
  auto* splitter = model ? qobject_cast<QSplitter*>(m_mirror.WidgetFor(model)) : nullptr;
  if (m_live && splitter && splitter->count() == model->GetRowCount() * model->GetColumnCount() &&
      !splitter->property("imsideRemembered").toBool()) {
    splitter->setProperty("imsideRemembered", true);
    RememberSplitter(splitter, m_app);
  }
}

void MainWindow::OnWindowChanged(CWnd* window, WindowChange what) {
  if (window == m_app.MainFrame() && what == WindowChange::Text) setWindowTitle(ToQt(window->GetWindowTextValue()));
  if (window == m_app.MainFrame() && what == WindowChange::Active) SyncActiveDocument();
  if (what == WindowChange::Text)
    if (QMdiSubWindow* sub = DocumentWindowFor(window)) sub->setWindowTitle(ToQt(window->GetWindowTextValue()));
  if (what == WindowChange::Active && DocumentWindowFor(window)) SyncActiveDocument();
}

void MainWindow::OnWindowDestroyed(CWnd* window) {
  auto it = m_documents.find(window);
  if (it == m_documents.end()) return;
  QPointer<QMdiSubWindow> sub = it->second;
  m_documents.erase(it);
  if (!sub) return;
  if (auto* doc = dynamic_cast<DocumentWindow*>(sub.data())) doc->Detach();
  // The window may be inside its own close event.
  m_mirror.Forget(window);
  m_area->removeSubWindow(sub);
  sub->hide();
  sub->deleteLater();
}

QString MainWindow::StatusText() const { return m_status->text(); }
QString MainWindow::CaretText() const { return m_caret->text(); }

void MainWindow::TrackCaret() {
  QMdiSubWindow* sub = m_area->activeSubWindow();
  auto* editor = sub ? sub->findChild<SourceEditor*>() : nullptr;
  disconnect(m_caretWatch);
  m_caret->clear();
  if (!editor) return;
  auto show = [this](int line, int index) { m_caret->setText(QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(index + 1)); };
  m_caretWatch = connect(editor, &QsciScintilla::cursorPositionChanged, m_caret, show);
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  show(line, index);
}
QString MainWindow::OutputText() const { return m_output->toPlainText(); }
QString MainWindow::ImsLogText() const { return m_imsLog->toPlainText(); }

void MainWindow::AppendOutput(const QString& text) {
  if (text.isEmpty()) return;
  QString t = text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text;
  m_output->AppendLine(t);
}

QString MainWindow::ReadNew(Tail& tail) {
  if (tail.path.empty()) return {};
  std::FILE* f = std::fopen(tail.path.c_str(), "rb");
  if (!f) return {};
  QByteArray data;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    long size = std::ftell(f);
    if (size < tail.offset) tail.offset = 0;  // the file was started again
    if (size > tail.offset && std::fseek(f, static_cast<long>(tail.offset), SEEK_SET) == 0) {
      data.resize(static_cast<qsizetype>(size - tail.offset));
      std::size_t n = std::fread(data.data(), 1, static_cast<std::size_t>(data.size()), f);
      data.resize(static_cast<qsizetype>(n));
      tail.offset += static_cast<long long>(n);
    }
  }
  std::fclose(f);
  return QString::fromUtf8(data);
}

void MainWindow::Poll() {
  m_status->setText(m_app.LocationOpen() ? QStringLiteral("IMS Location open") : QStringLiteral("No IMS Location open"));
  if (!m_live) return;
  m_app.ReapPrograms();
  for (const HostApp::StartedProgram& p : m_app.StartedPrograms()) {
    auto known = m_programLogs.find(p.pid);
    if (known == m_programLogs.end()) {
      known = m_programLogs.emplace(p.pid, Tail{p.logPath, 0}).first;
      AppendOutput(QStringLiteral("started: %1 (process %2, log %3)")
                       .arg(ToQt(p.commandLine)).arg(p.pid).arg(ToQt(p.logPath)));
    }
    AppendOutput(ReadNew(known->second));
    if (p.finished && !m_reported[p.pid]) {
      m_reported[p.pid] = true;
      QString how = WIFEXITED(p.status) ? QStringLiteral("exit status %1").arg(WEXITSTATUS(p.status))
                                        : QStringLiteral("ended by signal %1").arg(WTERMSIG(p.status));
      AppendOutput(QStringLiteral("ended: %1 (%2)").arg(ToQt(p.commandLine), how));
    }
  }
  const char* imsLog = std::getenv("IMSLOG");
  std::string path = imsLog ? imsLog : "";
  if (path != m_imsLogTail.path) {
    m_imsLogTail = Tail{path, 0};
    m_imsLog->clear();
  }
  QString added = ReadNew(m_imsLogTail);
  if (!added.isEmpty()) m_imsLog->AppendText(added);
  // An exit answered from wherever it was asked (a key after a key, a script's question).
  if (m_app.ExitRequested() && !QApplication::activeModalWidget()) close();
}
