// Clipboard.h - the host's clipboard: the desktop's own in the window, a text of the host's
// own without one (scripts), so that copy and paste work the same in both.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <string>

void SetClipboardText(const std::string& text);
std::string ClipboardText();

// The desktop puts its clipboard behind these (null functions: back to the host's own).
void SetClipboardBackend(std::function<void(const std::string&)> set, std::function<std::string()> get);
