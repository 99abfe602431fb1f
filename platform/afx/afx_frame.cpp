// afx_frame.cpp - frames and the static splitter.
// SPDX-License-Identifier: Apache-2.0
#include "afx_frame.h"

#include <algorithm>

#include "afx_app.h"

// ---- CFrameWnd ----

const CRuntimeClass CFrameWnd::classCFrameWnd = MakeRuntimeClass<CFrameWnd>("CFrameWnd", &CWnd::classCWnd, true);
const CRuntimeClass* CFrameWnd::GetRuntimeClass() const { return &classCFrameWnd; }

const MessageMap* CFrameWnd::ClassMessageMap() {
  static const MessageMap map(CWnd::ClassMessageMap(), {
      WmCreate(&CFrameWnd::OnCreate),
      Message(WM_CLOSE, &CFrameWnd::OnClose),
  });
  return &map;
}
const MessageMap* CFrameWnd::GetMessageMap() const { return ClassMessageMap(); }

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

bool CFrameWnd::LoadFrame(UINT, DWORD style, CWnd* parent, CCreateContext* context) {
  CRect rect(0, 0, 600, 400);
  if (parent) {
    CRect pr;
    parent->GetClientRect(&pr);
    if (!pr.IsRectEmpty()) rect = pr;
  }
  return Create("frame", "", style | (parent ? static_cast<DWORD>(WS_CHILD) : 0u), rect, parent, 0, context);
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs) {
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  return 0;
}

bool CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
  return true;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  auto* view = dynamic_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
  if (!view) return nullptr;
  CRect client;
  GetClientRect(&client);
  if (!view->Create("view", "", WS_CHILD | WS_VISIBLE, client, this, id, context)) return nullptr;
  return view;
}

void CFrameWnd::SetActiveView(CView* view, bool notify) {
  CView* old = m_pViewActive;
  if (old == view) {
    if (view && notify) view->OnActivateView(true, view, view);
    return;
  }
  m_pViewActive = view;
  if (notify) {
    if (old) old->OnActivateView(false, view, old);
    if (view) view->OnActivateView(true, view, old);
  }
  AfxNotifyWindowChanged(this, WindowChange::Active);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

namespace {
void CollectViews(CWnd* w, std::vector<CView*>* views) {
  for (CWnd* child : w->GetChildren()) {
    if (auto* v = dynamic_cast<CView*>(child)) views->push_back(v);
    CollectViews(child, views);
  }
}
}  // namespace

void CFrameWnd::InitialUpdateFrame(CDocument*, bool makeVisible) {
  std::vector<CView*> views;
  CollectViews(this, &views);
  for (CView* v : views) v->OnInitialUpdate();
  if (!m_pViewActive) {
    CView* first = nullptr;
    for (CView* v : views)
      if (v->GetDlgCtrlID() == AFX_IDW_PANE_FIRST) first = v;
    if (!first && !views.empty()) first = views.front();
    if (first) SetActiveView(first, true);
  }
  if (makeVisible) ActivateFrame();
  OnUpdateFrameTitle(true);
}

void CFrameWnd::ActivateFrame(int) { ShowWindow(SW_SHOW); }

void CFrameWnd::OnUpdateFrameTitle(bool) {
  if (CDocument* doc = GetActiveDocument()) SetWindowText(doc->GetTitle());
}

namespace {
bool Matches(const AcceleratorEntry& a, UINT vk, LPARAM modifiers) {
  return a.key == vk && a.shift == ((modifiers & 1) != 0) && a.control == ((modifiers & 2) != 0) &&
         a.alt == ((modifiers & 4) != 0);
}

template <class Match>
const AcceleratorEntry* FindInFrames(const CWnd* from, Match match) {
  for (const CWnd* w = from; w; w = w->GetParent())
    if (auto* frame = dynamic_cast<const CFrameWnd*>(w); frame && frame->GetAccelerators())
      for (const AcceleratorEntry& a : *frame->GetAccelerators())
        if (match(a)) return &a;
  return nullptr;
}
}  // namespace

const AcceleratorEntry* AfxFindAccelerator(const CWnd* from, UINT vk, LPARAM modifiers) {
  return FindInFrames(from, [&](const AcceleratorEntry& a) { return Matches(a, vk, modifiers); });
}

const AcceleratorEntry* AfxFindCommandAccelerator(const CWnd* from, UINT command) {
  return FindInFrames(from, [&](const AcceleratorEntry& a) { return a.command == command; });
}

bool CFrameWnd::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && m_pAccelerators) {
    for (const AcceleratorEntry& a : *m_pAccelerators) {
      if (Matches(a, static_cast<UINT>(wParam), lParam)) {
        // The command's enable rule is asked on the way (CWnd::OnCommand); a disabled
        // command's key is still taken.
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(a.command), 1), 0);
        return true;
      }
    }
  }
  return false;
}

bool CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, extra, info)) return true;
  if (CWnd::OnCmdMsg(id, code, extra, info)) return true;
  if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(id, code, extra, info)) return true;
  return false;
}

LRESULT CFrameWnd::OnClose(WPARAM, LPARAM) {
  CDocument* doc = GetActiveDocument();
  if (doc) {
    doc->OnCloseDocument();
  } else {
    DestroyWindow();
  }
  return 0;
}

// ---- CMDIChildWnd / CMDIFrameWnd ----

const CRuntimeClass CMDIChildWnd::classCMDIChildWnd =
    MakeRuntimeClass<CMDIChildWnd>("CMDIChildWnd", &CFrameWnd::classCFrameWnd, true);
const CRuntimeClass* CMDIChildWnd::GetRuntimeClass() const { return &classCMDIChildWnd; }

void CMDIChildWnd::MDIActivate() {
  if (auto* main = dynamic_cast<CMDIFrameWnd*>(GetParent())) main->SetActiveChild(this);
}

void CMDIChildWnd::ActivateFrame(int cmd) {
  CFrameWnd::ActivateFrame(cmd);
  MDIActivate();
}

bool CMDIChildWnd::DestroyWindow() {
  if (auto* main = dynamic_cast<CMDIFrameWnd*>(GetParent()); main && main->MDIGetActive() == this) {
    CMDIChildWnd* next = nullptr;
    for (CMDIChildWnd* c : main->GetChildFrames())
      if (c != this) next = c;
    main->SetActiveChild(next);
  }
  return CFrameWnd::DestroyWindow();
}

void CMDIFrameWnd::SetActiveChild(CMDIChildWnd* child) {
  if (m_pActiveChild == child) return;
  m_pActiveChild = child;
  AfxNotifyWindowChanged(this, WindowChange::Active);
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const {
  std::vector<CMDIChildWnd*> out;
  for (CWnd* c : m_children)
    if (auto* f = dynamic_cast<CMDIChildWnd*>(c)) out.push_back(f);
  return out;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  return m_pActiveChild ? m_pActiveChild->GetActiveDocument() : nullptr;
}

bool CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  if (m_pActiveChild && m_pActiveChild->OnCmdMsg(id, code, extra, info)) return true;
  return CFrameWnd::OnCmdMsg(id, code, extra, info);
}

// ---- CSplitterWnd ----

const CRuntimeClass CSplitterWnd::classCSplitterWnd =
    MakeRuntimeClass<CSplitterWnd>("CSplitterWnd", &CWnd::classCWnd, true);
const CRuntimeClass* CSplitterWnd::GetRuntimeClass() const { return &classCSplitterWnd; }

bool CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  if (!parent || rows < 1 || cols < 1) return false;
  m_rows = rows;
  m_cols = cols;
  m_colWidths.assign(static_cast<std::size_t>(cols), 0);
  m_rowHeights.assign(static_cast<std::size_t>(rows), 0);
  CRect client;
  parent->GetClientRect(&client);
  return Create("splitter", "", style | WS_CHILD, client, parent, id);
}

bool CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, CSize size, CCreateContext* context) {
  if (row < 0 || row >= m_rows || col < 0 || col >= m_cols || GetPane(row, col)) return false;
  auto* view = dynamic_cast<CWnd*>(viewClass->CreateObject());
  if (!view) return false;
  m_colWidths[static_cast<std::size_t>(col)] = size.cx;
  m_rowHeights[static_cast<std::size_t>(row)] = size.cy;
  int x = 0;
  for (int c = 0; c < col; ++c) x += m_colWidths[static_cast<std::size_t>(c)];
  int y = 0;
  for (int r = 0; r < row; ++r) y += m_rowHeights[static_cast<std::size_t>(r)];
  if (!view->Create("view", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(x, y, x + size.cx, y + size.cy), this,
                    IdFromRowCol(row, col), context)) {
    return false;  // the view has destroyed and deleted itself
  }
  return true;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  UINT id = IdFromRowCol(row, col);
  for (CWnd* c : m_children)
    if (c->GetDlgCtrlID() == id) return c;
  return nullptr;
}
