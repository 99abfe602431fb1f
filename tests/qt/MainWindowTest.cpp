// MainWindowTest.cpp - the main window over the host: menus with their enable states,
// document windows, the status bar, and screenshots.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>

#include "DesktopWindow.h"
#include "DialogUnits.h"
#include "MainWindow.h"
#include "ModelKeys.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"
#include "script/ScriptRunner.h"

namespace {
QMenu* FindMenu(QWidget* in, const QString& title) {
  const QList<QAction*> actions = in->actions();
  for (QAction* a : actions)
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}

QAction* FindAction(QMenu* menu, const QString& text) {
  if (!menu) return nullptr;
  const QList<QAction*> actions = menu->actions();
  for (QAction* a : actions)
    if (a->text() == text) return a;
  return nullptr;
}

std::string WriteLocation(const std::string& name) {
  std::string dir = TestDir() + "/" + name + "-catalog";
  std::filesystem::create_directories(dir);
  std::string path = TestDir() + "/" + name + ".imsl";
  std::ofstream(path) << dir << "\n";
  return path;
}

void CloseAllDocuments(HostApp& app) {
  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
}
}  // namespace

TEST(MainWindow, MirrorsTheMenuWithItsEnableStates) {
  HostApp& app = TestHost();
  WindowMirror mirror;
  MainWindow window(app, mirror, false);
  QStringList titles;
  for (QAction* a : window.menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Build", "&Tools", "&Window", "&Help"}));

  // The plug-in's menu merged into Tools, enabled while its update handler says so.
  QMenu* ims = FindMenu(FindMenu(window.menuBar(), "&Tools"), "&IMS");
  ASSERT_NE(ims, nullptr);
  QStringList items;
  for (QAction* a : ims->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"&Database Utility...", "&Import Stage 1 File...", "&Remote Test", "R&un Program...",
                               "&Trace Print...", "Te&rminal..."}));
  EXPECT_TRUE(FindAction(ims, "&Trace Print...")->isEnabled());

  QMenu* build = FindMenu(window.menuBar(), "&Build");
  EXPECT_TRUE(FindAction(build, "&Build")->isEnabled());
  EXPECT_FALSE(FindAction(build, "&Stop Build")->isEnabled());
  EXPECT_FALSE(FindAction(FindMenu(window.menuBar(), "&File"), "&Close")->isEnabled());

  // Opening a menu asks the update handlers again.
  app.SetBuilding(true);
  emit build->aboutToShow();
  EXPECT_FALSE(FindAction(build, "&Build")->isEnabled());
  EXPECT_TRUE(FindAction(build, "&Stop Build")->isEnabled());
  app.SetBuilding(false);

  // Choosing an item sends its command through the main frame.
  app.SetBuilding(true);
  emit build->triggered(FindAction(build, "&Stop Build"));
  EXPECT_FALSE(app.IsBuilding());
}

TEST(MainWindow, MenusShowTheShortcutsAndTheKeysGoThroughTheModel) {
  HostApp& app = TestHost();
  WindowMirror mirror;
  MainWindow window(app, mirror, false);
  ModelKeyFilter keys(mirror, &window, [&app]() -> CWnd* { return app.MainFrame(); });
  qApp->installEventFilter(&keys);
  window.resize(900, 600);
  window.show();
  QMenu* file = FindMenu(window.menuBar(), "&File");
  struct Case {
    const char* item;
    const char* keys;
  } cases[] = {{"&Open...", "Ctrl+O"}, {"&Close", "Ctrl+W"}, {"&Refresh", "F5"}, {"E&xit", "Ctrl+Q"}};
  for (const Case& c : cases) {
    QAction* action = FindAction(file, c.item);
    ASSERT_NE(action, nullptr) << c.item;
    EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(c.keys))) << c.item;
  }

  // Ctrl+W closes the document whose window has the focus; with none open it does nothing.
  ASSERT_NE(app.OpenDocumentFile(WriteLocation("keys").c_str()), nullptr);
  SpinEvents();
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return app.MainFrame()->GetChildFrames().empty(); }));
  QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
  EXPECT_TRUE(app.MainFrame()->GetChildFrames().empty());
  qApp->removeEventFilter(&keys);
}

TEST(MainWindow, ADocumentWindowAppearsWhenALocationOpens) {
  HostApp& app = TestHost();
  WindowMirror mirror;
  MainWindow window(app, mirror, false);
  window.resize(900, 600);
  window.show();
  EXPECT_EQ(window.StatusText(), QStringLiteral("No IMS Location open"));

  ASSERT_NE(app.OpenDocumentFile(WriteLocation("payroll").c_str()), nullptr);
  SpinEvents();
  QList<QMdiSubWindow*> windows = window.DocumentArea()->subWindowList();
  ASSERT_EQ(windows.size(), 1);
  EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("IMS Location - payroll.imsl"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("payroll.imsl - imside"));
  window.Poll();
  EXPECT_EQ(window.StatusText(), QStringLiteral("IMS Location open"));

  // The splitter gives the tree a third and the list two thirds.
  auto* splitter = windows[0]->findChild<QSplitter*>();
  ASSERT_NE(splitter, nullptr);
  ASSERT_EQ(splitter->count(), 2);
  QList<int> sizes = splitter->sizes();
  double share = static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]);
  EXPECT_NEAR(share, 0.33, 0.03);
  // The model's panes have the sizes the person sees.
  CWnd* left = mirror.WindowFor(splitter->widget(0));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetRect().Width(), splitter->widget(0)->width());

  // Closing the document window closes the document in the model.
  windows[0]->close();
  SpinEvents();
  EXPECT_TRUE(window.DocumentArea()->subWindowList().isEmpty());
  EXPECT_TRUE(app.MainFrame()->GetChildFrames().empty());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("imside"));
  window.Poll();
  EXPECT_EQ(window.StatusText(), QStringLiteral("No IMS Location open"));
  CloseAllDocuments(app);
}

TEST(Screenshot, TheStepWritesAPngOfTheWindowsSize) {
  HostApp& app = TestHost();
  ScriptRunner::AddSteps(DesktopSteps());
  std::string path = TestDir() + "/main.png";
  std::string location = WriteLocation("screens");
  std::istringstream script("open \"" + location + "\"\nscreenshot \"" + path + "\"\nclose\n");
  ScriptRunner runner(app, *app.GetTranscript(), script, "test");
  EXPECT_EQ(runner.Run(), 0);
  QImage image(QString::fromStdString(path), "PNG");
  ASSERT_FALSE(image.isNull());
  CRect frame = app.MainFrame()->GetRect();
  EXPECT_EQ(image.size(), QSize(frame.Width(), frame.Height()));
  // The shot is a picture of the window: not one flat colour; its title bar on top.
  EXPECT_NE(image.pixel(5, 5), image.pixel(image.width() / 2, image.height() / 2));
  EXPECT_EQ(QColor(image.pixel(2, 2)), QApplication::palette().color(QPalette::Highlight));
  CloseAllDocuments(app);
}

TEST(Screenshot, AMenuOfTheMainWindowShowsOpenInTheShot) {
  HostApp& app = TestHost();
  std::string plain = TestDir() + "/plain.png";
  std::string file = TestDir() + "/file-menu.png";
  std::string error;
  ASSERT_TRUE(RenderScreenshot(app, nullptr, plain, &error)) << error;
  ASSERT_TRUE(RenderScreenshot(app, nullptr, file, &error, "File")) << error;
  QImage without(QString::fromStdString(plain), "PNG");
  QImage with(QString::fromStdString(file), "PNG");
  ASSERT_EQ(without.size(), with.size());
  EXPECT_NE(without, with) << "the open menu is in the picture";
  EXPECT_FALSE(RenderScreenshot(app, nullptr, file, &error, "Nonesuch"));
  EXPECT_NE(error.find("Nonesuch"), std::string::npos) << error;
}

TEST(Screenshot, AModalWindowIsShotAtItsTemplatesSize) {
  HostApp& app = TestHost();
  CWnd dialog;
  dialog.Create("dialog", "Trace Print", WS_VISIBLE, CRect(0, 0, 200, 90), nullptr, 900);
  CWnd ok;
  ok.Create("defbutton", "OK", WS_CHILD | WS_VISIBLE, CRect(140, 70, 190, 84), &dialog, IDOK);
  std::string path = TestDir() + "/dialog.png";
  std::string error;
  ASSERT_TRUE(RenderScreenshot(app, &dialog, path, &error)) << error;
  QImage image(QString::fromStdString(path), "PNG");
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), DialogRectToPixels(CRect(0, 0, 200, 90), BaseUnitsForFont(QApplication::font())).size());

  EXPECT_FALSE(RenderScreenshot(app, &dialog, TestDir() + "/no-such-dir/x.png", &error));
  EXPECT_NE(error.find("no-such-dir"), std::string::npos);
}

TEST(MainWindow, TheOutputPaneShowsStartedProgramsTheirLogsAndTheImsLog) {
  HostApp& app = TestHost();
  std::string log = TestDir() + "/dbdmap.log";
  std::ofstream(log) << "DBDMAP PAYROLL: 3 segments\n";
  std::string imsLog = TestDir() + "/ims.log";
  std::ofstream(imsLog) << "IMS0001I stage 1 extract started\n";
  setenv("IMSLOG", imsLog.c_str(), 1);
  pid_t pid = fork();
  if (pid == 0) _exit(3);
  ASSERT_GT(pid, 0);
  app.OnProgramStarted("DBDMAP PAYROLL", pid, log.c_str());

  WindowMirror mirror;
  MainWindow window(app, mirror, true);
  for (int i = 0; i < 100 && !window.OutputText().contains(QStringLiteral("ended:")); ++i) {
    SpinEvents(10);
    window.Poll();
  }
  QString output = window.OutputText();
  EXPECT_TRUE(output.contains(QStringLiteral("started: DBDMAP PAYROLL"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("DBDMAP PAYROLL: 3 segments"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("ended: DBDMAP PAYROLL (exit status 3)"))) << output.toStdString();
  EXPECT_TRUE(window.ImsLogText().contains(QStringLiteral("IMS0001I stage 1 extract started")));

  // What the IMS run-time writes later shows as it comes. Of the host's own events only a
  // program that did not start is the output pane's; the rest is not output.
  std::ofstream(imsLog, std::ios::app) << "IMS0002I 12 transactions\n";
  app.GetTranscript()->Line("location: open");
  app.GetTranscript()->Line("title: IMS Location - payroll.imsl");
  app.OnProgramNotStarted("PSBVERIFY PAYPSB", "program 'PSBVERIFY' not found");
  window.Poll();
  EXPECT_TRUE(window.ImsLogText().contains(QStringLiteral("IMS0002I 12 transactions")));
  output = window.OutputText();
  EXPECT_FALSE(output.contains(QStringLiteral("location: open"))) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("title:"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("not started: PSBVERIFY PAYPSB | program 'PSBVERIFY' not found")))
      << output.toStdString();
  unsetenv("IMSLOG");
}

TEST(MainWindow, ALiveWindowKeepsItsSizeItsSplitterAndItsOutputPaneInTheProfile) {
  HostApp& app = TestHost();
  std::string location = WriteLocation("layout");
  QList<int> dragged;
  int outputHeight = 0;
  {
    WindowMirror mirror;
    MainWindow window(app, mirror, true);
    window.resize(820, 540);
    window.show();
    ASSERT_NE(app.OpenDocumentFile(location.c_str()), nullptr);
    SpinEvents();
    auto* splitter = window.DocumentArea()->subWindowList().value(0)->findChild<QSplitter*>();
    ASSERT_NE(splitter, nullptr);
    QList<int> sizes = splitter->sizes();
    int total = sizes[0] + sizes[1];
    // The person drags the splitter to give the tree half.
    splitter->setSizes({total / 2, total - total / 2});
    dragged = splitter->sizes();
    emit splitter->splitterMoved(dragged[0], 1);
    // And drags the output pane's edge to make it taller.
    auto* output = window.findChild<QDockWidget*>(QStringLiteral("output"));
    ASSERT_NE(output, nullptr);
    window.resizeDocks({output}, {output->height() + 60}, Qt::Vertical);
    SpinEvents();
    outputHeight = output->height();
    CloseAllDocuments(app);
    window.close();
  }
  WindowMirror mirror;
  MainWindow window(app, mirror, true);
  ASSERT_TRUE(window.RestoreLayout());
  window.show();
  EXPECT_EQ(window.size(), QSize(820, 540));
  SpinEvents();
  auto* output = window.findChild<QDockWidget*>(QStringLiteral("output"));
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(output->height(), outputHeight);
  ASSERT_NE(app.OpenDocumentFile(location.c_str()), nullptr);
  SpinEvents();
  auto* splitter = window.DocumentArea()->subWindowList().value(0)->findChild<QSplitter*>();
  ASSERT_NE(splitter, nullptr);
  QList<int> sizes = splitter->sizes();
  EXPECT_NEAR(static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]), 0.5, 0.03);
  CloseAllDocuments(app);
  window.close();
}

TEST(MainWindow, TheHostNamesAnImsLogOfItsOwnUnlessOneIsSet) {
  HostApp& app = TestHost();
  unsetenv("IMSLOG");
  std::string own = EnsureImsLog(app);
  EXPECT_EQ(own.rfind(TestDir() + "/logs/", 0), 0u) << own;
  setenv("IMSLOG", "/tmp/their-ims.log", 1);
  EXPECT_EQ(EnsureImsLog(app), "/tmp/their-ims.log");
  unsetenv("IMSLOG");
}

// Window lists the open documents, the active one checked; choosing one brings it forward.
TEST(MainWindow, TheWindowMenuListsTheOpenDocuments) {
  HostApp& app = TestHost();
  WindowMirror mirror;
  MainWindow window(app, mirror, false);
  window.resize(900, 600);
  window.show();
  const std::string location = WriteLocation("windows");
  const std::string source = TestDir() + "/WINDOWS.dbd";
  std::ofstream(source) << "         DBD   NAME=WINDOWS\n";
  ASSERT_NE(app.OpenDocumentFile(location.c_str()), nullptr);
  ASSERT_NE(app.OpenSource(source), nullptr);
  SpinEvents();
  QMenu* menu = FindMenu(window.menuBar(), QStringLiteral("&Window"));
  ASSERT_NE(menu, nullptr);
  // The person opens the menu: it is filled as it shows.
  emit menu->aboutToShow();
  QStringList items;
  QString checked;
  for (QAction* a : menu->actions()) {
    const QString text = a->isSeparator() ? QStringLiteral("-") : a->text().section(QLatin1Char('\t'), 0, 0);
    items << text;
    if (a->isChecked()) checked = text;
  }
  EXPECT_EQ(items, (QStringList{"&Next Window", "-", "&1 IMS Location - windows.imsl", "&2 WINDOWS.dbd"}));
  EXPECT_EQ(checked, QStringLiteral("&2 WINDOWS.dbd"));
  FindAction(menu, QStringLiteral("&1 IMS Location - windows.imsl"))->trigger();
  SpinEvents();
  CDocument* active = app.MainFrame()->MDIGetActive()->GetActiveDocument();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->GetTitle(), "IMS Location - windows.imsl");
  CloseAllDocuments(app);
}
