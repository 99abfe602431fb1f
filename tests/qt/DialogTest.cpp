// DialogTest.cpp - the framework's dialogs and property sheets in the desktop window: every
// template of the plug-in laid out from dialog units, the controls acting through the model's
// rules, sheets with their pages as tabs, and Enter and Escape.
// SPDX-License-Identifier: Apache-2.0
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include "DetailsDiagram.h"
#include "ModelKeys.h"
#include "QtFrontEnd.h"
#include "QtTestSupport.h"
#include "WindowMirror.h"
#include "afx_ctrl_button.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_spin.h"
#include "afx_menu.h"
#include "afx_module.h"
#include "afx_propsheet.h"

namespace {
AfxModule* PluginModule() {
  for (const LoadedPlugin& plugin : TestHost().Plugins())
    if (plugin.name == "zqrims.so") return plugin.module;
  return nullptr;
}

// The widget class a control kind of a template is shown with.
bool ShownAs(const CString& kind, QWidget* w) {
  if (kind == "propertypage") return true;
  if (kind == "button") return qobject_cast<QPushButton*>(w) && !qobject_cast<QPushButton*>(w)->isDefault();
  if (kind == "defbutton") return qobject_cast<QPushButton*>(w) && qobject_cast<QPushButton*>(w)->isDefault();
  if (kind == "checkbox") return qobject_cast<QCheckBox*>(w);
  if (kind == "radio") return qobject_cast<QRadioButton*>(w);
  if (kind == "groupbox") return qobject_cast<QGroupBox*>(w);
  if (kind == "label") return qobject_cast<QLabel*>(w);
  if (kind == "edit") return qobject_cast<QLineEdit*>(w);
  if (kind == "combobox") return qobject_cast<QComboBox*>(w);
  if (kind == "spin") return w->findChildren<QToolButton*>().size() == 2;
  if (kind == "listview") return qobject_cast<QTreeView*>(w) && !qobject_cast<QTreeWidget*>(w);
  if (kind == "treeview") return qobject_cast<QTreeWidget*>(w);
  return false;
}

// Whether a one-line label's or a check box's text shows whole in its widget, in the font it
// is drawn with.
bool TextShowsWhole(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (label->wordWrap() || label->text().isEmpty()) return true;
    QString text = label->buddy() ? QString::fromStdString(StripAccessKeys(CString(label->text().toStdString())).str())
                                  : label->text();
    return label->fontMetrics().horizontalAdvance(text) <= label->width() - 2 * label->margin();
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) return w->sizeHint().width() <= w->width();
  return true;
}

// Checks one dialog's widgets: each control shown with its kind's widget, inside the dialog,
// apart from the others (a group box holds whatever it overlaps), its text whole, in template
// tab order.
void CheckLayout(WindowMirror& mirror, CWnd* dialog, QWidget* area) {
  struct Placed {
    CWnd* control;
    QRect rect;
  };
  std::vector<Placed> placed;
  for (CWnd* control : dialog->GetChildren()) {
    QWidget* w = mirror.WidgetFor(control);
    ASSERT_NE(w, nullptr) << control->GetKind().str() << " " << control->GetDlgCtrlID();
    EXPECT_TRUE(ShownAs(control->GetKind(), w)) << control->GetKind().str() << " " << control->GetDlgCtrlID();
    if (!control->IsVisibleFlag()) continue;
    QRect r(w->mapTo(area, QPoint(0, 0)), w->size());
    EXPECT_FALSE(r.isEmpty()) << control->GetDlgCtrlID();
    EXPECT_TRUE(area->rect().contains(r)) << control->GetKind().str() << " " << control->GetDlgCtrlID() << " at "
                                          << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    placed.push_back({control, r});
    EXPECT_TRUE(TextShowsWhole(w)) << control->GetKind().str() << " " << control->GetDlgCtrlID() << " \""
                                   << control->GetWindowTextValue().str() << "\" in " << w->width();
    // A text with free room beside it takes that room rather than a condensed font.
    if (control->GetWindowTextValue() == "&Large database format" || control->GetWindowTextValue() == "Use &key compression") {
      EXPECT_EQ(w->font().stretch(), 100) << control->GetWindowTextValue().str();
    }
  }
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const Placed& a = placed[i];
      const Placed& b = placed[j];
      if (!a.rect.intersects(b.rect)) continue;
      bool aGroup = a.control->GetKind() == "groupbox", bGroup = b.control->GetKind() == "groupbox";
      if ((aGroup && a.rect.contains(b.rect)) || (bGroup && b.rect.contains(a.rect))) continue;
      ADD_FAILURE() << a.control->GetKind().str() << " " << a.control->GetDlgCtrlID() << " overlaps "
                    << b.control->GetKind().str() << " " << b.control->GetDlgCtrlID();
    }
  // Tab goes through the tab stops in template order.
  std::vector<QWidget*> stops;
  for (CWnd* control : dialog->GetChildren())
    if ((control->GetStyle() & WS_TABSTOP) && control->IsVisibleFlag() && control->IsWindowEnabled())
      if (QWidget* w = mirror.WidgetFor(control); w && w->focusPolicy() != Qt::NoFocus) stops.push_back(w);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    QWidget* w = stops[i - 1]->nextInFocusChain();
    while (w != stops[i] && (w->focusPolicy() == Qt::NoFocus || !w->isEnabled() || std::find(stops.begin(), stops.end(), w) == stops.end()))
      w = w->nextInFocusChain();
    EXPECT_EQ(w, stops[i]) << "tab stop " << i;
  }
}

// A dialog run modally in the desktop front end; `actions` run once it shows, as a person.
struct ModalRun {
  ModalRun() : frontEnd(&mirror, nullptr), keys(mirror, nullptr, [this]() -> CWnd* {
    return frontEnd.ModalWindows().empty() ? nullptr : frontEnd.ModalWindows().back();
  }) {
    AfxSetFrontEnd(&frontEnd);
    qApp->installEventFilter(&keys);
  }
  ~ModalRun() {
    qApp->removeEventFilter(&keys);
    AfxSetFrontEnd(nullptr);
    SpinEvents();
  }
  // Runs `actions` inside the modal run; a dialog they leave open is cancelled.
  template <class DoModal>
  int Run(DoModal&& doModal, std::function<void()> actions) {
    // A person acts once the window is in front: before that, focus given to a control does
    // not reach it (and the model's focus stays where the dialog put it).
    WhenReady([this] {
      QWidget* top = Modal() && Modal()->IsModalLoopRunning() ? mirror.TopLevelFor(Modal()) : nullptr;
      return top && top->isActiveWindow();
    }, [this, actions] {
      actions();
      SpinEvents();
      if (CWnd* modal = Modal(); modal && modal->IsModalLoopRunning()) {
        ADD_FAILURE() << "the modal window is still open";
        modal->EndModalLoop(-2);
      }
    });
    return doModal();
  }
  CWnd* Modal() const { return frontEnd.ModalWindows().empty() ? nullptr : frontEnd.ModalWindows().back(); }
  template <class T>
  T* Widget(UINT id) {
    CWnd* modal = Modal();
    if (!modal) return nullptr;
    CWnd* control = nullptr;
    if (auto* sheet = dynamic_cast<CPropertySheet*>(modal); sheet && sheet->GetActivePage())
      control = sheet->GetActivePage()->GetDlgItem(id);
    if (!control) control = modal->GetDlgItem(id);
    return qobject_cast<T*>(mirror.WidgetFor(control));
  }
  WindowMirror mirror;
  QtFrontEnd frontEnd;
  ModelKeyFilter keys;
};

const char kTestResources[] = R"(
DIALOG 900 0 0 220 120 "Kinds" STYLE "modalframe caption contexthelp"
  CONTROL label -1 "&Name:" 7 9 40 8
  CONTROL edit 901 "" 50 7 60 12 STYLE "border uppercase limit=5"
  CONTROL label -1 "&Count:" 7 25 40 8
  CONTROL edit 902 "3" 50 23 40 12 STYLE "border number"
  CONTROL spin 903 "" 80 23 10 12 STYLE "autobuddy setbuddyint arrowkeys alignright"
  CONTROL checkbox 904 "C&ounted" 100 24 60 10
  CONTROL combobox 905 "" 7 40 80 60 STYLE "dropdownlist vscroll" ITEMS "One" "Two" "Three"
  CONTROL combobox 906 "" 100 40 80 60 STYLE "dropdown uppercase limit=4" ITEMS "ab" "cd"
  CONTROL treeview 907 "" 7 58 100 40 STYLE "border"
  CONTROL defbutton 1 "OK" 110 100 50 14
  CONTROL button 2 "Cancel" 163 100 50 14
END
DIALOG 910 0 0 160 60 "First" STYLE "child"
  CONTROL label -1 "&Value:" 7 9 40 8
  CONTROL edit 911 "" 50 7 60 12 STYLE "border"
END
DIALOG 920 0 0 180 80 "Second" STYLE "child"
  CONTROL checkbox 921 "&Keep" 7 9 60 10
END
)";

AfxModule* TestModule() {
  static char anchor;
  static AfxModule* module = [] {
    std::string error;
    AfxModule* m = AfxRegisterModule("qt-dialog-test", &anchor, kTestResources, &error);
    EXPECT_NE(m, nullptr) << error;
    return m;
  }();
  return module;
}

// The count edit is enabled while "Counted" is checked; the up-down control counts 1 to 9.
class KindsDialog : public CDialog {
 public:
  KindsDialog() : CDialog(900) {}
  const DialogTemplate* FindTemplate() const override {
    CModuleSwitch module(TestModule());
    return CDialog::FindTemplate();
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(903))) spin->SetRange(1, 9);
    return TRUE;
  }
  void OnUpdateCount(CCmdUI*) { GetDlgItem(902)->EnableWindow(IsDlgButtonChecked(904) == BST_CHECKED); }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map(CDialog::ClassMessageMap(), {
        UpdateCommand(902, &KindsDialog::OnUpdateCount),
    });
    return &map;
  }
};

class TestPage : public CPropertyPage {
 public:
  explicit TestPage(UINT id) : CPropertyPage(id) {}
  const DialogTemplate* FindTemplate() const override {
    CModuleSwitch module(TestModule());
    return CPropertyPage::FindTemplate();
  }
  BOOL OnKillActive() override { return refuseToLeave ? FALSE : CPropertyPage::OnKillActive(); }
  bool refuseToLeave = false;
};
}  // namespace

TEST(PluginDialogs, EveryTemplateShowsAllItsControlsInsideAndApart) {
  AfxModule* module = PluginModule();
  ASSERT_NE(module, nullptr);
  const auto& dialogs = module->resources.dialogs;
  ASSERT_GE(dialogs.size(), 11u) << "the plug-in's dialog templates";
  CModuleSwitch current(module);
  for (const auto& [id, dialogTemplate] : dialogs) {
    SCOPED_TRACE("template " + std::to_string(id) + " \"" + dialogTemplate.caption.str() + "\"");
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateFromTemplate(dialogTemplate, nullptr, "dialog"));
    EXPECT_EQ(dialog.GetChildren().size(), dialogTemplate.controls.size());
    WindowMirror mirror;
    std::unique_ptr<QWidget> top(mirror.MirrorTopLevel(&dialog, nullptr, {}));
    QSize templateSize = DialogRectToPixels(dialogTemplate.rect, mirror.Units()).size();
    if (DetailsKindOf(&dialog, nullptr) == DetailsKind::None) {
      EXPECT_EQ(top->size(), templateSize);
    } else {
      // The gen details have their hierarchy diagram beside the template's controls.
      EXPECT_GT(top->width(), templateSize.width());
      EXPECT_GE(top->height(), templateSize.height());
    }
    top->show();
    SpinEvents(5);
    EXPECT_TRUE(top->grab().save(QString::fromStdString(TestDir() + "/template-" + std::to_string(id) + ".png"), "PNG"));
    CheckLayout(mirror, &dialog, top.get());
    top.reset();
    dialog.DestroyWindow();
    SpinEvents(5);
  }
}

TEST(Dialogs, ControlsFollowTheModelsRulesAndItsEnableRulesAtOnce) {
  ModalRun run;
  KindsDialog dialog;
  int result = run.Run([&] { return dialog.DoModal(); }, [&] {
    QWidget* top = run.mirror.TopLevelFor(&dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->windowFlags() & Qt::WindowContextHelpButtonHint) << "the template asks for context help";
    CheckLayout(run.mirror, &dialog, top);

    // Typing: upper case and the limit of five.
    auto* name = run.Widget<QLineEdit>(901);
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, "payroll");
    EXPECT_EQ(dialog.GetDlgItemText(901), "PAYRO");
    EXPECT_EQ(name->text(), QStringLiteral("PAYRO"));
    // A longer name pasted over it is refused whole, with a word at the field, not cut to five.
    QApplication::clipboard()->setText(QStringLiteral("ledgers"));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.GetDlgItemText(901), "PAYRO");
    EXPECT_EQ(name->text(), QStringLiteral("PAYRO"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("At most 5 characters"))) << QToolTip::text().toStdString();

    // The count edit follows "Counted" at once; it takes digits only, and the up-down
    // control steps it within its range.
    auto* count = run.Widget<QLineEdit>(902);
    auto* counted = run.Widget<QCheckBox>(904);
    ASSERT_TRUE(count && counted);
    EXPECT_FALSE(count->isEnabled());
    counted->click();
    EXPECT_EQ(dialog.IsDlgButtonChecked(904), BST_CHECKED);
    EXPECT_TRUE(count->isEnabled());
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "8x");
    EXPECT_EQ(dialog.GetDlgItemText(902), "8");
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(dialog.GetDlgItemText(902), "9");
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(dialog.GetDlgItemText(902), "9") << "the range ends at 9";
    QWidget* spin = run.mirror.WidgetFor(dialog.GetDlgItem(903));
    ASSERT_NE(spin, nullptr);
    QList<QToolButton*> arrows = spin->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    for (QToolButton* arrow : arrows)
      if (arrow->arrowType() == Qt::DownArrow) arrow->click();
    EXPECT_EQ(count->text(), QStringLiteral("8"));
    // The up-down control sits at its buddy's right edge, inside the buddy's template place.
    QRect buddy = DialogRectToPixels(CRect(50, 23, 90, 35), run.mirror.Units());
    EXPECT_EQ(count->geometry().united(spin->geometry()), buddy);
    EXPECT_FALSE(count->geometry().intersects(spin->geometry()));
    counted->click();
    EXPECT_FALSE(count->isEnabled());
    // The model's own check shows, and its enable rule follows in the idle pass.
    dialog.CheckDlgButton(904, BST_CHECKED);
    EXPECT_TRUE(counted->isChecked());
    // The pass comes from a timer: a busy machine may take longer than its period.
    EXPECT_TRUE(WaitFor([&] { return count->isEnabled(); }));
    dialog.CheckDlgButton(904, BST_UNCHECKED);

    // Combo boxes: the model's items and selection; a pick is the model's selection.
    auto* list = run.Widget<QComboBox>(905);
    auto* editable = run.Widget<QComboBox>(906);
    ASSERT_TRUE(list && editable);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), -1);
    auto* model = dynamic_cast<CComboBox*>(dialog.GetDlgItem(905));
    model->SetCurSel(2);
    EXPECT_EQ(list->currentText(), QStringLiteral("Three"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(model->GetCurSel(), 1);
    EXPECT_EQ(dialog.GetDlgItemText(905), "Two");
    model->AddString("Four");
    EXPECT_EQ(list->count(), 4);
    // Down in the edit field with no item selected steps to the first item.
    editable->lineEdit()->setFocus();
    QTest::keyClick(editable->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(dynamic_cast<CComboBox*>(dialog.GetDlgItem(906))->GetCurSel(), 0);
    EXPECT_EQ(dialog.GetDlgItemText(906), "AB");
    editable->lineEdit()->selectAll();
    QTest::keyClicks(editable->lineEdit(), "xyz12");
    EXPECT_EQ(dialog.GetDlgItemText(906), "XYZ1");
    EXPECT_EQ(editable->currentText(), QStringLiteral("XYZ1"));
    EXPECT_EQ(editable->count(), 2) << "typing adds no item";

    // Escape is the dialog's Cancel.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST(Dialogs, EnterPressesTheDefaultButtonOrTheFocusedOne) {
  for (bool onCancel : {false, true}) {
    ModalRun run;
    KindsDialog dialog;
    int result = run.Run([&] { return dialog.DoModal(); }, [&] {
      QWidget* focus = onCancel ? static_cast<QWidget*>(run.Widget<QPushButton>(IDCANCEL)) : run.Widget<QLineEdit>(901);
      ASSERT_NE(focus, nullptr);
      focus->setFocus();
      QTest::keyClick(focus, Qt::Key_Return);
    });
    EXPECT_EQ(result, onCancel ? IDCANCEL : IDOK);
  }
}

TEST(PropertySheets, PagesAreTabsThatSwitchThroughTheSheet) {
  ModalRun run;
  TestPage first(910), second(920);
  CPropertySheet sheet("Test Sheet");
  sheet.m_psh.dwFlags |= PSH_HASHELP;
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  int result = run.Run([&] { return sheet.DoModal(); }, [&] {
    QWidget* top = run.mirror.TopLevelFor(&sheet);
    QTabBar* tabs = run.mirror.TabsFor(&sheet);
    ASSERT_TRUE(top && tabs);
    EXPECT_EQ(top->windowTitle(), QStringLiteral("Test Sheet"));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("First"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Second"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(second.IsCreated()) << "a page is made when it is first shown";
    // The buttons the model's sheet has: OK, Cancel, Apply (disabled) and Help.
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(ID_APPLY_NOW), UINT(IDHELP)}) {
      auto* button = qobject_cast<QPushButton*>(run.mirror.WidgetFor(sheet.GetDlgItem(id)));
      ASSERT_NE(button, nullptr) << id;
      EXPECT_TRUE(button->isVisible()) << id;
      EXPECT_EQ(button->isEnabled(), id != ID_APPLY_NOW) << id;
    }
    CheckLayout(run.mirror, &sheet, top);
    CheckLayout(run.mirror, &first, top);

    // A tab is the sheet's page change; the page appears where its template puts it.
    tabs->setCurrentIndex(1);
    SpinEvents();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    ASSERT_TRUE(second.IsCreated());
    QWidget* page = run.mirror.WidgetFor(&second);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(run.mirror.WidgetFor(&first)->isVisible());
    CheckLayout(run.mirror, &second, top);

    // A page that will not be left keeps its tab.
    second.refuseToLeave = true;
    tabs->setCurrentIndex(0);
    SpinEvents();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
    second.refuseToLeave = false;
    // The model's own page change shows on the tabs.
    sheet.SetActivePage(0);
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Enter in a page's edit is the sheet's OK.
    auto* edit = run.Widget<QLineEdit>(911);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  EXPECT_EQ(result, IDOK);
}
