// DesktopWindow.cpp - runs the desktop window, forwards the model's keys, and renders the
// script's screenshots through Qt's offscreen platform.
// SPDX-License-Identifier: Apache-2.0
#include "DesktopWindow.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>
#include <QPainter>
#include <QMenuBar>
#include <QMenu>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

#include "MainWindow.h"
#include "ModelKeys.h"
#include "QtFrontEnd.h"
#include "QtText.h"
#include "SessionEnd.h"
#include "WindowLayout.h"
#include "WindowMirror.h"
#include "script/ScriptRunner.h"

namespace {
// The offscreen platform's notices (no size hints, no runtime directory) are no news to a
// script; real failures still show.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "imside: %s\n", message.toLocal8Bit().constData());
}

bool HaveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (platform && *platform) || (x && *x) || (wayland && *wayland);
}

// With IMSIDE_FIRST_PAINT_FD naming an open descriptor (a benchmark's pipe), writes "painted"
// to it at the first paint of a document window's content and ends the session: the window's
// start-up is timed from outside, whole process, by the same line a bare Qt program writes.
class FirstPaintNotice : public QObject {
 public:
  explicit FirstPaintNotice(QMdiArea* area) : m_area(area) {
    const char* text = std::getenv("IMSIDE_FIRST_PAINT_FD");
    if (!text || !*text) return;
    char* end = nullptr;
    long fd = std::strtol(text, &end, 10);
    unsetenv("IMSIDE_FIRST_PAINT_FD");  // not the programs' the session starts
    if (*end || fd < 0 || fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) != 0) return;
    m_fd = static_cast<int>(fd);
  }
  bool Armed() const { return m_fd >= 0; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (m_fd < 0 || event->type() != QEvent::Paint || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (!m_area->isAncestorOf(widget)) return false;
    bool inDocument = false;
    for (QObject* p = widget; p && !inDocument; p = p->parent()) inDocument = qobject_cast<QMdiSubWindow*>(p) != nullptr;
    if (!inDocument) return false;
    static const char line[] = "painted\n";
    [[maybe_unused]] ssize_t written = ::write(m_fd, line, sizeof line - 1);  // a reader gone: nothing to tell
    ::close(m_fd);
    m_fd = -1;
    QTimer::singleShot(0, qApp, &QApplication::quit);
    return false;
  }

 private:
  QMdiArea* m_area;
  int m_fd = -1;
};

void ScreenshotStep(ScriptRunner& runner, const std::vector<std::string>& words) {
  bool withMenu = words.size() == 4;
  if (withMenu && words[2] != "menu") runner.Fail(2, "screenshot FILE [menu TEXT]");
  std::string error;
  if (!RenderScreenshot(runner.App(), runner.ModalWindow(), words[1], &error, withMenu ? words[3] : ""))
    runner.Fail(2, error);
}
}  // namespace

const ScriptStepTable& DesktopSteps() {
  static const ScriptStepTable steps = {
      {"screenshot", nullptr, 1, 3, "screenshot FILE [menu TEXT]", kStepPlugins, &ScreenshotStep},
  };
  return steps;
}

void UseUiFontMetrics() {
  BaseUnits base = BaseUnitsForFont(QApplication::font());
  CDC::s_charWidth = base.x;
  CDC::s_lineHeight = QFontMetrics(QApplication::font()).lineSpacing();
}

std::string EnsureImsLog(HostApp& app) {
  const char* imsLog = std::getenv("IMSLOG");
  if (!imsLog || !*imsLog) setenv("IMSLOG", app.ProgramLogPath("imslog").c_str(), 1);
  return std::getenv("IMSLOG");
}

int RunDesktopWindow(HostApp& app, const std::vector<std::string>& files, int argc, char** argv) {
  if (!HaveDisplay()) {
    std::fprintf(stderr,
                 "imside: no display to open the window on; run a script with --script FILE "
                 "(or set QT_QPA_PLATFORM=offscreen)\n");
    return 2;
  }
  EnsureImsLog(app);

  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("imside"));
  UseUiFontMetrics();
  app.StartPlugins();
  int status = 0;
  {
    WindowMirror mirror;
    MainWindow window(app, mirror, true);
    QtFrontEnd frontEnd(&mirror, &window);
    AfxSetFrontEnd(&frontEnd);
    ModelKeyFilter keys(mirror, &window, [&app, &frontEnd]() -> CWnd* {
      return frontEnd.ModalWindows().empty() ? app.MainFrame() : frontEnd.ModalWindows().back();
    });
    qapp.installEventFilter(&keys);
    FirstPaintNotice firstPaint(window.DocumentArea());
    if (firstPaint.Armed()) qapp.installEventFilter(&firstPaint);
    // Help answers show in the status bar: the output pane is the programs'.
    SetHelpSink([&window](const std::string& line) { window.statusBar()->showMessage(ToQt(line), 10000); });
    mirror.SetHelpRequest([](CWnd* modal) { AskModelForHelp(modal, true); });
    // The session ending under the window keeps the unsaved text and the window's layout and
    // ends without asking.
    SessionEnd sessionEnd(app, [&window, &app] {
      SaveWindowLayout(&window, app);
      QApplication::quit();
    });
    if (!window.RestoreLayout()) window.resize(1100, 750);
    window.show();
    app.OfferKeptSources();
    for (const std::string& file : files)
      if (!app.OpenDocumentFile(file.c_str())) app.GetTranscript()->Line("error: cannot open " + file);
    window.RefreshMenus();
    status = QApplication::exec();
    qapp.removeEventFilter(&firstPaint);
    qapp.removeEventFilter(&keys);
    SetHelpSink({});
    app.Shutdown();
    AfxSetFrontEnd(nullptr);
  }
  return status;
}

namespace {
// The main window as a window manager frames it: its title in a bar above it.
QPixmap WithTitleBar(const QPixmap& window, const QString& title, int barHeight) {
  QPixmap framed(window.width(), window.height() + barHeight);
  framed.fill(QApplication::palette().color(QPalette::Window));
  QPainter painter(&framed);
  QRect bar(0, 0, window.width(), barHeight);
  painter.fillRect(bar, QApplication::palette().color(QPalette::Highlight));
  painter.setPen(QApplication::palette().color(QPalette::HighlightedText));
  QFont font = QApplication::font();
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(bar.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignHCenter, title);
  painter.drawPixmap(0, barHeight, window);
  return framed;
}

// Opens the menu bar's menu `text` (without "&") of `window` and draws it into `picture`
// where it drops down (`top`: where the window starts in the picture). False without it.
bool DrawOpenMenu(QMainWindow* window, const std::string& text, QPixmap* picture, int top) {
  QAction* item = nullptr;
  for (QAction* a : window->menuBar()->actions())
    if (a->menu() && a->text().remove(QLatin1Char('&')) == ToQt(text)) item = a;
  if (!item) return false;
  QMenu* menu = item->menu();
  QPoint at = window->menuBar()->actionGeometry(item).bottomLeft();
  menu->popup(window->menuBar()->mapToGlobal(at));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  QPixmap dropped = menu->grab();
  menu->hide();
  QPainter painter(picture);
  QPoint inWindow = window->menuBar()->mapTo(window, at);
  painter.drawPixmap(inWindow.x(), top + inWindow.y(), dropped);
  painter.setPen(QApplication::palette().color(QPalette::Mid));
  painter.drawRect(inWindow.x(), top + inWindow.y(), dropped.width() - 1, dropped.height() - 1);
  return true;
}
}  // namespace

bool EnsureOffscreenQt(std::string* error) {
  if (!QApplication::instance()) {
    // Screenshots and exports need no display: they are drawn on Qt's offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "imside";
    static char* argv[] = {name, nullptr};
    qInstallMessageHandler(&QuietMessages);
    // Kept to the end of the process: Qt's own globals are gone before static destructors.
    new QApplication(argc, argv);
  }
  if (!qobject_cast<QApplication*>(QApplication::instance())) {
    *error = "pictures need the Qt widgets application";
    return false;
  }
  return true;
}

bool RenderScreenshot(HostApp& app, CWnd* modal, const std::string& path, std::string* error, const std::string& menu) {
  if (!EnsureOffscreenQt(error)) return false;
  int charWidth = CDC::s_charWidth;
  int lineHeight = CDC::s_lineHeight;
  UseUiFontMetrics();
  bool ok = false;
  {
    WindowMirror mirror;
    // A picture of the model: a widget that takes the focus there activates nothing.
    mirror.SetStill(true);
    std::unique_ptr<QWidget> shown;
    MainWindow* main = nullptr;
    // The main window's picture has its frame's size, title bar included.
    int barHeight = QFontMetrics(QApplication::font()).height() + 10;
    if (modal) {
      shown.reset(mirror.MirrorTopLevel(modal, nullptr, {}));
    } else {
      auto window = std::make_unique<MainWindow>(app, mirror, false);
      CRect r = app.MainFrame() ? app.MainFrame()->GetRect() : CRect(0, 0, 800, 600);
      window->resize(r.Width(), std::max(r.Height() - barHeight, 1));
      main = window.get();
      shown = std::move(window);
    }
    shown->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QPixmap picture = shown->grab();
    if (main) picture = WithTitleBar(picture, main->windowTitle(), barHeight);
    if (main && !menu.empty() && !DrawOpenMenu(main, menu, &picture, barHeight)) {
      *error = "the main window has no menu '" + menu + "'";
    } else {
      ok = picture.save(ToQt(path), "PNG");
      if (!ok) *error = "cannot write the screenshot " + path;
    }
    shown->hide();
    shown.reset();
    QApplication::processEvents();  // the mirror's deferred deletions
  }
  CDC::s_charWidth = charWidth;
  CDC::s_lineHeight = lineHeight;
  return ok;
}
