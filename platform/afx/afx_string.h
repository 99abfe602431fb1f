// afx_string.h - CString, the framework's 8-bit string, and CStringArray.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#include "afx_types.h"

class CString {
 public:
  CString() = default;
  CString(const char* s) : m_s(s ? s : "") {}
  CString(const char* s, int length) : m_s(s, static_cast<std::size_t>(length)) {}
  CString(std::string s) : m_s(std::move(s)) {}
  CString(std::string_view s) : m_s(s) {}
  CString(char c, int count) : m_s(static_cast<std::size_t>(count), c) {}

  int GetLength() const { return static_cast<int>(m_s.size()); }
  bool IsEmpty() const { return m_s.empty(); }
  void Empty() { m_s.clear(); }
  char GetAt(int i) const { return m_s[static_cast<std::size_t>(i)]; }
  char operator[](int i) const { return GetAt(i); }
  void SetAt(int i, char c) { m_s[static_cast<std::size_t>(i)] = c; }
  operator const char*() const { return m_s.c_str(); }
  const char* c_str() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  std::string& str() { return m_s; }

  CString& operator=(const char* s) { m_s = s ? s : ""; return *this; }
  CString& operator+=(const CString& s) { m_s += s.m_s; return *this; }
  CString& operator+=(const char* s) { m_s += s ? s : ""; return *this; }
  CString& operator+=(char c) { m_s += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
  friend CString operator+(const CString& a, const char* b) { return CString(a.m_s + (b ? b : "")); }
  friend CString operator+(const char* a, const CString& b) { return CString((a ? a : "") + b.m_s); }
  friend CString operator+(const CString& a, char c) { return CString(a.m_s + c); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

  int Compare(const char* s) const { return m_s.compare(s ? s : ""); }
  int CompareNoCase(const char* s) const;
  CString& MakeUpper();
  CString& MakeLower();
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Find(char c, int start = 0) const;
  int Find(const char* s, int start = 0) const;
  int ReverseFind(char c) const;
  CString& TrimRight();
  CString& TrimRight(char c);
  CString& TrimLeft();
  CString& Trim() { TrimRight(); return TrimLeft(); }
  int Replace(const char* from, const char* to);
  void Insert(int index, const char* s);

  // printf-style formatting into this string.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(const char* format, va_list args);
  // Loads string `id` from the current module's resources (then the resource chain).
  bool LoadString(UINT id);

 private:
  std::string m_s;
};

// A growable array of strings.
class CStringArray {
 public:
  int GetSize() const { return static_cast<int>(m_items.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return m_items.empty(); }
  int Add(const CString& s) { m_items.push_back(s); return GetSize() - 1; }
  void RemoveAll() { m_items.clear(); }
  const CString& GetAt(int i) const { return m_items[static_cast<std::size_t>(i)]; }
  CString& ElementAt(int i) { return m_items[static_cast<std::size_t>(i)]; }
  const CString& operator[](int i) const { return GetAt(i); }
  CString& operator[](int i) { return ElementAt(i); }
  void SetAt(int i, const CString& s) { m_items[static_cast<std::size_t>(i)] = s; }

 private:
  std::vector<CString> m_items;
};
