// afx_module.h - modules (the host and each plug-in) with their resources, the resource
// chain, and the scoped switch of the current module.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

#include "afx_resource.h"

struct AfxModule {
  CString name;           // e.g. "zqrims.so"
  void* handle = nullptr; // the module's instance handle (its dlopen handle, or any token)
  ResourceTable resources;
};

// Registers a module and parses its resource text. The module joins the end of the resource
// chain. Returns nullptr (with the reason in `error`) when the text does not parse.
AfxModule* AfxRegisterModule(const char* name, void* handle, std::string_view resourceText,
                             std::string* error = nullptr);
void AfxUnregisterModule(AfxModule* module);
AfxModule* AfxFindModule(void* handle);

// The module whose resources are looked up first: the innermost CModuleSwitch of this thread,
// else the application's module (the first registered).
AfxModule* AfxGetCurrentModule();
void* AfxGetResourceHandle();

// Makes `module` current for this thread until the object is destroyed, on every exit path.
class CModuleSwitch {
 public:
  explicit CModuleSwitch(AfxModule* module);
  ~CModuleSwitch();
  CModuleSwitch(const CModuleSwitch&) = delete;
  CModuleSwitch& operator=(const CModuleSwitch&) = delete;

 private:
  AfxModule* m_previous;
};

// Resource look-ups: the current module first, then every module of the chain in order.
const CString* AfxFindString(UINT id);
const MenuTemplate* AfxFindMenu(UINT id);
const DialogTemplate* AfxFindDialog(UINT id);
const std::vector<AcceleratorEntry>* AfxFindAccelerators(UINT id);
const BitmapResource* AfxFindBitmap(UINT id);
