// SessionTest.cpp - a person's session through the desktop window (open a location, choose a
// category, open an entry's property sheet, type, OK) changes the catalog as the same steps
// through the script front end do.
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"
#include "afx_propsheet.h"
#include "script/BrowserSteps.h"
#include "script/DialogSteps.h"
#include "script/ScriptRunner.h"

namespace {
// A location with the database CUSTDB: hierarchical, key compression, no data compression.
std::string MakeLocation(const std::string& name) {
  std::string dir = TestDir() + "/" + name;
  std::filesystem::create_directories(dir);
  EXPECT_NE(RunImscat({"put", "--location", dir, "database", "CUSTDB", "--type", "H", "--key-compression", "Y",
                    "--data-compression", "000"}),
            "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  return dir;
}

// The database entries without the time they were written.
std::string Databases(const std::string& dir) {
  std::istringstream csv(RunImscat({"list", "--location", dir, "databases", "--format", "csv"}));
  std::string line, out;
  while (std::getline(csv, line)) out += line.substr(0, line.rfind(',')) + "\n";
  return out;
}
}  // namespace

TEST(Session, PropertiesTypedInTheWindowChangeTheCatalogAsTheScriptDoes) {
  HostApp& app = TestHost();
  std::string byScript = MakeLocation("session-script");
  std::string byWindow = MakeLocation("session-window");
  const std::string before = Databases(byWindow);
  ASSERT_NE(before.find("CUSTDB,H,Hunt,Y,000"), std::string::npos) << before;

  std::istringstream script("profile Ide \"IMS All Categories\" 1\n"
                            "open \"" + byScript + ".imsl\"\n"
                            "tree select \"DB Catalog\"\n"
                            "list select 0\n"
                            "list doubleclick 0\n"
                            "check 14965 1\n"
                            "set 14990 7\n"
                            "check 14986 0\n"
                            "key ENTER\n"
                            "close\n");
  ScriptRunner::AddSteps(BrowserSteps());
  ScriptRunner::AddSteps(DialogSteps());
  ScriptRunner runner(app, *app.GetTranscript(), script, "session");
  ASSERT_EQ(runner.Run(), 0);
  const std::string expected = Databases(byScript);
  ASSERT_NE(expected, before) << "the script changed the entry";

  // The same session, by mouse and keyboard in the window.
  {
    DesktopSession session(app);
    app.WriteProfileString("Ide", "IMS All Categories", "1");
    QTreeView* list = session.OpenCategory(byWindow + ".imsl", "DB Catalog", 1);
    ASSERT_NE(list, nullptr);
    QPoint row = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);

    bool sheetShown = false;
    WhenReady([&] { return session.ShownPage() != nullptr; }, [&] {
      sheetShown = true;
      CWnd* page = session.ShownPage();
      auto* compression = qobject_cast<QCheckBox*>(session.mirror.WidgetFor(page->GetDlgItem(14965)));
      auto* routine = qobject_cast<QLineEdit*>(session.mirror.WidgetFor(page->GetDlgItem(14990)));
      auto* keyCompression = qobject_cast<QCheckBox*>(session.mirror.WidgetFor(page->GetDlgItem(14986)));
      ASSERT_TRUE(compression && routine && keyCompression);
      EXPECT_FALSE(compression->isChecked());
      EXPECT_FALSE(routine->isEnabled()) << "no routine number without data compression";
      QTest::mouseClick(compression, Qt::LeftButton, {}, QPoint(4, compression->height() / 2));
      EXPECT_TRUE(routine->isEnabled()) << "the enable rule follows the check at once";
      routine->setFocus();
      routine->selectAll();
      QTest::keyClicks(routine, "7");
      EXPECT_TRUE(keyCompression->isChecked());
      QTest::mouseClick(keyCompression, Qt::LeftButton, {}, QPoint(4, keyCompression->height() / 2));
      QTest::keyClick(routine, Qt::Key_Return);
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    SpinEvents();
    EXPECT_TRUE(sheetShown);
    EXPECT_TRUE(session.frontEnd.ModalWindows().empty());
  }
  SpinEvents();
  EXPECT_EQ(Databases(byWindow), expected);
}

// A transaction double-clicked in the window's list opens its sheet; what is typed there and
// confirmed with Enter reaches the catalog.
TEST(Session, ATransactionDoubleClickedInTheWindowIsEditedInItsSheet) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/session-transaction";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/trans.dat") << "MPP TRAN1   PSB1    PGM1    00100008000005\n";
  ASSERT_NE(RunImscat({"import-transactions", "--location", dir, dir + "/trans.dat"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  auto spaSize = [&] {
    std::istringstream csv(RunImscat({"list", "--location", dir, "transactions", "--format", "csv"}));
    std::string heading, line;
    std::getline(csv, heading);
    std::getline(csv, line);
    return line;
  };
  ASSERT_NE(spaSize().find(",80,"), std::string::npos) << spaSize();

  {
    DesktopSession session(app);
    app.WriteProfileString("Ide", "IMS All Categories", "1");
    QTreeView* list = session.OpenCategory(dir + ".imsl", "Transactions", 1);
    ASSERT_NE(list, nullptr);
    const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);

    bool sheetShown = false;
    WhenReady([&] { return session.ShownPage() != nullptr; }, [&] {
      sheetShown = true;
      CWnd* page = session.ShownPage();
      EXPECT_EQ(page->GetParent()->GetWindowTextValue(), "Transaction Properties");
      auto* name = qobject_cast<QLineEdit*>(session.mirror.WidgetFor(page->GetDlgItem(14994)));
      auto* spa = qobject_cast<QLineEdit*>(session.mirror.WidgetFor(page->GetDlgItem(14997)));
      ASSERT_TRUE(name && spa);
      EXPECT_FALSE(name->isEnabled()) << "a stored transaction keeps its name";
      EXPECT_EQ(spa->text(), QStringLiteral("80"));
      spa->setFocus();
      spa->selectAll();
      QTest::keyClicks(spa, "512");
      QTest::keyClick(spa, Qt::Key_Return);
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    SpinEvents();
    EXPECT_TRUE(sheetShown);
    EXPECT_TRUE(session.frontEnd.ModalWindows().empty());
  }
  SpinEvents();
  EXPECT_NE(spaSize().find(",512,"), std::string::npos) << spaSize();
}
