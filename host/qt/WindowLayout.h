// WindowLayout.h - the desktop window's layout in the host profile ([Window]): the main
// window's size and place, its panes (the output pane's height), and the location window's
// splitter between the tree and the list.
// SPDX-License-Identifier: Apache-2.0
#pragma once

class CWinApp;
class QMainWindow;
class QSplitter;
class QWidget;

// Puts back the layout saved last time; false when there is none.
bool RestoreWindowLayout(QMainWindow* window, CWinApp& app);
void SaveWindowLayout(const QMainWindow* window, CWinApp& app);
// Moves the top-level `window` so that all of it is on the screen its middle is on, or on the
// primary screen when it is on none (a layout saved on a larger desktop, a dialog centred over
// a window at the screen's edge); one larger than the screen shows its top left corner.
void KeepOnScreen(QWidget* window);
// Places the top-level `window` centred over `over` (when given), then on the screen.
void PlaceOverParent(QWidget* window, const QWidget* over);
// Gives `splitter` the sizes saved last time and saves the sizes the person drags it to.
void RememberSplitter(QSplitter* splitter, CWinApp& app);
