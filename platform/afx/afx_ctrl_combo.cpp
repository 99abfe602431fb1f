// afx_ctrl_combo.cpp - combo boxes: items, selection and the edit field.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_combo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

#include "afx_resource.h"

namespace {
bool StartsWithNoCase(const CString& text, const char* prefix) {
  std::size_t n = std::char_traits<char>::length(prefix);
  return text.str().size() >= n && strncasecmp(text.c_str(), prefix, n) == 0;
}
}  // namespace

int CComboBox::AddString(const char* text) {
  CString t(text);
  if (IsUpperCase()) t.MakeUpper();
  int index = GetCount();
  if (IsSorted()) {
    index = 0;
    while (index < GetCount() && strcasecmp(m_items[static_cast<std::size_t>(index)].text.c_str(), t.c_str()) <= 0) ++index;
  }
  m_items.insert(m_items.begin() + index, Item{t, 0});
  if (m_nCurSel >= index) ++m_nCurSel;
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return index;
}

int CComboBox::GetLBText(int index, CString& text) const {
  if (!Valid(index)) return CB_ERR;
  text = m_items[static_cast<std::size_t>(index)].text;
  return text.GetLength();
}

CString CComboBox::GetLBText(int index) const {
  CString text;
  GetLBText(index, text);
  return text;
}

DWORD CComboBox::GetItemData(int index) const {
  return Valid(index) ? m_items[static_cast<std::size_t>(index)].data : static_cast<DWORD>(CB_ERR);
}

int CComboBox::SetItemData(int index, DWORD data) {
  if (!Valid(index)) return CB_ERR;
  m_items[static_cast<std::size_t>(index)].data = data;
  return 0;
}

int CComboBox::FindString(int start, const char* prefix) const {
  for (int i = std::max(start + 1, 0); i < GetCount(); ++i)
    if (StartsWithNoCase(m_items[static_cast<std::size_t>(i)].text, prefix ? prefix : "")) return i;
  return CB_ERR;
}

int CComboBox::FindStringExact(int start, const char* text) const {
  for (int i = std::max(start + 1, 0); i < GetCount(); ++i)
    if (m_items[static_cast<std::size_t>(i)].text.CompareNoCase(text ? text : "") == 0) return i;
  return CB_ERR;
}

int CComboBox::SetCurSel(int index) {
  if (!Valid(index)) index = -1;
  m_nCurSel = index;
  if (HasEdit()) {
    m_strText = index >= 0 ? m_items[static_cast<std::size_t>(index)].text : CString();
    m_nSelStart = 0;
    m_nSelEnd = m_strText.GetLength();
  }
  AfxNotifyWindowChanged(this, WindowChange::Selection);
  AfxNotifyWindowChanged(this, WindowChange::Text);
  return index;
}

bool CComboBox::LimitText(int limit) {
  if (!HasEdit()) return false;
  m_nLimit = std::max(limit, 0);
  AfxNotifyWindowChanged(this, WindowChange::Style);
  return true;
}

bool CComboBox::SetEditSel(int start, int end) {
  if (!HasEdit()) return false;
  int length = m_strText.GetLength();
  m_nSelStart = start < 0 ? m_nSelEnd : std::min(start, length);
  m_nSelEnd = end < 0 ? length : std::min(end, length);
  if (m_nSelStart > m_nSelEnd) std::swap(m_nSelStart, m_nSelEnd);
  AfxNotifyWindowChanged(this, WindowChange::Selection);
  return true;
}

bool CComboBox::Pick(int index) {
  if (!Valid(index)) return false;
  SetCurSel(index);
  CommandParent(CBN_SELCHANGE);
  return true;
}

bool CComboBox::Type(const char* text) {
  if (!HasEdit()) return false;
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (m_nLimit > 0 && static_cast<int>(out.size()) >= m_nLimit) break;
    out += IsUpperCase() ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
  }
  m_strText = CString(out);
  m_nSelStart = m_nSelEnd = m_strText.GetLength();
  // Typing leaves no item selected, as in the person's list.
  m_nCurSel = -1;
  AfxNotifyWindowChanged(this, WindowChange::Text);
  AfxNotifyWindowChanged(this, WindowChange::Selection);
  CommandParent(CBN_EDITCHANGE);
  return true;
}

CString CComboBox::GetWindowTextValue() const {
  if (HasEdit()) return m_strText;
  return Valid(m_nCurSel) ? m_items[static_cast<std::size_t>(m_nCurSel)].text : CString();
}

void CComboBox::SetWindowText(const char* text) {
  if (!HasEdit()) {
    SetCurSel(FindStringExact(-1, text));
    return;
  }
  CWnd::SetWindowText(text);
  m_nSelStart = 0;
  m_nSelEnd = m_strText.GetLength();
}

void CComboBox::InitFromTemplate(const DialogControlTemplate& item) {
  for (const CString& text : item.items) AddString(text);
  for (const CString& word : item.styles)
    if (word.Left(6).CompareNoCase("limit=") == 0) m_nLimit = std::max(0, std::atoi(word.Mid(6).c_str()));
}

void CComboBox::AdoptControlState(CWnd& from) {
  if (auto* other = dynamic_cast<CComboBox*>(&from)) {
    m_items = other->m_items;
    m_nCurSel = other->m_nCurSel;
    m_nLimit = other->m_nLimit;
    m_nSelStart = other->m_nSelStart;
    m_nSelEnd = other->m_nSelEnd;
  }
}

CString CComboBox::DescribeState() const {
  CString state;
  state.Format("sel=%d", m_nCurSel);
  if (m_nLimit > 0) {
    CString limit;
    limit.Format(" limit=%d", m_nLimit);
    state += limit;
  }
  state += " items=[";
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (i) state += "|";
    state += m_items[i].text;
  }
  state += "]";
  return state;
}
