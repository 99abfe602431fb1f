// afx_string.cpp - CString operations.
// SPDX-License-Identifier: Apache-2.0
#include "afx_string.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <strings.h>

#include "afx_module.h"

int CString::CompareNoCase(const char* s) const { return strcasecmp(m_s.c_str(), s ? s : ""); }

CString& CString::MakeUpper() {
  for (char& c : m_s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *this;
}

CString CString::Left(int count) const {
  if (count <= 0) return {};
  return CString(m_s.substr(0, static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const {
  if (count <= 0) return {};
  if (count >= GetLength()) return *this;
  return CString(m_s.substr(m_s.size() - static_cast<std::size_t>(count)));
}

CString CString::Mid(int first) const {
  if (first < 0) first = 0;
  if (first >= GetLength()) return {};
  return CString(m_s.substr(static_cast<std::size_t>(first)));
}

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (first >= GetLength() || count <= 0) return {};
  return CString(m_s.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

int CString::Find(char c, int start) const {
  if (start < 0) start = 0;
  auto pos = m_s.find(c, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const char* s, int start) const {
  if (start < 0) start = 0;
  auto pos = m_s.find(s ? s : "", static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char c) const {
  auto pos = m_s.rfind(c);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::TrimRight() {
  while (!m_s.empty() && std::isspace(static_cast<unsigned char>(m_s.back()))) m_s.pop_back();
  return *this;
}

CString& CString::TrimRight(char c) {
  while (!m_s.empty() && m_s.back() == c) m_s.pop_back();
  return *this;
}

CString& CString::TrimLeft() {
  std::size_t i = 0;
  while (i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[i]))) ++i;
  m_s.erase(0, i);
  return *this;
}

int CString::Replace(const char* from, const char* to) {
  std::string f = from ? from : "";
  std::string t = to ? to : "";
  if (f.empty()) return 0;
  int count = 0;
  for (std::size_t pos = 0; (pos = m_s.find(f, pos)) != std::string::npos; pos += t.size()) {
    m_s.replace(pos, f.size(), t);
    ++count;
  }
  return count;
}

void CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<std::size_t>(index), s ? s : "");
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    m_s.clear();
    return;
  }
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  m_s = std::move(out);
}

bool CString::LoadString(UINT id) {
  const CString* s = AfxFindString(id);
  if (!s) return false;
  *this = *s;
  return true;
}
