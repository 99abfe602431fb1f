// DiskChangeTest.cpp - a source changed on disk by someone else while its editor is open: an
// unmodified editor takes the new text, a modified one asks before it saves over it, and a
// save through a symbolic link writes the link's target.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "SourceEditor.h"
#include "SourceView.h"

namespace {
// Another program's save: a new file renamed over the old one, as editors and generators do.
void WriteOutside(const std::string& path, const std::string& text) {
  std::string temp = path + ".other";
  std::ofstream(temp) << text;
  std::filesystem::rename(temp, path);
}

const char kMine[] = "MINE     DBD   NAME=MINE\n";
const char kTheirs[] = "THEIRS   DBD   NAME=THEIRS\n";

struct OpenSource {
  OpenSource(DesktopSession& session, const std::string& path) {
    if (!session.app.OpenSource(path)) return;
    SpinEvents();
    CMDIChildWnd* frame = session.app.MainFrame()->MDIGetActive();
    view = frame ? dynamic_cast<SourceView*>(frame->GetActiveView()) : nullptr;
    editor = view ? dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view)) : nullptr;
    if (editor) editor->setFocus();
  }
  SourceDocument* Doc() const { return view->GetSourceDocument(); }
  SourceView* view = nullptr;
  SourceEditor* editor = nullptr;
};

// Clicks the button titled `title` of the next model dialog once it shows; its title goes to
// `caption`.
void ClickInNextDialog(DesktopSession& session, const QString& title, QString* caption) {
  WhenReady([&session] { return !session.frontEnd.ModalWindows().empty(); },
            [&session, title, caption] {
              QWidget* top = session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back());
              *caption = top->windowTitle();
              for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->text() == title) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            });
}
}  // namespace

TEST(DiskChange, AnUnmodifiedEditorTakesWhatIsOnDisk) {
  DesktopSession session(TestHost());
  std::string path = TestDir() + "/OUTSIDE.dbd";
  std::ofstream(path) << kMine;
  OpenSource source(session, path);
  ASSERT_NE(source.editor, nullptr);
  // Replaced by another program, then written in place: both are seen.
  WriteOutside(path, kTheirs);
  EXPECT_TRUE(WaitFor([&] { return source.editor->text().toStdString() == kTheirs; }));
  std::ofstream(path, std::ios::app) << "         DBDGEN\n";
  EXPECT_TRUE(WaitFor([&] { return source.editor->text().toStdString() == std::string(kTheirs) + "         DBDGEN\n"; }));
  EXPECT_FALSE(source.Doc()->IsModified());
  EXPECT_EQ(source.Doc()->GetTitle(), "OUTSIDE.dbd");
  source.Doc()->Text().SetSavePoint();
}

TEST(DiskChange, AModifiedEditorAsksBeforeItsSaveOverwritesANewerFile) {
  struct Case {
    const char* button;
    bool removed;           // the file was removed rather than changed
    const char* onDisk;     // after Ctrl+S, "" for no file
    bool stillModified;
    bool compareOpens;
  } cases[] = {
      {"&Keep Mine", false, "X" "MINE     DBD   NAME=MINE\n", false, false},
      {"&Take Theirs", false, kTheirs, false, false},
      {"C&ompare", false, kTheirs, true, true},
      {"Cancel", false, kTheirs, true, false},
      {"&Keep Mine", true, "X" "MINE     DBD   NAME=MINE\n", false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string what = std::string(c.button) + (c.removed ? ", file removed" : "");
    DesktopSession session(TestHost());
    std::string path = TestDir() + "/KEEP" + std::to_string(++n) + ".dbd";
    std::ofstream(path) << kMine;
    OpenSource source(session, path);
    ASSERT_NE(source.editor, nullptr) << what;
    source.editor->setCursorPosition(0, 0);
    QTest::keyClicks(source.editor, "X");
    if (c.removed) std::filesystem::remove(path);
    else WriteOutside(path, kTheirs);
    SpinEvents(200);
    EXPECT_EQ(source.editor->text().toStdString(), std::string("X") + kMine) << what << ": the person's text stays";

    QString caption;
    ClickInNextDialog(session, QString::fromUtf8(c.button), &caption);
    QTest::keyClick(source.editor, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return session.frontEnd.ModalWindows().empty() && !caption.isEmpty(); })) << what;
    EXPECT_EQ(caption.toStdString(), "Changed on Disk") << what;
    EXPECT_EQ(std::filesystem::exists(path) ? ReadFile(path) : std::string(), c.onDisk) << what;
    EXPECT_EQ(source.Doc()->IsModified(), c.stillModified) << what;
    if (std::string(c.button) == "&Take Theirs") {
      EXPECT_EQ(source.editor->text().toStdString(), kTheirs);
    }
    bool compared = false;
    for (CMDIChildWnd* child : session.app.MainFrame()->GetChildFrames())
      if (auto* doc = child->GetActiveDocument(); doc && doc->GetTitle() == CString("KEEP" + std::to_string(n) + ".dbd (on disk)"))
        compared = true;
    EXPECT_EQ(compared, c.compareOpens) << what;
    source.Doc()->Text().SetSavePoint();
  }
}

TEST(DiskChange, ASaveThroughASymbolicLinkWritesItsTarget) {
  DesktopSession session(TestHost());
  std::string dir = TestDir() + "/linked";
  std::filesystem::create_directories(dir + "/real");
  std::ofstream(dir + "/real/PAY.dbd") << kMine;
  std::filesystem::create_symlink("real/PAY.dbd", dir + "/PAY.dbd");
  OpenSource source(session, dir + "/PAY.dbd");
  ASSERT_NE(source.editor, nullptr);
  source.editor->setCursorPosition(0, 0);
  QTest::keyClicks(source.editor, "X");
  QTest::keyClick(source.editor, Qt::Key_S, Qt::ControlModifier);
  SpinEvents();
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/PAY.dbd")) << "the link stays a link";
  EXPECT_EQ(ReadFile(dir + "/real/PAY.dbd"), std::string("X") + kMine);
  EXPECT_FALSE(source.Doc()->IsModified());
  // The save is no change from outside: the next one asks nothing.
  QTest::keyClicks(source.editor, "Y");
  QTest::keyClick(source.editor, Qt::Key_S, Qt::ControlModifier);
  SpinEvents();
  EXPECT_TRUE(session.frontEnd.ModalWindows().empty());
  EXPECT_EQ(ReadFile(dir + "/real/PAY.dbd"), std::string("XY") + kMine);
}
