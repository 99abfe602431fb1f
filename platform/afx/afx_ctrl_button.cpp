// afx_ctrl_button.cpp - buttons, check boxes and radio groups.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_button.h"

#include <algorithm>

#include "afx_resource.h"

void CButton::SetCheck(int check) {
  if (check == m_nCheck) return;
  m_nCheck = check;
  AfxNotifyWindowChanged(this, WindowChange::Check);
}

void CButton::ApplyAutoClick() {
  if (!IsAutomatic() || !IsWindowEnabled()) return;
  if (IsCheckBox()) {
    SetCheck(m_nCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    return;
  }
  for (CButton* other : RadioGroup())
    if (other != this) other->SetCheck(BST_UNCHECKED);
  SetCheck(BST_CHECKED);
}

std::vector<CButton*> CButton::RadioGroup() {
  std::vector<CButton*> group;
  if (!m_pParent) {
    group.push_back(this);
    return group;
  }
  const auto& siblings = m_pParent->GetChildren();
  auto self = std::find(siblings.begin(), siblings.end(), this);
  if (self == siblings.end()) return {this};
  auto first = self;
  auto isRadio = [](const CWnd* w) { return w->GetWindowKind() == WindowKind::Radio; };
  while (first != siblings.begin() && !((*first)->GetStyle() & WS_GROUP) && isRadio(*(first - 1))) --first;
  for (auto i = first; i != siblings.end() && isRadio(*i); ++i) {
    if (i != first && ((*i)->GetStyle() & WS_GROUP)) break;
    if (auto* b = dynamic_cast<CButton*>(*i)) group.push_back(b);
  }
  return group;
}

void CButton::InitFromTemplate(const DialogControlTemplate& item) {
  if (item.HasStyle("checked")) m_nCheck = BST_CHECKED;
}

void CButton::AdoptControlState(CWnd& from) {
  if (auto* other = dynamic_cast<CButton*>(&from)) m_nCheck = other->m_nCheck;
}

CString CButton::DescribeState() const {
  if (m_strKind == "checkbox" || m_strKind == "radio")
    return m_nCheck == BST_CHECKED ? "checked" : m_nCheck == BST_INDETERMINATE ? "indeterminate" : "unchecked";
  if (m_strKind == "defbutton") return "default";
  return {};
}
