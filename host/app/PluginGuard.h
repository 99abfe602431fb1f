// PluginGuard.h - one call into a plug-in module, made safe for the host: the module is
// current for the call, and an exception or a failing answer becomes a report naming the
// plug-in instead of ending the host.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <exception>
#include <string>

#include "PluginLoader.h"
#include "afx_module.h"

// Runs `call` (answering true on success) for `plugin`. False, with what went wrong in
// `problem` ("zqrims.so: OnMergeMenus threw an exception: ..."), when it throws or answers
// false.
template <class F>
bool CallPlugin(const LoadedPlugin& plugin, const std::string& what, F&& call, std::string* problem) {
  try {
    CModuleSwitch module(plugin.module);
    if (call()) return true;
    *problem = plugin.name + ": " + what + " failed";
  } catch (const std::exception& e) {
    *problem = plugin.name + ": " + what + " threw an exception: " + e.what();
  } catch (...) {
    *problem = plugin.name + ": " + what + " threw an exception";
  }
  return false;
}
