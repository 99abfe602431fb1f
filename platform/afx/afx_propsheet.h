// afx_propsheet.h - property sheets and their pages: a sheet shows one page at a time with
// OK, Cancel, Apply (unless PSH_NOAPPLYNOW) and Help (PSH_HASHELP) below it.
//
// A page is created and initialised (OnInitDialog) when it is first activated. Leaving a
// page, and the sheet's OK and Apply, ask the active page's OnKillActive first; the sheet
// ends (or applies) only when it agrees. OK then runs OnOK of every page that was created,
// Cancel their OnCancel.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_dialog.h"

enum : DWORD { PSH_NOAPPLYNOW = 0x00000080, PSH_HASHELP = 0x00000200 };
enum : DWORD { PSP_HASHELP = 0x00000020 };
inline constexpr UINT ID_APPLY_NOW = 0x3021;

class CPropertySheet;

struct PROPSHEETHEADER {
  DWORD dwFlags = 0;
  UINT nStartPage = 0;
};

struct PROPSHEETPAGE {
  DWORD dwFlags = 0;
};

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  ~CPropertyPage() override;

  // The tab's text: the caption string when one was given, else the template's caption.
  CString GetPageCaption() const;
  CPropertySheet* GetSheet() const { return m_pSheet; }

  virtual BOOL OnSetActive();
  // Default: reads and validates the page (UpdateData(TRUE)).
  virtual BOOL OnKillActive();
  // The sheet's OK, Cancel and Apply for this page.
  void OnOK() override {}
  void OnCancel() override {}
  virtual BOOL OnApply();
  virtual void OnReset() {}
  // Marks the page changed, which enables the sheet's Apply button.
  void SetModified(BOOL changed = TRUE);
  bool IsModified() const { return m_bModified; }

  // Created by the sheet on first activation.
  bool CreatePage(CPropertySheet* sheet, const CPoint& origin);
  // Enter, Escape and Tab belong to the sheet.
  bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  PROPSHEETPAGE m_psp;

 protected:
  UINT m_nCaptionId = 0;
  CPropertySheet* m_pSheet = nullptr;
  bool m_bModified = false;
  friend class CPropertySheet;
};

class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(const char* caption = "", CWnd* parent = nullptr, UINT selectPage = 0);
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
  int GetActiveIndex() const { return m_nActive; }
  // Activates a page (asking the active one's OnKillActive first); false when the active
  // page refused or the index is out of range.
  bool SetActivePage(int index);
  bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(const char* caption);

  // Shows the sheet modally; IDOK or IDCANCEL.
  virtual int DoModal();
  void EndDialog(int result);
  // The buttons as a person presses them.
  void PressOK();
  void PressCancel();
  void PressApply();

  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  CString DescribeState() const override;
  LRESULT OnCloseMessage(WPARAM, LPARAM);
  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;
  // A page changed: Apply follows.
  void OnPageModified();

  PROPSHEETHEADER m_psh;
  CWnd* m_pParentWnd = nullptr;

 protected:
  void CreateButtons();
  void Layout();
  // Help shows when the sheet or one of its pages asks for it.
  bool WantsHelpButton() const;
  std::vector<CPropertyPage*> m_pages;
  std::vector<std::unique_ptr<CWnd>> m_buttons;
  int m_nActive = -1;
  CString m_strCaption;
};
