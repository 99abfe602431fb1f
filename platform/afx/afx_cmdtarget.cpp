// afx_cmdtarget.cpp - message-map look-up, command dispatch, CCmdUI and the interface map.
// SPDX-License-Identifier: Apache-2.0
#include "afx_cmdtarget.h"

#include <cstdio>

#include "afx_frontend.h"

const MessageMap* CCmdTarget::ClassMessageMap() {
  static const MessageMap map(nullptr, {});
  return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return ClassMessageMap(); }

const MessageMapEntry* CCmdTarget::FindEntry(MsgKind kind, UINT message, UINT id) const {
  for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
    for (const MessageMapEntry& e : map->entries) {
      if (e.kind != kind) continue;
      switch (kind) {
        case MsgKind::Message:
          if (e.message == message) return &e;
          break;
        case MsgKind::Notify:
        case MsgKind::Command:
          if (e.message == message && id >= e.firstId && id <= e.lastId) return &e;
          break;
        case MsgKind::UpdateCommand:
          if (id >= e.firstId && id <= e.lastId) return &e;
          break;
      }
    }
  }
  return nullptr;
}

bool CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  const MessageMapEntry* e = code == CN_UPDATE_COMMAND_UI
                                 ? FindEntry(MsgKind::UpdateCommand, 0, id)
                                 : FindEntry(MsgKind::Command, static_cast<UINT>(code), id);
  if (!e) return false;
  if (info) {
    info->target = this;
    return true;
  }
  MsgCall call;
  call.id = id;
  call.extra = extra;
  e->invoke(this, e->handler, call);
  return true;
}

HRESULT CCmdTarget::ExternalQueryInterface(const IID* iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const std::vector<InterfaceMapEntry>* map = GetInterfaceMap();
  if (!map || map->empty() || !iid) return E_NOINTERFACE;
  IUnknown* found = nullptr;
  if (*iid == IID_IUnknown) {
    found = map->front().get(this);
  } else {
    for (const InterfaceMapEntry& e : *map)
      if (*e.iid == *iid) {
        found = e.get(this);
        break;
      }
  }
  if (!found) return E_NOINTERFACE;
  ExternalAddRef();
  *object = found;
  return S_OK;
}

std::uint32_t CCmdTarget::ExternalAddRef() { return ++m_dwRef; }

std::uint32_t CCmdTarget::ExternalRelease() {
  if (m_dwRef == 0) return 0;
  if (--m_dwRef == 0) OnFinalRelease();
  return m_dwRef;
}

CWaitCursor::CWaitCursor() { AfxGetFrontEnd()->SetWaitCursor(true); }
CWaitCursor::~CWaitCursor() { AfxGetFrontEnd()->SetWaitCursor(false); }

void CCmdUI::Enable(BOOL on) {
  m_bEnableChanged = true;
  m_bEnabled = on != 0;
}

void CCmdUI::SetCheck(int check) {
  m_bCheckChanged = true;
  m_nCheck = check;
}

void CCmdUI::SetText(const char* text) {
  m_bTextChanged = true;
  m_strText = text;
}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler) {
  if (!target) return false;
  m_bEnableChanged = false;
  bool answered = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  if (!answered && disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info;
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info) ? TRUE : FALSE);
  }
  return answered;
}

std::string GuidToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}
