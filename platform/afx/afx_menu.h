// afx_menu.h - menus: popups and items with text, command, enable and check state.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "afx_cmdtarget.h"
#include "afx_resource.h"

enum : UINT {
  MF_BYCOMMAND = 0x0000,
  MF_STRING = 0x0000,
  MF_ENABLED = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_BYPOSITION = 0x0400,
  MF_SEPARATOR = 0x0800,
};

enum : UINT {
  TPM_LEFTALIGN = 0x0000,
  TPM_LEFTBUTTON = 0x0000,
  TPM_RIGHTBUTTON = 0x0002,
  TPM_NONOTIFY = 0x0080,
  TPM_RETURNCMD = 0x0100,
};

class CWnd;

class CMenu {
 public:
  struct Item {
    UINT id = 0;
    CString text;
    UINT flags = 0;                 // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::unique_ptr<CMenu> popup;
  };

  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // Loads a menu resource from the current module (then the resource chain).
  bool LoadMenu(UINT resourceId);
  bool CreateMenu();
  bool CreatePopupMenu();
  bool DestroyMenu();
  bool IsLoaded() const { return m_created; }
  CMenu* GetSafeHmenu() { return m_created ? this : nullptr; }

  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  // The command of the item at `pos`; 0xFFFFFFFF for a popup, 0 for a separator.
  UINT GetMenuItemID(int pos) const;
  CMenu* GetSubMenu(int pos) const;
  int GetMenuString(UINT item, CString& text, UINT flags) const;
  UINT GetMenuState(UINT item, UINT flags) const;

  bool AppendMenu(UINT flags, UINT id = 0, const char* text = nullptr);
  bool AppendPopup(std::unique_ptr<CMenu> popup, const char* text);
  bool InsertMenu(UINT pos, UINT flags, UINT id = 0, const char* text = nullptr);
  bool InsertPopup(UINT pos, std::unique_ptr<CMenu> popup, const char* text);
  bool ModifyMenu(UINT item, UINT flags, UINT newId = 0, const char* text = nullptr);
  bool RemoveMenu(UINT item, UINT flags);
  UINT EnableMenuItem(UINT item, UINT enable);
  UINT CheckMenuItem(UINT item, UINT check);
  // Takes the popup at `pos` out of this menu.
  std::unique_ptr<CMenu> DetachSubMenu(int pos);

  // Asks the update handlers of `router` for every item of this popup (recursively). Items
  // without an update handler are enabled when `router` has a command handler for them.
  void UpdateItems(CCmdTarget* router);

  // Shows this popup at a screen point through the front end. Before that every item's update
  // handler is asked through `owner`'s routing; the chosen command is sent to `owner` as
  // WM_COMMAND (or returned with TPM_RETURNCMD).
  UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const CRect* rect = nullptr);

  const std::vector<Item>& Items() const { return m_items; }
  Item* FindItem(UINT item, UINT flags);
  const Item* FindItem(UINT item, UINT flags) const;

  // Builds a menu from a template (used by LoadMenu and by hosts).
  void Build(const std::vector<MenuTemplateItem>& items);

 private:
  bool m_created = false;
  std::vector<Item> m_items;
};

// Text of a menu item without its '&' access-key marks ("&&" stands for one '&').
CString StripAccessKeys(const CString& text);
