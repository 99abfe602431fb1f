// imsutil_window_test.cpp - the database utility window on Qt's offscreen platform, used as
// a person uses it: a click on a database, the segment tree opened with the keyboard, a
// segment's bytes, and zero load and load from the menu's keys, checked on the database.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/imsrt/db/database.h"
#include "platform/imsrt/gen/catalog_writer.h"
#include "platform/imsrt/gen/generators.h"
#include "platform/imsrt/imsutil/database_utility.h"
#include "platform/imsrt/imsutilwin/segment_tree_model.h"
#include "platform/imsrt/imsutilwin/utility_window.h"
#include "temp_dir.h"

namespace {

using imsrt::imsutilwin::UtilityWindow;

class ImsutilWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    location = temp.Sub("loc1");
    setenv("IMSLIB", location.c_str(), 1);
    unsetenv("IMSDAT");
    imsrt::store::Error error;
    auto loc = imsrt::store::Location::Open(location, imsrt::store::Location::Mode::Write, true, &error);
    ASSERT_TRUE(loc) << error.message;
    for (const char* source : {"SHOPDB.dbd", "SHOPPSB.psb"}) {
      auto result = imsrt::gen::GenerateFile(std::string(FIXTURES) + "/" + source, {});
      ASSERT_TRUE(imsrt::gen::StoreObjects(*loc, result, &error)) << error.message;
    }
    std::FILE* quiet = std::fopen("/dev/null", "w");
    imsrt::imsutil::DatabaseUtility utility(quiet, quiet);
    ASSERT_EQ(utility.ZeroLoad("SHOPDB", 0, false), 0);
    ASSERT_EQ(utility.Load("SHOPDB", std::string(FIXTURES) + "/shop.unl", 0, false), 0);
    std::fclose(quiet);
  }

  // Segments stored on disk now, by segment type.
  std::vector<long long> Stored() {
    std::string error;
    auto found = imsrt::imsutil::FindDbd("SHOPDB", 1, &error);
    auto db = imsrt::db::Database::Open(location, found->dbd, imsrt::db::Database::Mode::Read, &error);
    return db ? db->CountBySegment(&error) : std::vector<long long>();
  }

  static void Click(QTreeView* view, const QModelIndex& index) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
  }

  TempDir temp;
  std::string location;
};

TEST_F(ImsutilWindowTest, DatabaseSegmentsOpenAsTheyAreExpandedAndShowTheirBytes) {
  UtilityWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget* databases = window.Databases();
  ASSERT_EQ(databases->topLevelItemCount(), 1);
  QTreeWidgetItem* shop = databases->topLevelItem(0);
  EXPECT_EQ(shop->text(0), "SHOPDB");
  EXPECT_EQ(shop->text(3), "loaded");
  EXPECT_EQ(shop->text(4), "6");
  QTest::mouseClick(databases->viewport(), Qt::LeftButton, {}, databases->visualItemRect(shop).center());

  QTreeView* segments = window.Segments();
  auto* model = window.Model();
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->SegmentsRead(), 2) << "only the roots are read until one is opened";
  const QModelIndex alice = model->index(0, 0);
  EXPECT_EQ(model->data(model->index(0, 1)).toString(), "C00001");

  Click(segments, alice);
  segments->setFocus();
  QTest::keyClick(segments, Qt::Key_Right);
  ASSERT_TRUE(segments->isExpanded(alice));
  ASSERT_EQ(model->rowCount(alice), 2);
  EXPECT_EQ(model->data(model->index(0, 0, alice)).toString(), "ORDER");
  EXPECT_EQ(model->data(model->index(1, 0, alice)).toString(), "NOTE");
  EXPECT_EQ(model->SegmentsRead(), 4);

  const QModelIndex order = model->index(0, 0, alice);
  Click(segments, order);
  QTest::keyClick(segments, Qt::Key_Right);
  ASSERT_EQ(model->rowCount(order), 2);
  QTest::keyClick(segments, Qt::Key_Down);
  const QString bytes = window.Bytes()->toPlainText();
  EXPECT_TRUE(bytes.startsWith("ITEM  12 bytes\nconcatenated key: C0000100000001" "0001\n")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("..0001QTY1ab")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains("0000  00 0C 30 30 30 31 51 54  59 31 61 62")) << bytes.toStdString();
}

TEST_F(ImsutilWindowTest, ZeroLoadAndLoadFromTheMenuKeysChangeTheDatabase) {
  UtilityWindow window;
  std::vector<QString> questions, told;
  bool answer = false;
  window.Ask = [&](const QString& q) {
    questions.push_back(q);
    return answer;
  };
  window.Tell = [&](const QString& text, bool) { told.push_back(text); };
  window.ChooseFile = [&](bool) { return QString(FIXTURES) + "/shop.unl"; };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget* databases = window.Databases();
  QTest::mouseClick(databases->viewport(), Qt::LeftButton, {}, databases->visualItemRect(databases->topLevelItem(0)).center());

  // Ctrl+Z, the undo key elsewhere, empties nothing here.
  QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(questions.empty());
  // Zero load (Ctrl+0) asks before it replaces; No keeps the data.
  QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Database SHOPDB exists with 6 segment(s). Replace it with an empty one?");
  EXPECT_EQ(Stored(), (std::vector<long long>{2, 1, 2, 1}));
  answer = true;
  QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(Stored(), (std::vector<long long>{0, 0, 0, 0}));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains("database SHOPDB zero-loaded in location 1")) << told[0].toStdString();
  EXPECT_EQ(databases->topLevelItem(0)->text(3), "empty");

  QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(Stored(), (std::vector<long long>{2, 1, 2, 1}));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].contains("6 segment(s)")) << told[1].toStdString();
  EXPECT_EQ(databases->topLevelItem(0)->text(3), "loaded");
  ASSERT_NE(window.Model(), nullptr);
  EXPECT_EQ(window.Model()->rowCount(), 2) << "the tree shows the database as it is now";
}

// Unload writes the database as the command-line utility does; Check tells what it found.
TEST_F(ImsutilWindowTest, UnloadAndCheckFromTheMenuKeys) {
  UtilityWindow window;
  std::vector<QString> told;
  window.Tell = [&](const QString& text, bool) { told.push_back(text); };
  const QString unload = QString::fromStdString(location) + "/again.unl";
  window.ChooseFile = [&](bool save) { return save ? unload : QString(); };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget* databases = window.Databases();
  QTest::mouseClick(databases->viewport(), Qt::LeftButton, {}, databases->visualItemRect(databases->topLevelItem(0)).center());

  QTest::keyClick(&window, Qt::Key_U, Qt::ControlModifier);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains("unloaded to")) << told[0].toStdString();
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string byUtility = location + "/utility.unl";
  std::FILE* quiet = std::fopen("/dev/null", "w");
  imsrt::imsutil::DatabaseUtility utility(quiet, quiet);
  ASSERT_EQ(utility.Unload("SHOPDB", byUtility, 0), 0);
  std::fclose(quiet);
  const std::string written = read(unload.toStdString());
  EXPECT_EQ(written, read(byUtility));
  EXPECT_NE(written.find("END SEGMENTS=6\n"), std::string::npos) << written;

  QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[1].contains("6 segment(s) checked, no problems")) << told[1].toStdString();
}

TEST_F(ImsutilWindowTest, TheListOfDatabasesShowsEveryColumnWhole) {
  UtilityWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget* databases = window.Databases();
  QHeaderView* header = databases->header();
  QFontMetrics metrics(databases->font());
  for (int c = 0; c < databases->columnCount(); ++c) {
    int needed = QFontMetrics(header->font()).horizontalAdvance(databases->headerItem()->text(c));
    for (int row = 0; row < databases->topLevelItemCount(); ++row)
      needed = std::max(needed, metrics.horizontalAdvance(databases->topLevelItem(row)->text(c)));
    EXPECT_GE(header->sectionSize(c), needed) << "column " << c << " cuts its text";
    EXPECT_LE(header->sectionPosition(c) + header->sectionSize(c), databases->viewport()->width())
        << "column " << c << " is out of sight";
  }
  EXPECT_GE(window.Segments()->width(), window.width() / 2) << "the segments and their bytes keep most of the window";
}

TEST_F(ImsutilWindowTest, EnterOnTheQuestionOfAZeroLoadKeepsTheData) {
  UtilityWindow window;
  std::vector<QString> told;
  window.Tell = [&](const QString& text, bool) { told.push_back(text); };
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget* databases = window.Databases();
  QTest::mouseClick(databases->viewport(), Qt::LeftButton, {}, databases->visualItemRect(databases->topLevelItem(0)).center());

  // The question as the window asks it; the person answers it with the key in `answer`.
  auto zeroLoadAnswering = [&](Qt::Key answer) {
    bool asked = false;
    QTimer poll;
    // The key goes to the box once it is the active window (Alt+Y reaches its Yes button only
    // then; a loaded machine activates it late), and again while it stays open.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || QApplication::activeWindow() != box) return;
      asked = true;
      QTest::keyClick(box, answer, answer == Qt::Key_Y ? Qt::AltModifier : Qt::NoModifier);
    });
    poll.start(10);
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_0, Qt::ControlModifier);
    return asked;
  };
  ASSERT_TRUE(zeroLoadAnswering(Qt::Key_Return));
  EXPECT_EQ(Stored(), (std::vector<long long>{2, 1, 2, 1})) << "Enter takes the default answer, No";
  EXPECT_TRUE(told.empty());
  ASSERT_TRUE(zeroLoadAnswering(Qt::Key_Escape));
  EXPECT_EQ(Stored(), (std::vector<long long>{2, 1, 2, 1}));
  ASSERT_TRUE(zeroLoadAnswering(Qt::Key_Y));
  EXPECT_EQ(Stored(), (std::vector<long long>{0, 0, 0, 0})) << "Yes, chosen, replaces the data";
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
