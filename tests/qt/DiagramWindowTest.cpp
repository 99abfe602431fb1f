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
#include "MainWindow.h"
#include "QtFrontEnd.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_tree.h"

namespace {
QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}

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
  WindowMirror mirror;
  MainWindow window(app, mirror, false);
  QtFrontEnd frontEnd(&mirror, &window);
  AfxSetFrontEnd(&frontEnd);
  window.resize(1000, 700);
  window.show();
  ASSERT_NE(app.OpenDocumentFile((dir + ".imsl").c_str()), nullptr);
  SpinEvents();
  CWnd* frame = app.MainFrame()->MDIGetActive();
  auto* tree = qobject_cast<QTreeWidget*>(mirror.WidgetFor(AfxFindChild<CTreeCtrl>(frame)));
  auto* list = qobject_cast<QTreeView*>(mirror.WidgetFor(AfxFindChild<CListCtrl>(frame)));
  ASSERT_TRUE(tree && list);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(ItemNamed(tree, QStringLiteral("DBD Gens"))).center());
  ASSERT_TRUE(WaitFor([&] { return list->isVisible() && list->model()->rowCount() == 1; }));

  const QString png = QString::fromStdString(TestDir() + "/custdb.png");
  const QString svg = QString::fromStdString(TestDir() + "/custdb.svg");
  const QString pdf = QString::fromStdString(TestDir() + "/custdb.pdf");
  int boxes = 0, links = 0;
  bool beside = false, exported = false;
  QString problem;
  WhenReady([&] { return !frontEnd.ModalWindows().empty() && mirror.TopLevelFor(frontEnd.ModalWindows().back()); },
            [&] {
              QWidget* top = mirror.TopLevelFor(frontEnd.ModalWindows().back());
              DiagramPanel* panel = PanelIn(top);
              if (panel && panel->View()) {
                const DiagramLayout& d = panel->View()->Diagram();
                boxes = static_cast<int>(d.boxes.size());
                links = static_cast<int>(d.links.size());
                // The picture is beside the table, not over it.
                QWidget* rows = mirror.WidgetFor(AfxFindChild<CListCtrl>(frontEnd.ModalWindows().back()));
                beside = rows && panel->geometry().left() >= rows->geometry().right();
                exported = panel->View()->Export(png, &problem) && panel->View()->Export(svg, &problem) &&
                           panel->View()->Export(pdf, &problem);
              }
              for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) b->click();
            });
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  ASSERT_TRUE(WaitFor([&] { return frontEnd.ModalWindows().empty() && boxes > 0; }));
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

  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
  AfxSetFrontEnd(nullptr);
}
