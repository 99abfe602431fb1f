// MainMenu.h - the host's own commands and the main menu bar that carries them.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_menu.h"

// Host menu commands.
enum : UINT {
  ID_HOST_FILE_RECENT_FIRST = 0xE110,
  // The Window menu's list of the open documents: the first of kWindowListCount ids.
  ID_HOST_WINDOW_FIRST = 0xE160,
  ID_HOST_BUILD = 0x8001,
  ID_HOST_BUILD_STOP = 0x8002,
  ID_HOST_TOOLS_OPTIONS = 0x8003,
  ID_HOST_WINDOW_NEXT = 0x8004,
  ID_HOST_HELP_ABOUT = 0x8005,
  ID_HOST_FILE_PROPERTIES = 0x8006,
  ID_HOST_FILE_NEW_DBD = 0x8011,
  ID_HOST_FILE_NEW_PSB = 0x8012,
  ID_HOST_FILE_NEW_STAGE1 = 0x8013,
  ID_HOST_FILE_EXPORT_LIST = 0x8014,
  ID_HOST_FILE_REFRESH = 0x8021,
  ID_HOST_HELP_CONTENTS = 0x8022,
  ID_HOST_TOOLS_IMS_TERMINAL = 0x8023,
};

inline constexpr int kWindowListCount = 9;

// Fills `menu` with the host's menus (File, Edit, Build, Tools, Window, Help); plug-ins merge
// theirs into it afterwards.
void BuildMainMenu(CMenu& menu);
// Adds Terminal... (the host's 3270 terminal window) to the Tools > IMS menu a plug-in merged;
// nothing without that menu.
void AddImsTerminal(CMenu& menu);
