// ModelKeys.h - keys from the desktop window to the model, the way the script's `key` step
// sends them: the focused window's chain may take the key first (accelerators, dialogs), then
// Shift+F10 and the menu key ask for a context menu, anything else is a key-down message.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

#include <QObject>

#include "afx_wnd.h"

class QKeyEvent;
class QWidget;
class WindowMirror;

// The model's virtual key for a Qt key event (Tab, Delete, F1, F5, F10, Enter, Escape, the menu
// key), 0 for keys the model does not take; `shift` tells whether Shift was held.
UINT VirtualKeyFromQt(const QKeyEvent& event, bool* shift);
// A letter, digit or function key with its modifiers (`modifiers`: 1 Shift, 2 Control,
// 4 Alt), as the model's accelerators name keys; 0 for other keys.
UINT AcceleratorKeyFromQt(const QKeyEvent& event, LPARAM* modifiers);
// Sends `vk` with `modifiers` (1 Shift, 2 Control, 4 Alt) to the focused window (else
// `fallback`). True when the model took it before normal dispatch or as a context menu
// request.
bool SendKeyToModel(UINT vk, LPARAM modifiers, CWnd* fallback);

// F1 (or Shift+F1 and the title bar's help button: `context`) asks the window that has the
// focus, else `from`, and its parents for help; the answer goes to the help sink as a line.
void AskModelForHelp(CWnd* from, bool context);
void SetHelpSink(std::function<void(const std::string& line)> sink);

// Sends the keys of the main window and of the mirrored modal windows to the model. Tab the
// model does not take moves Qt's focus; Delete in a text field stays with the field; F10
// alone opens the menu bar; other keys with Ctrl or Alt, and function keys, go to the model
// when one of its accelerators names them.
class ModelKeyFilter : public QObject {
 public:
  // `fallback` names the window that gets keys while no model window has the focus.
  ModelKeyFilter(WindowMirror& mirror, QWidget* main, std::function<CWnd*()> fallback);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  WindowMirror& m_mirror;
  QWidget* m_main;
  std::function<CWnd*()> m_fallback;
};
