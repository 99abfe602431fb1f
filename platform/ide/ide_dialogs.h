// ide_dialogs.h - the host's dialog classes for plug-ins: dialogs, property pages and sheets
// that find their templates in the plug-in's own resources and answer the host's help
// query, and the host's file dialog.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_dialog.h"
#include "afx_filedialog.h"
#include "afx_module.h"
#include "afx_propsheet.h"

// A dialog of a plug-in. Its template and strings are looked up in its resource module
// (by default the module current when it was constructed) while it runs.
class CIdeDialog : public CDialog {
 public:
  explicit CIdeDialog(UINT templateId, CWnd* parent = nullptr);
  // The host's help-identifier query; 0 when the dialog has no help of its own.
  virtual DWORD GetHelpId() const { return 0; }
  virtual AfxModule* GetResourceModule() const { return m_pModule; }
  const DialogTemplate* FindTemplate() const override;
  int DoModal() override;
  // F1 and Shift+F1 over the dialog answer its help identifier.
  LRESULT OnHelpQuery(WPARAM, LPARAM) { return static_cast<LRESULT>(GetHelpId()); }
  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

 private:
  AfxModule* m_pModule;
};

class CIdePropertyPage : public CPropertyPage {
 public:
  explicit CIdePropertyPage(UINT templateId, UINT captionId = 0);
  virtual DWORD GetHelpId() const { return 0; }
  virtual AfxModule* GetResourceModule() const { return m_pModule; }
  const DialogTemplate* FindTemplate() const override;
  BOOL OnInitDialog() override;
  LRESULT OnHelpQuery(WPARAM, LPARAM) { return static_cast<LRESULT>(GetHelpId()); }
  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override { return ClassMessageMap(); }

 private:
  AfxModule* m_pModule;
};

class CIdePropertySheet : public CPropertySheet {
 public:
  // `owner` is the plug-in object the sheet belongs to, when it has one.
  explicit CIdePropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0,
                             CCmdTarget* owner = nullptr);
  explicit CIdePropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0, CCmdTarget* owner = nullptr);
  int DoModal() override;
  CCmdTarget* GetOwner() const { return m_pOwner; }

 private:
  CCmdTarget* m_pOwner;
  AfxModule* m_pModule;
};

// The host's file dialog: asks the front end, which shows the system's file chooser (or, in
// a script, takes the `file` step's answer).
class CIdeFileDialog : public CFileDialog {
 public:
  using CFileDialog::CFileDialog;
};
