// ImsView.h - CImsView, the category tree of the location window.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_ctrl_imagelist.h"
#include "afx_ctrl_tree.h"
#include "afx_frame.h"
#include "afx_menu.h"

class CImsDetailView;

class CImsView : public CView {
 public:
  CImsView();
  ~CImsView() override;

  // CView
  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(bool activate, CView* activated, CView* deactivated) override;

  // Window messages and notifications.
  int OnCreate(CREATESTRUCT* cs);
  void OnSize(UINT type, int cx, int cy);
  void OnSetFocus(CWnd* old);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnSelChangedTree(NMHDR* header, LRESULT* result);

  // Commands and their update rules.
  void OnNextPane();
  void OnAddNew();
  void OnUpdateAddNew(CCmdUI* cmdUI);
  void OnRootProperties();
  void OnUpdateRootProperties(CCmdUI* cmdUI);

  CTreeCtrl& GetTree() { return m_tree; }
  int GetTreeCategory() const { return m_nTreeCategory; }
  // The detail view beside it (its document's).
  CImsDetailView* Detail() const;

  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCImsView;
  const CRuntimeClass* GetRuntimeClass() const override;

  // Members, in the order the view keeps them.
  CImageList m_imageList;
  CTreeCtrl m_tree;
  HTREEITEM m_hDbdGens = nullptr;
  HTREEITEM m_hPsbGens = nullptr;
  HTREEITEM m_hDbCatalog = nullptr;
  CMenu m_menu;
  int m_nTreeCategory = 0;
  // The items the host profile adds ("IMS All Categories" = 1); null otherwise.
  HTREEITEM m_hMfsGens = nullptr;
  HTREEITEM m_hTransactions = nullptr;
  HTREEITEM m_hPrinters = nullptr;
};

// The tree view of the open IMS Location's document, null while none is open.
CImsView* ImsTreeView();
