// DesktopEntries.cpp - the entries of the desktop window's module, as the host looks them up
// (DesktopModule.h). Nothing thrown inside gets past them.
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <exception>
#include <type_traits>

#include "DesktopModule.h"
#include "DesktopWindow.h"
#include "DetailsDiagram.h"
#include "HierarchyView.h"
#include "QtText.h"

extern "C" {

int imside_desktop_version() { return kDesktopModuleVersion; }

int imside_desktop_run(HostApp* app, const std::vector<std::string>* files, int argc, char** argv) {
  try {
    return RunDesktopWindow(*app, *files, argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "imside: the desktop window failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "imside: the desktop window failed\n");
  }
  return 2;
}

int imside_desktop_screenshot(HostApp* app, CWnd* modal, const char* path, const char* menu, std::string* error) {
  try {
    return RenderScreenshot(*app, modal, path, error, menu ? menu : "") ? 1 : 0;
  } catch (const std::exception& e) {
    *error = std::string("the screenshot failed: ") + e.what();
  } catch (...) {
    *error = "the screenshot failed";
  }
  return 0;
}

int imside_desktop_diagram(HostApp* app, CWnd* modal, const char* path, std::string* error) {
  try {
    DiagramLayout layout;
    if (!DiagramOfDetails(*app, modal, &layout, error) || !EnsureOffscreenQt(error)) return 0;
    // The same view the window shows beside the details draws the file.
    HierarchyView view;
    view.SetDiagram(layout);
    QString problem;
    if (view.Export(ToQt(std::string(path)), &problem)) return 1;
    *error = FromQt(problem).str();
  } catch (const std::exception& e) {
    *error = std::string("the diagram failed: ") + e.what();
  } catch (...) {
    *error = "the diagram failed";
  }
  return 0;
}
}

// The signatures the host expects.
static_assert(std::is_same_v<decltype(&imside_desktop_version), DesktopVersionFunction>);
static_assert(std::is_same_v<decltype(&imside_desktop_run), DesktopRunFunction>);
static_assert(std::is_same_v<decltype(&imside_desktop_screenshot), DesktopScreenshotFunction>);
static_assert(std::is_same_v<decltype(&imside_desktop_diagram), DesktopDiagramFunction>);
