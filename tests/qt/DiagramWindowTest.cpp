// DiagramWindowTest.cpp - the hierarchy beside the DBD Gen Details in the desktop window: a
// double-click on a DBD opens its details with the diagram of its segments, whose PNG, SVG
// and PDF exports open as pictures.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "DiagramPanel.h"
#include "HierarchyView.h"
#include "DesktopSession.h"
#include "QtTestSupport.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"

namespace {
DiagramPanel* PanelIn(QWidget* top) {
  for (QWidget* w : top->findChildren<QWidget*>())
    if (auto* panel = dynamic_cast<DiagramPanel*>(w)) return panel;
  return nullptr;
}
}  // namespace

TEST(DiagramWindow, TheDbdDetailsShowItsHierarchyAndItsExportsOpen) {
  HostApp& app = TestHost();
  std::string dir = TestDir() + "/diagram";
  std::filesystem::create_directories(dir);
  ASSERT_NE(RunImscat({"gen", "--location", dir, std::string(IMSIDE_TEST_FIXTURES) + "/CUSTDB.dbd"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  QTreeWidget* tree = session.Tree();
  QTreeView* list = session.List();
  ASSERT_TRUE(tree && list);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ItemNamed(tree, QStringLiteral("DBD Gens"))).center());
  ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->model()->rowCount() == 1; }));

  const QString png = QString::fromStdString(TestDir() + "/custdb.png");
  const QString svg = QString::fromStdString(TestDir() + "/custdb.svg");
  const QString pdf = QString::fromStdString(TestDir() + "/custdb.pdf");
  int boxes = 0, links = 0;
  bool beside = false, exported = false;
  QString problem;
  WhenReady([&] { return !session.frontEnd.ModalWindows().empty() && session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back()); },
            [&] {
              QWidget* top = session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back());
              DiagramPanel* panel = PanelIn(top);
              if (panel && panel->View()) {
                const DiagramLayout& d = panel->View()->Diagram();
                boxes = static_cast<int>(d.boxes.size());
                links = static_cast<int>(d.links.size());
                // The picture is beside the table, not over it.
                QWidget* rows = session.mirror.WidgetFor(AfxFindChild<CListCtrl>(session.frontEnd.ModalWindows().back()));
                beside = rows && panel->geometry().left() >= rows->geometry().right();
                exported = panel->View()->Export(png, &problem) && panel->View()->Export(svg, &problem) &&
                           panel->View()->Export(pdf, &problem);
              }
              for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) b->click();
            });
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  ASSERT_TRUE(WaitFor([&] { return session.frontEnd.ModalWindows().empty() && boxes > 0; }));
  EXPECT_EQ(boxes, 5);
  EXPECT_EQ(links, 4);
  EXPECT_TRUE(beside);
  ASSERT_TRUE(exported) << problem.toStdString();
  QImage picture(png);
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 200);
  EXPECT_NE(picture.pixel(picture.width() / 2, 30), QColor(Qt::white).rgb()) << "the root's box is drawn at the top";
  EXPECT_TRUE(QSvgRenderer(svg).isValid());
  std::ifstream in(pdf.toStdString(), std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}
