// ImsFixedText.h - CImsFixedText, a catalog text field of at most N characters kept in place in
// its entry (no string on the heap), as the catalog's fixed-width fields are.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "afx_string.h"

template <int N>
class CImsFixedText {
  static_assert(N > 0 && N < 256);

 public:
  CImsFixedText() = default;

  // A longer text keeps its first N characters: the catalog field it comes from has no more.
  CImsFixedText& operator=(std::string_view text) {
    m_length = static_cast<unsigned char>(text.size() < N ? text.size() : N);
    if (m_length) std::memcpy(m_text, text.data(), m_length);  // an empty view may have no data at all
    m_text[m_length] = '\0';
    return *this;
  }
  CImsFixedText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  CImsFixedText& operator=(const CString& text) { return *this = std::string_view(text.str()); }

  // The `width` characters of a record field less the blanks at their end.
  void AssignField(const char* field, int width) {
    while (width > 0 && field[width - 1] == ' ') --width;
    *this = std::string_view(field, static_cast<std::size_t>(width));
  }

  void Empty() { *this = std::string_view(); }
  bool IsEmpty() const { return m_length == 0; }
  int GetLength() const { return m_length; }
  const char* c_str() const { return m_text; }
  operator const char*() const { return m_text; }
  std::string_view view() const { return std::string_view(m_text, m_length); }
  std::string str() const { return std::string(view()); }

  friend bool operator==(const CImsFixedText& a, const CImsFixedText& b) { return a.view() == b.view(); }
  friend bool operator==(const CImsFixedText& a, const char* b) { return a.view() == std::string_view(b ? b : ""); }
  friend bool operator==(const CImsFixedText& a, const CString& b) { return a.view() == std::string_view(b.str()); }
  friend std::ostream& operator<<(std::ostream& out, const CImsFixedText& text) { return out << text.view(); }

 private:
  char m_text[N + 1] = {};
  unsigned char m_length = 0;
};
