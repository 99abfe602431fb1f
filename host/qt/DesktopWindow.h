// DesktopWindow.h - the host's desktop window and its screenshots.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "HostApp.h"
#include "script/ScriptStep.h"

class QWidget;

// Runs the desktop window over `app` until it closes, after opening `files`.
int RunDesktopWindow(HostApp& app, const std::vector<std::string>& files, int argc, char** argv);

// Renders the model's topmost window (`modal`, else the main window) to a PNG file. Creates a
// QApplication on the offscreen platform when none exists. False with a reason on failure.
// The main window is drawn with its title above it, and with its menu `menu` (its text
// without "&") open when that is not empty.
bool RenderScreenshot(HostApp& app, CWnd* modal, const std::string& path, std::string* error,
                      const std::string& menu = "");

// A QApplication on the offscreen platform when none exists yet; false when the one there is
// no widgets application.
bool EnsureOffscreenQt(std::string* error);

// The `screenshot FILE [menu TEXT]` step drawn in this process, for programs that link the
// window in (imside itself loads the window's module for the host's own step).
const ScriptStepTable& DesktopSteps();

// The IMS run-time and its tools write their log where the output pane shows it: IMSLOG
// names a file of the host's own unless it is set already. Returns the log's path.
std::string EnsureImsLog(HostApp& app);

// Sets the model's text measure to the UI font's base units.
void UseUiFontMetrics();
