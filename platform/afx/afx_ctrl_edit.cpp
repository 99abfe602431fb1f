// afx_ctrl_edit.cpp - edit controls: selection, limit and the input rules of typing.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "afx_resource.h"

void CEdit::SetLimitText(int limit) {
  m_nLimit = limit < 0 ? 0 : limit;
  AfxNotifyWindowChanged(this, WindowChange::Style);
}

bool CEdit::SetReadOnly(bool readOnly) {
  if (m_bReadOnly != readOnly) {
    m_bReadOnly = readOnly;
    AfxNotifyWindowChanged(this, WindowChange::Style);
  }
  return true;
}

void CEdit::Clamp() {
  int length = m_strText.GetLength();
  m_nSelStart = std::clamp(m_nSelStart, 0, length);
  m_nSelEnd = std::clamp(m_nSelEnd, 0, length);
  if (m_nSelStart > m_nSelEnd) std::swap(m_nSelStart, m_nSelEnd);
}

void CEdit::SetSel(int start, int end, bool) {
  if (start < 0) {
    // No selection: the caret stays at the end of the old selection.
    m_nSelStart = m_nSelEnd;
  } else {
    m_nSelStart = start;
    m_nSelEnd = end < 0 ? m_strText.GetLength() : end;
  }
  Clamp();
  AfxNotifyWindowChanged(this, WindowChange::Selection);
}

void CEdit::ReplaceSel(const char* text, bool) {
  Clamp();
  CString insert(text);
  int room = m_nLimit > 0 ? m_nLimit - (m_strText.GetLength() - (m_nSelEnd - m_nSelStart)) : insert.GetLength();
  if (room < 0) room = 0;
  if (insert.GetLength() > room) insert = insert.Left(room);
  std::string s = m_strText.str();
  s.replace(static_cast<std::size_t>(m_nSelStart), static_cast<std::size_t>(m_nSelEnd - m_nSelStart), insert.str());
  m_strText = CString(s);
  m_nSelStart = m_nSelEnd = m_nSelStart + insert.GetLength();
  AfxNotifyWindowChanged(this, WindowChange::Text);
  AfxNotifyWindowChanged(this, WindowChange::Selection);
}

CString CEdit::Filtered(const char* text, int room) const {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    char c = *p;
    if (IsDigitsOnly() && !std::isdigit(static_cast<unsigned char>(c))) continue;
    if (IsUpperCase()) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!IsMultiLine() && (c == '\n' || c == '\r')) continue;
    if (static_cast<int>(out.size()) >= room) break;
    out += c;
  }
  return CString(out);
}

bool CEdit::Type(const char* text) {
  if (m_bReadOnly) return false;
  Clamp();
  int room = m_nLimit > 0 ? m_nLimit - (m_strText.GetLength() - (m_nSelEnd - m_nSelStart)) : 1 << 30;
  ReplaceSel(Filtered(text, std::max(room, 0)));
  CommandParent(EN_CHANGE);
  return true;
}

bool CEdit::TypeOver(const char* text) {
  if (m_bReadOnly) return false;
  m_nSelStart = 0;
  m_nSelEnd = m_strText.GetLength();
  return Type(text);
}

void CEdit::SetWindowText(const char* text) {
  CWnd::SetWindowText(text);
  Clamp();
}

void CEdit::InitFromTemplate(const DialogControlTemplate& item) {
  m_bReadOnly = item.HasStyle("readonly");
  for (const CString& word : item.styles)
    if (word.Left(6).CompareNoCase("limit=") == 0) m_nLimit = std::max(0, std::atoi(word.Mid(6).c_str()));
}

void CEdit::AdoptControlState(CWnd& from) {
  if (auto* other = dynamic_cast<CEdit*>(&from)) {
    m_nLimit = other->m_nLimit;
    m_bReadOnly = other->m_bReadOnly;
    m_nSelStart = other->m_nSelStart;
    m_nSelEnd = other->m_nSelEnd;
  }
}

CString CEdit::DescribeState() const {
  CString state;
  state.Format("sel=%d-%d", m_nSelStart, m_nSelEnd);
  if (m_nLimit > 0) {
    CString limit;
    limit.Format(" limit=%d", m_nLimit);
    state += limit;
  }
  if (m_bReadOnly) state += " readonly";
  return state;
}
