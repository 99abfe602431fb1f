// MfsPreviewTest.cpp - the screen beside an MFS source in the desktop window: what each format's
// 3270 shows (fields, attributes, cursor, PF keys, the device's size), following the keys typed
// into the source, keeping the last good screen while the source has an error, and its PNG and
// SVG exports through the file dialog.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QTreeView>

#include "DesktopSession.h"
#include "MfsPreview.h"
#include "QtTestSupport.h"
#include "ScreenView.h"
#include "SourceEditor.h"
#include "SourceView.h"

namespace {
const char* const kSource =
    "PREVF    FMT\n"
    "         DEV   TYPE=(3270,2),FEAT=IGNORE,PFK=(PFKIN,1='DIS',3='END')\n"
    "         DIV   TYPE=INOUT\n"
    "         DPAGE CURSOR=((3,12))\n"
    "         DFLD  'NAME:',POS=(2,2)\n"
    "NAME     DFLD  POS=(2,12),LTH=8\n"
    "EXTN     DFLD  POS=(3,12),LTH=5,ATTR=NUM\n"
    "TITLE    DFLD  POS=(1,30),LTH=6,ATTR=(PROT,HI)\n"
    "PASS     DFLD  POS=(4,12),LTH=4,ATTR=NODISP\n"
    "FLAG     DFLD  POS=(5,12),LTH=2,ATTR=MOD\n"
    "         FMTEND\n"
    "SMALLF   FMT\n"
    "         DEV   TYPE=(3270,1)\n"
    "         DIV   TYPE=INOUT\n"
    "         DPAGE\n"
    "         DFLD  'SMALL',POS=(1,2)\n"
    "         FMTEND\n"
    "TALLF    FMT\n"
    "         DEV   TYPE=3270-A3\n"
    "         DIV   TYPE=INOUT\n"
    "         DPAGE\n"
    "         DFLD  'BOTTOM',POS=(30,2)\n"
    "         FMTEND\n"
    "         END\n";

// The source's window, once its editor and its preview show.
struct PreviewWindow {
  explicit PreviewWindow(DesktopSession& session, const std::string& path) {
    EXPECT_NE(session.app.OpenSource(path), nullptr);
    SpinEvents();
    CMDIChildWnd* frame = session.app.MainFrame()->MDIGetActive();
    view = frame ? dynamic_cast<SourceView*>(frame->GetActiveView()) : nullptr;
    editor = view ? dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view)) : nullptr;
    preview = editor ? editor->Preview() : nullptr;
  }
  SourceView* view = nullptr;
  SourceEditor* editor = nullptr;
  MfsPreview* preview = nullptr;
};

// The person types `path` into the save dialog that `click` opens, and saves.
void SaveThroughTheDialog(QPushButton* button, const std::string& path) {
  bool named = false;
  WhenReady([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
            [&] {
              auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
              auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
              if (!name) return;
              name->setText(QString::fromStdString(path));
              named = true;
              QTimer::singleShot(0, dialog, [dialog] { QMetaObject::invokeMethod(dialog, "accept"); });
            });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return named && !QApplication::activeModalWidget(); }));
}

QPushButton* ButtonOf(QWidget* in, const char* text) {
  for (QPushButton* b : in->findChildren<QPushButton*>())
    if (b->text() == QString::fromLatin1(text)) return b;
  return nullptr;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(MfsPreview, ShowsTheFormatsScreenAndFollowsTheEditor) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/preview";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/PREVIEW.mfs") << kSource;
  // The system definition beside the source gives 3270-A3 its size.
  std::ofstream(dir + "/STAGE1.asm") << "         TYPE  UNITYPE=SLUTYPE2,TYPE=3270-A3,SIZE=(32,80)\n";
  DesktopSession session(app);
  PreviewWindow w(session, dir + "/PREVIEW.mfs");
  ASSERT_TRUE(w.editor && w.preview);
  ASSERT_TRUE(WaitFor([&] { return w.preview->Pages()->count() == 3; }));
  ScreenView* screen = w.preview->View();
  EXPECT_TRUE(w.preview->isVisible());
  EXPECT_GE(w.preview->geometry().left(), w.editor->viewport()->geometry().right()) << "beside the text, not over it";
  EXPECT_EQ(w.preview->Problem(), QString());

  const auto text = screen->Shown().Text();
  const auto attributes = screen->Shown().AttributeMap();
  ASSERT_EQ(text.size(), 24u);
  EXPECT_EQ(text[1].substr(0, 20), " NAME:              ");
  EXPECT_EQ(attributes[0].substr(28, 8), "@pppppp.");
  EXPECT_EQ(attributes[1].substr(0, 20), "@PPPPP....@UUUUUUUU.");
  EXPECT_EQ(attributes[2].substr(10, 7), "@NNNNN.");
  EXPECT_EQ(attributes[3].substr(10, 6), "@DDDD.");
  EXPECT_EQ(attributes[4].substr(10, 4), "*UU.") << "ATTR=MOD presets the modified flag";
  EXPECT_EQ(w.preview->Keys(), QStringLiteral("Cursor at 3,12. PF keys (into PFKIN): PF1=DIS PF3=END"));

  // The pointer over a field names it and its attributes.
  QTest::mouseMove(screen, screen->PositionRect(3, 14).center());
  EXPECT_TRUE(WaitFor([&] { return w.preview->FieldInfo() == QStringLiteral("EXTN at 3,12, length 5: unprotected, numeric"); }))
      << w.preview->FieldInfo().toStdString();
  QTest::mouseMove(screen, screen->PositionRect(1, 31).center());
  EXPECT_TRUE(WaitFor([&] { return w.preview->FieldInfo().endsWith(QStringLiteral("protected, high intensity")); }));

  // A field typed into the source shows a moment later.
  w.editor->setFocus();
  QTest::keyClick(w.editor, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 9; ++i) QTest::keyClick(w.editor, Qt::Key_Down);
  QTest::keyClick(w.editor, Qt::Key_End);
  QTest::keyClick(w.editor, Qt::Key_Return);
  QTest::keyClicks(w.editor, "         DFLD  'HELLO',POS=(7,2)");
  ASSERT_TRUE(WaitFor([&] { return screen->Shown().Text()[6].substr(0, 7) == " HELLO "; })) << w.view->GetSourceDocument()->Text().Text();

  // A field that does not fit: the error is said and the last good screen stays.
  QTest::keyClick(w.editor, Qt::Key_Return);
  QTest::keyClicks(w.editor, "         DFLD  'OUTSIDE',POS=(25,2)");
  ASSERT_TRUE(WaitFor([&] { return w.preview->Problem().startsWith(QStringLiteral("line 12: DFLD does not fit")); }))
      << w.preview->Problem().toStdString();
  EXPECT_EQ(screen->Shown().Text()[6].substr(0, 7), " HELLO ");
  EXPECT_EQ(w.preview->Pages()->count(), 3);
  // Mended, the error goes.
  QTest::keyClick(w.editor, Qt::Key_Home);
  QTest::keyClick(w.editor, Qt::Key_End, Qt::ShiftModifier);
  QTest::keyClick(w.editor, Qt::Key_Delete);
  EXPECT_TRUE(WaitFor([&] { return w.preview->Problem().isEmpty(); })) << w.preview->Problem().toStdString();

  // PNG and SVG of the screen shown, through the file dialog: the PNG at the screen's size,
  // the SVG the screen model's own.
  const std::string png = TestDir() + "/PREVF.png", svg = TestDir() + "/PREVF.svg";
  SaveThroughTheDialog(ButtonOf(w.preview, "PNG..."), png);
  SaveThroughTheDialog(ButtonOf(w.preview, "SVG..."), svg);
  QImage picture(QString::fromStdString(png));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(80 * imsrt::mfs::Screen::kCellWidth, 24 * imsrt::mfs::Screen::kCellHeight));
  EXPECT_EQ(Slurp(svg), screen->Shown().Svg());
  EXPECT_NE(Slurp(svg).find(">HELLO</text>"), std::string::npos);

  // The other formats by their devices' sizes: (3270,1) 12x40, 3270-A3 as the stage 1 deck says.
  QComboBox* pages = w.preview->Pages();
  const struct {
    int index, lines, columns;
  } others[] = {{1, 12, 40}, {2, 32, 80}};
  for (const auto& other : others) {
    QTest::mouseClick(pages, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return pages->view()->isVisible(); }));
    QTest::keyClick(pages->view(), Qt::Key_Down);
    QTest::keyClick(pages->view(), Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return pages->currentIndex() == other.index; }));
    EXPECT_EQ(screen->Shown().lines(), other.lines);
    EXPECT_EQ(screen->Shown().columns(), other.columns);
  }
  EXPECT_EQ(screen->Shown().Text()[29].substr(0, 8), " BOTTOM ");

  // The caret: within the part of the source it was in, the person's choice stays; into
  // another format's statements, that format shows.
  w.editor->setFocus();
  QTest::keyClick(w.editor, Qt::Key_Up);
  EXPECT_EQ(pages->currentIndex(), 2);
  for (int i = 0; i < 3; ++i) QTest::keyClick(w.editor, Qt::Key_Down);
  EXPECT_TRUE(WaitFor([&] { return pages->currentIndex() == 1; })) << "the caret is on SMALLF's FMT";
  for (int i = 0; i < 6; ++i) QTest::keyClick(w.editor, Qt::Key_Down);
  EXPECT_TRUE(WaitFor([&] { return pages->currentIndex() == 2; })) << "the caret is on TALLF's FMT";

  w.view->GetSourceDocument()->Text().SetSavePoint();
  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
}

// A generated format in the location's list: a double click opens the source that defines it,
// the caret on its MSG statement and the screen of its format beside it.
TEST(MfsPreview, AGeneratedFormatOpensItsSourceBesideItsScreen) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/preview-catalog";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(IMSIDE_TEST_SAMPLES "/phonebook/PHONEMFS.mfs", dir + "/PHONEMFS.mfs");
  ASSERT_NE(RunImscat({"gen", "--location", dir, dir + "/PHONEMFS.mfs"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  QTreeView* list = session.OpenCategory(dir + ".imsl", "MFS Gens", 2);  // PHONECO, PHONEO
  ASSERT_NE(list, nullptr);
  QModelIndex phoneo;
  for (int r = 0; r < list->model()->rowCount(); ++r)
    if (list->model()->index(r, 0).data().toString() == QStringLiteral("PHONEO")) phoneo = list->model()->index(r, 0);
  ASSERT_TRUE(phoneo.isValid());
  const QPoint row = list->visualRect(phoneo).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  SourceEditor* editor = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    CMDIChildWnd* frame = app.MainFrame()->MDIGetActive();
    auto* view = frame ? dynamic_cast<SourceView*>(frame->GetActiveView()) : nullptr;
    editor = view ? dynamic_cast<SourceEditor*>(session.mirror.WidgetFor(view)) : nullptr;
    return editor && editor->Preview();
  }));
  EXPECT_EQ(editor->View()->GetSourceDocument()->GetPathName().str(), dir + "/PHONEMFS.mfs");
  int line = 0, index = 0;
  editor->getCursorPosition(&line, &index);
  EXPECT_EQ(editor->text(line).left(14), QStringLiteral("PHONEO   MSG  "));
  EXPECT_TRUE(editor->Preview()->Pages()->currentText().startsWith(QStringLiteral("PHONEF "))) << editor->Preview()->Pages()->currentText().toStdString();
  EXPECT_EQ(editor->Preview()->View()->Shown().Text()[1].substr(29, 10), "PHONE BOOK");
  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
}

// 3270-An away from its deck: a source outside the location takes the size the open location's
// stage 1 deck gives, and a size no deck gives from the settings' [MFS] DeviceSizes.
TEST(MfsPreview, A3270AnSizeComesFromTheLocationsDeckThenTheSettings) {
  HostApp& app = TestHost();
  const std::string location = TestDir() + "/preview-location", elsewhere = TestDir() + "/preview-elsewhere";
  std::filesystem::create_directories(location);
  std::filesystem::create_directories(elsewhere);
  ASSERT_NE(RunImscat({"gen", "--location", location, IMSIDE_TEST_SAMPLES "/phonebook/PHONEMFS.mfs"}), "");
  std::ofstream(location + "/STAGE1.asm") << "         TYPE  UNITYPE=SLUTYPE2,TYPE=3270-A4,SIZE=(27,132)\n";
  std::ofstream(location + ".imsl") << location << "\n";
  std::ofstream(elsewhere + "/WIDE.mfs") << "WIDEF    FMT\n         DEV   TYPE=3270-A4\n         DIV   TYPE=INOUT\n         DPAGE\n"
                                            "         DFLD  'W',POS=(27,130)\n         FMTEND\n"
                                            "TALLF    FMT\n         DEV   TYPE=3270-A5\n         DIV   TYPE=INOUT\n         DPAGE\n"
                                            "         DFLD  'T',POS=(43,2)\n         FMTEND\n         END\n";
  app.WriteProfileString("MFS", "DeviceSizes", "3270-A5=43x80");
  struct Restore {
    HostApp& app;
    ~Restore() { app.WriteProfileString("MFS", "DeviceSizes", ""); }
  } restore{app};
  DesktopSession session(app);
  ASSERT_NE(session.Open(location + ".imsl"), nullptr);
  PreviewWindow w(session, elsewhere + "/WIDE.mfs");
  ASSERT_TRUE(w.preview);
  EXPECT_EQ(w.preview->Problem(), QString());
  ASSERT_EQ(w.preview->Pages()->count(), 2);
  EXPECT_EQ(w.preview->Pages()->itemText(0), QStringLiteral("WIDEF (3270-A4, 27x132)"));
  EXPECT_EQ(w.preview->Pages()->itemText(1), QStringLiteral("TALLF (3270-A5, 43x80)"));
  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
}
