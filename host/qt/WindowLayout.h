// WindowLayout.h - the desktop window's layout in the host profile ([Window]): the main
// window's size and place, its panes (the output pane's height), and the location window's
// splitter between the tree and the list.
#pragma once

class CWinApp;
class QMainWindow;
class QSplitter;

// Puts back the layout saved last time; false when there is none.
bool RestoreWindowLayout(QMainWindow* window, CWinApp& app);
void SaveWindowLayout(const QMainWindow* window, CWinApp& app);
// Gives `splitter` the sizes saved last time and saves the sizes the person drags it to.
void RememberSplitter(QSplitter* splitter, CWinApp& app);
