// FindBarTest.cpp - Find and Replace in the bar below the source editor, as a person uses it:
// Ctrl+F and typing find as they go, Enter and Shift+Enter step, Escape closes; Ctrl+H
// replaces one match or all.
// SPDX-License-Identifier: Apache-2.0
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "DesktopSession.h"
#include "FindBar.h"
#include "QtTestSupport.h"
#include "SourceEditor.h"
#include "SourceView.h"

namespace {
const char kCards[] = "PAYDBD   DBD   NAME=PAYDBD,ACCESS=HISAM\n"
                      "         SEGM  NAME=PAYSEG,BYTES=20\n"
                      "         FIELD NAME=PAYKEY,BYTES=8,START=1\n"
                      "         DBDGEN\n";

struct SourceSession {
  explicit SourceSession(const std::string& name) : session(TestHost()) {
    std::string path = TestDir() + "/" + name;
    std::ofstream(path) << kCards;
    if (!session.app.OpenSource(path)) return;
    SpinEvents();
    view = dynamic_cast<SourceView*>(session.app.MainFrame()->MDIGetActive()->GetActiveView());
    editor = view ? dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view)) : nullptr;
    if (!editor) return;
    editor->setFocus();
    editor->setCursorPosition(0, 0);
    SpinEvents();
  }
  ~SourceSession() {
    if (view) view->GetSourceDocument()->Text().SetSavePoint();
  }
  std::string Selected() const { return view->SelectedText(); }
  int SelectedLine() const { return view->CaretLine(); }

  DesktopSession session;
  SourceView* view = nullptr;
  SourceEditor* editor = nullptr;
};
}  // namespace

TEST(FindBar, FindsAsThePersonTypesStepsWithEnterAndClosesWithEscape) {
  SourceSession s("FINDBAR.dbd");
  ASSERT_NE(s.editor, nullptr);
  QTest::keyClick(s.editor, Qt::Key_F, Qt::ControlModifier);
  FindBar* bar = s.editor->Finder();
  ASSERT_TRUE(WaitFor([&] { return bar->isVisible(); }));
  EXPECT_TRUE(s.session.frontEnd.ModalWindows().empty()) << "no dialog";
  EXPECT_EQ(QApplication::focusWidget(), bar->FindField());
  // Below the text, across it, and the text does not run under it.
  EXPECT_GE(bar->geometry().top(), s.editor->viewport()->geometry().bottom());
  EXPECT_EQ(bar->width(), s.editor->viewport()->width());
  EXPECT_FALSE(bar->ReplaceField()->isVisible());

  QLineEdit* field = bar->FindField();
  struct Key {
    const char* typed;          // typed into the field, or "" for the key below
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* selected;
    int line;
  } steps[] = {
      {"P", 0, {}, "P", 0},
      {"AYK", 0, {}, "PAYK", 2},  // each key refines the same search
      {"", Qt::Key_Backspace, {}, "PAY", 0},
      {"", Qt::Key_Return, {}, "PAY", 0},  // the second PAY of the first card
      {"", Qt::Key_Return, {}, "PAY", 1},
      {"", Qt::Key_Return, Qt::ShiftModifier, "PAY", 0},
  };
  for (const Key& k : steps) {
    if (*k.typed) QTest::keyClicks(field, k.typed);
    else QTest::keyClick(field, static_cast<Qt::Key>(k.key), k.modifiers);
    EXPECT_EQ(s.Selected(), k.selected) << field->text().toStdString();
    EXPECT_EQ(s.SelectedLine(), k.line) << field->text().toStdString();
  }
  EXPECT_EQ(s.view->Anchor(), 20u) << "NAME=PAYDBD on the first card";

  QTest::keyClicks(field, "ZZ");
  EXPECT_EQ(bar->Message(), QStringLiteral("Not found"));
  QTest::keyClick(field, Qt::Key_Backspace);
  QTest::keyClick(field, Qt::Key_Backspace);
  EXPECT_EQ(bar->Message(), QString());

  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), s.editor);
  EXPECT_EQ(s.Selected(), "PAY") << "the match stays selected";
  QTest::keyClick(s.editor, Qt::Key_F3);  // the search goes on from the keyboard
  EXPECT_EQ(s.SelectedLine(), 1);

  // Edit > Find... opens the same bar.
  for (QAction* top : s.session.window.menuBar()->actions())
    if (top->menu() && top->text() == QStringLiteral("&Edit")) {
      emit top->menu()->aboutToShow();
      for (QAction* a : top->menu()->actions())
        if (a->text() == QStringLiteral("&Find...")) emit top->menu()->triggered(a);
    }
  EXPECT_TRUE(WaitFor([&] { return bar->isVisible(); }));
  EXPECT_TRUE(s.session.frontEnd.ModalWindows().empty());
  EXPECT_EQ(field->selectedText(), QStringLiteral("PAY")) << "the selection is what is looked for";
}

TEST(FindBar, ReplacesOneMatchWithEnterOrAllWithTheButton) {
  SourceSession s("REPLACEBAR.dbd");
  ASSERT_NE(s.editor, nullptr);
  QTest::keyClick(s.editor, Qt::Key_H, Qt::ControlModifier);
  FindBar* bar = s.editor->Finder();
  ASSERT_TRUE(WaitFor([&] { return bar->isVisible() && bar->ReplaceField()->isVisible(); }));
  QTest::keyClicks(bar->FindField(), "BYTES=");
  bar->ReplaceField()->setFocus();
  QTest::keyClicks(bar->ReplaceField(), "LEN=");
  QTest::keyClick(bar->ReplaceField(), Qt::Key_Return);  // the match found is replaced, the next one found
  const std::string& text = s.view->GetSourceDocument()->Text().Text();
  EXPECT_NE(text.find("NAME=PAYSEG,LEN=20"), std::string::npos) << text;
  EXPECT_NE(text.find("NAME=PAYKEY,BYTES=8"), std::string::npos) << text;
  EXPECT_EQ(s.SelectedLine(), 2);

  QTest::keyClick(bar->ReplaceField(), Qt::Key_Z, Qt::ControlModifier);  // the field's own undo
  EXPECT_EQ(bar->ReplaceField()->text(), QString());
  QTest::keyClicks(bar->ReplaceField(), "L=");
  QPushButton* all = nullptr;
  for (QPushButton* b : bar->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Replace &All")) all = b;
  ASSERT_NE(all, nullptr);
  QTest::mouseClick(all, Qt::LeftButton, {}, all->rect().center());
  EXPECT_EQ(bar->Message(), QStringLiteral("Replaced 1"));
  EXPECT_NE(text.find("NAME=PAYKEY,L=8"), std::string::npos) << text;
  EXPECT_EQ(text.find("BYTES="), std::string::npos) << text;
  EXPECT_TRUE(s.view->GetSourceDocument()->IsModified());
}
