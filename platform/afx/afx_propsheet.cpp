// afx_propsheet.cpp - property sheets and pages.
// SPDX-License-Identifier: Apache-2.0
#include "afx_propsheet.h"

#include <algorithm>

#include "afx_ctrl_button.h"
#include "afx_module.h"

namespace {
// Page margin and button row, in dialog units.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;
}  // namespace

// ---- CPropertyPage --------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_nCaptionId(captionId) {}

CString CPropertyPage::GetPageCaption() const {
  CString caption;
  if (m_nCaptionId && caption.LoadString(m_nCaptionId)) return caption;
  if (m_bCreated) return GetWindowTextValue();
  const DialogTemplate* t = FindTemplate();
  return t ? t->caption : CString();
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  m_bModified = false;
  return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
  m_bModified = changed != 0;
  if (m_pSheet) m_pSheet->OnPageModified();
}

bool CPropertyPage::CreatePage(CPropertySheet* sheet, const CPoint& origin) {
  const DialogTemplate* t = FindTemplate();
  if (!t) return false;
  DialogTemplate placed = *t;
  placed.rect = CRect(origin.x, origin.y, origin.x + t->rect.Width(), origin.y + t->rect.Height());
  m_pSheet = sheet;
  return CreateFromTemplate(placed, sheet, "propertypage");
}

bool CPropertyPage::PreTranslateMessage(UINT, WPARAM, LPARAM) { return false; }

CPropertyPage::~CPropertyPage() {
  if (m_pSheet) m_pSheet->RemovePage(this);
}

// ---- CPropertySheet -------------------------------------------------------------------

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), m_strCaption(caption) {
  m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : m_pParentWnd(parent) {
  m_strCaption.LoadString(captionId);
  m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
  if (m_bCreated) DestroyWindow();
  for (CPropertyPage* page : m_pages) page->m_pSheet = nullptr;
}

const MessageMap* CPropertySheet::ClassMessageMap() {
  static const MessageMap map(CWnd::ClassMessageMap(), {
      Message(WM_CLOSE, &CPropertySheet::OnCloseMessage),
  });
  return &map;
}
const MessageMap* CPropertySheet::GetMessageMap() const { return ClassMessageMap(); }

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page || GetPageIndex(page) >= 0) return;
  m_pages.push_back(page);
  page->m_pSheet = this;
  if (m_bCreated) Layout();
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
  int index = GetPageIndex(page);
  if (index < 0) return;
  if (page->IsCreated()) page->DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  page->m_pSheet = nullptr;
  if (m_nActive == index) {
    m_nActive = -1;
    if (m_bCreated && !m_pages.empty()) SetActivePage(std::min(index, GetPageCount() - 1));
  } else if (m_nActive > index) {
    --m_nActive;
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void CPropertySheet::SetTitle(const char* caption) {
  m_strCaption = caption;
  if (m_bCreated) SetWindowText(caption);
}

bool CPropertySheet::SetActivePage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return false;
  if (index == m_nActive) return true;
  if (!m_bCreated) {
    m_psh.nStartPage = static_cast<UINT>(index);
    return true;
  }
  if (CPropertyPage* current = GetActivePage()) {
    if (!current->OnKillActive()) return false;
    current->ShowWindow(SW_HIDE);
  }
  m_nActive = index;
  bool first = !next->IsCreated();
  if (first && !next->CreatePage(this, CPoint(kMargin, kMargin))) return false;
  next->ShowWindow(SW_SHOW);
  next->OnSetActive();
  if (first) Layout();
  CWnd* focus = GetFocus();
  if (!next->IsChild(focus)) next->GotoDlgCtrl(next->GetNextDlgTabItem(nullptr));
  AfxNotifyWindowChanged(this, WindowChange::Selection);
  return true;
}

void CPropertySheet::CreateButtons() {
  struct ButtonLayout {
    UINT id;
    const char* text;
    const char* kind;
    bool wanted;
  };
  const ButtonLayout buttons[] = {
      {IDOK, "OK", "defbutton", true},
      {IDCANCEL, "Cancel", "button", true},
      {ID_APPLY_NOW, "&Apply", "button", !(m_psh.dwFlags & PSH_NOAPPLYNOW)},
      {IDHELP, "Help", "button", WantsHelpButton()},
  };
  for (const ButtonLayout& s : buttons) {
    if (!s.wanted) continue;
    auto button = std::make_unique<CButton>();
    button->Create(s.kind, s.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, kButtonWidth, kButtonHeight), this, s.id);
    if (s.id == ID_APPLY_NOW) button->EnableWindow(false);
    m_buttons.push_back(std::move(button));
  }
}

bool CPropertySheet::WantsHelpButton() const {
  if (m_psh.dwFlags & PSH_HASHELP) return true;
  for (const CPropertyPage* page : m_pages)
    if (page->m_psp.dwFlags & PSP_HASHELP) return true;
  return false;
}

void CPropertySheet::Layout() {
  // The sheet fits its largest page; the buttons sit right-aligned below it.
  int width = 0, height = 0;
  for (CPropertyPage* page : m_pages) {
    const DialogTemplate* t = page->FindTemplate();
    if (!t) continue;
    width = std::max(width, t->rect.Width());
    height = std::max(height, t->rect.Height());
  }
  int buttons = static_cast<int>(m_buttons.size());
  int row = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
  width = std::max(width, row);
  int sheetWidth = width + 2 * kMargin;
  int top = kMargin + height + kMargin;
  int x = sheetWidth - kMargin - row;
  for (auto& b : m_buttons) {
    b->MoveWindow(x, top, kButtonWidth, kButtonHeight, false);
    x += kButtonWidth + kButtonGap;
  }
  m_rect = CRect(m_rect.left, m_rect.top, m_rect.left + sheetWidth, m_rect.top + top + kButtonHeight + kMargin);
  AfxNotifyWindowChanged(this, WindowChange::Rect);
}

int CPropertySheet::DoModal() {
  if (m_pages.empty() || m_bCreated) return -1;
  if (!Create("propertysheet", m_strCaption, WS_VISIBLE, CRect(0, 0, 0, 0), m_pParentWnd, 0)) return -1;
  m_nActive = -1;
  UINT start = m_psh.nStartPage < m_pages.size() ? m_psh.nStartPage : 0;
  if (!SetActivePage(static_cast<int>(start))) {
    DestroyWindow();
    return -1;
  }
  // The buttons follow the pages in the tab order.
  CreateButtons();
  Layout();
  // The active page's update rules see the finished sheet, buttons included, before it shows.
  if (CPropertyPage* page = GetActivePage()) page->UpdateDialogControls(page, false);
  int result = RunModalLoop();
  DestroyWindow();
  m_buttons.clear();
  return result;
}

void CPropertySheet::EndDialog(int result) {
  if (IsModalLoopRunning()) EndModalLoop(result);
  else m_nModalResult = result;
}

void CPropertySheet::PressOK() {
  CPropertyPage* active = GetActivePage();
  if (active && !active->OnKillActive()) return;
  for (CPropertyPage* page : m_pages)
    if (page->IsCreated()) page->OnApply();
  EndDialog(IDOK);
}

void CPropertySheet::PressCancel() {
  for (CPropertyPage* page : m_pages)
    if (page->IsCreated()) {
      page->OnReset();
      page->OnCancel();
    }
  EndDialog(IDCANCEL);
}

void CPropertySheet::PressApply() {
  CPropertyPage* active = GetActivePage();
  if (active && !active->OnKillActive()) return;
  for (CPropertyPage* page : m_pages)
    if (page->IsCreated()) page->OnApply();
  OnPageModified();
}

void CPropertySheet::OnPageModified() {
  bool any = false;
  for (CPropertyPage* page : m_pages) any = any || page->IsModified();
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW); apply && apply->GetParent() == this) apply->EnableWindow(any);
}

bool CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return true;
  UINT id = LOWORD(wParam);
  int code = static_cast<std::int16_t>(HIWORD(wParam));
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDOK: PressOK(); return true;
    case IDCANCEL: PressCancel(); return true;
    case ID_APPLY_NOW: PressApply(); return true;
    case IDHELP:
      if (CPropertyPage* page = GetActivePage()) page->OnHelp();
      return true;
    default: return false;
  }
}

bool CPropertySheet::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN) return false;
  bool shift = (lParam & 1) != 0;
  CWnd* focus = GetFocus();
  switch (wParam) {
    case VK_ESCAPE: PressCancel(); return true;
    case VK_RETURN: {
      if (focus && focus->HasStyleWord("wantreturn")) return false;
      auto* button = dynamic_cast<CButton*>(focus);
      if (button && button->IsPushButton() && IsChild(button)) button->Click();
      else PressOK();
      return true;
    }
    case VK_TAB: {
      // Around the page's controls, then the sheet's buttons.
      std::vector<CWnd*> stops;
      if (CPropertyPage* page = GetActivePage())
        for (CWnd* c : page->GetChildren())
          if ((c->GetStyle() & WS_TABSTOP) && c->IsWindowVisible() && c->IsWindowEnabled()) stops.push_back(c);
      for (auto& b : m_buttons)
        if (b->IsWindowVisible() && b->IsWindowEnabled()) stops.push_back(b.get());
      if (stops.empty()) return true;
      auto it = std::find(stops.begin(), stops.end(), focus);
      CWnd* next = it == stops.end() ? stops.front()
                   : shift            ? (it == stops.begin() ? stops.back() : *(it - 1))
                                      : (it + 1 == stops.end() ? stops.front() : *(it + 1));
      if (auto* page = GetActivePage(); page && page->IsChild(next)) page->GotoDlgCtrl(next);
      else next->SetFocus();
      return true;
    }
    default: return false;
  }
}

LRESULT CPropertySheet::OnCloseMessage(WPARAM, LPARAM) {
  PressCancel();
  return 0;
}

CString CPropertySheet::DescribeState() const {
  CString state;
  state.Format("page=%d", m_nActive);
  // The tabs, so that a page not yet shown is seen too.
  state += " pages=";
  for (int i = 0; i < GetPageCount(); ++i) {
    if (i) state += "|";
    state += GetPage(i)->GetPageCaption();
  }
  return state;
}
