// BuildLoopTest.cpp - the IDE's loop in the desktop window: a DBD's source gets an error,
// Build puts it in the Problems list and the editor's margin, a double-click on the problem
// lands on its line, the fix builds, and the catalog holds the new segment.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QDockWidget>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include "ProblemsPane.h"
#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "SourceEditor.h"
#include "SourceView.h"

namespace {
// A location with the fixture CUSTDB generated and its source beside the catalog.
std::string MakeLocation(const std::string& name) {
  std::string dir = TestDir() + "/" + name;
  std::filesystem::create_directories(dir);
  std::string source = dir + "/CUSTDB.dbd";
  std::filesystem::copy_file(std::string(IMSIDE_TEST_FIXTURES) + "/CUSTDB.dbd", source);
  EXPECT_NE(RunImscat({"gen", "--location", dir, source}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  return dir;
}

// The DBD CUSTDB as the catalog of `dir` holds it.
std::string CatalogDbd(const std::string& dir) {
  return RunImscat({"show", "--location", dir, "dbd", "CUSTDB", "--format", "json"});
}

QAction* MenuItem(QMainWindow& window, const QString& menu, const QString& item) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->text() == menu) {
      emit top->menu()->aboutToShow();  // the enable states as a person sees them when it opens
      for (QAction* a : top->menu()->actions())
        if (a->text() == item) return a;
    }
  return nullptr;
}

// Chooses a menu item as a person does: only when it is enabled.
void Choose(QMainWindow& window, const QString& menu, const QString& item) {
  QAction* action = MenuItem(window, menu, item);
  ASSERT_NE(action, nullptr) << item.toStdString();
  ASSERT_TRUE(action->isEnabled()) << item.toStdString();
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->text() == menu) emit top->menu()->triggered(action);
}

// Puts the caret at the end of `line` (0-based) with a click on the line.
void ClickLineEnd(SourceEditor* editor, int line) {
  long position = editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
  int x = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
  int y = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
  int height = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, static_cast<unsigned long>(line)));
  QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(x + 30, y + height / 2));
  SpinEvents();  // the editor tells of its caret when it paints
}
}  // namespace

TEST(BuildLoop, AnErrorIsFoundOpenedFixedAndTheDbdLandsInTheCatalog) {
  HostApp& app = TestHost();
  std::string dir = MakeLocation("loop");
  DesktopSession session(app, QSize(1100, 800), true);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  ASSERT_NE(app.OpenSource(dir + "/CUSTDB.dbd"), nullptr);
  SpinEvents();
  auto* view = dynamic_cast<SourceView*>(app.MainFrame()->MDIGetActive()->GetActiveView());
  ASSERT_NE(view, nullptr);
  auto* editor = dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(WaitFor([&] { return editor->isVisible(); }));

  // A new segment after NOTE's field, with a length no segment may have.
  ClickLineEnd(editor, 12);
  ASSERT_EQ(view->CaretLine(), 12);
  QTest::keyClick(editor, Qt::Key_Return);
  QTest::keyClicks(editor, "         SEGM  NAME=REMARK,PARENT=CUSTOMER,BYTES=0");
  Choose(session.window, "&Build", "&Build");
  EXPECT_TRUE(app.IsBuilding());
  EXPECT_FALSE(MenuItem(session.window, "&Build", "&Build")->isEnabled()) << "one build at a time";
  ASSERT_TRUE(WaitFor([&] { return !app.IsBuilding(); }, 20000));

  ProblemsPane* pane = nullptr;  // no meta-object of its own: found among the docks
  for (QDockWidget* dock : session.window.findChildren<QDockWidget*>())
    if (auto* p = dynamic_cast<ProblemsPane*>(dock)) pane = p;
  ASSERT_NE(pane, nullptr);
  QTreeWidget* problems = pane->List();
  ASSERT_EQ(problems->topLevelItemCount(), 1);
  QTreeWidgetItem* item = problems->topLevelItem(0);
  EXPECT_EQ(item->text(1), QStringLiteral("CUSTDB.dbd"));
  EXPECT_EQ(item->text(2), QStringLiteral("14"));
  EXPECT_TRUE(item->text(0).contains(QStringLiteral("BYTES")));
  EXPECT_TRUE(editor->markersAtLine(13) & (1 << SourceEditor::kErrorMarker)) << "the margin marks line 14";
  EXPECT_EQ(CatalogDbd(dir).find("REMARK"), std::string::npos) << "a source with an error generates nothing";

  // The person looks elsewhere, then double-clicks the problem: the source comes back, caret
  // on the line.
  view->GoToLine(1);
  app.MainFrame()->GetChildFrames().front()->MDIActivate();
  SpinEvents();
  pane->show();
  SpinEvents();
  QRect row = problems->visualItemRect(item);
  ASSERT_TRUE(problems->isVisible()) << "a build that ends with problems shows them";
  QTest::mouseClick(problems->viewport(), Qt::LeftButton, {}, row.center());
  ASSERT_EQ(QApplication::focusWidget(), problems);
  QTest::mouseDClick(problems->viewport(), Qt::LeftButton, {}, row.center());
  SpinEvents();
  EXPECT_EQ(app.MainFrame()->MDIGetActive()->GetActiveView(), view);
  EXPECT_EQ(view->CaretLine(), 13);
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 13);
  EXPECT_EQ(QApplication::focusWidget(), editor) << "the keys go to the editor, at the line";

  // The fix: the length typed where the 0 was.
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, "60");
  Choose(session.window, "&Build", "&Build");
  ASSERT_TRUE(WaitFor([&] { return !app.IsBuilding(); }, 20000));
  EXPECT_EQ(problems->topLevelItemCount(), 0);
  // The live check (imsls) also marked the line while it read BYTES=0; it reads the fixed text
  // a moment after the last key, which under load can be after the build has ended.
  EXPECT_TRUE(WaitFor([&] { return !(editor->markersAtLine(13) & (1 << SourceEditor::kErrorMarker)); }))
      << "the margin clears once the build and the live check have the fixed text";
  std::string dbd = CatalogDbd(dir);
  EXPECT_NE(dbd.find("\"name\": \"REMARK\", \"level\": 2, \"parent\": \"CUSTOMER\", \"length\": 60"), std::string::npos) << dbd;
  EXPECT_NE(dbd.find("\"segments\": 6"), std::string::npos) << dbd;
}
