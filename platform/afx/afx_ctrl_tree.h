// afx_ctrl_tree.h - CTreeCtrl: a tree of items with text, images and item data, one selected
// item, expansion, hit testing over the visible rows, and the selection-change notification.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "afx_ctrl_imagelist.h"
#include "afx_wnd.h"

struct CTreeItem;
using HTREEITEM = CTreeItem*;

// Positions for InsertItem: the pseudo-root of the top level, and "at the end"/"at the start".
extern CTreeItem afxTreeRootItem;
extern CTreeItem afxTreeLastItem;
extern CTreeItem afxTreeFirstItem;
#define TVI_ROOT (&afxTreeRootItem)
#define TVI_LAST (&afxTreeLastItem)
#define TVI_FIRST (&afxTreeFirstItem)

enum : DWORD {
  TVS_HASBUTTONS = 0x0001,
  TVS_HASLINES = 0x0002,
  TVS_LINESATROOT = 0x0004,
  TVS_DISABLEDRAGDROP = 0x0010,
  TVS_SHOWSELALWAYS = 0x0020,
};
enum : UINT { TVE_COLLAPSE = 1, TVE_EXPAND = 2, TVE_TOGGLE = 3 };
enum : UINT { TVSIL_NORMAL = 0 };
enum : UINT { TVHT_NOWHERE = 0x0001, TVHT_ONITEMICON = 0x0002, TVHT_ONITEMLABEL = 0x0004, TVHT_ONITEMINDENT = 0x0008,
              TVHT_ONITEMRIGHT = 0x0020, TVHT_ONITEM = 0x0046, TVHT_BELOW = 0x0200 };
enum : UINT { TVC_UNKNOWN = 0, TVC_BYMOUSE = 1, TVC_BYKEYBOARD = 2 };

struct CTreeItem {
  CString text;
  int image = 0;
  int selectedImage = 0;
  LPARAM data = 0;
  bool expanded = false;
  CTreeItem* parent = nullptr;
  std::vector<std::unique_ptr<CTreeItem>> children;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = TVC_UNKNOWN;
  HTREEITEM itemOld = nullptr;
  HTREEITEM itemNew = nullptr;
  CPoint ptDrag;
};

class CTreeCtrl : public CWnd {
 public:
  CTreeCtrl();
  ~CTreeCtrl() override;

  // Creates the control as window kind "tree".
  bool Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
  using CWnd::Create;

  HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
    return InsertItem(text, 0, 0, parent, after);
  }
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems();

  // Selects `item` (null: no selection). A change sends TVN_SELCHANGED to the parent, with the
  // new selection already in place; selecting the selected item again sends nothing.
  bool SelectItem(HTREEITEM item, UINT action = TVC_UNKNOWN);
  HTREEITEM GetSelectedItem() const { return m_selected; }

  bool Expand(HTREEITEM item, UINT code);
  bool SetItemData(HTREEITEM item, LPARAM data);
  LPARAM GetItemData(HTREEITEM item) const { return item ? item->data : 0; }
  CString GetItemText(HTREEITEM item) const { return item ? item->text : CString(); }
  bool SetItemText(HTREEITEM item, const char* text);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  UINT GetItemState(HTREEITEM item) const;  // TVIS_EXPANDED (0x20), TVIS_SELECTED (0x02)

  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  bool ItemHasChildren(HTREEITEM item) const { return item && !item->children.empty(); }
  int GetCount() const;

  // The visible rows (items whose ancestors are all expanded), top to bottom.
  std::vector<HTREEITEM> VisibleItems() const;
  // A row's rectangle in client coordinates; false when the item is not visible.
  bool GetItemRect(HTREEITEM item, CRect* rect, bool textOnly) const;
  // The item under a client point, or null; `flags` says where the point fell.
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;

  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const { return which == TVSIL_NORMAL ? m_pImages : nullptr; }

  // What a person does, for front ends and scripts: a left click on an item activates the
  // view and selects the item; a right click at a client point sends NM_RCLICK to the parent
  // and, unless that answers nonzero, the context menu message with the screen point.
  void UserClick(HTREEITEM item);
  void UserRightClick(CPoint clientPoint);

  CString DescribeState() const override;

  static int s_itemHeight;  // pixels per row
  static int s_indent;      // pixels per level

 private:
  void Collect(const CTreeItem* item, std::vector<HTREEITEM>* out, bool visibleOnly) const;
  bool Contains(const CTreeItem* item) const;

  CTreeItem m_root;  // the top level's parent
  HTREEITEM m_selected = nullptr;
  CImageList* m_pImages = nullptr;
};

enum : UINT { TVIS_SELECTED = 0x0002, TVIS_EXPANDED = 0x0020 };
