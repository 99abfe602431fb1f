// SessionTest.cpp - a person's session through the desktop window (open a location, choose a
// category, open an entry's property sheet, type, OK) changes the catalog as the same steps
// through the script front end do.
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

#include "MainWindow.h"
#include "ModelKeys.h"
#include "QtFrontEnd.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"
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
  WindowMirror mirror;
  {
    MainWindow window(app, mirror, false);
    QtFrontEnd frontEnd(&mirror, &window);
    ModelKeyFilter keys(mirror, &window, [&]() -> CWnd* {
      return frontEnd.ModalWindows().empty() ? app.MainFrame() : frontEnd.ModalWindows().back();
    });
    AfxSetFrontEnd(&frontEnd);
    qApp->installEventFilter(&keys);
    window.resize(1000, 700);
    window.show();
    app.WriteProfileString("Ide", "IMS All Categories", "1");
    ASSERT_NE(app.OpenDocumentFile((byWindow + ".imsl").c_str()), nullptr);
    SpinEvents();
    CWnd* frame = app.MainFrame()->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    auto* tree = qobject_cast<QTreeWidget*>(mirror.WidgetFor(FindModel<CTreeCtrl>(frame)));
    auto* list = qobject_cast<QTreeView*>(mirror.WidgetFor(FindModel<CListCtrl>(frame)));
    ASSERT_TRUE(tree && list);
    QList<QTreeWidgetItem*> items = tree->findItems(QStringLiteral("DB Catalog"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    tree->scrollToItem(items[0]);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(items[0]).center());
    SpinEvents();
    ASSERT_EQ(list->model()->rowCount(), 1);
    QPoint row = list->visualRect(list->model()->index(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);

    bool sheetShown = false;
    WhenReady([&] { return !frontEnd.ModalWindows().empty(); }, [&] {
      auto* sheet = dynamic_cast<CPropertySheet*>(frontEnd.ModalWindows().back());
      ASSERT_NE(sheet, nullptr);
      sheetShown = true;
      CWnd* page = sheet->GetActivePage();
      auto* compression = qobject_cast<QCheckBox*>(mirror.WidgetFor(page->GetDlgItem(14965)));
      auto* routine = qobject_cast<QLineEdit*>(mirror.WidgetFor(page->GetDlgItem(14990)));
      auto* keyCompression = qobject_cast<QCheckBox*>(mirror.WidgetFor(page->GetDlgItem(14986)));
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
    EXPECT_TRUE(frontEnd.ModalWindows().empty());
    for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
    SpinEvents();
    qApp->removeEventFilter(&keys);
    AfxSetFrontEnd(nullptr);
  }
  SpinEvents();
  EXPECT_EQ(Databases(byWindow), expected);
}
