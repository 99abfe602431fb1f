// afx_ctrl_tree.cpp - the tree control model.
// SPDX-License-Identifier: Apache-2.0
#include "afx_ctrl_tree.h"

#include <algorithm>
#include <functional>

#include "afx_frame.h"

CTreeItem afxTreeRootItem;
CTreeItem afxTreeLastItem;
CTreeItem afxTreeFirstItem;

int CTreeCtrl::s_itemHeight = 16;
int CTreeCtrl::s_indent = 19;

CTreeCtrl::CTreeCtrl() = default;
CTreeCtrl::~CTreeCtrl() = default;

bool CTreeCtrl::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id) {
  return CWnd::Create("tree", "", style, rect, parent, id);
}

bool CTreeCtrl::Contains(const CTreeItem* item) const {
  if (!item) return false;
  const CTreeItem* top = item;
  while (top->parent) top = top->parent;
  return top == &m_root && item != &m_root;
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
  CTreeItem* owner = (parent == TVI_ROOT || !parent) ? &m_root : parent;
  if (owner != &m_root && !Contains(owner)) return nullptr;
  auto item = std::make_unique<CTreeItem>();
  item->text = text;
  item->image = image;
  item->selectedImage = selectedImage;
  item->parent = owner;
  CTreeItem* raw = item.get();
  auto& list = owner->children;
  auto at = list.end();
  if (after == TVI_FIRST) {
    at = list.begin();
  } else if (after != TVI_LAST && after) {
    at = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == after; });
    if (at != list.end()) ++at;
  }
  list.insert(at, std::move(item));
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return raw;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (item == TVI_ROOT) return DeleteAllItems();
  if (!Contains(item)) return false;
  for (CTreeItem* p = m_selected; p; p = p->parent)
    if (p == item) {
      m_selected = nullptr;
      break;
    }
  auto& list = item->parent->children;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == item; }), list.end());
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return true;
}

bool CTreeCtrl::DeleteAllItems() {
  m_selected = nullptr;
  m_root.children.clear();
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return true;
}

bool CTreeCtrl::SelectItem(HTREEITEM item, UINT action) {
  if (item && !Contains(item)) return false;
  if (item == m_selected) return true;
  NMTREEVIEW nm;
  nm.action = action;
  nm.itemOld = m_selected;
  nm.itemNew = item;
  m_selected = item;
  AfxNotifyWindowChanged(this, WindowChange::Selection);
  NotifyParent(TVN_SELCHANGED, &nm.hdr);
  return true;
}

bool CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  if (!Contains(item)) return false;
  bool was = item->expanded;
  if (code == TVE_EXPAND) item->expanded = true;
  else if (code == TVE_COLLAPSE) item->expanded = false;
  else if (code == TVE_TOGGLE) item->expanded = !item->expanded;
  if (was != item->expanded) AfxNotifyWindowChanged(this, WindowChange::Content);
  return true;
}

bool CTreeCtrl::SetItemData(HTREEITEM item, LPARAM data) {
  if (!Contains(item)) return false;
  item->data = data;
  return true;
}

bool CTreeCtrl::SetItemText(HTREEITEM item, const char* text) {
  if (!Contains(item)) return false;
  item->text = text;
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return true;
}

bool CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  if (!Contains(item)) return false;
  image = item->image;
  selectedImage = item->selectedImage;
  return true;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item) const {
  if (!Contains(item)) return 0;
  return (item->expanded ? TVIS_EXPANDED : 0u) | (item == m_selected ? TVIS_SELECTED : 0u);
}

HTREEITEM CTreeCtrl::GetRootItem() const { return m_root.children.empty() ? nullptr : m_root.children.front().get(); }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  const CTreeItem* owner = (item == TVI_ROOT || !item) ? &m_root : item;
  return owner->children.empty() ? nullptr : owner->children.front().get();
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!Contains(item)) return nullptr;
  auto& list = item->parent->children;
  for (std::size_t i = 0; i + 1 < list.size(); ++i)
    if (list[i].get() == item) return list[i + 1].get();
  return nullptr;
}

void CTreeCtrl::Collect(const CTreeItem* item, std::vector<HTREEITEM>* out, bool visibleOnly) const {
  for (const auto& c : item->children) {
    out->push_back(c.get());
    if (!visibleOnly || c->expanded) Collect(c.get(), out, visibleOnly);
  }
}

int CTreeCtrl::GetCount() const {
  std::vector<HTREEITEM> all;
  Collect(&m_root, &all, false);
  return static_cast<int>(all.size());
}

std::vector<HTREEITEM> CTreeCtrl::VisibleItems() const {
  std::vector<HTREEITEM> rows;
  Collect(&m_root, &rows, true);
  return rows;
}

bool CTreeCtrl::GetItemRect(HTREEITEM item, CRect* rect, bool textOnly) const {
  std::vector<HTREEITEM> rows = VisibleItems();
  auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end()) return false;
  int row = static_cast<int>(it - rows.begin());
  CRect client;
  GetClientRect(&client);
  *rect = CRect(0, row * s_itemHeight, std::max(client.Width(), 1), (row + 1) * s_itemHeight);
  if (textOnly) {
    int level = 0;
    for (const CTreeItem* p = item->parent; p && p != &m_root; p = p->parent) ++level;
    bool atRoot = (GetStyle() & TVS_LINESATROOT) != 0;
    rect->left = (level + (atRoot ? 1 : 0)) * s_indent + (m_pImages ? m_pImages->GetImageSize().cx + 3 : 0);
    rect->right = rect->left + item->text.GetLength() * CDC::s_charWidth;
  }
  return true;
}

HTREEITEM CTreeCtrl::HitTest(CPoint point, UINT* flags) const {
  std::vector<HTREEITEM> rows = VisibleItems();
  if (point.y < 0 || point.x < 0) {
    if (flags) *flags = TVHT_NOWHERE;
    return nullptr;
  }
  std::size_t row = static_cast<std::size_t>(point.y / s_itemHeight);
  if (row >= rows.size()) {
    if (flags) *flags = TVHT_NOWHERE | TVHT_BELOW;
    return nullptr;
  }
  CRect label;
  GetItemRect(rows[row], &label, true);
  if (flags) *flags = point.x >= label.left && point.x < label.right ? TVHT_ONITEMLABEL
                      : point.x < label.left                      ? TVHT_ONITEMINDENT
                                                                  : TVHT_ONITEMRIGHT;
  return rows[row];
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  if (which != TVSIL_NORMAL) return nullptr;
  CImageList* old = m_pImages;
  m_pImages = list;
  AfxNotifyWindowChanged(this, WindowChange::Content);
  return old;
}

CString CTreeCtrl::DescribeState() const {
  CString s;
  s.Format("items=%d", GetCount());
  if (m_selected) s += CString(" selection=\"") + m_selected->text + "\"";
  return s;
}

void CTreeCtrl::UserClick(HTREEITEM item) {
  AfxMouseActivate(this);
  if (item) SelectItem(item, TVC_BYMOUSE);
}

void CTreeCtrl::UserRightClick(CPoint clientPoint) {
  AfxMouseActivate(this);
  NMHDR hdr;
  if (NotifyParent(NM_RCLICK, &hdr) != 0) return;
  CPoint screen = clientPoint;
  ClientToScreen(&screen);
  SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(this), PackPoint(screen));
}
