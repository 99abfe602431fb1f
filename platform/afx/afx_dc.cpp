// afx_dc.cpp - the recording drawing context.
// SPDX-License-Identifier: Apache-2.0
#include "afx_dc.h"

#include <algorithm>
#include <string>

int CDC::s_charWidth = 7;
int CDC::s_lineHeight = 16;

int CDC::SetBkMode(int mode) {
  int old = m_bkMode;
  m_bkMode = mode;
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  CFont* old = m_font;
  m_font = font;
  return old;
}

namespace {
// Breaks `text` into lines at '\n' and, with word breaks, at blanks so that no line is
// wider than `width` characters (a single long word stays whole).
std::vector<std::string> BreakLines(const std::string& text, int width, bool wordBreak) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!wordBreak || width <= 0) {
      lines.push_back(para);
    } else {
      std::string line;
      std::size_t i = 0;
      while (i <= para.size()) {
        std::size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && static_cast<int>(candidate.size()) > width) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        if (sp == std::string::npos) break;
        i = sp + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}
}  // namespace

int CDC::DrawText(const CString& text, CRect* rect, UINT format) {
  int widthChars = rect->Width() / s_charWidth;
  auto lines = BreakLines(text.str(), widthChars, (format & DT_WORDBREAK) != 0);
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  int height = static_cast<int>(lines.size()) * s_lineHeight;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + longest * s_charWidth;
    rect->bottom = rect->top + height;
    return height;
  }
  m_ops.push_back({text, *rect, format, m_bkMode == TRANSPARENT});
  return height;
}
