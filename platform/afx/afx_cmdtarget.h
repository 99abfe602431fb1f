// afx_cmdtarget.h - command targets: message maps (commands, command updates, notifications,
// window messages), command routing, CCmdUI, and the COM-style interface map.
//
// A class that handles commands lists its handlers in a static table beside the class:
//
//   const MessageMap* CMyView::GetMessageMap() const {
//     static const MessageMap map(CView::ClassMessageMap(), {
//         Command(33967, &CMyView::OnNextPane),
//         UpdateCommand(33958, &CMyView::OnUpdateAddNew),
//     });
//     return &map;
//   }
//
// and derived classes chain to it through their own table's base pointer.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <initializer_list>
#include <vector>

#include "afx_com.h"
#include "afx_object.h"
#include "afx_string.h"
#include "afx_types.h"

class CCmdTarget;
class CCmdUI;

using AfxGenericHandler = void (CCmdTarget::*)();

// A handler is stored with one generic member-function type and cast back to its real type
// by the entry's own invoker; the round trip is exact.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
template <class P>
inline AfxGenericHandler ToGenericHandler(P pfn) {
  return reinterpret_cast<AfxGenericHandler>(pfn);
}
template <class P>
inline P FromGenericHandler(AfxGenericHandler h) {
  return reinterpret_cast<P>(h);
}
#pragma GCC diagnostic pop

// Command codes passed through OnCmdMsg.
inline constexpr int CN_COMMAND = 0;
inline constexpr int CN_UPDATE_COMMAND_UI = -1;

enum class MsgKind { Command, UpdateCommand, Notify, Message };

// What a handler receives: the message parameters, and where its result goes.
struct MsgCall {
  UINT id = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  void* extra = nullptr;
  LRESULT result = 0;
};

struct MessageMapEntry {
  MsgKind kind;
  UINT message;  // window message (Message), notification code (Notify, Command)
  UINT firstId;
  UINT lastId;
  AfxGenericHandler handler;
  LRESULT (*invoke)(CCmdTarget* target, AfxGenericHandler handler, MsgCall& call);
};

struct MessageMap {
  MessageMap(const MessageMap* base, std::initializer_list<MessageMapEntry> list) : base(base), entries(list) {}
  const MessageMap* base;
  std::vector<MessageMapEntry> entries;
};

// Entry builders. Each stores the member function with its real type restored by `invoke`.
template <class T>
MessageMapEntry Command(UINT id, void (T::*pfn)(), int code = CN_COMMAND) {
  return {MsgKind::Command, static_cast<UINT>(code), id, id, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall&) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)()>(h))();
            return 0;
          }};
}

template <class T>
MessageMapEntry CommandRange(UINT first, UINT last, void (T::*pfn)(UINT)) {
  return {MsgKind::Command, static_cast<UINT>(CN_COMMAND), first, last, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)(UINT)>(h))(c.id);
            return 0;
          }};
}

template <class T>
MessageMapEntry UpdateCommand(UINT id, void (T::*pfn)(CCmdUI*)) {
  return {MsgKind::UpdateCommand, 0, id, id, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)(CCmdUI*)>(h))(static_cast<CCmdUI*>(c.extra));
            return 0;
          }};
}

template <class T>
MessageMapEntry Notify(int code, UINT id, void (T::*pfn)(NMHDR*, LRESULT*)) {
  return {MsgKind::Notify, static_cast<UINT>(code), id, id, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            LRESULT result = 0;
            (static_cast<T*>(t)->*FromGenericHandler<void (T::*)(NMHDR*, LRESULT*)>(h))(
                reinterpret_cast<NMHDR*>(c.lParam), &result);
            c.result = result;
            return 1;
          }};
}

// A window message with the raw parameters.
template <class T>
MessageMapEntry Message(UINT message, LRESULT (T::*pfn)(WPARAM, LPARAM)) {
  return {MsgKind::Message, message, 0, 0, ToGenericHandler(pfn),
          [](CCmdTarget* t, AfxGenericHandler h, MsgCall& c) -> LRESULT {
            return (static_cast<T*>(t)->*FromGenericHandler<LRESULT (T::*)(WPARAM, LPARAM)>(h))(c.wParam, c.lParam);
          }};
}

// Tells whether a command handler exists, without calling it.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* target = nullptr;
};

// One entry of an interface map: an interface identifier and the nested interface object.
struct InterfaceMapEntry {
  const IID* iid;
  IUnknown* (*get)(CCmdTarget* owner);
};

class CCmdTarget : public CObject {
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Looks `id` up in this object's message map: CN_COMMAND (and control notification codes)
  // run the command handler, CN_UPDATE_COMMAND_UI runs the update handler with the CCmdUI in
  // `extra`. With `info`, only reports whether a handler exists. True when handled.
  virtual bool OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

  virtual const MessageMap* GetMessageMap() const;
  static const MessageMap* ClassMessageMap();

  // Finds the first entry of `kind` for message/code and id along the map chain.
  const MessageMapEntry* FindEntry(MsgKind kind, UINT message, UINT id) const;

  // COM-style identity: the interface map, looked up in order, and the external reference
  // count shared by every interface of the object.
  virtual const std::vector<InterfaceMapEntry>* GetInterfaceMap() const { return nullptr; }
  HRESULT ExternalQueryInterface(const IID* iid, void** object);
  std::uint32_t ExternalAddRef();
  std::uint32_t ExternalRelease();
  // Called when the external count drops to zero; the default does nothing (objects here are
  // owned by whoever created them).
  virtual void OnFinalRelease() {}

 protected:
  std::uint32_t m_dwRef = 1;
};

// Asks update handlers for the state of one menu item or control.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  class CMenu* m_pMenu = nullptr;   // when updating a menu item
  class CWnd* m_pOther = nullptr;   // when updating a control

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);
  virtual void SetText(const char* text);

  // Runs the update through `target`'s routing. Without an update handler, and when
  // `disableIfNoHandler` is set, the item is enabled exactly when a command handler exists.
  // Returns true when an update handler answered.
  bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

  // What the handlers said.
  bool m_bEnableChanged = false;
  bool m_bEnabled = true;
  bool m_bCheckChanged = false;
  int m_nCheck = 0;
  bool m_bTextChanged = false;
  CString m_strText;
};

// The wait cursor for the length of a scope.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
