// PointerTest.cpp - a click in the desktop window's lists acts on the row under the pointer:
// the mouse is pressed at the pixel positions of rows (the first, the second, the last), on
// the heading, below the rows and in an empty list, in the location window's list and in a dialog's list, and
// the catalog (or the document asked for) shows which entry the command acted on. Shift+F10 and
// the menu key open the menu on the focused row instead.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"

namespace {
// The names of one catalog file of a location, in catalog order.
std::vector<std::string> Names(const std::string& dir, const char* file) {
  std::istringstream csv(RunImscat({"list", "--location", dir, file, "--format", "csv"}));
  std::vector<std::string> names;
  std::string line;
  std::getline(csv, line);  // the heading
  while (std::getline(csv, line)) names.push_back(line.substr(0, line.find(',')));
  return names;
}

// A menu item's text without the shortcut shown beside it.
QString ItemText(const QAction* action) {
  return action->isSeparator() ? QStringLiteral("-") : action->text().section(QLatin1Char('\t'), 0, 0);
}

// Where a person presses the mouse in a report list: a row, its heading, or below its rows.
enum : int { kHeading = -1, kBelowRows = -2 };
struct Press {
  QWidget* widget;
  QPoint at;
};
Press PressAt(QTreeView* list, int row) {
  if (row == kHeading) return {list->header()->viewport(), QPoint(20, list->header()->height() / 2)};
  QAbstractItemModel* model = list->model();
  if (row == kBelowRows) {
    QRect last = list->visualRect(model->index(model->rowCount() - 1, 0));
    return {list->viewport(), QPoint(20, last.bottom() + 12)};
  }
  return {list->viewport(), list->visualRect(model->index(row, 0)).center()};
}

// A right click as the platform delivers it: the press, the context menu request at the
// pointer, the release.
void RightClick(const Press& press) {
  QTest::mousePress(press.widget, Qt::RightButton, {}, press.at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, press.at, press.widget->mapToGlobal(press.at));
  QApplication::sendEvent(press.widget, &request);
  QTest::mouseRelease(press.widget, Qt::RightButton, {}, press.at);
}

// The popup that opens next: its item texts and where it opened; chooses the item with the
// text `choose` (when there is one), else closes the menu.
struct PopupSeen {
  bool shown = false;
  QStringList items;
  QStringList shortcuts;  // "item=keys" of the items that show keys
  QPoint at;
};
void AnswerNextPopup(PopupSeen* seen, const QString& choose) {
  WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
            [seen, choose] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              seen->shown = true;
              seen->at = menu->pos();
              QAction* chosen = nullptr;
              for (QAction* a : menu->actions()) {
                seen->items << ItemText(a);
                if (!a->shortcut().isEmpty()) seen->shortcuts << ItemText(a) + QLatin1Char('=') + a->shortcut().toString();
                if (!a->isSeparator() && ItemText(a) == choose) chosen = a;
              }
              if (!chosen) {
                menu->close();
                return;
              }
              menu->setActiveAction(chosen);
              QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
              QApplication::sendEvent(menu, &press);
            });
}

struct PointerWindow : ::testing::Test, DesktopSession {
  PointerWindow() : DesktopSession(TestHost(), QSize(780, 560)) {}
  // Opens a location of one directory and chooses the tree's `category`; the list's widget.
  QTreeView* OpenDirectory(const std::string& dir, const char* category, int rows) {
    std::ofstream(dir + ".imsl") << dir << "\n";
    return OpenCategory(dir + ".imsl", category, rows);
  }
};
}  // namespace

TEST_F(PointerWindow, ARightClickActsOnTheRowUnderThePointer) {
  const QStringList itemMenu{"Add &New Entry...", "&Copy Entry", "&Delete", "-", "&Properties"};
  const QStringList noItemMenu{"Add &New Entry..."};
  struct Case {
    const char* where;
    int row;
    QStringList menu;
    std::vector<std::string> left;  // the databases after Delete (when the menu has it)
  } cases[] = {
      {"row 0", 0, itemMenu, {"DBB", "DBC", "DBD"}},
      {"row 1", 1, itemMenu, {"DBA", "DBC", "DBD"}},
      {"the last row", 3, itemMenu, {"DBA", "DBB", "DBC"}},
      {"the heading", kHeading, noItemMenu, {"DBA", "DBB", "DBC", "DBD"}},
      {"below the rows", kBelowRows, noItemMenu, {"DBA", "DBB", "DBC", "DBD"}},
      {"an empty list", kBelowRows, noItemMenu, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::string dir = TestDir() + "/pointer-" + std::to_string(++n);
    std::filesystem::create_directories(dir);
    const bool empty = c.left.empty();
    if (empty) {
      ASSERT_NE(RunImscat({"put", "--location", dir, "system"}), "");
    } else {
      for (const char* name : {"DBA", "DBB", "DBC", "DBD"})
        ASSERT_NE(RunImscat({"put", "--location", dir, "database", name}), "");
    }
    QTreeView* list = OpenDirectory(dir, "DB Catalog", empty ? 0 : 4);
    ASSERT_NE(list, nullptr);
    // An empty list counts no rows from the start: the category's columns tell it has loaded.
    ASSERT_TRUE(WaitFor([&] { return list->model()->columnCount() == 7 && list->header()->isVisible(); }));
    // Another row is selected first: the click moves the selection to the row it is on.
    if (!empty) QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PressAt(list, 2).at);

    Press press = PressAt(list, c.row);
    PopupSeen seen;
    AnswerNextPopup(&seen, QStringLiteral("&Delete"));
    RightClick(press);
    ASSERT_TRUE(WaitFor([&] { return seen.shown; }));
    EXPECT_EQ(seen.items, c.menu);
    EXPECT_EQ(seen.shortcuts, c.menu.contains(QStringLiteral("&Delete")) ? QStringList{"&Delete=Del"} : QStringList{});
    QPoint pointer = press.widget->mapToGlobal(press.at);
    EXPECT_LE((seen.at - pointer).manhattanLength(), 2) << "the menu opens at the pointer " << seen.at.x() << "," << seen.at.y() << " vs " << pointer.x() << "," << pointer.y();
    EXPECT_TRUE(WaitFor([&] { return Names(dir, "databases") == c.left; }));
    EXPECT_EQ(Names(dir, "databases"), c.left);
    for (CMDIChildWnd* child : TestHost().MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
    SpinEvents();
  }
}

TEST_F(PointerWindow, TheMenuKeysOpenTheMenuAtTheFocusedRowAndActOnIt) {
  struct Case {
    const char* key;
    int press;
    Qt::KeyboardModifiers modifiers;
    int row;
    std::vector<std::string> left;
  } cases[] = {
      {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, 2, {"DBA", "DBB", "DBD"}},
      {"the menu key", Qt::Key_Menu, Qt::NoModifier, 1, {"DBA", "DBC", "DBD"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    std::string dir = TestDir() + "/menu-key-" + std::to_string(++n);
    std::filesystem::create_directories(dir);
    for (const char* name : {"DBA", "DBB", "DBC", "DBD"})
      ASSERT_NE(RunImscat({"put", "--location", dir, "database", name}), "");
    QTreeView* list = OpenDirectory(dir, "DB Catalog", 4);
    ASSERT_NE(list, nullptr);
    // The person clicks the row, so it has the focus, then asks for its menu from the keyboard.
    QRect row = list->visualRect(list->model()->index(c.row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    PopupSeen seen;
    AnswerNextPopup(&seen, QStringLiteral("&Delete"));
    QTest::keyClick(list, static_cast<Qt::Key>(c.press), c.modifiers);
    ASSERT_TRUE(WaitFor([&] { return seen.shown; }));
    QRect global(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    EXPECT_TRUE(global.contains(seen.at)) << "the menu opens on the focused row";
    EXPECT_TRUE(WaitFor([&] { return Names(dir, "databases") == c.left; }));
    EXPECT_EQ(Names(dir, "databases"), c.left);
    for (CMDIChildWnd* child : TestHost().MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
    SpinEvents();
  }
}

TEST_F(PointerWindow, ARightClickInADialogsListActsOnTheRowUnderThePointer) {
  std::string dir = TestDir() + "/pointer-dialog";
  std::filesystem::create_directories(dir);
  // Two database PCBs: the first with one sensitive segment, the second with two.
  std::string psb = dir + "/TWOPCB.psb";
  std::ofstream(psb) << "PCB1     PCB   TYPE=DB,DBDNAME=CUSTDB,PROCOPT=G,KEYLEN=8\n"
                        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
                        "PCB2     PCB   TYPE=DB,DBDNAME=CUSTDB,PROCOPT=G,KEYLEN=18\n"
                        "         SENSEG NAME=CUSTOMER,PARENT=0\n"
                        "         SENSEG NAME=ORDERS,PARENT=CUSTOMER\n"
                        "         PSBGEN PSBNAME=TWOPCB,LANG=COBOL\n"
                        "         END\n";
  ASSERT_NE(RunImscat({"gen", "--location", dir, IMSIDE_TEST_FIXTURES "/CUSTDB.dbd", psb}), "");
  QTreeView* list = OpenDirectory(dir, "PSB Gens", 1);
  ASSERT_NE(list, nullptr);
  struct Case {
    const char* where;
    int row;
    const char* item;
  } cases[] = {
      {"row 0", 0, "&Edit PCB #1 from PSB TWOPCB"},
      {"row 1", 1, "&Edit PCB #2 from PSB TWOPCB"},
      {"the last row", 2, "&Edit PCB #2 from PSB TWOPCB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TestHost().GetTranscript()->TakeSinceLastCheck();
    PopupSeen seen;
    QPoint pointer;
    bool pressed = false;
    // The details dialog runs modally: the person works in it from inside its loop.
    WhenReady(
        [&] {
          if (frontEnd.ModalWindows().empty()) return false;
          auto* rows = qobject_cast<QTreeView*>(mirror.WidgetFor(AfxFindChild<CListCtrl>(frontEnd.ModalWindows().back())));
          return rows && rows->isVisible() && rows->model()->rowCount() == 3;
        },
        [&] {
          auto* rows = qobject_cast<QTreeView*>(mirror.WidgetFor(AfxFindChild<CListCtrl>(frontEnd.ModalWindows().back())));
          Press press = PressAt(rows, c.row);
          pointer = press.widget->mapToGlobal(press.at);
          pressed = true;
          AnswerNextPopup(&seen, QString::fromUtf8(c.item));
          RightClick(press);
        });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PressAt(list, 0).at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, PressAt(list, 0).at);
    bool ended = WaitFor([&] { return pressed && seen.shown && frontEnd.ModalWindows().empty(); });
    ASSERT_TRUE(ended);
    EXPECT_TRUE(seen.items.contains(QString::fromUtf8(c.item))) << seen.items.join(QStringLiteral(" | ")).toStdString();
    EXPECT_LE((seen.at - pointer).manhattanLength(), 2) << "the menu opens at the pointer";
    std::string pcb = std::string(c.item).substr(std::string(c.item).find('#') + 1, 1);
    EXPECT_NE(TestHost().GetTranscript()->TakeSinceLastCheck().find("document: PSB TWOPCB " + pcb + ".VoVIZUZ"),
              std::string::npos);
    // The source window the command opened goes again; the location window stays.
    for (CMDIChildWnd* child : TestHost().MainFrame()->GetChildFrames())
      if (child != TestHost().MainFrame()->GetChildFrames().front()) child->SendMessage(WM_CLOSE);
    SpinEvents();
  }
}
