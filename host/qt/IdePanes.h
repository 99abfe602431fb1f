// IdePanes.h - the IDE's parts of the main window: the Problems pane under the output pane,
// the list count in the status bar, and the desktop's clipboard behind the host's.
// SPDX-License-Identifier: Apache-2.0
#pragma once

class HostApp;
class QDockWidget;
class QMainWindow;

// Adds the IDE's panes to `window`, below its output dock `output`. `live`: the window a
// person uses (a running build is polled there).
void AttachIdePanes(QMainWindow* window, QDockWidget* output, HostApp& app, bool live);
