// WayOutTest.cpp - every way out of the desktop window with an unsaved source: the title bar's
// close button, Ctrl+Q in the editor and in the list, File > Exit, and the session's end.
// SPDX-License-Identifier: Apache-2.0
#include <csignal>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "SessionEnd.h"
#include "SourceEditor.h"
#include "SourceView.h"
#include "SourceWindows.h"

namespace {
const char kSource[] = "PAYDBD   DBD   NAME=PAYDBD,ACCESS=HISAM\n         DBDGEN\n";

// The editor of the source at `path`, opened in `session` and given one typed letter.
SourceEditor* OpenAndType(DesktopSession& session, const std::string& path) {
  std::ofstream(path) << kSource;
  if (!session.app.OpenSource(path)) return nullptr;
  SpinEvents();
  CMDIChildWnd* frame = session.app.MainFrame()->MDIGetActive();
  auto* view = frame ? dynamic_cast<SourceView*>(frame->GetActiveView()) : nullptr;
  auto* editor = view ? dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view)) : nullptr;
  if (!editor) return nullptr;
  editor->setFocus();
  editor->setCursorPosition(0, 0);
  QTest::keyClicks(editor, "X");
  return view->GetSourceDocument()->IsModified() ? editor : nullptr;
}

// Clicks `button` of the next question box once it shows; its text goes to `question`.
void AnswerNextQuestion(QMessageBox::StandardButton button, QString* question) {
  WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
            [button, question] {
              auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
              *question = box->text();
              QAbstractButton* b = box->button(button);
              QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            });
}

QAction* MenuItem(QMainWindow& window, const QString& menu, const QString& item) {
  for (QAction* m : window.menuBar()->actions())
    if (m->menu() && m->text() == menu)
      for (QAction* a : m->menu()->actions())
        if (a->text() == item) return a;
  return nullptr;
}
}  // namespace

TEST(WayOut, EveryWayOutAsksAboutAnUnsavedSourceAndDoesWhatThePersonAnswers) {
  enum Way { CloseButton, CtrlQInEditor, CtrlQInList, FileExit };
  const char* names[] = {"close button", "Ctrl+Q in the editor", "Ctrl+Q in the list", "File > Exit"};
  using B = QMessageBox::StandardButton;
  std::string dir = TestDir() + "/wayout";
  std::filesystem::create_directories(dir + "/catalog");
  std::ofstream(dir + "/catalog.imsl") << dir << "/catalog\n";
  int n = 0;
  for (Way way : {CloseButton, CtrlQInEditor, CtrlQInList, FileExit})
    for (B answer : {B::Cancel, B::No, B::Yes}) {
      std::string what = std::string(names[way]) + ", answered " + (answer == B::Cancel ? "Cancel" : answer == B::No ? "No" : "Yes");
      DesktopSession session(TestHost());
      std::string path = dir + "/PAY" + std::to_string(++n) + ".dbd";
      SourceEditor* editor = OpenAndType(session, path);
      ASSERT_NE(editor, nullptr) << what;
      QTreeView* list = nullptr;
      if (way == CtrlQInList) {
        // The location's window in front of the source's, its list clicked.
        list = session.OpenCategory(dir + "/catalog.imsl", "Transactions", 0);
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->viewport()->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), list);
      }
      QString question;
      AnswerNextQuestion(answer, &question);
      switch (way) {
        case CloseButton: session.window.close(); break;  // what the window manager does for it
        case CtrlQInEditor: QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier); break;
        case CtrlQInList: QTest::keyClick(list, Qt::Key_Q, Qt::ControlModifier); break;
        case FileExit: MenuItem(session.window, "&File", "E&xit")->trigger(); break;
      }
      if (answer == B::Cancel) SpinEvents(200);
      else EXPECT_TRUE(WaitFor([&] { return !session.window.isVisible(); })) << what;
      EXPECT_EQ(question.toStdString(), "Save the changes to PAY" + std::to_string(n) + ".dbd?") << what;
      EXPECT_EQ(session.window.isVisible(), answer == B::Cancel) << what;
      EXPECT_EQ(ReadFile(path), answer == B::Yes ? std::string("X") + kSource : std::string(kSource)) << what;
      if (answer == B::Cancel) {
        // Staying means staying: the next key does not end the window behind the person's back.
        QTest::keyClick(list ? static_cast<QWidget*>(list) : editor, Qt::Key_End);
        SpinEvents(200);
        EXPECT_TRUE(session.window.isVisible()) << what;
        EXPECT_FALSE(session.app.ExitRequested()) << what;
      }
      for (CMDIChildWnd* child : session.app.MainFrame()->GetChildFrames())
        if (auto* doc = dynamic_cast<SourceDocument*>(child->GetActiveDocument())) doc->Text().SetSavePoint();
    }
}

// SIGTERM (a logout, a shutdown) saves nothing and loses nothing: the unsaved text is kept
// beside the profile and offered at the next start.
TEST(WayOut, TheSessionsEndKeepsTheUnsavedTextForTheNextStart) {
  HostApp& app = TestHost();
  for (const std::string& copy : SourceWindows::RecoveryCopies(app.RecoveryDir())) std::filesystem::remove(copy);
  std::string path = TestDir() + "/ENDED.dbd";
  {
    DesktopSession session(app);
    ASSERT_NE(OpenAndType(session, path), nullptr);
    bool ended = false;
    SessionEnd end(app, [&ended] { ended = true; });
    ::raise(SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return ended; }));
    EXPECT_EQ(ReadFile(path), kSource) << "the file is not saved behind the person's back";
    ASSERT_EQ(SourceWindows::RecoveryCopies(app.RecoveryDir()).size(), 1u);
    auto perms = std::filesystem::status(SourceWindows::RecoveryCopies(app.RecoveryDir())[0]).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all), std::filesystem::perms::none);
    for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames())
      if (auto* doc = dynamic_cast<SourceDocument*>(child->GetActiveDocument())) doc->Text().SetSavePoint();
  }
  using B = QMessageBox::StandardButton;
  for (B answer : {B::Cancel, B::Yes}) {
    DesktopSession session(app);
    QString question;
    AnswerNextQuestion(answer, &question);
    int opened = app.OfferKeptSources();
    EXPECT_NE(question.indexOf(QStringLiteral("ENDED.dbd")), -1) << question.toStdString();
    if (answer == B::Cancel) {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(SourceWindows::RecoveryCopies(app.RecoveryDir()).size(), 1u) << "kept for the next start";
      continue;
    }
    ASSERT_EQ(opened, 1);
    CMDIChildWnd* frame = app.MainFrame()->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    auto* doc = dynamic_cast<SourceDocument*>(frame->GetActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName().str(), path);
    EXPECT_EQ(doc->Text().Text(), std::string("X") + kSource);
    EXPECT_TRUE(doc->IsModified()) << "the kept text is the person's to save";
    EXPECT_TRUE(SourceWindows::RecoveryCopies(app.RecoveryDir()).empty());
    doc->Text().SetSavePoint();
  }
}
