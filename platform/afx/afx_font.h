// afx_font.h - CFont: the name and size of the font a drawing context draws with.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_string.h"

class CFont {
 public:
  CString m_strName = "Sans";
  int m_nPointSize = 9;
};
