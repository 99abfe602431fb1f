// afx_view.h - CView: a window that shows a document, draws through a recording context, and
// routes commands to its document; what a mouse click does to the active view.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "afx_dc.h"
#include "afx_wnd.h"

class CDocument;

class CView : public CWnd {
 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc);
  virtual void OnActivateView(bool activate, CView* activated, CView* deactivated);
  // Draws the view into a recording context (what a front end paints).
  void Paint(CDC* dc) { OnDraw(dc); }

  // This view, then its document.
  bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  void PostNcDestroy() override { delete this; }

  int OnCreate(CREATESTRUCT* cs);

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCView;
  const CRuntimeClass* GetRuntimeClass() const override;

 protected:
  friend class CDocument;
  CDocument* m_pDocument = nullptr;
};

// What a mouse click does before the click itself: the view holding `window` becomes the
// active view of its frame, and `window` gets the keyboard focus.
void AfxMouseActivate(CWnd* window);
