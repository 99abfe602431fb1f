// afx_dialog.cpp - dialogs from templates: controls, modal runs, keys, focus, idle pass.
// SPDX-License-Identifier: Apache-2.0
#include "afx_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "afx_ctrl_button.h"
#include "afx_ctrl_combo.h"
#include "afx_ctrl_edit.h"
#include "afx_ctrl_list.h"
#include "afx_ctrl_spin.h"
#include "afx_ctrl_static.h"
#include "afx_ctrl_tree.h"
#include "afx_ddx.h"
#include "afx_module.h"

namespace {
template <class T>
CWnd* Make() {
  return new T;
}

std::map<std::string, AfxControlFactory>& Factories() {
  static std::map<std::string, AfxControlFactory> factories = {
      {"button", &Make<CButton>},   {"defbutton", &Make<CButton>}, {"checkbox", &Make<CButton>},
      {"radio", &Make<CButton>},    {"groupbox", &Make<CStatic>},  {"label", &Make<CStatic>},
      {"edit", &Make<CEdit>},       {"combobox", &Make<CComboBox>}, {"spin", &Make<CSpinButtonCtrl>},
      {"listview", &Make<CListCtrl>}, {"treeview", &Make<CTreeCtrl>},
  };
  return factories;
}

bool CanTakeFocus(const CWnd* w) {
  return w->IsCreated() && (w->GetStyle() & WS_TABSTOP) && w->IsWindowVisible() && w->IsWindowEnabled();
}
}  // namespace

void AfxRegisterControlKind(const char* kind, AfxControlFactory factory) {
  std::string k(kind ? kind : "");
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Factories()[k] = factory;
}

CWnd* AfxCreateControlObject(const char* kind) {
  auto it = Factories().find(kind ? kind : "");
  return it == Factories().end() ? new CWnd : it->second();
}

DWORD AfxControlStyle(const DialogControlTemplate& item) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  switch (item.windowKind) {
    case WindowKind::Edit:
    case WindowKind::ComboBox:
    case WindowKind::Button:
    case WindowKind::DefButton:
    case WindowKind::CheckBox:
    case WindowKind::ListView:
    case WindowKind::TreeView:
      style |= WS_TABSTOP;
      break;
    case WindowKind::Radio:
      if (item.HasStyle("group")) style |= WS_TABSTOP;
      break;
    default:
      break;
  }
  if (item.HasStyle("tabstop")) style |= WS_TABSTOP;
  if (item.HasStyle("notab")) style &= ~static_cast<DWORD>(WS_TABSTOP);
  if (item.HasStyle("group")) style |= WS_GROUP;
  if (item.HasStyle("disabled")) style |= WS_DISABLED;
  if (item.HasStyle("hidden")) style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (item.HasStyle("border")) style |= WS_BORDER;
  if (item.HasStyle("vscroll")) style |= WS_VSCROLL;
  if (item.HasStyle("hscroll")) style |= WS_HSCROLL;
  return style;
}

void AfxIdleUpdateDialogs() {
  std::vector<CDialog*> dialogs;
  for (CWnd* w : CWnd::AllWindows())
    if (auto* d = dynamic_cast<CDialog*>(w); d && d->IsWindowVisible()) dialogs.push_back(d);
  for (CDialog* d : dialogs) {
    // A dialog may be closed by an update of one before it.
    const auto& all = CWnd::AllWindows();
    if (std::find(all.begin(), all.end(), d) != all.end()) d->UpdateDialogControls(d, false);
  }
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  if (m_bCreated) CDialog::DestroyWindow();
}

const MessageMap* CDialog::ClassMessageMap() {
  static const MessageMap map(CWnd::ClassMessageMap(), {
      Command(IDOK, &CDialog::OnOKCommand),
      Command(IDCANCEL, &CDialog::OnCancelCommand),
      Command(IDHELP, &CDialog::OnHelpCommand),
      Message(WM_CLOSE, &CDialog::OnCloseMessage),
  });
  return &map;
}
const MessageMap* CDialog::GetMessageMap() const { return ClassMessageMap(); }

const DialogTemplate* CDialog::FindTemplate() const { return AfxFindDialog(m_nIDTemplate); }

void CDialog::CreateControls(const DialogTemplate& dialogTemplate) {
  for (const DialogControlTemplate& item : dialogTemplate.controls) {
    std::unique_ptr<CWnd> control(AfxCreateControlObject(item.kind));
    control->SetStyleWords(item.styles);
    if (!control->Create(item.kind, item.text, AfxControlStyle(item), item.rect, this, item.id)) continue;
    control->InitFromTemplate(item);
    if (item.windowKind == WindowKind::DefButton && !m_nDefId) m_nDefId = item.id;
    m_ownedControls.push_back(std::move(control));
  }
}

bool CDialog::CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* parent, const char* kind, UINT id) {
  if (m_bCreated) return false;
  m_nDefId = 0;
  SetStyleWords(dialogTemplate.styles);
  DWORD style = WS_VISIBLE;
  if (parent && WindowKindFromName(kind ? kind : "") != WindowKind::Dialog) style |= WS_CHILD;
  CRect rect = dialogTemplate.rect;
  if (!Create(kind, dialogTemplate.caption, style, rect, parent, id)) return false;
  CreateControls(dialogTemplate);
  if (OnInitDialog()) InitialFocus();
  if (m_bCreated) UpdateDialogControls(this, false);
  return m_bCreated;
}

void CDialog::InitialFocus() {
  CWnd* first = GetNextDlgTabItem(nullptr);
  if (first) GotoDlgCtrl(first);
}

int CDialog::DoModal() {
  const DialogTemplate* t = FindTemplate();
  if (!t) return -1;
  m_nModalResult = -1;
  if (!CreateFromTemplate(*t, m_pParentWnd, "dialog")) return -1;
  // OnInitDialog may already have ended the dialog.
  int result = m_nModalResult != -1 ? m_nModalResult : RunModalLoop();
  DestroyWindow();
  return result;
}

void CDialog::EndDialog(int result) {
  if (IsModalLoopRunning()) {
    EndModalLoop(result);
  } else {
    // Ended before (or without) its modal run, for instance from OnInitDialog.
    m_nModalResult = result;
  }
}

bool CDialog::DestroyWindow() {
  bool destroyed = CWnd::DestroyWindow();
  m_ownedControls.clear();
  return destroyed;
}

void CDialog::OnChildReplaced(CWnd* old, CWnd*) {
  auto it = std::find_if(m_ownedControls.begin(), m_ownedControls.end(), [old](const auto& p) { return p.get() == old; });
  if (it != m_ownedControls.end()) m_ownedControls.erase(it);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::OnCloseMessage(WPARAM, LPARAM) {
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return 0;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  return dx.Failed() ? FALSE : TRUE;
}

CWnd* CDialog::GetNextDlgTabItem(CWnd* from, bool previous) const {
  std::vector<CWnd*> stops;
  for (CWnd* child : m_children)
    if (CanTakeFocus(child)) stops.push_back(child);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), from);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
  return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (!control) return;
  control->SetFocus();
  // Tabbing into an edit selects its whole text, as a person expects.
  if (auto* edit = dynamic_cast<CEdit*>(control)) edit->SetSel(0, -1);
  else if (auto* combo = dynamic_cast<CComboBox*>(control)) combo->SetEditSel(0, -1);
}

void CDialog::NextDlgCtrl() {
  CWnd* focus = GetFocus();
  GotoDlgCtrl(GetNextDlgTabItem(IsChild(focus) ? focus : nullptr));
}

void CDialog::PrevDlgCtrl() {
  CWnd* focus = GetFocus();
  GotoDlgCtrl(GetNextDlgTabItem(IsChild(focus) ? focus : nullptr, true));
}

UINT CDialog::GetDefID() const { return m_nDefId; }
void CDialog::SetDefID(UINT id) { m_nDefId = id; }

void CDialog::UpdateDialogControls(CCmdTarget* target, bool disableIfNoHandler) {
  if (m_bInUpdate || !m_bCreated) return;
  m_bInUpdate = true;
  std::vector<CWnd*> controls = m_children;
  for (CWnd* control : controls) {
    UINT id = control->GetDlgCtrlID();
    if (id == 0 || id == IDC_STATIC) continue;
    // Pages of a sheet run their own pass.
    if (dynamic_cast<CDialog*>(control)) continue;
    CCmdUI ui;
    ui.m_nID = id;
    ui.m_pOther = control;
    ui.DoUpdate(target, disableIfNoHandler);
    if (ui.m_bEnableChanged) control->EnableWindow(ui.m_bEnabled);
    if (ui.m_bCheckChanged)
      if (auto* b = dynamic_cast<CButton*>(control)) b->SetCheck(ui.m_nCheck);
    if (ui.m_bTextChanged) control->SetWindowText(ui.m_strText);
    if (!m_bCreated) break;
  }
  m_bInUpdate = false;
}

bool CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  int code = static_cast<std::int16_t>(HIWORD(wParam));
  if (code == BN_CLICKED && lParam)
    if (auto* button = dynamic_cast<CButton*>(reinterpret_cast<CWnd*>(lParam))) button->ApplyAutoClick();
  bool handled = CWnd::OnCommand(wParam, lParam);
  // What the command changed shows at once in the enable rules of the controls.
  if (m_bCreated) UpdateDialogControls(this, false);
  return handled;
}

bool CDialog::HandleDialogKey(UINT key, bool shift) {
  CWnd* focus = GetFocus();
  if (key == VK_TAB) {
    if (shift) PrevDlgCtrl();
    else NextDlgCtrl();
    return true;
  }
  if (key == VK_ESCAPE) {
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return true;
  }
  if (key == VK_RETURN) {
    if (focus && focus->HasStyleWord("wantreturn")) return false;
    // A focused push button is the one Enter presses; otherwise the default button.
    auto* pressed = dynamic_cast<CButton*>(focus);
    if (!pressed || !pressed->IsPushButton() || !IsChild(pressed)) {
      pressed = nullptr;
      if (UINT id = GetDefID()) pressed = dynamic_cast<CButton*>(GetDlgItem(id));
    }
    if (pressed) {
      if (pressed->IsWindowEnabled() && pressed->IsWindowVisible()) pressed->Click();
    } else {
      SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return true;
  }
  return false;
}

bool CDialog::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN) return false;
  return HandleDialogKey(static_cast<UINT>(wParam), (lParam & 1) != 0);
}

void CDialog::SetDlgItemText(UINT id, const char* text) {
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text);
}

CString CDialog::GetDlgItemText(UINT id) const {
  CWnd* w = GetDlgItem(id);
  return w ? w->GetWindowTextValue() : CString();
}

void CDialog::CheckDlgButton(UINT id, int check) {
  if (auto* b = dynamic_cast<CButton*>(GetDlgItem(id))) b->SetCheck(check);
}

int CDialog::IsDlgButtonChecked(UINT id) const {
  auto* b = dynamic_cast<CButton*>(GetDlgItem(id));
  return b ? b->GetCheck() : 0;
}

