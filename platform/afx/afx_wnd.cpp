// afx_wnd.cpp - the window model and message dispatch.
// SPDX-License-Identifier: Apache-2.0
#include "afx_wnd.h"

#include <algorithm>

#include "afx_frame.h"

namespace {
CWnd* s_focus = nullptr;
std::vector<CWnd*>& Windows() {
  static std::vector<CWnd*> windows;
  return windows;
}
void Forget(CWnd* w) {
  auto& all = Windows();
  all.erase(std::remove(all.begin(), all.end(), w), all.end());
}
}  // namespace

const CRuntimeClass CWnd::classCWnd = MakeRuntimeClass<CWnd>("CWnd", &CObject::classCObject, true);
static RuntimeClassRegistration s_regCWnd(&CWnd::classCWnd);
const CRuntimeClass* CWnd::GetRuntimeClass() const { return &classCWnd; }

const MessageMap* CWnd::ClassMessageMap() {
  static const MessageMap map(CCmdTarget::ClassMessageMap(), {});
  return &map;
}
const MessageMap* CWnd::GetMessageMap() const { return ClassMessageMap(); }

const std::vector<CWnd*>& CWnd::AllWindows() { return Windows(); }

CWnd::CWnd() = default;

CWnd::~CWnd() {
  *m_pAlive = false;
  if (s_focus == this) s_focus = nullptr;
  if (m_bCreated) {
    m_bCreated = false;
    for (CWnd* child : m_children) child->m_pParent = nullptr;
    m_children.clear();
    if (m_pParent) {
      auto& siblings = m_pParent->m_children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    Forget(this);
    AfxNotifyWindowDestroyed(this);
  }
}

bool CWnd::PreCreateWindow(CREATESTRUCT&) { return true; }

bool CWnd::Create(const char* kind, const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id,
                  CCreateContext* context) {
  CREATESTRUCT cs;
  cs.kind = kind;
  cs.name = text;
  cs.style = style;
  cs.x = rect.left;
  cs.y = rect.top;
  cs.cx = rect.Width();
  cs.cy = rect.Height();
  cs.hwndParent = parent;
  cs.id = id;
  cs.lpCreateParams = context;
  if (!PreCreateWindow(cs)) return false;
  m_strKind = cs.kind;
  m_kind = WindowKindFromName(cs.kind.str());
  m_strText = cs.name;
  m_dwStyle = cs.style;
  m_rect = CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
  m_nID = cs.id;
  m_bVisible = (cs.style & WS_VISIBLE) != 0;
  m_bEnabled = (cs.style & WS_DISABLED) == 0;
  m_pParent = cs.hwndParent;
  if (m_pParent) m_pParent->m_children.push_back(this);
  m_bCreated = true;
  Windows().push_back(this);
  AfxNotifyWindowCreated(this);
  if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow();
    return false;
  }
  if (cs.cx || cs.cy) SendMessage(WM_SIZE, SIZE_RESTORED, (cs.cx & 0xFFFF) | ((cs.cy & 0xFFFF) << 16));
  return true;
}

bool CWnd::DestroyWindow() {
  if (!m_bCreated) return false;
  SendMessage(WM_DESTROY);
  std::vector<CWnd*> children = m_children;
  for (CWnd* child : children) child->DestroyWindow();
  if (s_focus == this) s_focus = nullptr;
  // A frame must not keep a view that is going away as its active view.
  for (CWnd* w = m_pParent; w; w = w->m_pParent)
    if (auto* frame = dynamic_cast<CFrameWnd*>(w); frame && frame->GetActiveView() == this)
      frame->SetActiveView(nullptr, false);
  if (m_pParent) {
    auto& siblings = m_pParent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  m_bCreated = false;
  Forget(this);
  AfxNotifyWindowDestroyed(this);
  m_pParent = nullptr;
  PostNcDestroy();
  return true;
}

CWnd* CWnd::GetDlgItem(UINT id) const {
  for (CWnd* child : m_children)
    if (child->m_nID == id) return child;
  for (CWnd* child : m_children)
    if (CWnd* inner = child->GetDlgItem(id)) return inner;
  return nullptr;
}

CFrameWnd* CWnd::GetParentFrame() const {
  for (CWnd* w = m_pParent; w; w = w->m_pParent)
    if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
  return nullptr;
}

bool CWnd::IsChild(const CWnd* window) const {
  for (const CWnd* w = window ? window->m_pParent : nullptr; w; w = w->m_pParent)
    if (w == this) return true;
  return false;
}

bool CWnd::HasStyleWord(const char* word) const {
  for (const CString& w : m_styleWords)
    if (w.CompareNoCase(word) == 0) return true;
  return false;
}

void CWnd::SetWindowText(const char* text) {
  CString t(text);
  if (t == m_strText) return;
  m_strText = t;
  AfxNotifyWindowChanged(this, WindowChange::Text);
}

bool CWnd::ShowWindow(int cmd) {
  bool was = m_bVisible;
  m_bVisible = cmd != SW_HIDE;
  if (was != m_bVisible) AfxNotifyWindowChanged(this, WindowChange::Visible);
  return was;
}

bool CWnd::IsWindowVisible() const {
  for (const CWnd* w = this; w; w = w->m_pParent)
    if (!w->m_bVisible) return false;
  return true;
}

bool CWnd::EnableWindow(bool enable) {
  bool wasDisabled = !m_bEnabled;
  if (m_bEnabled != enable) {
    m_bEnabled = enable;
    if (!enable && s_focus == this) s_focus = nullptr;
    AfxNotifyWindowChanged(this, WindowChange::Enabled);
  }
  return wasDisabled;
}

CWnd* CWnd::SetFocus() {
  CWnd* old = s_focus;
  if (old == this) return old;
  s_focus = this;
  if (old) {
    old->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(this));
    AfxNotifyWindowChanged(old, WindowChange::Focus);
  }
  SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(old));
  AfxNotifyWindowChanged(this, WindowChange::Focus);
  return old;
}

CWnd* CWnd::GetFocus() { return s_focus; }

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint) {
  m_rect = CRect(x, y, x + width, y + height);
  AfxNotifyWindowChanged(this, WindowChange::Rect);
  SendMessage(WM_SIZE, SIZE_RESTORED, (width & 0xFFFF) | ((height & 0xFFFF) << 16));
  if (repaint) Invalidate();
}

void CWnd::GetClientRect(CRect* rect) const { *rect = CRect(0, 0, m_rect.Width(), m_rect.Height()); }

void CWnd::GetWindowRect(CRect* rect) const {
  CPoint origin(0, 0);
  ClientToScreen(&origin);
  *rect = CRect(origin.x, origin.y, origin.x + m_rect.Width(), origin.y + m_rect.Height());
}

void CWnd::ClientToScreen(CPoint* point) const {
  for (const CWnd* w = this; w; w = w->m_pParent) {
    point->x += w->m_rect.left;
    point->y += w->m_rect.top;
  }
}

void CWnd::ScreenToClient(CPoint* point) const {
  CPoint origin(0, 0);
  ClientToScreen(&origin);
  point->x -= origin.x;
  point->y -= origin.y;
}

void CWnd::Invalidate(bool) { AfxNotifyWindowChanged(this, WindowChange::Paint); }
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(message, wParam, lParam); }

LRESULT CWnd::NotifyParent(int code, NMHDR* header) {
  NMHDR local;
  NMHDR* h = header ? header : &local;
  h->hwndFrom = this;
  h->idFrom = m_nID;
  h->code = code;
  if (!m_pParent) return 0;
  return m_pParent->SendMessage(WM_NOTIFY, m_nID, reinterpret_cast<LPARAM>(h));
}

void CWnd::CommandParent(int code) {
  if (m_pParent)
    m_pParent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nID), static_cast<WORD>(code)),
                           reinterpret_cast<LPARAM>(this));
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  MsgCall call;
  call.wParam = wParam;
  call.lParam = lParam;
  call.id = message;
  const MsgCall* saved = m_pCurrentMsg;
  m_pCurrentMsg = &call;
  std::shared_ptr<bool> alive = m_pAlive;
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result) && *alive) result = DefWindowProc(message, wParam, lParam);
  if (*alive) m_pCurrentMsg = saved;
  return result;
}

bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      *result = 1;
      return true;
    }
    return false;
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  if (const MessageMapEntry* e = FindEntry(MsgKind::Message, message, 0)) {
    MsgCall call;
    call.wParam = wParam;
    call.lParam = lParam;
    *result = e->invoke(this, e->handler, call);
    return true;
  }
  return false;
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  if (lParam == 0) {
    // A menu item or an accelerator (no control behind the message). Its state may have
    // changed since the menu was drawn, and a key has no menu at all: the update rule is
    // asked first, and a disabled command is swallowed without a word.
    if (!AfxIsCommandEnabled(this, id)) return true;
    return OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
  }
  return OnCmdMsg(id, static_cast<std::int16_t>(HIWORD(wParam)), nullptr, nullptr);
}

bool AfxIsCommandEnabled(CCmdTarget* router, UINT id) {
  CCmdUI state;
  state.m_nID = id;
  router->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
  return state.m_bEnabled;
}

bool CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return false;
  if (const MessageMapEntry* e = FindEntry(MsgKind::Notify, static_cast<UINT>(header->code), header->idFrom)) {
    MsgCall call;
    call.lParam = lParam;
    e->invoke(this, e->handler, call);
    *result = call.result;
    return true;
  }
  return false;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      // A child passes the request on to its parent, as the system does.
      if ((m_dwStyle & WS_CHILD) && m_pParent) return m_pParent->SendMessage(message, wParam, lParam);
      return 0;
    default:
      return 0;
  }
}

LRESULT CWnd::Default() {
  if (!m_pCurrentMsg) return 0;
  return DefWindowProc(m_pCurrentMsg->id, m_pCurrentMsg->wParam, m_pCurrentMsg->lParam);
}

bool CWnd::PreTranslateMessage(UINT, WPARAM, LPARAM) { return false; }

int CWnd::RunModalLoop() {
  m_bModalRunning = true;
  m_nModalResult = -1;
  AfxGetFrontEnd()->RunModal(this);
  if (m_bModalRunning) EndModalLoop(IDCANCEL);
  return m_nModalResult;
}

void CWnd::EndModalLoop(int result) {
  m_nModalResult = result;
  m_bModalRunning = false;
}

int CWnd::OnCreate(CREATESTRUCT*) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent) return false;
  CWnd* old = nullptr;
  for (CWnd* child : parent->m_children)
    if (child->m_nID == id) {
      old = child;
      break;
    }
  if (!old) return false;
  if (old == this) return true;
  if (m_bCreated) DestroyWindow();
  m_strKind = old->m_strKind;
  m_kind = old->m_kind;
  m_strText = old->m_strText;
  m_nID = old->m_nID;
  m_dwStyle = old->m_dwStyle;
  m_styleWords = old->m_styleWords;
  m_rect = old->m_rect;
  m_bVisible = old->m_bVisible;
  m_bEnabled = old->m_bEnabled;
  AdoptControlState(*old);
  // Take the old control's place: same position among the siblings (the tab order).
  std::replace(parent->m_children.begin(), parent->m_children.end(), old, this);
  m_pParent = parent;
  for (CWnd* child : old->m_children) {
    child->m_pParent = this;
    m_children.push_back(child);
  }
  old->m_children.clear();
  old->m_pParent = nullptr;
  bool hadFocus = s_focus == old;
  if (hadFocus) s_focus = this;
  m_bCreated = true;
  Windows().push_back(this);
  // The old control leaves the model first, so that observers never see two with one id.
  old->m_bCreated = false;
  Forget(old);
  AfxNotifyWindowDestroyed(old);
  AfxNotifyWindowCreated(this);
  parent->OnChildReplaced(old, this);
  return true;
}

CWnd* AfxQueryHelp(CWnd* from, UINT message, LRESULT* answer) {
  for (CWnd* w = from; w; w = w->GetParent()) {
    LRESULT r = w->SendMessage(message, 0, 0);
    if (r != 0) {
      if (answer) *answer = r;
      return w;
    }
  }
  if (answer) *answer = 0;
  return nullptr;
}
