// afx_frame.cpp - frames, views, the recording drawing context and the static splitter.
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

// ---- CDC ----

int CDC::s_charWidth = 7;
int CDC::s_lineHeight = 16;

int CDC::SetBkMode(int mode) {
  int old = m_bkMode;
  m_bkMode = mode;
  return old;
}

CFont* CDC::SelectObject(CFont* font) {
  CFont* old = m_font;
  m_font = font;
  return old;
}

namespace {
// Breaks `text` into lines at '\n' and, with word breaks, at blanks so that no line is
// wider than `width` characters (a single long word stays whole).
std::vector<std::string> BreakLines(const std::string& text, int width, bool wordBreak) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!wordBreak || width <= 0) {
      lines.push_back(para);
    } else {
      std::string line;
      std::size_t i = 0;
      while (i <= para.size()) {
        std::size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && static_cast<int>(candidate.size()) > width) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        if (sp == std::string::npos) break;
        i = sp + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}
}  // namespace

int CDC::DrawText(const CString& text, CRect* rect, UINT format) {
  int widthChars = rect->Width() / s_charWidth;
  auto lines = BreakLines(text.str(), widthChars, (format & DT_WORDBREAK) != 0);
  int longest = 0;
  for (const auto& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
  int height = static_cast<int>(lines.size()) * s_lineHeight;
  if (format & DT_CALCRECT) {
    rect->right = rect->left + longest * s_charWidth;
    rect->bottom = rect->top + height;
    return height;
  }
  m_ops.push_back({text, *rect, format, m_bkMode == TRANSPARENT});
  return height;
}

// ---- CView ----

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
