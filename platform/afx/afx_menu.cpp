// afx_menu.cpp - menus and popup tracking.
// SPDX-License-Identifier: Apache-2.0
#include "afx_menu.h"

#include "afx_frontend.h"
#include "afx_module.h"
#include "afx_wnd.h"

bool CMenu::LoadMenu(UINT resourceId) {
  const MenuTemplate* t = AfxFindMenu(resourceId);
  if (!t) return false;
  m_items.clear();
  Build(t->items);
  m_created = true;
  return true;
}

bool CMenu::CreateMenu() {
  m_items.clear();
  m_created = true;
  return true;
}

bool CMenu::CreatePopupMenu() { return CreateMenu(); }

bool CMenu::DestroyMenu() {
  bool was = m_created;
  m_items.clear();
  m_created = false;
  return was;
}

void CMenu::Build(const std::vector<MenuTemplateItem>& items) {
  m_created = true;
  for (const MenuTemplateItem& t : items) {
    Item item;
    item.id = t.id;
    item.text = t.text;
    if (t.separator) item.flags |= MF_SEPARATOR;
    if (t.grayed) item.flags |= MF_GRAYED;
    if (t.checked) item.flags |= MF_CHECKED;
    if (t.popup) {
      item.flags |= MF_POPUP;
      item.popup = std::make_unique<CMenu>();
      item.popup->Build(t.items);
    }
    m_items.push_back(std::move(item));
  }
}

UINT CMenu::GetMenuItemID(int pos) const {
  if (pos < 0 || pos >= GetMenuItemCount()) return 0xFFFFFFFF;
  const Item& it = m_items[static_cast<std::size_t>(pos)];
  if (it.popup) return 0xFFFFFFFF;
  if (it.flags & MF_SEPARATOR) return 0;
  return it.id;
}

CMenu* CMenu::GetSubMenu(int pos) const {
  if (pos < 0 || pos >= GetMenuItemCount()) return nullptr;
  return m_items[static_cast<std::size_t>(pos)].popup.get();
}

CMenu::Item* CMenu::FindItem(UINT item, UINT flags) {
  return const_cast<Item*>(static_cast<const CMenu*>(this)->FindItem(item, flags));
}

const CMenu::Item* CMenu::FindItem(UINT item, UINT flags) const {
  if (flags & MF_BYPOSITION) {
    if (item >= m_items.size()) return nullptr;
    return &m_items[item];
  }
  for (const Item& it : m_items) {
    if (!it.popup && !(it.flags & MF_SEPARATOR) && it.id == item) return &it;
    if (it.popup)
      if (const Item* inner = it.popup->FindItem(item, flags)) return inner;
  }
  return nullptr;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  const Item* it = FindItem(item, flags);
  if (!it) {
    text.Empty();
    return 0;
  }
  text = it->text;
  return text.GetLength();
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  const Item* it = FindItem(item, flags);
  return it ? it->flags : 0xFFFFFFFF;
}

bool CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
  return InsertMenu(static_cast<UINT>(m_items.size()), flags | MF_BYPOSITION, id, text);
}

bool CMenu::AppendPopup(std::unique_ptr<CMenu> popup, const char* text) {
  return InsertPopup(static_cast<UINT>(m_items.size()), std::move(popup), text);
}

bool CMenu::InsertMenu(UINT pos, UINT flags, UINT id, const char* text) {
  Item item;
  item.id = id;
  item.text = text;
  item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
  std::size_t at = pos;
  if (!(flags & MF_BYPOSITION)) {
    at = m_items.size();
    for (std::size_t i = 0; i < m_items.size(); ++i)
      if (!m_items[i].popup && m_items[i].id == pos) at = i;
  }
  if (at > m_items.size()) at = m_items.size();
  m_items.insert(m_items.begin() + static_cast<long>(at), std::move(item));
  return true;
}

bool CMenu::InsertPopup(UINT pos, std::unique_ptr<CMenu> popup, const char* text) {
  Item item;
  item.text = text;
  item.flags = MF_POPUP;
  item.popup = std::move(popup);
  std::size_t at = std::min<std::size_t>(pos, m_items.size());
  m_items.insert(m_items.begin() + static_cast<long>(at), std::move(item));
  return true;
}

bool CMenu::ModifyMenu(UINT item, UINT flags, UINT newId, const char* text) {
  Item* it = FindItem(item, flags);
  if (!it) return false;
  if (!(flags & MF_POPUP)) it->id = newId;
  if (text) it->text = text;
  it->flags = (it->flags & MF_POPUP) | (flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR));
  return true;
}

bool CMenu::RemoveMenu(UINT item, UINT flags) {
  if (flags & MF_BYPOSITION) {
    if (item >= m_items.size()) return false;
    m_items.erase(m_items.begin() + item);
    return true;
  }
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (!m_items[i].popup && !(m_items[i].flags & MF_SEPARATOR) && m_items[i].id == item) {
      m_items.erase(m_items.begin() + static_cast<long>(i));
      return true;
    }
    if (m_items[i].popup && m_items[i].popup->RemoveMenu(item, flags)) return true;
  }
  return false;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  Item* it = FindItem(item, enable & MF_BYPOSITION);
  if (!it) return 0xFFFFFFFF;
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  Item* it = FindItem(item, check & MF_BYPOSITION);
  if (!it) return 0xFFFFFFFF;
  UINT old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

std::unique_ptr<CMenu> CMenu::DetachSubMenu(int pos) {
  if (pos < 0 || pos >= GetMenuItemCount()) return nullptr;
  auto popup = std::move(m_items[static_cast<std::size_t>(pos)].popup);
  m_items.erase(m_items.begin() + pos);
  return popup;
}

namespace {
// Update of one menu item: the handler's answer lands in the item's flags.
class MenuItemCmdUI : public CCmdUI {
 public:
  explicit MenuItemCmdUI(CMenu::Item* item) : m_item(item) {}
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    m_item->flags = on ? (m_item->flags & ~(MF_GRAYED | MF_DISABLED)) : (m_item->flags | MF_GRAYED);
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    m_item->flags = check ? (m_item->flags | MF_CHECKED) : (m_item->flags & ~MF_CHECKED);
  }
  void SetText(const char* text) override {
    CCmdUI::SetText(text);
    m_item->text = text;
  }

 private:
  CMenu::Item* m_item;
};
}  // namespace

void CMenu::UpdateItems(CCmdTarget* router) {
  UINT index = 0;
  for (Item& it : m_items) {
    if (it.popup) {
      it.popup->UpdateItems(router);
    } else if (!(it.flags & MF_SEPARATOR) && it.id != 0 && router) {
      MenuItemCmdUI ui(&it);
      ui.m_nID = it.id;
      ui.m_nIndex = index;
      ui.m_pMenu = this;
      ui.DoUpdate(router, true);
    }
    ++index;
  }
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const CRect*) {
  UpdateItems(owner);
  UINT chosen = AfxGetFrontEnd()->TrackPopupMenu(this, flags, CPoint(x, y), owner);
  if (chosen && owner && !(flags & TPM_RETURNCMD)) owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return (flags & TPM_RETURNCMD) ? chosen : (chosen != 0);
}

CString StripAccessKeys(const CString& text) {
  std::string out;
  const std::string& s = text.str();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return CString(out);
}
