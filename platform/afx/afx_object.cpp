// afx_object.cpp - run-time class records and their registry.
// SPDX-License-Identifier: Apache-2.0
#include "afx_object.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {
std::map<std::string, const CRuntimeClass*>& Registry() {
  static std::map<std::string, const CRuntimeClass*> registry;
  return registry;
}
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

const CRuntimeClass CObject::classCObject{"CObject", nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

void CRuntimeClass::Register(const CRuntimeClass* rc) {
  std::lock_guard lock(RegistryMutex());
  Registry()[rc->m_lpszClassName] = rc;
}

