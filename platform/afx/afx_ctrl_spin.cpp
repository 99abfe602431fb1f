// afx_ctrl_spin.cpp - up-down controls and their buddies.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_spin.h"

#include <algorithm>
#include <cstdlib>

#include "afx_resource.h"

int CSpinButtonCtrl::Clamp(int pos) const { return std::clamp(pos, std::min(m_nLower, m_nUpper), std::max(m_nLower, m_nUpper)); }

void CSpinButtonCtrl::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  m_nPos = Clamp(m_nPos);
  AfxNotifyWindowChanged(this, WindowChange::Content);
}

int CSpinButtonCtrl::GetPos() const {
  CWnd* buddy = SetsBuddyText() ? GetBuddy() : nullptr;
  if (!buddy) return m_nPos;
  CString text = buddy->GetWindowTextValue();
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.IsEmpty() || (end && *end)) return m_nPos;
  return Clamp(static_cast<int>(v));
}

int CSpinButtonCtrl::SetPos(int pos) {
  int old = m_nPos;
  m_nPos = Clamp(pos);
  if (CWnd* buddy = SetsBuddyText() ? GetBuddy() : nullptr) {
    CString text;
    text.Format("%d", m_nPos);
    buddy->SetWindowText(text);
  }
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  if (!m_bHasBuddy || !m_pParent) return nullptr;
  for (CWnd* sibling : m_pParent->GetChildren())
    if (sibling != this && sibling->GetDlgCtrlID() == m_nBuddyId) return sibling;
  return nullptr;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  CWnd* old = GetBuddy();
  m_bHasBuddy = buddy != nullptr;
  m_nBuddyId = buddy ? buddy->GetDlgCtrlID() : 0;
  return old;
}

bool CSpinButtonCtrl::Step(int delta) {
  if (!IsWindowEnabled()) return false;
  int direction = m_nUpper >= m_nLower ? 1 : -1;
  int pos = GetPos();
  int next = Clamp(pos + delta * direction);
  NMUPDOWN nm;
  nm.iPos = pos;
  nm.iDelta = next - pos;
  if (NotifyParent(UDN_DELTAPOS, &nm.hdr) != 0) return false;  // the parent refused the change
  SetPos(next);
  if (CWnd* buddy = GetBuddy(); buddy && SetsBuddyText()) buddy->CommandParent(EN_CHANGE);
  return true;
}

void CSpinButtonCtrl::InitFromTemplate(const DialogControlTemplate& item) {
  if (!item.HasStyle("autobuddy") || !m_pParent) return;
  // The buddy is the control made just before this one.
  const auto& siblings = m_pParent->GetChildren();
  auto self = std::find(siblings.begin(), siblings.end(), this);
  if (self != siblings.begin() && self != siblings.end()) SetBuddy(*(self - 1));
}

void CSpinButtonCtrl::AdoptControlState(CWnd& from) {
  if (auto* other = dynamic_cast<CSpinButtonCtrl*>(&from)) {
    m_nLower = other->m_nLower;
    m_nUpper = other->m_nUpper;
    m_nPos = other->m_nPos;
    m_nBuddyId = other->m_nBuddyId;
    m_bHasBuddy = other->m_bHasBuddy;
  }
}

CString CSpinButtonCtrl::DescribeState() const {
  CString state;
  state.Format("range=%d-%d pos=%d", m_nLower, m_nUpper, GetPos());
  if (m_bHasBuddy) {
    CString buddy;
    buddy.Format(" buddy=%u", m_nBuddyId);
    state += buddy;
  }
  return state;
}
