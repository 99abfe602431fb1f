// PluginLoader.h - loads the plug-in modules of a directory and checks their boundary: the
// version export first, then the entry, each failure reported by module name and reason.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "afx_module.h"
#include "ide_fragment.h"


// The host interface version plug-ins are built for.
inline constexpr std::uint32_t kHostInterfaceVersion = kIdeInterfaceVersion;

struct LoadedPlugin {
  std::string name;           // file name, e.g. "zqrims.so"
  void* handle = nullptr;     // dlopen handle
  AfxModule* module = nullptr;
  std::vector<CIdeFragment*> fragments;
  int (*doCmdLine)(int, char**) = nullptr;
  int (*doCmdLineHelp)() = nullptr;
  bool enabled = true;        // false once the host has switched it off after a failure
  bool withdrawn = false;     // its document types are gone too
};

class PluginLoader {
 public:
  // Loads every "*.so" of `directory` in name order. Returns the modules that loaded; each one
  // that did not is described in `problems` ("zqrims.so: missing export InitFragment").
  std::vector<LoadedPlugin> LoadDirectory(const std::string& directory, std::vector<std::string>* problems);
  // Loads one module file.
  bool Load(const std::string& path, LoadedPlugin* plugin, std::string* problem);
};
