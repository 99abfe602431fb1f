// afx_dc.h - the drawing context that records the text a view draws.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <vector>

#include "afx_font.h"
#include "afx_string.h"
#include "afx_types.h"

enum : UINT {
  DT_LEFT = 0x0000,
  DT_CENTER = 0x0001,
  DT_WORDBREAK = 0x0010,
  DT_CALCRECT = 0x0400,
  DT_NOPREFIX = 0x0800,
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// A drawing context that records the text a view draws, for front ends to paint and for
// tests to check. Measuring uses fixed character cells of the UI font's base units.
class CDC {
 public:
  struct TextOp {
    CString text;
    CRect rect;
    UINT format = 0;
    bool transparent = false;
  };

  int SetBkMode(int mode);
  CFont* SelectObject(CFont* font);
  // With DT_CALCRECT only measures: `rect` keeps its left/top and gets the width and height
  // of the text broken into lines (at '\n', and at blanks with DT_WORDBREAK).
  int DrawText(const CString& text, CRect* rect, UINT format);

  const std::vector<TextOp>& TextOps() const { return m_ops; }
  static int s_charWidth;   // average character width in pixels
  static int s_lineHeight;  // line height in pixels

 private:
  int m_bkMode = OPAQUE;
  CFont* m_font = nullptr;
  std::vector<TextOp> m_ops;
};
