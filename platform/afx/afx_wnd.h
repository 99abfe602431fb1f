// afx_wnd.h - CWnd: the window model (id, kind, text, style, rectangle, visible, enabled,
// focus, children) and message dispatch through the message maps.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>
#include <vector>

#include "afx_cmdtarget.h"
#include "afx_frontend.h"
#include "afx_windowkind.h"

class CFrameWnd;
class CMenu;
struct CCreateContext;
struct DialogControlTemplate;

// Window styles the model keeps (the framework reads only a few of them).
enum : DWORD {
  WS_CHILD = 0x40000000,
  WS_VISIBLE = 0x10000000,
  WS_DISABLED = 0x08000000,
  WS_BORDER = 0x00800000,
  WS_VSCROLL = 0x00200000,
  WS_HSCROLL = 0x00100000,
  WS_TABSTOP = 0x00010000,
  WS_GROUP = 0x00020000,
};

enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5, SW_SHOWNA = 8, SW_SHOWNOACTIVATE = 4 };
enum : UINT { SIZE_RESTORED = 0 };

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;  // the creation context of views and frames
  CWnd* hwndParent = nullptr;
  UINT id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD style = 0;
  CString name;
  CString kind;
};

// Packs a screen point into a message parameter as the context menu message carries it.
inline LPARAM PackPoint(CPoint p) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.x)) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.y)) << 16));
}
inline CPoint UnpackPoint(LPARAM l) {
  return CPoint(static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF));
}

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // Creates the window: sets its state, joins the parent, sends WM_CREATE and tells the
  // observers. False (and no window) when WM_CREATE answers -1.
  virtual bool Create(const char* kind, const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id,
                      CCreateContext* context = nullptr);
  // Sends WM_DESTROY to this window and its children, leaves the parent and tells the
  // observers; then PostNcDestroy (which deletes windows the framework owns).
  virtual bool DestroyWindow();
  virtual bool PreCreateWindow(CREATESTRUCT& cs);
  virtual void PostNcDestroy() {}

  bool IsCreated() const { return m_bCreated; }
  const CString& GetKind() const { return m_strKind; }
  // The kind as the framework knows it, named once when the window was made.
  WindowKind GetWindowKind() const { return m_kind; }
  UINT GetDlgCtrlID() const { return m_nID; }
  CWnd* GetParent() const { return m_pParent; }
  const std::vector<CWnd*>& GetChildren() const { return m_children; }
  // The first descendant (depth first) with this control id.
  CWnd* GetDlgItem(UINT id) const;
  CFrameWnd* GetParentFrame() const;
  bool IsChild(const CWnd* window) const;

  DWORD GetStyle() const { return m_dwStyle; }
  void SetStyleWords(std::vector<CString> words) { m_styleWords = std::move(words); }
  bool HasStyleWord(const char* word) const;

  virtual void SetWindowText(const char* text);
  virtual CString GetWindowTextValue() const { return m_strText; }
  int GetWindowTextLength() const { return GetWindowTextValue().GetLength(); }

  bool ShowWindow(int cmd);
  bool IsWindowVisible() const;  // this window and all its parents
  bool IsVisibleFlag() const { return m_bVisible; }
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const { return m_bEnabled; }

  CWnd* SetFocus();
  static CWnd* GetFocus();
  bool HasFocus() const { return GetFocus() == this; }

  void MoveWindow(int x, int y, int width, int height, bool repaint = true);
  void MoveWindow(const CRect& rect, bool repaint = true) { MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint); }
  // The rectangle relative to the parent's client area.
  CRect GetRect() const { return m_rect; }
  void GetClientRect(CRect* rect) const;
  // Screen coordinates: each parent's position added up.
  void GetWindowRect(CRect* rect) const;
  void ClientToScreen(CPoint* point) const;
  void ScreenToClient(CPoint* point) const;
  void Invalidate(bool erase = true);

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends WM_NOTIFY with `code` to the parent, from this control.
  LRESULT NotifyParent(int code, NMHDR* header = nullptr);
  // Sends WM_COMMAND with a control notification code to the parent.
  void CommandParent(int code);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default();
  // Keyboard and mouse translation before normal dispatch; true when consumed.
  virtual bool PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Modal loop: a front end runs it until EndModalLoop.
  int RunModalLoop();
  virtual void EndModalLoop(int result);
  bool IsModalLoopRunning() const { return m_bModalRunning; }
  int GetModalResult() const { return m_nModalResult; }

  void SetMenu(CMenu* menu) { m_pMenu = menu; }

  // Handlers the message maps call; the defaults run the default processing.
  int OnCreate(CREATESTRUCT* cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  void OnContextMenu(CWnd* window, CPoint point);
  void OnSetFocus(CWnd* old);

  static const MessageMap* ClassMessageMap();
  const MessageMap* GetMessageMap() const override;
  static const CRuntimeClass classCWnd;
  const CRuntimeClass* GetRuntimeClass() const override;

  // Dialog controls: a control made from a template line takes its items and settings from
  // it; binding a control object to an existing control (SubclassDlgItem) moves the
  // existing control's state into the object, which takes its place among the children.
  virtual void InitFromTemplate(const DialogControlTemplate& /*item*/) {}
  virtual void AdoptControlState(CWnd& /*from*/) {}
  // Binds this object to the child `id` of `parent`; the child it replaces is destroyed when
  // the parent owns it (else left unattached). False when there is no such child.
  bool SubclassDlgItem(UINT id, CWnd* parent);
  // Called by SubclassDlgItem for the replaced child: the parent drops (and deletes) it.
  virtual void OnChildReplaced(CWnd* /*old*/, CWnd* /*replacement*/) {}

  // Control state for front ends and scripts ("checked", "selection=2", ...); empty for
  // plain windows.
  virtual CString DescribeState() const { return {}; }

  // Every live window, for front ends and scripts.
  static const std::vector<CWnd*>& AllWindows();

 protected:
  CString m_strKind;
  WindowKind m_kind = WindowKind::Other;
  CString m_strText;
  UINT m_nID = 0;
  DWORD m_dwStyle = 0;
  std::vector<CString> m_styleWords;
  CRect m_rect;
  bool m_bVisible = false;
  bool m_bEnabled = true;
  bool m_bCreated = false;
  CWnd* m_pParent = nullptr;
  std::vector<CWnd*> m_children;
  CMenu* m_pMenu = nullptr;
  bool m_bModalRunning = false;
  int m_nModalResult = -1;
  const MsgCall* m_pCurrentMsg = nullptr;
  // False once the window object is gone: a handler may delete its own window (a frame that
  // closes), and the dispatch must not touch it afterwards.
  std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

// Whether the update rule of command `id`, asked through `router`'s routing, leaves it
// enabled (a command without an update rule is enabled).
bool AfxIsCommandEnabled(CCmdTarget* router, UINT id);

// Asks `from` and then each of its parents with a help message (WM_COMMANDHELP for F1,
// WM_HELPHITTEST for Shift+F1) until one answers nonzero. Returns that window with its
// answer, or null when none answered (the host's own help then applies).
CWnd* AfxQueryHelp(CWnd* from, UINT message, LRESULT* answer);

// The first window of type T below `window` (its children and theirs, depth first, in
// child order; not `window` itself), or null. With `visibleOnly`, a hidden window and all
// below it are passed over.
template <class T>
T* AfxFindChild(CWnd* window, bool visibleOnly = false) {
  for (CWnd* child : window->GetChildren()) {
    if (visibleOnly && !child->IsVisibleFlag()) continue;
    if (auto* found = dynamic_cast<T*>(child)) return found;
    if (T* inner = AfxFindChild<T>(child, visibleOnly)) return inner;
  }
  return nullptr;
}

// Typed message-map entries for the window messages the plug-in handles.
template <class T>
MessageMapEntry WmCreate(int (T::*pfn)(CREATESTRUCT*)) {
  return {MsgKind::Message, WM_CREATE, 0, 0, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            return (static_cast<T*>(t)->*FromGenericHandler<int (T::*)(CREATESTRUCT*)>(h))(
                reinterpret_cast<CREATESTRUCT*>(c.lParam));
          }};
}

template <class T>
MessageMapEntry WmDestroy(void (T::*pfn)()) {
  return {MsgKind::Message, WM_DESTROY, 0, 0, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall&) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)()>(h))();
            return 0;
          }};
}

template <class T>
MessageMapEntry WmSize(void (T::*pfn)(UINT, int, int)) {
  return {MsgKind::Message, WM_SIZE, 0, 0, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)(UINT, int, int)>(h))(
                static_cast<UINT>(c.wParam), static_cast<int>(c.lParam & 0xFFFF), static_cast<int>((c.lParam >> 16) & 0xFFFF));
            return 0;
          }};
}

template <class T>
MessageMapEntry WmContextMenu(void (T::*pfn)(CWnd*, CPoint)) {
  return {MsgKind::Message, WM_CONTEXTMENU, 0, 0, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)(CWnd*, CPoint)>(h))(reinterpret_cast<CWnd*>(c.wParam),
                                                                                    UnpackPoint(c.lParam));
            return 0;
          }};
}

template <class T>
MessageMapEntry WmSetFocus(void (T::*pfn)(CWnd*)) {
  return {MsgKind::Message, WM_SETFOCUS, 0, 0, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)(CWnd*)>(h))(reinterpret_cast<CWnd*>(c.wParam));
            return 0;
          }};
}
