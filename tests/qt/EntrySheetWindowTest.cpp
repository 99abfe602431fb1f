// EntrySheetWindowTest.cpp - what a double-click or Enter on a row of the location window's
// list opens: the entry's sheet, read-only for a catalog that can only be read.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_propsheet.h"

namespace {
constexpr UINT kTransactionSpa = 14997;
constexpr UINT kLtermModel = 14968;

// A location of one directory with transaction TRAN1 and printer PRT1; `readOnly` takes the
// write permissions away as a read-only catalog has them.
std::string MakeLocation(const std::string& name, bool readOnly) {
  const std::string dir = TestDir() + "/" + name;
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/trans.dat") << "MPP TRAN1   PSB1    PGM1    00100008000005\n";
  EXPECT_NE(RunImscat({"import-transactions", "--location", dir, dir + "/trans.dat"}), "");
  EXPECT_NE(RunImscat({"put", "--location", dir, "printer", "PRT1", "P2"}), "");
  std::filesystem::remove(dir + "/trans.dat");
  if (readOnly) {
    using std::filesystem::perms;
    for (const auto& file : std::filesystem::directory_iterator(dir))
      std::filesystem::permissions(file.path(), perms::owner_read);
    std::filesystem::permissions(dir, perms::owner_read | perms::owner_exec);
  }
  std::ofstream(dir + ".imsl") << dir << "\n";
  return dir;
}

std::string Listing(const std::string& dir, const char* file) {
  return RunImscat({"list", "--location", dir, file, "--format", "csv"});
}
}  // namespace

TEST(EntrySheetWindow, AReadOnlyRowOpensItsSheetReadOnlyAndOkWritesNothing) {
  const std::string dir = MakeLocation("sheet-read-only", true);
  const std::string before = Listing(dir, "transactions");
  {
    DesktopSession session(TestHost());
    TestHost().WriteProfileString("Ide", "IMS All Categories", "1");
    QTreeView* list = session.OpenCategory(dir + ".imsl", "Transactions", 1);
    ASSERT_NE(list, nullptr);
    const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    bool shown = false;
    WhenReady([&] { return session.ShownPage() != nullptr; }, [&] {
      shown = true;
      CWnd* page = session.ShownPage();
      EXPECT_EQ(page->GetParent()->GetWindowTextValue(), "Transaction Properties (read-only)");
      auto* spa = qobject_cast<QLineEdit*>(session.mirror.WidgetFor(page->GetDlgItem(kTransactionSpa)));
      ASSERT_NE(spa, nullptr);
      EXPECT_TRUE(spa->isReadOnly());
      EXPECT_EQ(spa->text(), QStringLiteral("80"));
      spa->setFocus();
      spa->selectAll();
      QTest::keyClicks(spa, "512");
      EXPECT_EQ(spa->text(), QStringLiteral("80")) << "the field takes no typing";
      QTest::keyClick(spa, Qt::Key_Return);
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    SpinEvents();
    EXPECT_TRUE(shown);
    // OK closed the sheet without a failure's message box.
    EXPECT_TRUE(session.frontEnd.ModalWindows().empty());
  }
  EXPECT_EQ(Listing(dir, "transactions"), before);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

TEST(EntrySheetWindow, EnterOnAPrinterRowOpensItsSheet) {
  const std::string dir = MakeLocation("sheet-printer", false);
  DesktopSession session(TestHost());
  TestHost().WriteProfileString("Ide", "IMS All Categories", "1");
  QTreeView* list = session.OpenCategory(dir + ".imsl", "Printers/LTERMs", 1);
  ASSERT_NE(list, nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  bool shown = false;
  WhenReady([&] { return session.ShownPage() != nullptr; }, [&] {
    shown = true;
    CWnd* page = session.ShownPage();
    EXPECT_EQ(page->GetParent()->GetWindowTextValue(), "Printer/LTERM Properties");
    auto* model = qobject_cast<QComboBox*>(session.mirror.WidgetFor(page->GetDlgItem(kLtermModel)));
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isEnabled());
    QTest::keyClick(model, Qt::Key_Escape);
  });
  QTest::keyClick(list, Qt::Key_Return);
  SpinEvents();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(session.frontEnd.ModalWindows().empty());
}

// A sheet opened from a window pushed against the screen's edge opens whole on the screen.
TEST(EntrySheetWindow, TheSheetOpensOnTheScreen) {
  const std::string dir = MakeLocation("sheet-on-screen", false);
  DesktopSession session(TestHost(), QSize(600, 400));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  session.window.move(screen.right() - 150, screen.bottom() - 150);
  TestHost().WriteProfileString("Ide", "IMS All Categories", "1");
  QTreeView* list = session.OpenCategory(dir + ".imsl", "Transactions", 1);
  ASSERT_NE(list, nullptr);
  const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QRect placed;
  WhenReady([&] { return session.ShownPage() != nullptr; }, [&] {
    CWnd* sheet = session.ShownPage()->GetParent();
    QWidget* top = session.mirror.TopLevelFor(sheet);
    ASSERT_NE(top, nullptr);
    placed = top->frameGeometry();
    QTest::keyClick(top, Qt::Key_Escape);
  });
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  SpinEvents();
  ASSERT_FALSE(placed.isNull());
  EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height()
                                       << " on " << screen.width() << "x" << screen.height();
}
