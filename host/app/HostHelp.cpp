// HostHelp.cpp - Help > imside Help.
// SPDX-License-Identifier: Apache-2.0
#include "HostHelp.h"

#include <cstdlib>

#include "BuildPlan.h"
#include "HostPaths.h"
#include "afx_frontend.h"
#include "ide_app.h"

std::string HelpFilePath() {
  const std::string path = ExecutableDir() + "/../share/doc/imside/README.md";
  return FileExists(path) ? path : std::string();
}

void ShowHelpContents() {
  std::string path = HelpFilePath();
  if (!path.empty() && AfxGetFrontEnd()->OpenInViewer(path.c_str())) return;
  std::string problem = "The help of imside (README.md) is not installed.";
  if (!path.empty()) {
    // The desktop's viewer is started through xdg-open; without it the person needs to know
    // what to install.
    const char* search = std::getenv("PATH");
    problem = "No program was found to show " + path +
              (FindProgram("xdg-open", search ? search : "").empty() ? ": xdg-open was not found; install the package xdg-utils."
                                                                     : ".");
  }
  AppMessageBox(problem.c_str(), MB_OK | MB_ICONEXCLAMATION, 0);
}
