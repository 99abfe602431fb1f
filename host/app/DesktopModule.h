// DesktopModule.h - the desktop window as a module of its own (lib/imside/imside-desktop.so),
// loaded the first time something needs a window, so that a script runs without Qt.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

class CWnd;
class HostApp;

// What the module exports, by these names; the module answers kDesktopModuleVersion from
// imside_desktop_version, and the host uses no module that answers anything else.
inline constexpr int kDesktopModuleVersion = 2;
extern "C" {
using DesktopVersionFunction = int (*)();
// Runs the window over the app until it closes, after opening `files`; the exit status.
using DesktopRunFunction = int (*)(HostApp* app, const std::vector<std::string>* files, int argc, char** argv);
// Renders the topmost window (`modal`, else the main window, with its menu named `menu` open
// when that is not empty) to a PNG file; nonzero on success, else zero with the reason in
// `error`.
using DesktopScreenshotFunction = int (*)(HostApp* app, CWnd* modal, const char* path, const char* menu,
                                          std::string* error);
// Draws the hierarchy diagram of the DBD or PSB Gen Details `modal` to `path` (.png, .svg or
// .pdf); nonzero on success, else zero with the reason in `error`. A module may lack it.
using DesktopDiagramFunction = int (*)(HostApp* app, CWnd* modal, const char* path, std::string* error);
}

class DesktopModule {
 public:
  // The module, loaded on first use; null, with the reason in `error`, when this build has
  // none or it cannot be loaded.
  static DesktopModule* Get(std::string* error);
  // Where the host looks for it: lib/imside beside the program's bin/.
  static std::string Path();

  int RunWindow(HostApp& app, const std::vector<std::string>& files, int argc, char** argv);
  bool Screenshot(HostApp& app, CWnd* modal, const std::string& path, const std::string& menu, std::string* error);
  bool ExportDiagram(HostApp& app, CWnd* modal, const std::string& path, std::string* error);

 private:
  DesktopRunFunction m_run = nullptr;
  DesktopScreenshotFunction m_screenshot = nullptr;
  DesktopDiagramFunction m_diagram = nullptr;
};

// Runs the desktop window (main.cpp without --script); a message and 2 without a module.
int RunDesktopModule(HostApp& app, const std::vector<std::string>& files, int argc, char** argv);
