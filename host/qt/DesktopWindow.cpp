// DesktopWindow.cpp - runs the desktop window, forwards the model's keys, and renders the
// script's screenshots through Qt's offscreen platform.
#include "DesktopWindow.h"

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>
#include <QStatusBar>

#include "MainWindow.h"
#include "ModelKeys.h"
#include "QtFrontEnd.h"
#include "QtText.h"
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

bool ScreenshotStep(ScriptRunner& runner, const std::vector<std::string>& words) {
  if (words.empty() || words[0] != "screenshot") return false;
  if (words.size() != 2) runner.Fail(2, "screenshot FILE");
  std::string error;
  if (!RenderScreenshot(runner.App(), runner.ModalWindow(), words[1], &error)) runner.Fail(2, error);
  return true;
}
}  // namespace

void RegisterDesktopSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  ScriptRunner::AddStepHandler(&ScreenshotStep);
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
    // Exit by its key ends the window as the menu item does.
    keys.SetAfterKey([&app, &window] {
      if (app.ExitRequested()) window.close();
    });
    qapp.installEventFilter(&keys);
    // Help answers show in the status bar: the output pane is the programs'.
    SetHelpSink([&window](const std::string& line) { window.statusBar()->showMessage(ToQt(line), 10000); });
    mirror.SetHelpRequest([](CWnd* modal) { AskModelForHelp(modal, true); });
    if (!window.RestoreLayout()) window.resize(1100, 750);
    window.show();
    for (const std::string& file : files)
      if (!app.OpenDocumentFile(file.c_str())) app.GetTranscript()->Line("error: cannot open " + file);
    window.RefreshMenus();
    status = QApplication::exec();
    qapp.removeEventFilter(&keys);
    SetHelpSink({});
    app.Shutdown();
    AfxSetFrontEnd(nullptr);
  }
  return status;
}

bool RenderScreenshot(HostApp& app, CWnd* modal, const std::string& path, std::string* error) {
  if (!QApplication::instance()) {
    // Screenshots need no display: they are drawn on Qt's offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "imside";
    static char* argv[] = {name, nullptr};
    qInstallMessageHandler(&QuietMessages);
    // Kept to the end of the process: Qt's own globals are gone before static destructors.
    new QApplication(argc, argv);
  }
  auto* qapp = qobject_cast<QApplication*>(QApplication::instance());
  if (!qapp) {
    *error = "screenshots need the Qt widgets application";
    return false;
  }
  int charWidth = CDC::s_charWidth;
  int lineHeight = CDC::s_lineHeight;
  UseUiFontMetrics();
  bool ok = false;
  {
    WindowMirror mirror;
    std::unique_ptr<QWidget> shown;
    if (modal) {
      shown.reset(mirror.MirrorTopLevel(modal, nullptr, {}));
    } else {
      auto window = std::make_unique<MainWindow>(app, mirror, false);
      CRect r = app.MainFrame() ? app.MainFrame()->GetRect() : CRect(0, 0, 800, 600);
      window->resize(r.Width(), r.Height());
      shown = std::move(window);
    }
    shown->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    QPixmap picture = shown->grab();
    ok = picture.save(ToQt(path), "PNG");
    if (!ok) *error = "cannot write the screenshot " + path;
    shown->hide();
    shown.reset();
    QApplication::processEvents();  // the mirror's deferred deletions
  }
  CDC::s_charWidth = charWidth;
  CDC::s_lineHeight = lineHeight;
  return ok;
}
