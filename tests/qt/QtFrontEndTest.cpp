// QtFrontEndTest.cpp - dialog units, mirrored dialog controls, filters, message boxes, popup
// menus and keys of the desktop front end.
// SPDX-License-Identifier: Apache-2.0
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "DialogUnits.h"
#include "ModelKeys.h"
#include "QtFrontEnd.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"
#include "afx_menu.h"

namespace {
// A dialog window of the model that records the commands its controls send.
class RecordingDialog : public CWnd {
 public:
  bool OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    if (IsModalLoopRunning() && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndModalLoop(LOWORD(wParam));
    return true;
  }
  std::vector<std::pair<UINT, int>> commands;
};

// A window that records the messages it is sent.
class RecordingWindow : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
  struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Message> messages;
};

struct ControlLayout {
  const char* kind;
  UINT id;
  const char* text;
  CRect rect;  // dialog units
};

// A dialog as a template lays it out: every control kind, in tab order.
const ControlLayout kControls[] = {
    {"groupbox", IDC_STATIC, "Options", CRect(7, 7, 140, 60)},
    {"label", IDC_STATIC, "&Name:", CRect(14, 20, 50, 28)},
    {"edit", 1001, "PAYROLL", CRect(54, 18, 134, 30)},
    {"checkbox", 1002, "&Replace", CRect(14, 34, 80, 44)},
    {"radio", 1003, "&First", CRect(14, 46, 60, 56)},
    {"radio", 1004, "&Second", CRect(70, 46, 120, 56)},
    {"combobox", 1005, "HDAM", CRect(147, 7, 220, 60)},
    {"listview", 1006, "", CRect(7, 64, 220, 110)},
    {"defbutton", IDOK, "OK", CRect(116, 116, 166, 130)},
    {"button", IDCANCEL, "Cancel", CRect(170, 116, 220, 130)},
};

struct TestDialog {
  TestDialog() {
    dialog.Create("dialog", "Test Dialog", WS_VISIBLE, CRect(0, 0, 227, 137), nullptr, 700);
    for (const ControlLayout& layout : kControls) {
      auto control = std::make_unique<CWnd>();
      control->Create(layout.kind, layout.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, layout.rect, &dialog, layout.id);
      controls.push_back(std::move(control));
    }
  }
  RecordingDialog dialog;
  std::vector<std::unique_ptr<CWnd>> controls;
};
}  // namespace

TEST(DialogUnits, ConvertWithTheFontsBaseUnits) {
  struct Case {
    BaseUnits base;
    CRect units;
    QRect pixels;
  } cases[] = {
      {{8, 16}, CRect(10, 10, 60, 24), QRect(20, 20, 100, 28)},
      // Halves round away from zero: 7 * 6 / 4 = 10.5, 57 * 6 / 4 = 85.5, 7 * 13 / 8 = 11.4.
      {{6, 13}, CRect(7, 7, 57, 21), QRect(11, 11, 75, 23)},
      {{7, 15}, CRect(0, 0, 0, 0), QRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(DialogRectToPixels(c.units, c.base), c.pixels);

  BaseUnits ui = BaseUnitsForFont(QApplication::font());
  QFontMetrics metrics(QApplication::font());
  EXPECT_GT(ui.x, 0);
  EXPECT_EQ(ui.y, metrics.height());
  EXPECT_NEAR(ui.x, metrics.horizontalAdvance(QStringLiteral("x")), metrics.height());
}

TEST(DialogMirror, EveryControlSitsWhereTheTemplatePutsIt) {
  TestDialog t;
  WindowMirror mirror;
  std::unique_ptr<QWidget> top(mirror.MirrorTopLevel(&t.dialog, nullptr, {}));
  BaseUnits base = mirror.Units();
  EXPECT_EQ(top->size(), DialogRectToPixels(CRect(0, 0, 227, 137), base).size());
  EXPECT_EQ(top->windowTitle(), QStringLiteral("Test Dialog"));
  top->show();
  EXPECT_TRUE(top->grab().save(QString::fromStdString(TestDir() + "/controls.png"), "PNG"));

  for (std::size_t i = 0; i < t.controls.size(); ++i) {
    QWidget* w = mirror.WidgetFor(t.controls[i].get());
    ASSERT_NE(w, nullptr) << kControls[i].kind;
    QRect expected = DialogRectToPixels(kControls[i].rect, base);
    // A combo box's template height counts its drop-down list; the field shows one line.
    if (kControls[i].kind == std::string("combobox")) expected.setHeight(w->sizeHint().height());
    EXPECT_EQ(w->geometry(), expected) << kControls[i].kind;
  }
  EXPECT_NE(qobject_cast<QGroupBox*>(mirror.WidgetFor(t.controls[0].get())), nullptr);
  auto* label = qobject_cast<QLabel*>(mirror.WidgetFor(t.controls[1].get()));
  auto* edit = qobject_cast<QLineEdit*>(mirror.WidgetFor(t.controls[2].get()));
  ASSERT_TRUE(label && edit);
  EXPECT_EQ(label->buddy(), edit);  // the label's access key goes to the edit after it
  EXPECT_EQ(edit->text(), QStringLiteral("PAYROLL"));
  EXPECT_NE(qobject_cast<QCheckBox*>(mirror.WidgetFor(t.controls[3].get())), nullptr);
  EXPECT_NE(qobject_cast<QRadioButton*>(mirror.WidgetFor(t.controls[4].get())), nullptr);
  EXPECT_NE(qobject_cast<QComboBox*>(mirror.WidgetFor(t.controls[6].get())), nullptr);
  EXPECT_NE(qobject_cast<QTreeView*>(mirror.WidgetFor(t.controls[7].get())), nullptr);
  auto* ok = qobject_cast<QPushButton*>(mirror.WidgetFor(t.controls[8].get()));
  auto* cancel = qobject_cast<QPushButton*>(mirror.WidgetFor(t.controls[9].get()));
  ASSERT_TRUE(ok && cancel);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());

  // Tab order is template order: edit, check box, radios, combo box, list, OK, Cancel.
  std::vector<QWidget*> expected;
  for (std::size_t i = 2; i < t.controls.size(); ++i) expected.push_back(mirror.WidgetFor(t.controls[i].get()));
  QWidget* w = expected.front();
  for (std::size_t i = 1; i < expected.size(); ++i) {
    w = w->nextInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus || w->focusProxy()) w = w->nextInFocusChain();
    EXPECT_EQ(w, expected[i]) << "tab stop " << i;
  }
}

TEST(DialogMirror, ControlsTalkToTheModelAndFollowIt) {
  TestDialog t;
  WindowMirror mirror;
  std::unique_ptr<QWidget> top(mirror.MirrorTopLevel(&t.dialog, nullptr, {}));
  auto* edit = qobject_cast<QLineEdit*>(mirror.WidgetFor(t.controls[2].get()));
  auto* cancel = qobject_cast<QPushButton*>(mirror.WidgetFor(t.controls[9].get()));
  auto* first = qobject_cast<QRadioButton*>(mirror.WidgetFor(t.controls[4].get()));
  auto* second = qobject_cast<QRadioButton*>(mirror.WidgetFor(t.controls[5].get()));

  // Typing is the edit's text in the model, with a change notification.
  edit->setFocus();
  edit->selectAll();
  edit->insert(QStringLiteral("DBD1"));
  emit edit->textEdited(edit->text());
  EXPECT_EQ(t.controls[2]->GetWindowTextValue(), "DBD1");
  ASSERT_FALSE(t.dialog.commands.empty());
  EXPECT_EQ(t.dialog.commands.back(), (std::pair<UINT, int>(1001, EN_CHANGE)));

  // Radio buttons of one group exclude each other.
  first->click();
  second->click();
  EXPECT_FALSE(first->isChecked());
  EXPECT_TRUE(second->isChecked());

  cancel->click();
  EXPECT_EQ(t.dialog.commands.back(), (std::pair<UINT, int>(IDCANCEL, BN_CLICKED)));

  // The model changes text, enable state and visibility; the widgets follow.
  t.controls[2]->SetWindowText("PSB9");
  t.controls[9]->EnableWindow(false);
  t.controls[3]->ShowWindow(SW_HIDE);
  EXPECT_EQ(edit->text(), QStringLiteral("PSB9"));
  EXPECT_FALSE(cancel->isEnabled());
  EXPECT_TRUE(mirror.WidgetFor(t.controls[3].get())->isHidden());

  // A control the model destroys leaves the mirror.
  t.controls[9]->DestroyWindow();
  EXPECT_EQ(mirror.WidgetFor(t.controls[9].get()), nullptr);
  SpinEvents();
}

TEST(QtFrontEnd, RunsAModalWindowUntilTheModelEndsIt) {
  TestDialog t;
  WindowMirror mirror;
  QtFrontEnd frontEnd(&mirror, nullptr);
  auto okButton = [&] { return qobject_cast<QPushButton*>(mirror.WidgetFor(t.controls[8].get())); };
  WhenReady([&] { return okButton() != nullptr && okButton()->isVisible(); }, [&] { okButton()->click(); });
  AfxSetFrontEnd(&frontEnd);
  int result = t.dialog.RunModalLoop();
  AfxSetFrontEnd(nullptr);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(mirror.WidgetFor(&t.dialog), nullptr);
  SpinEvents();
}

TEST(FileDialogs, FiltersDefaultExtensionAndFlags) {
  struct Case {
    const char* filter;
    QStringList qt;
  } cases[] = {
      {"IMS Location (*.imsl)|*.imsl|All Files (*.*)|*.*||", {"IMS Location (*.imsl)", "All Files (*)"}},
      {"Stage 1 Files (*.stg;*.asm)|*.stg;*.asm||", {"Stage 1 Files (*.stg *.asm)"}},
      {"Transactions|*.trn||", {"Transactions (*.trn)"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FileFilterToQt(c.filter), c.qt) << c.filter;

  FileDialogRequest save;
  save.open = false;
  save.defaultExt = "trn";
  save.fileName = "IMSTRAN.trn";
  save.filter = "Transaction Files (*.trn)|*.trn||";
  save.flags = 0x0002;
  auto dialog = CreateFileDialog(save, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("trn"));
  EXPECT_EQ(dialog->nameFilters(), QStringList{"Transaction Files (*.trn)"});
  EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  save.flags = 0;
  EXPECT_TRUE(CreateFileDialog(save, nullptr)->testOption(QFileDialog::DontConfirmOverwrite));

  FileDialogRequest open;
  open.filter = "IMS Location (*.imsl)|*.imsl||";
  auto openDialog = CreateFileDialog(open, nullptr);
  EXPECT_EQ(openDialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(openDialog->fileMode(), QFileDialog::ExistingFile);
}

TEST(FileDialogs, StartInTheOpenLocationThenWhereThePersonChoseLast) {
  HostApp& app = TestHost();
  std::string location = TestDir() + "/dialog-start", elsewhere = TestDir() + "/dialog-elsewhere";
  std::filesystem::create_directories(location);
  std::filesystem::create_directories(elsewhere);
  std::ofstream(location + ".imsl") << location << "\n";
  std::ofstream(elsewhere + "/STAGE1.asm") << "* A DECK\n";
  WindowMirror mirror;
  QtFrontEnd frontEnd(&mirror, nullptr);
  AfxSetFrontEnd(&frontEnd);
  ASSERT_NE(app.OpenDocumentFile((location + ".imsl").c_str()), nullptr);

  // The dialog as it shows: where it starts, then the file the person picks in it.
  auto pick = [&](const std::string& file) {
    QString shown;
    WhenReady(
        [] {
          auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          return dialog && dialog->isVisible();
        },
        [&] {
          auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          shown = dialog->directory().absolutePath();
          // The person types the file's path in the name box and presses Open, once the
          // dialog's own loop runs.
          auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          ASSERT_NE(name, nullptr);
          name->setText(QString::fromStdString(file));
          QTimer::singleShot(0, dialog, [dialog] { QMetaObject::invokeMethod(dialog, "accept"); });
        });
    FileDialogRequest request;
    request.filter = "Stage 1 Files (*.asm)|*.asm|All Files (*.*)|*.*||";
    EXPECT_TRUE(frontEnd.RunFileDialog(request));
    EXPECT_EQ(request.result.str(), file);
    return shown.toStdString();
  };
  EXPECT_EQ(pick(elsewhere + "/STAGE1.asm"), location) << "the first dialog starts in the open location";
  EXPECT_EQ(pick(elsewhere + "/STAGE1.asm"), elsewhere) << "the next one where the person was last";

  for (CMDIChildWnd* child : app.MainFrame()->GetChildFrames()) child->SendMessage(WM_CLOSE);
  SpinEvents();
  AfxSetFrontEnd(nullptr);
}

TEST(MessageBoxes, IconAndButtonsOfEachStyle) {
  using B = QMessageBox::StandardButton;
  struct Case {
    UINT style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    B press;
    int answer;
  } cases[] = {
      {16, QMessageBox::Critical, B::Ok, B::Ok, IDOK},
      {36, QMessageBox::Question, B::Yes | B::No, B::No, IDNO},
      {36, QMessageBox::Question, B::Yes | B::No, B::Yes, IDYES},
      {64, QMessageBox::Information, B::Ok, B::Ok, IDOK},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Warning, B::Ok | B::Cancel, B::Cancel, IDCANCEL},
  };
  WindowMirror mirror;
  QtFrontEnd frontEnd(&mirror, nullptr);
  for (const Case& c : cases) {
    auto box = CreateMessageBox(QStringLiteral("text"), QStringLiteral("caption"), c.style, nullptr);
    EXPECT_EQ(box->icon(), c.icon) << c.style;
    EXPECT_EQ(box->standardButtons(), c.buttons) << c.style;

    // The real run: the box shows, a person presses a button, the model gets its answer.
    QString seen;
    WhenReady([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, [&] {
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      seen = shown->text();
      shown->button(c.press)->click();
    });
    EXPECT_EQ(frontEnd.MessageBox("Delete PAYROLL?\nIt cannot be undone.", "imside", c.style), c.answer) << c.style;
    EXPECT_EQ(seen, QStringLiteral("Delete PAYROLL?\nIt cannot be undone."));
  }
}

TEST(PopupMenus, ShowTheItemsAndAnswerTheChosenCommand) {
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING | MF_GRAYED, 33959, "&Edit");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, 33960, "&Delete");
  WindowMirror mirror;
  QtFrontEnd frontEnd(&mirror, nullptr);
  struct Case {
    bool choose;
    UINT answer;
  } cases[] = {{true, 33960}, {false, 0}};
  for (const Case& c : cases) {
    QStringList texts;
    bool editEnabled = true;
    WhenReady([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      for (QAction* a : menu->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->data().toUInt() == 33959) editEnabled = a->isEnabled();
      }
      if (!c.choose) {
        menu->close();
        return;
      }
      for (int key : {Qt::Key_Down, Qt::Key_Return}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
      }
    });
    EXPECT_EQ(frontEnd.TrackPopupMenu(&popup, 0, CPoint(100, 100), nullptr), c.answer);
    EXPECT_EQ(texts, (QStringList{"&Edit", "-", "&Delete"}));
    EXPECT_FALSE(editEnabled);
  }
}

TEST(Keys, GoToTheModelAsTheScriptSendsThem) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    UINT vk;
    bool shift;
  } cases[] = {
      {Qt::Key_Tab, Qt::NoModifier, VK_TAB, false},   {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, true},
      {Qt::Key_Delete, Qt::NoModifier, VK_DELETE, false}, {Qt::Key_F1, Qt::NoModifier, VK_F1, false},
      {Qt::Key_F10, Qt::ShiftModifier, VK_F10, true}, {Qt::Key_Menu, Qt::NoModifier, VK_APPS, false},
      {Qt::Key_Return, Qt::NoModifier, VK_RETURN, false}, {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE, false},
      {Qt::Key_A, Qt::NoModifier, 0, false},
  };
  for (const Case& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
    bool shift = false;
    EXPECT_EQ(VirtualKeyFromQt(event, &shift), c.vk) << c.qtKey;
    if (c.vk) {
      EXPECT_EQ(shift, c.shift) << c.qtKey;
    }
  }

  RecordingWindow window;
  window.Create("view", "", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 1);
  window.SetFocus();
  window.messages.clear();
  SendKeyToModel(VK_F10, true, nullptr);
  SendKeyToModel(VK_APPS, false, nullptr);
  SendKeyToModel(VK_DELETE, false, nullptr);
  std::vector<UINT> sent;
  for (const auto& m : window.messages)
    if (m.message == WM_CONTEXTMENU || m.message == WM_KEYDOWN) sent.push_back(m.message);
  EXPECT_EQ(sent, (std::vector<UINT>{WM_CONTEXTMENU, WM_CONTEXTMENU, WM_KEYDOWN}));
  for (const auto& m : window.messages)
    if (m.message == WM_CONTEXTMENU) {
      EXPECT_EQ(UnpackPoint(m.lParam), CPoint(-1, -1));
    }
}

TEST(QtFrontEnd, TheWaitCursorShowsWhileTheModelAsksForIt) {
  WindowMirror mirror;
  QtFrontEnd frontEnd(&mirror, nullptr);
  AfxSetFrontEnd(&frontEnd);
  {
    CWaitCursor outer;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      CWaitCursor inner;
    }
    ASSERT_NE(QApplication::overrideCursor(), nullptr) << "still busy after the inner scope";
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  AfxSetFrontEnd(nullptr);
}

// Help's viewer is started through xdg-open: one that ends at once with a failure (no viewer
// set up) or is missing is no viewer, one that succeeds or keeps running is.
TEST(QtFrontEnd, AViewerCountsOnlyWhenXdgOpenFindsOne) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    const char* script;  // the fake xdg-open; null: none on PATH
    bool opened;
  } cases[] = {
      {"no viewer", "#!/bin/sh\nexit 3\n", false},
      {"a viewer", "#!/bin/sh\nexit 0\n", true},
      {"a viewer that waits", "#!/bin/sh\nsleep 2\n", true},
      {"no xdg-open", nullptr, false},
  };
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  WindowMirror mirror;
  QtFrontEnd frontEnd(&mirror, nullptr);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path bin = fs::path(TestDir()) / ("viewer-" + std::to_string(++n));
    fs::create_directories(bin);
    if (c.script) {
      std::ofstream(bin / "xdg-open") << c.script;
      fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    }
    setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
    if (!c.script) setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(frontEnd.OpenInViewer((TestDir() + "/README.md").c_str()), c.opened);
    setenv("PATH", saved.c_str(), 1);
  }
  // The viewer that waits ends within two seconds of its start; its process object goes then.
  QTest::qWait(1500);
}
