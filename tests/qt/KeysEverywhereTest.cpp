// KeysEverywhereTest.cpp - the keys of the desktop window wherever the focus is: the menus
// show the keys of the window that has the focus and the keys do what the menus say, a second
// location brings the open one forward, Go to Line offers the current line to type over, and
// the status bar and title tell the caret's place and an unsaved source.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "SourceEditor.h"
#include "SourceView.h"

namespace {
QAction* MenuItem(QMainWindow& window, const QString& menu, const QString& item) {
  for (QAction* top : window.menuBar()->actions())
    if (top->menu() && top->text() == menu) {
      emit top->menu()->aboutToShow();  // filled as the person opens it, for the focused window
      for (QAction* a : top->menu()->actions())
        if (a->text() == item) return a;
    }
  return nullptr;
}

std::string Location(const std::string& name) {
  std::string dir = TestDir() + "/" + name;
  std::filesystem::create_directories(dir);
  std::ofstream(dir + ".imsl") << dir << "\n";
  return dir + ".imsl";
}

SourceEditor* OpenSource(DesktopSession& session, const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
  if (!session.app.OpenSource(path)) return nullptr;
  SpinEvents();
  CMDIChildWnd* frame = session.app.MainFrame()->MDIGetActive();
  auto* view = frame ? dynamic_cast<SourceView*>(frame->GetActiveView()) : nullptr;
  auto* editor = view ? dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view)) : nullptr;
  if (editor) editor->setFocus();
  SpinEvents();
  return editor;
}

// Clicks OK in the next message box; its text goes to `text`.
void AcknowledgeNextMessage(QString* text) {
  WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, [text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    *text = box->text();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
  });
}

const char kCards[] = "PAYDBD   DBD   NAME=PAYDBD,ACCESS=HISAM\n         DATASET DD1=PAYDD\n         DBDGEN\n";
}  // namespace

TEST(KeysEverywhere, MenusShowTheKeysOfTheFocusedWindowAndTheKeysDoIt) {
  DesktopSession session(TestHost(), QSize(1000, 700), true);  // live: it keeps the build going
  ASSERT_NE(session.Open(Location("menukeys")), nullptr);
  session.Tree()->setFocus();
  SpinEvents();
  struct Shown {
    const char* menu;
    const char* item;
    const char* keys;
  };
  for (const Shown& c : std::initializer_list<Shown>{{"&Edit", "&Copy", "Ctrl+C"},
                                                      {"&Build", "&Build", "Ctrl+B"},
                                                      {"&Window", "&Next Window", "Ctrl+F6"}}) {
    QAction* action = MenuItem(session.window, c.menu, c.item);
    ASSERT_NE(action, nullptr) << c.item;
    EXPECT_EQ(action->shortcut().toString(), QString::fromUtf8(c.keys)) << "location window: " << c.item;
  }

  SourceEditor* editor = OpenSource(session, TestDir() + "/MENUKEYS.dbd", kCards);
  ASSERT_NE(editor, nullptr);
  for (const Shown& c : std::initializer_list<Shown>{{"&Edit", "Cu&t", "Ctrl+X"},
                                                      {"&Edit", "&Copy", "Ctrl+C"},
                                                      {"&Edit", "&Paste", "Ctrl+V"},
                                                      {"&Edit", "Select &All", "Ctrl+A"},
                                                      {"&Build", "&Build", "Ctrl+B"}}) {
    QAction* action = MenuItem(session.window, c.menu, c.item);
    ASSERT_NE(action, nullptr) << c.item;
    EXPECT_EQ(action->shortcut().toString(), QString::fromUtf8(c.keys)) << "editor: " << c.item;
  }

  // The keys do what the menus show.
  QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kCards);
  QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(editor->text(), QString());
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->text().toStdString(), std::string(kCards) + kCards);

  QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);  // saves and builds into the location
  EXPECT_TRUE(session.app.IsBuilding());
  EXPECT_TRUE(WaitFor([&] { return !session.app.IsBuilding(); }, 20000));

  CWnd* before = session.app.MainFrame()->MDIGetActive();
  session.window.activateWindow();
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return session.app.MainFrame()->MDIGetActive() != before; })) << "Ctrl+F6";
}

TEST(KeysEverywhere, ASecondLocationBringsTheOpenOneForwardWithItsTreeFocused) {
  DesktopSession session(TestHost());
  ASSERT_NE(session.Open(Location("first")), nullptr);
  QTreeWidget* tree = session.Tree();
  CWnd* location = session.app.MainFrame()->MDIGetActive();
  ASSERT_NE(OpenSource(session, TestDir() + "/INFRONT.dbd", kCards), nullptr);
  ASSERT_NE(session.app.MainFrame()->MDIGetActive(), location);
  QString message;
  AcknowledgeNextMessage(&message);
  EXPECT_EQ(session.app.OpenDocumentFile(Location("second").c_str()), nullptr);
  SpinEvents();
  EXPECT_TRUE(message.contains(QStringLiteral("one IMS Location is open at a time"))) << message.toStdString();
  EXPECT_EQ(session.app.MainFrame()->MDIGetActive(), location);
  EXPECT_EQ(session.window.DocumentArea()->activeSubWindow(), session.window.DocumentWindowFor(location));
  EXPECT_EQ(QApplication::focusWidget(), tree);
}

TEST(KeysEverywhere, GoToLineOffersTheCurrentLineToTypeOver) {
  DesktopSession session(TestHost());
  SourceEditor* editor = OpenSource(session, TestDir() + "/GOTO.dbd", kCards);
  ASSERT_NE(editor, nullptr);
  editor->setCursorPosition(1, 4);
  SpinEvents();
  QString offered;
  // The person types once the dialog is in front with its field focused.
  auto field = [&]() -> QLineEdit* {
    if (session.frontEnd.ModalWindows().empty()) return nullptr;
    QWidget* top = session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back());
    auto* edit = top && top->isActiveWindow() ? top->findChild<QLineEdit*>() : nullptr;
    return edit && edit->hasFocus() ? edit : nullptr;
  };
  WhenReady([&] { return field() != nullptr; }, [&] {
    QLineEdit* edit = field();
    offered = edit->selectedText();
    QTest::keyClicks(edit, "3");
    QTest::keyClick(edit, Qt::Key_Return);
    SpinEvents();
    // A wrong line is refused with a message: the test ends the dialog rather than wait.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    if (CWnd* dialog = session.frontEnd.ModalWindows().back(); dialog->IsModalLoopRunning()) dialog->EndModalLoop(IDCANCEL);
  });
  QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
  ASSERT_TRUE(WaitFor([&] { return session.frontEnd.ModalWindows().empty(); }));
  EXPECT_EQ(offered, QStringLiteral("2"));
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 2);
}

TEST(KeysEverywhere, TheStatusBarShowsTheCaretAndTheTitleAnUnsavedSource) {
  DesktopSession session(TestHost());
  SourceEditor* editor = OpenSource(session, TestDir() + "/CARET.dbd", kCards);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(session.window.CaretText(), QStringLiteral("Ln 1, Col 1"));
  QTest::keyClick(editor, Qt::Key_Down);
  QTest::keyClick(editor, Qt::Key_End);
  // The editor tells of its caret when it paints.
  EXPECT_TRUE(WaitFor([&] { return session.window.CaretText() == QStringLiteral("Ln 2, Col 27"); }))
      << session.window.CaretText().toStdString();
  SpinEvents();
  EXPECT_EQ(session.window.windowTitle(), QStringLiteral("CARET.dbd - imside"));
  QTest::keyClicks(editor, "X");
  EXPECT_TRUE(WaitFor([&] { return session.window.windowTitle() == QStringLiteral("CARET.dbd * - imside"); }))
      << session.window.windowTitle().toStdString();
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(WaitFor([&] { return session.window.windowTitle() == QStringLiteral("CARET.dbd - imside"); }));
}
