// afx_view.cpp - views and mouse activation.
// SPDX-License-Identifier: Apache-2.0
#include "afx_view.h"

#include "afx_doc.h"
#include "afx_frame.h"

const CRuntimeClass CView::classCView = MakeRuntimeClass<CView>("CView", &CWnd::classCWnd, false);
const CRuntimeClass* CView::GetRuntimeClass() const { return &classCView; }

const MessageMap* CView::ClassMessageMap() {
  static const MessageMap map(CWnd::ClassMessageMap(), {WmCreate(&CView::OnCreate)});
  return &map;
}
const MessageMap* CView::GetMessageMap() const { return ClassMessageMap(); }

CView::CView() = default;

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
  if (CFrameWnd* f = GetParentFrame(); f && f->GetActiveView() == this) f->SetActiveView(nullptr, false);
}

int CView::OnCreate(CREATESTRUCT* cs) {
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return static_cast<int>(Default());
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(); }
void CView::OnDraw(CDC*) {}

void CView::OnActivateView(bool activate, CView* activated, CView*) {
  if (activate && activated == this) SetFocus();
}

bool CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(id, code, extra, info)) return true;
  return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, info);
}

void AfxMouseActivate(CWnd* window) {
  CView* view = nullptr;
  for (CWnd* w = window; w && !view; w = w->GetParent()) view = dynamic_cast<CView*>(w);
  if (view)
    if (CFrameWnd* frame = view->GetParentFrame(); frame && frame->GetActiveView() != view) frame->SetActiveView(view);
  if (window && !window->HasFocus()) window->SetFocus();
}
