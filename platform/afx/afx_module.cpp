// afx_module.cpp - the module list, the current module of each thread and resource look-up.
// SPDX-License-Identifier: Apache-2.0
#include "afx_module.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {
std::vector<std::unique_ptr<AfxModule>>& Modules() {
  static std::vector<std::unique_ptr<AfxModule>> modules;
  return modules;
}
std::recursive_mutex& ModulesMutex() {
  static std::recursive_mutex m;
  return m;
}
thread_local AfxModule* t_current = nullptr;

template <class T, class Get>
const T* Find(UINT id, Get get) {
  std::lock_guard lock(ModulesMutex());
  if (AfxModule* cur = AfxGetCurrentModule()) {
    auto& map = get(cur->resources);
    if (auto it = map.find(id); it != map.end()) return &it->second;
  }
  for (auto& m : Modules()) {
    auto& map = get(m->resources);
    if (auto it = map.find(id); it != map.end()) return &it->second;
  }
  return nullptr;
}
}  // namespace

AfxModule* AfxRegisterModule(const char* name, void* handle, std::string_view resourceText, std::string* error) {
  auto module = std::make_unique<AfxModule>();
  module->name = name;
  module->handle = handle;
  if (!ParseResources(resourceText, &module->resources, error)) return nullptr;
  std::lock_guard lock(ModulesMutex());
  Modules().push_back(std::move(module));
  return Modules().back().get();
}

void AfxUnregisterModule(AfxModule* module) {
  std::lock_guard lock(ModulesMutex());
  if (t_current == module) t_current = nullptr;
  auto& mods = Modules();
  mods.erase(std::remove_if(mods.begin(), mods.end(), [&](auto& m) { return m.get() == module; }), mods.end());
}

AfxModule* AfxFindModule(void* handle) {
  std::lock_guard lock(ModulesMutex());
  for (auto& m : Modules())
    if (m->handle == handle) return m.get();
  return nullptr;
}

AfxModule* AfxGetCurrentModule() {
  if (t_current) return t_current;
  std::lock_guard lock(ModulesMutex());
  return Modules().empty() ? nullptr : Modules().front().get();
}

void* AfxGetResourceHandle() {
  AfxModule* m = AfxGetCurrentModule();
  return m ? m->handle : nullptr;
}

CModuleSwitch::CModuleSwitch(AfxModule* module) : m_previous(t_current) { t_current = module; }
CModuleSwitch::~CModuleSwitch() { t_current = m_previous; }

const CString* AfxFindString(UINT id) {
  return Find<CString>(id, [](ResourceTable& t) -> auto& { return t.strings; });
}
const MenuTemplate* AfxFindMenu(UINT id) {
  return Find<MenuTemplate>(id, [](ResourceTable& t) -> auto& { return t.menus; });
}
const DialogTemplate* AfxFindDialog(UINT id) {
  return Find<DialogTemplate>(id, [](ResourceTable& t) -> auto& { return t.dialogs; });
}
const std::vector<AcceleratorEntry>* AfxFindAccelerators(UINT id) {
  return Find<std::vector<AcceleratorEntry>>(id, [](ResourceTable& t) -> auto& { return t.accelerators; });
}
const BitmapResource* AfxFindBitmap(UINT id) {
  return Find<BitmapResource>(id, [](ResourceTable& t) -> auto& { return t.bitmaps; });
}
