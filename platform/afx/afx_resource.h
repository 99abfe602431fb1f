// afx_resource.h - resources of a module (strings, menus, dialog templates, accelerators,
// bitmaps) and the text form they are written in.
//
// A module keeps its resources as text (res/*.rc of each module) that is compiled into the
// module as data and parsed when the module registers. The form, one statement a line,
// '#' starting a comment, words separated by blanks, texts in double quotes with \n, \t, \"
// and \\ escapes:
//
//   STRING id "text"
//   MENU id                         popups and items until the matching END
//     POPUP "title"
//       ITEM id "text" [GRAYED] [CHECKED]
//       SEPARATOR
//     END
//   END
//   ACCELERATORS id
//     KEY name id [SHIFT] [CONTROL] [ALT]      name: TAB, DELETE, F1 ... or a letter
//   END
//   DIALOG id x y width height "caption" [STYLE "words"] [FONT size "name"]
//     CONTROL kind id "text" x y width height [STYLE "words"] [ITEMS "a" "b" ...]
//   END
//   BITMAP id width height
//     COLOR c rrggbb                one character stands for one colour
//     ROW "cccc..."                 one row of pixels, `width` characters
//   END
//   DEFINE NAME number              names a number, for every statement of the text
//
// An id is a number or a name (IDOK, IDCANCEL and IDC_STATIC are always defined); an unknown
// name is a fault. A module names its ids in one header and adds its DEFINE lines when the
// text is compiled in, so that the text and the code share one list of numbers.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "afx_string.h"
#include "afx_windowkind.h"
#include "afx_types.h"

inline constexpr UINT IDC_STATIC = 0xFFFF;

struct MenuTemplateItem {
  UINT id = 0;
  CString text;
  bool popup = false;
  bool separator = false;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuTemplateItem> items;  // of a popup
};

struct MenuTemplate {
  std::vector<MenuTemplateItem> items;  // the top level: popups
};

struct DialogControlTemplate {
  CString kind;   // button, defbutton, checkbox, radio, groupbox, label, edit, combobox, listview, ...
  WindowKind windowKind = WindowKind::Other;  // the same, as the reader knows it
  UINT id = IDC_STATIC;
  CString text;
  CRect rect;     // in dialog units: left, top, right = left + width, bottom = top + height
  std::vector<CString> styles;
  std::vector<CString> items;  // initial data of list and combo boxes
  bool HasStyle(const char* style) const;
};

struct DialogTemplate {
  UINT id = 0;
  CString caption;
  CRect rect;
  std::vector<CString> styles;
  int fontSize = 8;
  CString fontName = "MS Sans Serif";
  std::vector<DialogControlTemplate> controls;
  bool HasStyle(const char* style) const;
};

struct AcceleratorEntry {
  UINT key = 0;  // virtual key
  bool shift = false;
  bool control = false;
  bool alt = false;
  UINT command = 0;
};

struct BitmapResource {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
};

struct ResourceTable {
  std::map<UINT, CString> strings;
  std::map<UINT, MenuTemplate> menus;
  std::map<UINT, DialogTemplate> dialogs;
  std::map<UINT, std::vector<AcceleratorEntry>> accelerators;
  std::map<UINT, BitmapResource> bitmaps;
};

// Parses resource text into `table`. On a fault returns false with "line N: what" in `error`.
bool ParseResources(std::string_view text, ResourceTable* table, std::string* error);
// The first dialog of a resource text, for a window whose template is written beside its
// code; an empty template (no controls) when the text holds none.
DialogTemplate DialogTemplateFromText(std::string_view text);

// The virtual key for a key name (TAB, DELETE, ENTER, ESCAPE, F1 ... F12, A ... Z), or 0.
UINT VirtualKeyFromName(std::string_view name);
