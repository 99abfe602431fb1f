// DialogSteps.cpp - script steps that act on the controls of the modal window showing now
// (dialog or property sheet), the way a person types, picks, checks and clicks.
// SPDX-License-Identifier: Apache-2.0
#include "DialogSteps.h"

#include <cstdio>
#include <cstdlib>

#include "ScriptRunner.h"
#include "afx_ctrl_button.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_list.h"
#include "afx_dialog.h"
#include "afx_menu.h"
#include "afx_propsheet.h"

namespace {
bool ParseNumber(const std::string& s, long* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtol(s.c_str(), &end, 10);
  return end && *end == '\0';
}

// A control of a visible part of the window first: a sheet's hidden pages may hold
// controls with the same id.
CWnd* FindVisible(CWnd* window, UINT id) {
  for (CWnd* child : window->GetChildren()) {
    if (!child->IsVisibleFlag()) continue;
    if (child->GetDlgCtrlID() == id) return child;
    if (CWnd* inner = FindVisible(child, id)) return inner;
  }
  return nullptr;
}

CWnd* Control(ScriptRunner& r, const std::string& step, const std::string& idText) {
  CWnd* modal = r.ModalWindow();
  if (!modal) r.Fail(2, "nothing modal is showing: '" + step + "' cannot be done");
  long id = 0;
  if (!ParseNumber(idText, &id)) r.Fail(2, step + ": a control id is expected, not '" + idText + "'");
  CWnd* control = FindVisible(modal, static_cast<UINT>(id));
  if (!control) control = modal->GetDlgItem(static_cast<UINT>(id));
  if (!control) r.Fail(2, "the window has no control " + idText);
  return control;
}

// What a person cannot reach, a script cannot either.
CWnd* UsableControl(ScriptRunner& r, const std::string& step, const std::string& idText) {
  CWnd* control = Control(r, step, idText);
  if (!control->IsWindowVisible()) r.Fail(2, "control " + idText + " is hidden: '" + step + "' cannot be done");
  if (!control->IsWindowEnabled()) r.Fail(2, "control " + idText + " is disabled: '" + step + "' cannot be done");
  return control;
}

// The focus as Tab brings it (an edit's text selected), or as a click puts it (the
// selection left as it is).
void Focus(CWnd* control, bool asByTab = true) {
  auto* dialog = dynamic_cast<CDialog*>(control->GetParent());
  if (dialog && asByTab) dialog->GotoDlgCtrl(control);
  else control->SetFocus();
}

using W = const std::vector<std::string>&;

// Help over a modal window: its focused control and that control's parents are asked.
void HelpKey(ScriptRunner& r, W w) {
  CWnd* from = CWnd::GetFocus();
  if (!from || (from != r.ModalWindow() && !r.ModalWindow()->IsChild(from))) from = r.ModalWindow();
  LRESULT answer = 0;
  CWnd* answered = AfxQueryHelp(from, w[1] == "F1" ? WM_COMMANDHELP : WM_HELPHITTEST, &answer);
  char text[96];
  if (!answered) std::snprintf(text, sizeof text, "help: %s not answered: host help", w[1].c_str());
  else if (w[1] == "F1") std::snprintf(text, sizeof text, "help: F1 answered by %s 0x%lX", answered->GetKind().c_str(), static_cast<unsigned long>(answer));
  else std::snprintf(text, sizeof text, "help: context 0x%lX", static_cast<unsigned long>(answer));
  r.Out().Line(text);
}

void SetOrInsert(ScriptRunner& r, W w) {
  const std::string& step = w[0];
  CWnd* control = UsableControl(r, step, w[1]);
  if (auto* edit = dynamic_cast<CEdit*>(control)) {
    Focus(edit, false);
    bool typed = step == "set" ? edit->TypeOver(w[2].c_str()) : edit->Type(w[2].c_str());
    if (!typed) r.Fail(2, "control " + w[1] + " is read-only");
    return;
  }
  auto* combo = dynamic_cast<CComboBox*>(control);
  if (step == "set" && combo && combo->HasEdit()) {
    Focus(combo, false);
    combo->Type(w[2].c_str());
    return;
  }
  r.Fail(2, "control " + w[1] + " is not " + (step == "set" ? "an edit or an editable combo box" : "an edit"));
}

void Caret(ScriptRunner& r, W w) {
  long pos = 0;
  if (!ParseNumber(w[2], &pos)) r.Fail(2, "caret ID POS");
  CWnd* control = UsableControl(r, w[0], w[1]);
  if (auto* edit = dynamic_cast<CEdit*>(control)) {
    Focus(edit, false);
    edit->SetSel(static_cast<int>(pos), static_cast<int>(pos));
  } else if (auto* combo = dynamic_cast<CComboBox*>(control); combo && combo->HasEdit()) {
    Focus(combo, false);
    combo->SetEditSel(static_cast<int>(pos), static_cast<int>(pos));
  } else {
    r.Fail(2, "control " + w[1] + " has no caret");
  }
}

void Pick(ScriptRunner& r, W w) {
  CWnd* control = UsableControl(r, w[0], w[1]);
  if (auto* list = dynamic_cast<CListCtrl*>(control)) {
    // A row by number, or the row whose first cell is TEXT.
    long row = -1;
    if (!ParseNumber(w[2], &row))
      for (int i = 0; i < list->GetItemCount() && row < 0; ++i)
        if (list->GetItemText(i, 0).str() == w[2]) row = i;
    if (row < 0 || row >= list->GetItemCount()) r.Fail(2, "list " + w[1] + " has no row '" + w[2] + "'");
    list->SetFocus();
    list->UserSelect({static_cast<int>(row)});
    return;
  }
  auto* combo = dynamic_cast<CComboBox*>(control);
  if (!combo) r.Fail(2, "control " + w[1] + " is not a combo box or list");
  long index = 0;
  if (!ParseNumber(w[2], &index)) index = combo->FindStringExact(-1, w[2].c_str());
  if (index < 0 || index >= combo->GetCount()) r.Fail(2, "combo box " + w[1] + " has no item '" + w[2] + "'");
  Focus(combo);
  combo->Pick(static_cast<int>(index));
}

void Check(ScriptRunner& r, W w) {
  if (w[2] != "0" && w[2] != "1") r.Fail(2, "check ID 0|1");
  auto* button = dynamic_cast<CButton*>(UsableControl(r, w[0], w[1]));
  if (!button || (!button->IsCheckBox() && !button->IsRadio()))
    r.Fail(2, "control " + w[1] + " is not a check box or radio button");
  int wanted = w[2] == "1" ? BST_CHECKED : BST_UNCHECKED;
  if (button->GetCheck() == wanted) return;
  if (button->IsRadio() && wanted == BST_UNCHECKED) {
    // A person clears a radio button by choosing another; the script may clear it directly.
    button->SetCheck(BST_UNCHECKED);
    AfxIdleUpdateDialogs();
    return;
  }
  Focus(button);
  button->Click();
}

void Click(ScriptRunner& r, W w) {
  auto* button = dynamic_cast<CButton*>(UsableControl(r, w[0], w[1]));
  if (!button) r.Fail(2, "control " + w[1] + " is not a button");
  button->Click();
}

void Page(ScriptRunner& r, W w) {
  auto* sheet = dynamic_cast<CPropertySheet*>(r.ModalWindow());
  if (!sheet) r.Fail(2, "no property sheet is showing");
  long index = -1;
  if (!ParseNumber(w[1], &index)) {
    index = -1;
    for (int i = 0; i < sheet->GetPageCount(); ++i)
      if (StripAccessKeys(sheet->GetPage(i)->GetPageCaption()).str() == w[1]) index = i;
  }
  if (index < 0 || index >= sheet->GetPageCount()) r.Fail(2, "the sheet has no page '" + w[1] + "'");
  // A page that refuses to be left keeps the sheet on it, as the person sees.
  sheet->SetActivePage(static_cast<int>(index));
}
}  // namespace

const ScriptStepTable& DialogSteps() {
  static const ScriptStepTable steps = {
      {"set", nullptr, 2, 2, "set ID TEXT", kStepModal | kStepPlugins, &SetOrInsert},
      {"insert", nullptr, 2, 2, "insert ID TEXT", kStepModal | kStepPlugins, &SetOrInsert},
      {"caret", nullptr, 2, 2, "caret ID POS", kStepModal | kStepPlugins, &Caret},
      {"pick", nullptr, 2, 2, "pick ID INDEX|TEXT", kStepModal | kStepPlugins, &Pick},
      {"check", nullptr, 2, 2, "check ID 0|1", kStepModal | kStepPlugins, &Check},
      {"click", nullptr, 1, 1, "click ID", kStepModal | kStepPlugins, &Click},
      {"page", nullptr, 1, 1, "page N|TEXT", kStepModal | kStepPlugins, &Page},
      {"focus", nullptr, 1, 1, "focus ID", kStepModal | kStepPlugins, [](ScriptRunner& r, W w) { Focus(UsableControl(r, w[0], w[1])); }},
      {"key", "F1", 1, 1, "key F1", kStepModal | kStepPlugins, &HelpKey},
      {"key", "SHIFT+F1", 1, 1, "key SHIFT+F1", kStepModal | kStepPlugins, &HelpKey},
  };
  return steps;
}
