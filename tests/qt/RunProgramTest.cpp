// RunProgramTest.cpp - Tools > IMS > Run Program... in the desktop window: the PSB it opens
// on, and each PSB picked in its list with the keys, propose the program module found for it
// in the location (named after the PSB or after a transaction the catalog runs with it) and
// the input messages next to that module, and the mode its transactions run in; the fields the
// person typed into or chose stay as they are.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "DesktopSession.h"
#include "QtTestSupport.h"

namespace {
constexpr UINT kPsb = 15050, kProgram = 15051, kMode = 15053, kInput = 15054;  // the dialog's fields

QMenu* FindMenu(QWidget* in, const QString& title) {
  for (QAction* a : in->actions())
    if (a->menu() && a->text() == title) return a->menu();
  return nullptr;
}
}  // namespace

TEST(RunProgramWindow, APsbProposesItsProgramAndInputButWhatThePersonTypedStays) {
  HostApp& app = TestHost();
  const std::string dir = TestDir() + "/runprogram";
  std::filesystem::create_directories(dir);
  const std::string fixtures = IMSIDE_TEST_FIXTURES;
  // CUSTPSB's module is named after it, with its messages beside it; SHIPPSB's is named after
  // the transaction that runs with it, and has none.
  std::ofstream(dir + "/SHIPPSB.psb") << "SHIPPCB  PCB   TYPE=DB,DBDNAME=CUSTDB,PROCOPT=G,KEYLEN=8\n"
                                         "         SENSEG NAME=CUSTOMER,PARENT=0\n"
                                         "         PSBGEN PSBNAME=SHIPPSB,LANG=COBOL\n"
                                         "         END\n";
  std::ofstream(dir + "/ship.txt") << "MPP SHIPTRANSHIPPSB SHIPPSB 00000000000000\n";
  ASSERT_NE(RunImscat({"gen", "--location", dir, fixtures + "/CUSTDB.dbd", fixtures + "/CUSTPSB.psb", dir + "/SHIPPSB.psb"}), "");
  ASSERT_NE(RunImscat({"import-transactions", "--location", dir, dir + "/ship.txt"}), "");
  for (const char* file : {"CUSTPSB.so", "CUSTPSB.in", "SHIPTRAN.so"}) std::ofstream(dir + "/" + file) << "x\n";
  std::ofstream(dir + ".imsl") << dir << "\n";

  DesktopSession session(app);
  ASSERT_NE(session.Open(dir + ".imsl"), nullptr);

  struct Shown {
    std::string program, input, programModel, inputModel, mode;
  };
  std::vector<Shown> shown;
  bool done = false;
  WhenReady([&] { return !session.frontEnd.ModalWindows().empty() && session.frontEnd.ModalWindows().back()->IsModalLoopRunning(); },
            [&] {
              CWnd* dialog = session.frontEnd.ModalWindows().back();
              auto* psb = qobject_cast<QComboBox*>(session.mirror.WidgetFor(dialog->GetDlgItem(kPsb)));
              auto* program = qobject_cast<QLineEdit*>(session.mirror.WidgetFor(dialog->GetDlgItem(kProgram)));
              auto* input = qobject_cast<QLineEdit*>(session.mirror.WidgetFor(dialog->GetDlgItem(kInput)));
              auto* mode = qobject_cast<QComboBox*>(session.mirror.WidgetFor(dialog->GetDlgItem(kMode)));
              ASSERT_TRUE(psb && program && input && mode);
              ASSERT_EQ(psb->count(), 2);
              auto record = [&] {
                SpinEvents();
                shown.push_back({program->text().toStdString(), input->text().toStdString(),
                                 dialog->GetDlgItem(kProgram)->GetWindowTextValue().str(),
                                 dialog->GetDlgItem(kInput)->GetWindowTextValue().str(), mode->currentText().toStdString()});
              };
              // The list's next PSB, as the person steps through it with the arrow keys.
              auto step = [&](int key) {
                psb->lineEdit()->setFocus();
                QTest::keyClick(psb->lineEdit(), static_cast<Qt::Key>(key));
                record();
              };
              auto type = [&](QLineEdit* field, const char* text) {
                field->setFocus();
                field->selectAll();
                QTest::keyClicks(field, QString::fromUtf8(text));
              };
              record();            // the dialog opens on the first PSB, CUSTPSB
              step(Qt::Key_Down);  // SHIPPSB
              type(program, "/work/mine.so");
              step(Qt::Key_Up);  // CUSTPSB: the typed program stays
              type(input, "my.in");
              step(Qt::Key_Down);  // SHIPPSB: both typed fields stay
              mode->setFocus();
              QTest::keyClick(mode, Qt::Key_Up);  // the person runs it as a BMP
              step(Qt::Key_Up);                   // CUSTPSB: the chosen mode stays
              for (QPushButton* b : session.mirror.TopLevelFor(dialog)->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Cancel")) b->click();
              done = true;
            });
  QMenu* ims = FindMenu(FindMenu(session.window.menuBar(), QStringLiteral("&Tools")), QStringLiteral("&IMS"));
  ASSERT_NE(ims, nullptr);
  for (QAction* a : ims->actions())
    if (a->text() == QStringLiteral("R&un Program...")) a->trigger();
  ASSERT_TRUE(WaitFor([&] { return done && session.frontEnd.ModalWindows().empty(); }));

  struct Expected {
    std::string program, input, mode;
  };
  // CUSTPSB runs with no transaction (a batch program), SHIPPSB with an MPP transaction.
  const std::vector<Expected> expected = {
      {dir + "/CUSTPSB.so", dir + "/CUSTPSB.in", "Batch DL/I"},
      {dir + "/SHIPTRAN.so", "", "MPP"},
      {"/work/mine.so", "", "Batch DL/I"},
      {"/work/mine.so", "my.in", "MPP"},
      {"/work/mine.so", "my.in", "BMP"},
  };
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("pick " + std::to_string(i + 1));
    EXPECT_EQ(shown[i].program, expected[i].program);
    EXPECT_EQ(shown[i].input, expected[i].input);
    EXPECT_EQ(shown[i].programModel, expected[i].program) << "the dialog's own field";
    EXPECT_EQ(shown[i].inputModel, expected[i].input);
    EXPECT_EQ(shown[i].mode, expected[i].mode);
  }
}
