// afx_dialog.h - CDialog: a window built from a dialog template of the module's resources,
// run modally, with data exchange, the default and Cancel keys, tab order and the idle pass
// that asks update handlers about the dialog's controls.
//
// A dialog keeps its template's positions in dialog units (on itself and on its controls);
// the front end turns them into pixels. Controls are made by kind from the template
// (button, defbutton, checkbox, radio, groupbox, label, edit, combobox, spin, ...); a
// control object of the dialog's class is bound to its control by DDX_Control.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "afx_resource.h"
#include "afx_wnd.h"

class CDataExchange;

// Makes the model object for a control kind of a template.
using AfxControlFactory = CWnd* (*)();
// Registers the object type made for `kind` (lower case); a later registration replaces
// an earlier one. Kinds nobody registered get a plain CWnd.
void AfxRegisterControlKind(const char* kind, AfxControlFactory factory);
CWnd* AfxCreateControlObject(const char* kind);
// The window styles a template line's style words stand for (tabstop, group, disabled,
// hidden, border, vscroll, hscroll), with the kind's usual tab stop.
DWORD AfxControlStyle(const DialogControlTemplate& item);

// Runs the idle pass over every dialog that is showing: their update handlers set the
// state of their controls.
void AfxIdleUpdateDialogs();

class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  ~CDialog() override;

  // Creates the dialog from its template, initialises it and runs it until EndDialog;
  // destroys the window and answers the end code (IDOK, IDCANCEL, ...), -1 when the
  // template cannot be found.
  virtual int DoModal();
  // Creates the window and its controls from the template and initialises it
  // (OnInitDialog, then the focus and the idle pass), as a top-level window of `kind`.
  bool CreateFromTemplate(const DialogTemplate& dialogTemplate, CWnd* parent, const char* kind, UINT id = 0);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void OnHelp() {}
  virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
  // Moves data between the members and the controls: FALSE loads the controls, TRUE reads
  // and validates them. The first failed exchange shows its message, puts the focus on its
  // control and stops the exchange; then the answer is FALSE.
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  // The template the dialog is built from, looked up in the resources when it is created.
  virtual const DialogTemplate* FindTemplate() const;

  // Focus and tab order: the controls with WS_TABSTOP that are visible and enabled.
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl();
  void PrevDlgCtrl();
  CWnd* GetNextDlgTabItem(CWnd* from, bool previous = false) const;
  // The default push button: the one "defbutton" of the template, or SetDefID's.
  UINT GetDefID() const;
  void SetDefID(UINT id);

  // The idle pass: asks `target`'s update handlers about each control (CCmdUI with the
  // control as m_pOther) and applies what they say.
  void UpdateDialogControls(CCmdTarget* target, bool disableIfNoHandler);

  // Control helpers.
  void SetDlgItemText(UINT id, const char* text);
  CString GetDlgItemText(UINT id) const;
  void CheckDlgButton(UINT id, int check);
  int IsDlgButtonChecked(UINT id) const;

  bool DestroyWindow() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnChildReplaced(CWnd* old, CWnd* replacement) override;

  // Handlers of the dialog's own table.
  void OnOKCommand() { OnOK(); }
  void OnCancelCommand() { OnCancel(); }
  void OnHelpCommand() { OnHelp(); }
  LRESULT OnCloseMessage(WPARAM, LPARAM);

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;

  UINT m_nIDTemplate = 0;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // Keys a dialog handles for its controls: Enter, Escape, Tab. True when consumed.
  bool HandleDialogKey(UINT key, bool shift);
  // Creates the controls of `dialogTemplate` as children of this window.
  void CreateControls(const DialogTemplate& dialogTemplate);
  void InitialFocus();

  std::vector<std::unique_ptr<CWnd>> m_ownedControls;
  UINT m_nDefId = 0;
  bool m_bInUpdate = false;
};
