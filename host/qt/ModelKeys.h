// ModelKeys.h - keys from the desktop window to the model, the way the script's `key` step
// sends them: the focused window's chain may take the key first (accelerators, dialogs), then
// Shift+F10 and the menu key ask for a context menu, anything else is a key-down message.
#pragma once

#include "afx_wnd.h"

class QKeyEvent;

// The model's virtual key for a Qt key event (Tab, Delete, F1, F10, Enter, Escape, the menu
// key), 0 for keys the model does not take; `shift` tells whether Shift was held.
UINT VirtualKeyFromQt(const QKeyEvent& event, bool* shift);
// Sends `vk` to the focused window (else `fallback`). True when the model took it before
// normal dispatch or as a context menu request.
bool SendKeyToModel(UINT vk, bool shift, CWnd* fallback);
