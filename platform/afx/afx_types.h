// afx_types.h - the basic value types of the framework model: integers, points, rectangles.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

using UINT = unsigned int;
using BOOL = int;
using BYTE = unsigned char;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct CPoint {
  int x = 0;
  int y = 0;
  CPoint() = default;
  CPoint(int px, int py) : x(px), y(py) {}
  bool operator==(const CPoint&) const = default;
};

struct CSize {
  int cx = 0;
  int cy = 0;
  CSize() = default;
  CSize(int w, int h) : cx(w), cy(h) {}
  bool operator==(const CSize&) const = default;
};

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  CRect() = default;
  CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CPoint TopLeft() const { return {left, top}; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  bool operator==(const CRect&) const = default;
};

// Window messages the model dispatches (values as the plug-in's code expects them).
enum : UINT {
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_NOTIFY = 0x004E,
  WM_CONTEXTMENU = 0x007B,
  WM_KEYDOWN = 0x0100,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_IDLEUPDATECMDUI = 0x0363,
  WM_HELPHITTEST = 0x0366,
  WM_COMMANDHELP = 0x0365,
  WM_USER = 0x0400,
};

// Notification codes of WM_COMMAND and WM_NOTIFY.
enum : int {
  BN_CLICKED = 0,
  EN_CHANGE = 0x0300,
  CBN_SELCHANGE = 1,
  NM_FIRST = 0,
  NM_CLICK = NM_FIRST - 2,
  NM_DBLCLK = NM_FIRST - 3,
  NM_RETURN = NM_FIRST - 4,
  NM_RCLICK = NM_FIRST - 5,
  NM_SETFOCUS = NM_FIRST - 7,
  NM_KILLFOCUS = NM_FIRST - 8,
  LVN_FIRST = -100,
  LVN_ITEMCHANGED = LVN_FIRST - 1,
  LVN_COLUMNCLICK = LVN_FIRST - 8,
  TVN_FIRST = -400,
  TVN_SELCHANGED = TVN_FIRST - 2,
};

// Virtual key codes the model knows.
enum : UINT {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_ESCAPE = 0x1B,
  VK_PRIOR = 0x21,  // Page Up
  VK_NEXT = 0x22,   // Page Down
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_DELETE = 0x2E,
  VK_F1 = 0x70,
  VK_F5 = 0x74,
  VK_F10 = 0x79,
  VK_APPS = 0x5D,
};

// Standard command identifiers.
enum : UINT {
  IDOK = 1,
  IDCANCEL = 2,
  IDABORT = 3,
  IDRETRY = 4,
  IDIGNORE = 5,
  IDYES = 6,
  IDNO = 7,
  IDHELP = 9,
  ID_FILE_NEW = 0xE100,
  ID_FILE_OPEN = 0xE101,
  ID_FILE_CLOSE = 0xE102,
  ID_FILE_SAVE = 0xE103,      // 57603
  ID_FILE_SAVE_AS = 0xE104,   // 57604
  ID_APP_EXIT = 0xE141,
  ID_EDIT_COPY = 0xE122,
  ID_EDIT_CUT = 0xE123,
  ID_EDIT_FIND = 0xE124,
  ID_EDIT_PASTE = 0xE125,
  ID_EDIT_REPEAT = 0xE128,    // find the next match again
  ID_EDIT_REPLACE = 0xE129,
  ID_EDIT_SELECT_ALL = 0xE12A,
  ID_EDIT_UNDO = 0xE12B,
  ID_EDIT_REDO = 0xE12C,
  ID_WINDOW_NEW = 0xE130,     // 57648
  AFX_IDW_PANE_FIRST = 0xE900,
};

// Message box styles.
enum : UINT {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
};

class CWnd;

struct NMHDR {
  CWnd* hwndFrom = nullptr;
  UINT idFrom = 0;
  int code = 0;
};

inline WORD LOWORD(WPARAM v) { return static_cast<WORD>(v & 0xFFFF); }
inline WORD HIWORD(WPARAM v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(lo) | (static_cast<WPARAM>(hi) << 16); }
