// TerminalWindowTest.cpp - Tools > IMS > Terminal... in the desktop window: over the phone book
// the person types /FORMAT, types into the fields with Tab between them (a protected field and
// a numeric one refusing keys), presses Enter and F1 and the MPP's reply shows; an unassigned
// PF key, PA1 without another page and Clear say what IMS says.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QTest>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "ScreenView.h"
#include "TerminalWindow.h"

namespace {
TerminalWindow* OpenTerminal(MainWindow& window) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->text() == QStringLiteral("&Tools")) {
      emit top->menu()->aboutToShow();  // the enable states as the model says now
      for (QAction* sub : top->menu()->actions())
        if (sub->menu() && sub->text() == QStringLiteral("&IMS"))
          for (QAction* a : sub->menu()->actions())
            if (a->text() == QStringLiteral("Te&rminal...") && a->isEnabled()) emit top->menu()->triggered(a);
    }
  TerminalWindow* terminal = nullptr;
  WaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = dynamic_cast<TerminalWindow*>(w); t && t->isVisible()) terminal = t;
    return terminal != nullptr;
  });
  return terminal;
}

std::string Field(TerminalWindow* t, const char* name) {
  const imsrt::mfs::ScreenField* f = t->Session().Screen().Find(name);
  if (!f) return "(no field " + std::string(name) + ")";
  std::string text = f->text;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// An attention key, and the wait for the reply (the keyboard is locked until it comes).
void Press(TerminalWindow* t, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(t->View(), key, modifiers);
  EXPECT_TRUE(WaitFor([&] { return !t->Busy(); }));
}

// The terminal's screen, brought forward with the keyboard's focus in it.
ScreenView* Focused(TerminalWindow* t) {
  ScreenView* view = t->View();
  view->activateWindow();
  WaitFor([&] { return QApplication::focusWidget() == view; });
  return view;
}

void Tab(QWidget* view, int times = 1) {
  for (int i = 0; i < times; ++i) QTest::keyClick(view, Qt::Key_Tab);
}
}  // namespace

TEST(TerminalWindow, RunsThePhoneBookScreenByScreen) {
  if (std::string(IMSIDE_TEST_COBC).empty()) GTEST_SKIP() << "cobc (GnuCOBOL) not found: the phone book's MPP cannot be built";
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/terminal";
  ASSERT_EQ(QProcess::execute(QStringLiteral("cmake"),
                              {QStringLiteral("-DIMSCAT=" IMSIDE_TEST_IMSCAT), QStringLiteral("-DIMSUTILCMD=" IMSIDE_TEST_IMSUTILCMD),
                               QStringLiteral("-DCOBC=" IMSIDE_TEST_COBC), QString::fromStdString("-DOUT=" + dir), QStringLiteral("-P"),
                               QStringLiteral(IMSIDE_TEST_SAMPLES "/phonebook/make_phonebook.cmake")}),
            0);
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  TerminalWindow* terminal = OpenTerminal(session.window);
  ASSERT_NE(terminal, nullptr);
  ScreenView* view = Focused(terminal);
  ASSERT_EQ(QApplication::focusWidget(), view);
  EXPECT_EQ(terminal->Session().ScreenName(), "(unformatted)");

  QTest::keyClicks(view, "/format phoneo");
  Press(terminal, Qt::Key_Return);
  ASSERT_EQ(terminal->Session().ScreenName(), "PHONEO");
  EXPECT_EQ(view->Shown().Text()[1].substr(29, 10), "PHONE BOOK");
  // DPAGE CURSOR=((6,22)) is in the command's literal: a key there is refused.
  QTest::keyClick(view, Qt::Key_X);
  EXPECT_TRUE(terminal->Status().contains(QStringLiteral("X "))) << terminal->Status().toStdString();
  Tab(view);
  EXPECT_EQ(QApplication::focusWidget(), view) << "Tab stays in the screen";
  QTest::keyClicks(view, "add");
  Tab(view);
  QTest::keyClicks(view, "smith");
  Tab(view);
  QTest::keyClicks(view, "john");
  Tab(view);
  QTest::keyClick(view, Qt::Key_A);  // EXTN is numeric
  EXPECT_TRUE(terminal->Status().contains(QStringLiteral("numeric"))) << terminal->Status().toStdString();
  QTest::keyClicks(view, "4711");
  Tab(view);
  QTest::keyClicks(view, "d04");
  EXPECT_EQ(Field(terminal, "CMD"), "ADD") << "typed in upper case, as a 3270 terminal's input is";
  Press(terminal, Qt::Key_Return);
  EXPECT_EQ(Field(terminal, "MSG"), "ENTRY WAS ADDED") << terminal->Session().Picture();
  EXPECT_EQ(Field(terminal, "EXTN"), "0000004711");

  // Back Tab from the command field goes round to the last field; F1 is PF1 (display).
  Tab(view);
  QTest::keyClick(view, Qt::Key_Backtab);
  Tab(view, 2);
  QTest::keyClicks(view, "smith");
  Press(terminal, Qt::Key_F1);
  EXPECT_EQ(Field(terminal, "MSG"), "ENTRY WAS DISPLAYED") << terminal->Session().Picture();
  EXPECT_EQ(Field(terminal, "FIRST"), "JOHN");
  EXPECT_EQ(Field(terminal, "ZIP"), "D04");

  // Shift+F5 is PF17, which the MID does not assign; PA1 (Alt+1) has no next page: the
  // format stays with IMS's message.
  Press(terminal, Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_EQ(terminal->Session().ScreenName(), "PHONEO");
  EXPECT_NE(view->Shown().message.find("17"), std::string::npos) << view->Shown().message;
  Press(terminal, Qt::Key_1, Qt::AltModifier);
  EXPECT_NE(view->Shown().message.find("no more pages"), std::string::npos) << view->Shown().message;
  // Clear (Escape) leaves the format.
  Press(terminal, Qt::Key_Escape);
  EXPECT_EQ(terminal->Session().ScreenName(), "(unformatted)");

  terminal->close();
  SpinEvents();
}

// A location whose second entry is a catalog server: the MPPs the terminal starts are given
// every entry by its own number (IMSLIB3 is the directory after the server), as a build step
// is, not the directories renumbered without it.
TEST(TerminalWindow, GivesItsProgramsEveryLocationEntry) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/served";
  std::filesystem::create_directories(dir + "/one");
  std::filesystem::create_directories(dir + "/two");
  // No server listens in a socket directory without a socket: it fails at once.
  const std::string server = "postgresql:///postgres?host=" + dir;
  std::ofstream(dir + ".imsl") << dir << "/one\n" << server << "\n" << dir << "/two\n";
  // Opening says the server cannot be used and opens the other locations.
  WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [] { qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->button(QMessageBox::Ok)->click(); });
  DesktopSession session(app);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  TerminalWindow* terminal = OpenTerminal(session.window);
  ASSERT_NE(terminal, nullptr);
  const imsrt::term::TerminalSettings& settings = terminal->Session().Settings();
  EXPECT_EQ(settings.locationDir, dir + "/one");
  const std::vector<std::pair<std::string, std::string>> expected{
      {"IMSLIB", dir + "/one"},
      {"IMSLIB2", server},
      {"IMSLIB3", dir + "/two"},
      {"IMSDAT", dir + "/one;" + server + ";" + dir + "/two"}};
  EXPECT_EQ(settings.environment, expected);
  terminal->close();
  SpinEvents();
}

// A 3270-An format the location's stage 1 decks give no size: the terminal window draws it at
// the size of the profile's [MFS] DeviceSizes, as Build generates it.
TEST(TerminalWindow, DrawsA3270AnAtTheProfilesSize) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/wide";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/WIDE.mfs") << "WIDEF    FMT\n         DEV   TYPE=3270-A3\n         DIV   TYPE=INOUT\n"
                                      "         DPAGE\n         DFLD  'WIDE SCREEN',POS=(1,2)\n"
                                      "NAME     DFLD  POS=(26,2),LTH=8\n         FMTEND\n"
                                      "WIDEO    MSG   TYPE=OUTPUT,SOR=(WIDEF,IGNORE)\n         SEG\n"
                                      "         MFLD  NAME,LTH=8\n         MSGEND\n         END\n";
  ASSERT_EQ(QProcess::execute(QStringLiteral(IMSIDE_TEST_IMSCAT),
                              {QStringLiteral("gen"), QStringLiteral("--location"), QString::fromStdString(dir),
                               QString::fromStdString(dir + "/WIDE.mfs")}),
            0);
  std::ofstream(dir + ".imsl") << dir << "\n";
  app.WriteProfileString("MFS", "DeviceSizes", "3270-A3=27x132");
  DesktopSession session(app);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  TerminalWindow* terminal = OpenTerminal(session.window);
  ASSERT_NE(terminal, nullptr);
  ScreenView* view = Focused(terminal);
  ASSERT_EQ(QApplication::focusWidget(), view);
  QTest::keyClicks(view, "/format wideo");
  Press(terminal, Qt::Key_Return);
  EXPECT_EQ(terminal->Session().ScreenName(), "WIDEO") << terminal->Session().Picture();
  EXPECT_EQ(terminal->Session().Screen().lines(), 27);
  EXPECT_EQ(terminal->Session().Screen().columns(), 132);
  EXPECT_NE(terminal->Session().Screen().Find("NAME"), nullptr) << "line 26 is on the screen";
  terminal->close();
  SpinEvents();
  app.WriteProfileString("MFS", "DeviceSizes", "");
}
