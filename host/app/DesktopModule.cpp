// DesktopModule.cpp - finds and loads the desktop window's module on demand.
// SPDX-License-Identifier: Apache-2.0
#include "DesktopModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>

#include "HostApp.h"

std::string DesktopModule::Path() { return ExecutableDir() + "/../lib/imside/imside-desktop.so"; }

DesktopModule* DesktopModule::Get(std::string* error) {
  static DesktopModule module;
  static bool loaded = false;
  static std::string failure;
  if (loaded) return &module;
  if (!failure.empty()) {
    *error = failure;
    return nullptr;
  }
  const std::string path = Path();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    failure = "this build has no desktop window (" + path + " is missing)";
    *error = failure;
    return nullptr;
  }
  // Kept loaded to the end of the process: Qt's globals outlive any point to unload it.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    failure = "cannot load the desktop window " + path + ": " + (reason ? reason : "unknown error");
    *error = failure;
    return nullptr;
  }
  auto version = reinterpret_cast<DesktopVersionFunction>(dlsym(handle, "imside_desktop_version"));
  module.m_run = reinterpret_cast<DesktopRunFunction>(dlsym(handle, "imside_desktop_run"));
  module.m_screenshot = reinterpret_cast<DesktopScreenshotFunction>(dlsym(handle, "imside_desktop_screenshot"));
  module.m_diagram = reinterpret_cast<DesktopDiagramFunction>(dlsym(handle, "imside_desktop_diagram"));
  if (!version || !module.m_run || !module.m_screenshot || version() != kDesktopModuleVersion) {
    failure = "the desktop window " + path + " does not belong to this imside (wrong version or entries missing)";
    *error = failure;
    return nullptr;
  }
  loaded = true;
  return &module;
}

int DesktopModule::RunWindow(HostApp& app, const std::vector<std::string>& files, int argc, char** argv) {
  return m_run(&app, &files, argc, argv);
}

bool DesktopModule::Screenshot(HostApp& app, CWnd* modal, const std::string& path, const std::string& menu,
                               std::string* error) {
  return m_screenshot(&app, modal, path.c_str(), menu.c_str(), error) != 0;
}

bool DesktopModule::ExportDiagram(HostApp& app, CWnd* modal, const std::string& path, std::string* error) {
  if (!m_diagram) {
    *error = "this desktop window draws no diagrams";
    return false;
  }
  return m_diagram(&app, modal, path.c_str(), error) != 0;
}

int RunDesktopModule(HostApp& app, const std::vector<std::string>& files, int argc, char** argv) {
  std::string error;
  DesktopModule* desktop = DesktopModule::Get(&error);
  if (!desktop) {
    std::fprintf(stderr, "imside: %s; run a script with --script FILE\n", error.c_str());
    return 2;
  }
  return desktop->RunWindow(app, files, argc, argv);
}
