// HierarchySource.cpp - reading a plug-in's typed hierarchy.
// SPDX-License-Identifier: Apache-2.0
#include "HierarchySource.h"

#include "HostApp.h"

HierarchySource::HierarchySource(HostApp& app) : m_app(app) {
  m_hierarchy = static_cast<IImsHierarchy*>(app.FindPluginInterface(IID_IImsHierarchy, &m_owner));
}

HierarchySource::~HierarchySource() {
  if (m_hierarchy) Call("Release", [&] { return static_cast<std::int32_t>(m_hierarchy->Release()); });
}

template <class F>
std::int32_t HierarchySource::Call(const char* what, F&& f) {
  std::int32_t answer = -1;
  if (!m_hierarchy || !m_owner) return answer;
  if (!m_app.CallGuarded(*m_owner, what, [&] {
        answer = f();
        return true;
      }))
    return -1;
  return answer;
}

namespace {
// Asks for the entries twice at most: once with room for a guess, once with room for all.
template <class Entry, class Get>
bool Fill(std::vector<Entry>* out, Get get) {
  out->assign(64, Entry{});
  std::int32_t count = get(out->data(), static_cast<std::int32_t>(out->size()));
  if (count > static_cast<std::int32_t>(out->size())) {
    out->assign(static_cast<std::size_t>(count), Entry{});
    count = get(out->data(), count);
  }
  if (count < 0 || count > static_cast<std::int32_t>(out->size())) {
    out->clear();
    return false;
  }
  out->resize(static_cast<std::size_t>(count));
  return true;
}
}  // namespace

DetailsKind HierarchySource::ObjectOf(CWnd* window, std::string* name, int* location) {
  char object[kImsNameSize] = {};
  std::int32_t number = 0;
  const std::int32_t kind =
      window ? Call("ObjectOfWindow", [&] { return m_hierarchy->ObjectOfWindow(window, object, &number); }) : 0;
  if (kind != IMS_OBJECT_DBD && kind != IMS_OBJECT_PSB) return DetailsKind::None;
  if (name) *name = object;
  if (location) *location = number;
  return kind == IMS_OBJECT_DBD ? DetailsKind::Dbd : DetailsKind::Psb;
}

bool HierarchySource::DbdSegments(const std::string& dbd, int location, std::vector<HierarchyNode>* segments,
                                  int* foundIn) {
  std::vector<ImsSegmentInfo> infos;
  std::int32_t where = 0;
  if (!Fill(&infos, [&](ImsSegmentInfo* out, std::int32_t room) {
        return Call("GetDbdSegments", [&] { return m_hierarchy->GetDbdSegments(dbd.c_str(), location, out, room, &where); });
      }))
    return false;
  segments->clear();
  for (const ImsSegmentInfo& s : infos) {
    HierarchyNode n;
    n.name = s.name;
    n.parent = s.parent;
    n.level = s.level;
    n.length = s.maxLength;
    n.minLength = s.minLength;
    n.keyName = s.keyName;
    n.keyStart = s.keyStart;
    n.keyLength = s.keyLength;
    n.keyKind = s.keyKind;
    n.relationKind = s.relationKind;
    n.relatedDbd = s.relatedDbd;
    n.relatedSegment = s.relatedSegment;
    segments->push_back(n);
  }
  if (foundIn) *foundIn = where;
  return true;
}

bool HierarchySource::PsbPcbs(const std::string& psb, int location, std::vector<ImsPcbInfo>* pcbs, int* foundIn) {
  std::int32_t where = 0;
  const bool ok = Fill(pcbs, [&](ImsPcbInfo* out, std::int32_t room) {
    return Call("GetPsbPcbs", [&] { return m_hierarchy->GetPsbPcbs(psb.c_str(), location, out, room, &where); });
  });
  if (ok && foundIn) *foundIn = where;
  return ok;
}

bool HierarchySource::SensitiveSegments(const std::string& psb, int location, int pcb,
                                        std::vector<ImsSensitiveSegmentInfo>* segments) {
  return Fill(segments, [&](ImsSensitiveSegmentInfo* out, std::int32_t room) {
    return Call("GetSensitiveSegments",
                [&] { return m_hierarchy->GetSensitiveSegments(psb.c_str(), location, pcb, out, room); });
  });
}

std::string HierarchySource::DbdAccess(const std::string& dbd, int location) {
  char access[64] = {};
  const std::int32_t n = Call("GetDbdAccess", [&] {
    return m_hierarchy->GetDbdAccess(dbd.c_str(), location, access, static_cast<std::int32_t>(sizeof access));
  });
  return n > 0 ? std::string(access) : std::string();
}
