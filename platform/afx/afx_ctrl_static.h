// afx_ctrl_static.h - CStatic: labels and group boxes of dialogs (text only).
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_wnd.h"

class CStatic : public CWnd {};
