// DiagramWindowTest.cpp - the hierarchy beside the DBD Gen Details in the desktop window: a
// double-click on a DBD opens its details with the diagram of its segments, whose PNG, SVG
// and PDF exports open as pictures.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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

namespace {
// Runs `look` on the diagram panel of the DBD Gen Details that a double-click on the first DBD
// of `list` opens, then presses OK.
void InTheDetailsOfTheFirstDbd(DesktopSession& session, QTreeView* list, const std::function<void(DiagramPanel*)>& look) {
  bool seen = false;
  WhenReady([&] { return !session.frontEnd.ModalWindows().empty() && session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back()); },
            [&] {
              QWidget* top = session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back());
              if (DiagramPanel* panel = PanelIn(top); panel && panel->View()) look(panel);
              seen = true;
              for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) b->click();
            });
  const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  ASSERT_TRUE(WaitFor([&] { return seen && session.frontEnd.ModalWindows().empty(); }));
}

QPushButton* ButtonOf(QWidget* in, const char* text) {
  for (QPushButton* b : in->findChildren<QPushButton*>())
    if (b->text() == QString::fromLatin1(text)) return b;
  return nullptr;
}
}  // namespace

// A database of 31 segments side by side: Fit shows all of it, Zoom In and 100% make it
// larger again, and its PDF goes on several pages rather than at a size nobody can read.
TEST(DiagramWindow, AWideDatabaseFitsZoomsAndPrintsReadably) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/diagram-wide";
  std::filesystem::create_directories(dir);
  {
    std::ofstream dbd(dir + "/WIDEDB.dbd");
    dbd << "         DBD   NAME=WIDEDB,ACCESS=(HIDAM,OSAM)\n"
           "         SEGM  NAME=ROOT,PARENT=0,BYTES=20\n"
           "         FIELD NAME=(ROOTKEY,SEQ,U),BYTES=8,START=1,TYPE=C\n";
    for (int i = 1; i <= 30; ++i) dbd << "         SEGM  NAME=CHILD" << i << ",PARENT=ROOT,BYTES=10\n";
    dbd << "         DBDGEN\n         FINISH\n         END\n";
  }
  ASSERT_NE(RunImscat({"gen", "--location", dir, dir + "/WIDEDB.dbd"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);
  QTreeView* list = session.OpenCategory(dir + ".imsl", "DBD Gens", 1);
  ASSERT_NE(list, nullptr);

  const QString pdf = QString::fromStdString(TestDir() + "/widedb.pdf");
  double fitted = 0, zoomedIn = 0, full = 0;
  bool whole = false, exported = false;
  InTheDetailsOfTheFirstDbd(session, list, [&](DiagramPanel* panel) {
    HierarchyView* view = panel->View();
    EXPECT_EQ(view->Diagram().boxes.size(), 31u);
    QTest::mouseClick(ButtonOf(panel, "Fit"), Qt::LeftButton);
    fitted = view->Zoom();
    const QRect shown = view->mapFromScene(view->sceneRect()).boundingRect();
    whole = view->viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown);
    QTest::mouseClick(ButtonOf(panel, "Zoom In"), Qt::LeftButton);
    zoomedIn = view->Zoom();
    QTest::mouseClick(ButtonOf(panel, "100%"), Qt::LeftButton);
    full = view->Zoom();
    QString problem;
    exported = view->Export(pdf, &problem);
  });
  EXPECT_LT(fitted, 1.0);
  EXPECT_TRUE(whole) << "Fit shows the whole picture";
  EXPECT_GT(zoomedIn, fitted);
  EXPECT_DOUBLE_EQ(full, 1.0);
  ASSERT_TRUE(exported);
  std::ifstream in(pdf.toStdString(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_GE(pages, 2) << "31 boxes side by side at a readable size need more than one page";
}

namespace {
// The texts of an SVG picture's text elements, and whether a white rectangle covers all of it.
struct SvgSeen {
  std::string texts;  // each followed by '\n'
  bool opaque = false;
};
SvgSeen ReadSvg(const QString& path) {
  std::ifstream in(path.toStdString());
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SvgSeen seen;
  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::size_t start = svg.find('>', at) + 1, end = svg.find("</text>", start);
    seen.texts += svg.substr(start, end - start) + "\n";
  }
  const std::size_t box = svg.find("viewBox=\"0 0 ");
  if (box != std::string::npos) {
    const std::size_t from = box + 13, to = svg.find('"', from);
    std::string size = svg.substr(from, to - from);
    size[size.find(' ')] = '"';
    // The first thing drawn: a white rectangle of the picture's size.
    const std::size_t white = svg.find("fill=\"#ffffff\" fill-opacity=\"1\"");
    const std::size_t rect = svg.find("<rect x=\"0\" y=\"0\" width=\"" + size.substr(0, size.find('"')) + "\" height=\"" +
                                      size.substr(size.find('"') + 1) + "\"");
    seen.opaque = white != std::string::npos && rect != std::string::npos && white < rect;
  }
  return seen;
}
}  // namespace

// What an IMS developer reads in the pictures: the DBD's name and access method, a variable
// length as min-max, unique and multiple keys, an index and a logical relationship; a PSB's
// terminal and GSAM PCBs; on a white background.
TEST(DiagramWindow, ThePicturesSayWhatTheSourcesSay) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/diagram-trust";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/VARDB.dbd") << "         DBD   NAME=VARDB,ACCESS=(HIDAM,OSAM)\n"
                                       "         SEGM  NAME=ROOT,PARENT=0,BYTES=(100,20)\n"
                                       "         FIELD NAME=(ROOTKEY,SEQ,U),BYTES=8,START=1,TYPE=C\n"
                                       "         SEGM  NAME=KID,PARENT=ROOT,BYTES=30\n"
                                       "         FIELD NAME=(KIDKEY,SEQ,M),BYTES=4,START=1,TYPE=C\n"
                                       "         LCHILD NAME=(IXROOT,VARIX),PTR=INDX\n"
                                       "         DBDGEN\n         FINISH\n         END\n";
  std::ofstream(dir + "/LOGDB.dbd") << "         DBD   NAME=LOGDB,ACCESS=(HIDAM,OSAM)\n"
                                       "         SEGM  NAME=OWNER,PARENT=0,BYTES=10\n"
                                       "         FIELD NAME=(OWNKEY,SEQ,U),BYTES=4,START=1,TYPE=C\n"
                                       "         SEGM  NAME=LNK,PARENT=((OWNER),(ROOT,P,VARDB)),BYTES=20\n"
                                       "         DBDGEN\n         FINISH\n         END\n";
  std::ofstream(dir + "/GSDB.dbd") << "         DBD   NAME=GSDB,ACCESS=(GSAM,BSAM)\n"
                                      "         DATASET DD1=GSIN,DD2=GSOUT,RECFM=F,RECORD=80\n"
                                      "         DBDGEN\n         FINISH\n         END\n";
  std::ofstream(dir + "/MIXPSB.psb") << "IOPCB    PCB   TYPE=TP,LTERM=PRT1\n"
                                        "VARPCB   PCB   TYPE=DB,DBDNAME=VARDB,PROCOPT=G,KEYLEN=12\n"
                                        "         SENSEG NAME=ROOT,PARENT=0\n"
                                        "GSPCB    PCB   TYPE=GSAM,DBDNAME=GSDB,PROCOPT=LS\n"
                                        "         PSBGEN PSBNAME=MIXPSB,LANG=COBOL\n         END\n";
  ASSERT_NE(RunImscat({"gen", "--location", dir, dir + "/VARDB.dbd", dir + "/LOGDB.dbd", dir + "/GSDB.dbd", dir + "/MIXPSB.psb"}), "");
  std::ofstream(dir + ".imsl") << dir << "\n";
  DesktopSession session(app);

  struct Case {
    const char* category;
    int rows, row;
    const char* file;
    std::vector<std::string> says;
  } cases[] = {
      {"DBD Gens", 3, 2, "vardb.svg",
       {"DBD VARDB  ACCESS=(HIDAM,OSAM)", "ROOT", "length 20-100", "key ROOTKEY (8 at 1) unique",
        "key KIDKEY (4 at 1) multiple", "indexed by VARIX"}},
      {"DBD Gens", 3, 1, "logdb.svg", {"DBD LOGDB  ACCESS=(HIDAM,OSAM)", "LNK", "logical child of ROOT in VARDB"}},
      {"PSB Gens", 1, 0, "mixpsb.svg",
       {"PSB MIXPSB", "PCB 1 IOPCB: TP, LTERM PRT1", "PCB 2 VARPCB: DBD VARDB (HIDAM,OSAM)", "PCB 3 GSPCB: GSAM, DBD GSDB, PROCOPT LS"}},
  };
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QTreeView* list = session.Choose(c.category, c.rows);
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(c.row, 0)).center());
    const QString svg = QString::fromStdString(TestDir() + "/" + c.file);
    bool exported = false;
    WhenReady([&] { return !session.frontEnd.ModalWindows().empty() && session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back()); },
              [&] {
                QWidget* top = session.mirror.TopLevelFor(session.frontEnd.ModalWindows().back());
                QString problem;
                if (DiagramPanel* panel = PanelIn(top); panel && panel->View()) exported = panel->View()->Export(svg, &problem);
                if (QPushButton* ok = ButtonOf(top, "OK")) ok->click();
              });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(c.row, 0)).center());
    ASSERT_TRUE(WaitFor([&] { return exported && session.frontEnd.ModalWindows().empty(); }));
    const SvgSeen seen = ReadSvg(svg);
    for (const std::string& text : c.says) EXPECT_NE(seen.texts.find(text + "\n"), std::string::npos) << text << " in\n" << seen.texts;
    EXPECT_TRUE(seen.opaque) << "a white background under the picture";
  }
}
