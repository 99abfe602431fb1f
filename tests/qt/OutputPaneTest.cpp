// OutputPaneTest.cpp - the output panes (Programs, IMS Log, Build Output) as a person reads
// them: the newest line in sight when output arrives, also in a tab they open afterwards, and
// left where they scrolled to while they read older lines.
// SPDX-License-Identifier: Apache-2.0
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

#include "MainWindow.h"
#include "ProblemsPane.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"

namespace {
// The text of the last line that shows at the bottom of the pane.
QString BottomLine(QPlainTextEdit* edit) {
  QTextCursor at = edit->cursorForPosition(QPoint(4, edit->viewport()->height() - 4));
  return at.block().text();
}

// Whether the line `text` shows in the pane.
bool Shows(QPlainTextEdit* edit, const QString& text) {
  int top = edit->cursorForPosition(QPoint(4, 4)).blockNumber();
  int bottom = edit->cursorForPosition(QPoint(4, edit->viewport()->height() - 4)).blockNumber();
  for (QTextBlock b = edit->document()->findBlockByNumber(top); b.isValid() && b.blockNumber() <= bottom; b = b.next())
    if (b.text() == text) return true;
  return false;
}

// The text of the first line that shows at the top of the pane.
QString TopLine(QPlainTextEdit* edit) { return edit->cursorForPosition(QPoint(4, 4)).block().text(); }

QTabWidget* TabsOf(QDockWidget* dock) { return qobject_cast<QTabWidget*>(dock->widget()); }

QDockWidget* Dock(QMainWindow& window, const QString& name) {
  return window.findChild<QDockWidget*>(name);
}

// Clicks the tab titled `title` (the title may carry a count after it).
QPlainTextEdit* OpenTab(QTabWidget* tabs, const QString& title) {
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i).startsWith(title)) {
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
      SpinEvents();
      return qobject_cast<QPlainTextEdit*>(tabs->widget(i));
    }
  return nullptr;
}

void AppendLines(const std::string& path, int from, int to) {
  std::ofstream out(path, std::ios::app);
  for (int i = from; i <= to; ++i) out << "IMS LOG LINE " << i << "\n";
}
}  // namespace

TEST(OutputPane, TheImsLogShowsItsNewestLineAndStaysWhereThePersonScrolled) {
  HostApp& app = TestHost();
  std::string imsLog = TestDir() + "/follow-ims.log";
  std::ofstream(imsLog).close();
  setenv("IMSLOG", imsLog.c_str(), 1);
  WindowMirror mirror;
  MainWindow window(app, mirror, true);
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QDockWidget* output = Dock(window, QStringLiteral("output"));
  ASSERT_NE(output, nullptr);
  QTabWidget* tabs = TabsOf(output);
  ASSERT_NE(tabs, nullptr);

  // The log grows while the person looks at the Programs tab; then they open the log.
  AppendLines(imsLog, 1, 300);
  window.Poll();
  SpinEvents();
  QPlainTextEdit* log = OpenTab(tabs, QStringLiteral("IMS Log"));
  ASSERT_NE(log, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Shows(log, QStringLiteral("IMS LOG LINE 300")); })) << TopLine(log).toStdString();

  // More of it, while the tab shows.
  AppendLines(imsLog, 301, 320);
  window.Poll();
  ASSERT_TRUE(WaitFor([&] { return Shows(log, QStringLiteral("IMS LOG LINE 320")); })) << TopLine(log).toStdString();

  // The person scrolls up to read: new lines do not take the view away from them.
  log->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);  // the thumb dragged to the top
  SpinEvents();
  ASSERT_EQ(TopLine(log), QStringLiteral("IMS LOG LINE 1"));
  AppendLines(imsLog, 321, 330);
  window.Poll();
  SpinEvents();
  EXPECT_EQ(TopLine(log), QStringLiteral("IMS LOG LINE 1"));

  // Back at the end, the pane follows again.
  log->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  SpinEvents();
  AppendLines(imsLog, 331, 340);
  window.Poll();
  EXPECT_TRUE(WaitFor([&] { return Shows(log, QStringLiteral("IMS LOG LINE 340")); })) << TopLine(log).toStdString();
  unsetenv("IMSLOG");
}

TEST(OutputPane, TheBuildOutputShowsTheLastLineOfEachBuild) {
  HostApp& app = TestHost();
  WindowMirror mirror;
  MainWindow window(app, mirror, true);
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QDockWidget* problems = Dock(window, QStringLiteral("problems"));
  ASSERT_NE(problems, nullptr);
  QTabWidget* tabs = problems->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  QPlainTextEdit* output = qobject_cast<QPlainTextEdit*>(tabs->widget(1));
  ASSERT_NE(output, nullptr);

  // Two builds one after the other, each writing more than the pane holds, started while the
  // person looks at the Problems tab (where a build with errors leaves them).
  for (int build = 1; build <= 2; ++build) {
    OpenTab(tabs, QStringLiteral("Problems"));
    std::string first = std::to_string(1000 * build), last = std::to_string(1000 * build + 150);
    // The output comes over a while, as a generator's does.
    std::string script = TestDir() + "/slow-build.sh";
    std::ofstream(script) << "seq $1 $(($1 + 50))\nsleep 0.2\nseq $(($1 + 51)) $2\n";
    std::string error;
    ASSERT_TRUE(app.Builds().BuildCommand("sh " + script + " " + first + " " + last, &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return !app.Builds().Running(); }, 20000));
    SpinEvents();
    EXPECT_EQ(tabs->currentWidget(), output) << "a build shows its output";
    EXPECT_TRUE(WaitFor([&] { return BottomLine(output).startsWith(QStringLiteral("Build ended")); }))
        << "after the build of " << last << " the pane shows " << BottomLine(output).toStdString();
    EXPECT_NE(output->toPlainText().indexOf(QString::fromStdString(last)), -1);
  }
}
