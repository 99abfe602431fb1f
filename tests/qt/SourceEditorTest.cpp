// SourceEditorTest.cpp - the source window in the desktop: a fixed-width editor with line
// numbers and the card rulers, where the keys a person presses (typing, Enter, Delete,
// Ctrl+Z, PgDn, Ctrl+End, Ctrl+S) change and move through the model's source.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include "MainWindow.h"
#include "ModelKeys.h"
#include "QtTestSupport.h"
#include "SourceEditor.h"
#include "SourceView.h"
#include "WindowMirror.h"

namespace {
std::string WriteSource(const std::string& name, int lines) {
  std::string path = TestDir() + "/" + name;
  std::ofstream out(path);
  out << "* A SOURCE OF " << lines << " LINES\n";
  for (int i = 2; i <= lines; ++i) out << "         FIELD NAME=F" << i << ",BYTES=8,START=1,TYPE=C\n";
  return path;
}

struct SourceWindow : ::testing::Test {
  void SetUp() override {
    window = std::make_unique<MainWindow>(TestHost(), mirror, false);
    window->resize(1000, 700);
    window->show();
    keys = std::make_unique<ModelKeyFilter>(mirror, window.get(), [] { return TestHost().MainFrame(); });
    qApp->installEventFilter(keys.get());
  }
  void TearDown() override {
    qApp->removeEventFilter(keys.get());
    for (CMDIChildWnd* child : TestHost().MainFrame()->GetChildFrames()) {
      if (auto* doc = dynamic_cast<SourceDocument*>(child->GetActiveDocument())) doc->Text().SetSavePoint();
      child->SendMessage(WM_CLOSE);
    }
    SpinEvents();
    window.reset();
  }
  // Opens `path` and finds its view and editor.
  void Open(const std::string& path) {
    ASSERT_NE(TestHost().OpenSource(path), nullptr);
    SpinEvents();
    CMDIChildWnd* frame = TestHost().MainFrame()->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    view = dynamic_cast<SourceView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    editor = dynamic_cast<SourceEditor*>(mirror.WidgetFor(view));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    SpinEvents();
  }
  std::string Text() const { return view->GetSourceDocument()->Text().Text(); }

  WindowMirror mirror;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<ModelKeyFilter> keys;
  SourceView* view = nullptr;
  SourceEditor* editor = nullptr;
};
}  // namespace

TEST_F(SourceWindow, ShowsWholeCardsInAFixedFontWithLineNumbersAndRulers) {
  Open(WriteSource("WIDE.dbd", 40));
  // Every character a card can hold takes the same width, so that its columns line up (what
  // fontconfig says of the font is not enough: it leaves fonts such as Noto Sans Mono unmarked).
  QFontMetrics cardFont(editor->font());
  for (char c = ' '; c <= '~'; ++c)
    EXPECT_EQ(cardFont.horizontalAdvance(QLatin1Char(c)), cardFont.horizontalAdvance(QLatin1Char('X'))) << "'" << c << "'";
  EXPECT_TRUE(editor->marginLineNumbers(0));
  EXPECT_GT(editor->marginWidth(0), 0);
  EXPECT_EQ(editor->edgeMode(), QsciScintilla::EdgeMultipleLines);
  EXPECT_EQ(editor->wrapMode(), QsciScintilla::WrapNone);
  // The scroll range reaches past column 80 of the widest card.
  QFontMetrics metrics(editor->font());
  int eighty = metrics.horizontalAdvance(QString(80, QLatin1Char('X')));
  EXPECT_GE(editor->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), eighty);
  EXPECT_EQ(editor->text().toStdString(), Text());
}

TEST_F(SourceWindow, KeysTypeUndoAndSaveThroughTheModel) {
  std::string path = WriteSource("KEYS.dbd", 5);
  Open(path);
  editor->setCursorPosition(1, 9);
  SpinEvents();
  EXPECT_EQ(view->CaretLine(), 1);
  QTest::keyClicks(editor, "XY");
  EXPECT_EQ(view->GetSourceDocument()->Text().Line(1).substr(0, 12), "         XYF");
  EXPECT_EQ(view->GetSourceDocument()->GetTitle(), "KEYS.dbd *");
  QTest::keyClick(editor, Qt::Key_Delete);
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_EQ(view->GetSourceDocument()->Text().Line(1), "         XY");
  EXPECT_EQ(view->GetSourceDocument()->Text().Line(2).substr(0, 10), "IELD NAME=");
  // Ctrl+Z is the model's undo: the line break, then the deleted letter, then the typing.
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view->GetSourceDocument()->Text().Line(1).substr(0, 13), "         XYFI");
  QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->text().toStdString(), Text());
  EXPECT_EQ(Text(), ReadFile(path));
  EXPECT_EQ(view->GetSourceDocument()->GetTitle(), "KEYS.dbd");
  QTest::keyClicks(editor, "Q");
  QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(path), Text());
  EXPECT_NE(ReadFile(path).find("Q"), std::string::npos);
}

TEST_F(SourceWindow, PageDownAndCtrlEndMoveThroughALongSource) {
  Open(WriteSource("LONG.asm", 300));
  QTest::keyClick(editor, Qt::Key_PageDown);
  SpinEvents();
  EXPECT_GT(editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);
  EXPECT_EQ(view->FirstLine(), editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE));
  EXPECT_GT(view->CaretLine(), 0);
  QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
  SpinEvents();
  EXPECT_EQ(view->CaretLine(), view->GetSourceDocument()->Text().LineCount() - 1);
  EXPECT_GT(editor->verticalScrollBar()->value(), 200);
  // The model moves the widget too (the Problems list going to a line).
  view->GoToLine(20);
  SpinEvents();
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 19);
  EXPECT_LE(editor->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 19);
}

TEST_F(SourceWindow, AReadOnlySourceTakesNoTyping) {
  std::string path = WriteSource("RO.psb", 3);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  Open(path);
  EXPECT_TRUE(editor->isReadOnly());
  std::string before = Text();
  QTest::keyClicks(editor, "ZZ");
  QTest::keyClick(editor, Qt::Key_Delete);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(editor->text().toStdString(), before);
}

TEST_F(SourceWindow, AUtilitysReportShowsAsPlainTextWithoutCardColumns) {
  std::string path = TestDir() + "/dbdmap-report.log";
  std::ofstream(path) << "\nDBD MAP OF CYCLEDB  ACCESS HIDAM,OSAM\n+--------+\n|CUSTOMER|\n|SEG 1 LEVEL 1|\n+--------+\n";
  ASSERT_NE(TestHost().OpenListing(path, "DBD Map of CYCLEDB"), nullptr);
  SpinEvents();
  CMDIChildWnd* frame = TestHost().MainFrame()->MDIGetActive();
  ASSERT_NE(frame, nullptr);
  view = dynamic_cast<SourceView*>(frame->GetActiveView());
  ASSERT_NE(view, nullptr);
  editor = dynamic_cast<SourceEditor*>(mirror.WidgetFor(view));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->lexer(), nullptr) << "a report is not coloured as card fields";
  EXPECT_EQ(editor->edgeMode(), QsciScintilla::EdgeNone) << "nor ruled at the card columns";
  EXPECT_TRUE(editor->isReadOnly());
  EXPECT_EQ(editor->text().toStdString(), ReadFile(path));
}

// Tab goes to the next card field (columns 10, 16, 72), filling a short line with blanks;
// Shift+Tab goes back; past column 72 Tab adds nothing.
TEST_F(SourceWindow, TabMovesToTheNextCardField) {
  std::string path = TestDir() + "/TABS.dbd";
  std::ofstream(path) << "* TABS\n\nLONG     FIELD NAME=F1\n";
  Open(path);
  auto column = [&] {
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    return index + 1;
  };
  editor->setCursorPosition(1, 0);
  QTest::keyClicks(editor, "SEG1");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(column(), 10);
  QTest::keyClicks(editor, "SEGM");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(column(), 16);
  QTest::keyClicks(editor, "NAME=A");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(column(), 72);
  QTest::keyClicks(editor, "X");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(column(), 73) << "past the mark there is no field";
  EXPECT_EQ(view->GetSourceDocument()->Text().Line(1),
            "SEG1     SEGM  NAME=A" + std::string(50, ' ') + "X");
  EXPECT_EQ(editor->text().toStdString(), Text());
  QTest::keyClick(editor, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(column(), 72);
  QTest::keyClick(editor, Qt::Key_Backtab);
  EXPECT_EQ(column(), 16);
  QTest::keyClick(editor, Qt::Key_Backtab);
  QTest::keyClick(editor, Qt::Key_Backtab);
  EXPECT_EQ(column(), 1);
  EXPECT_TRUE(editor->hasFocus()) << "Tab stays in the editor";

  // Over a longer line Tab only moves.
  editor->setCursorPosition(2, 2);
  const std::string before = Text();
  QTest::keyClick(editor, Qt::Key_Tab);
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(column(), 16);
  EXPECT_EQ(Text(), before);
}

// The window's findings as it is typed come from imsls, as other editors' do: a PSB beside
// its DBD shows PSBVERIFY's KEYLEN finding on the PCB card, and typing the right length
// takes it away.
TEST_F(SourceWindow, ImslsFindingsShowAsYouTypeAndGoWhenMended) {
  std::ofstream(TestDir() + "/LSPDB.dbd") << "         DBD   NAME=LSPDB,ACCESS=(HIDAM,OSAM)\n"
                                            "         SEGM  NAME=PART,PARENT=0,BYTES=50\n"
                                            "         FIELD NAME=(PARTNO,SEQ,U),BYTES=10,START=1\n"
                                            "         SEGM  NAME=STOCK,PARENT=PART,BYTES=20\n"
                                            "         FIELD NAME=(LOC,SEQ,U),BYTES=6,START=1\n"
                                            "         DBDGEN\n";
  const std::string psb = TestDir() + "/LSPPSB.psb";
  std::ofstream(psb) << "         PCB   TYPE=DB,DBDNAME=LSPDB,PROCOPT=G,KEYLEN=10\n"
                        "         SENSEG NAME=PART,PARENT=0\n"
                        "         SENSEG NAME=STOCK,PARENT=PART\n"
                        "         PSBGEN PSBNAME=LSPPSB,LANG=COBOL\n";
  Open(psb);
  // The server answers in its own time: the test waits for what the person would see.
  auto waitFor = [](const std::function<bool()>& seen) {
    for (int i = 0; i < 1000 && !seen(); ++i) SpinEvents(20);
    return seen();
  };
  ASSERT_TRUE(waitFor([&] { return editor->annotation(0).contains(QStringLiteral("KEYLEN 10 is shorter")); }))
      << editor->annotation(0).toStdString();
  EXPECT_EQ(editor->markersAtLine(0) & (1 << SourceEditor::kErrorMarker), 1 << SourceEditor::kErrorMarker);
  // The person puts the caret after KEYLEN=10, rubs out the 0 and types 6.
  editor->setCursorPosition(0, 56);
  SpinEvents();
  QTest::keyClick(editor, Qt::Key_Backspace);
  QTest::keyClicks(editor, "6");
  ASSERT_TRUE(waitFor([&] { return editor->annotation(0).isEmpty(); })) << editor->annotation(0).toStdString();
  EXPECT_EQ(editor->markersAtLine(0), 0u);
  EXPECT_NE(Text().find("KEYLEN=16"), std::string::npos);

  // The context menu's Outline is the PSB's hierarchy; choosing STOCK goes to its card.
  QStringList outline;
  bool chosen = false;
  // The outline comes a moment after the findings: the menu is opened until it has one.
  for (int tries = 0; tries < 200 && !chosen; ++tries) {
    outline.clear();
    WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      for (QAction* a : menu->actions())
        if (a->menu() && a->text() == QStringLiteral("&Outline"))
          for (QAction* item : a->menu()->actions()) {
            outline << item->text();
            if (item->text().trimmed() == QStringLiteral("STOCK")) {
              item->trigger();
              chosen = true;
            }
          }
      menu->close();
    });
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(40, 10), editor->viewport()->mapToGlobal(QPoint(40, 10)));
    QApplication::sendEvent(editor->viewport(), &request);
    SpinEvents(20);
  }
  ASSERT_TRUE(chosen) << outline.join(QLatin1Char('|')).toStdString();
  int line = -1, index = -1;
  editor->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(outline.size(), 4) << outline.join(QLatin1Char('|')).toStdString();  // LSPPSB, the PCB, PART, STOCK
}
