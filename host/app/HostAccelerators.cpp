// HostAccelerators.cpp - the main window's accelerator table.
// SPDX-License-Identifier: Apache-2.0
#include "HostAccelerators.h"

#include "HostApp.h"

namespace {
AcceleratorEntry Key(UINT key, UINT command, bool control) {
  AcceleratorEntry entry;
  entry.key = key;
  entry.control = control;
  entry.command = command;
  return entry;
}
}  // namespace

const std::vector<AcceleratorEntry>& HostAccelerators() {
  static const std::vector<AcceleratorEntry> keys = {
      Key('O', ID_FILE_OPEN, true),
      Key('W', ID_FILE_CLOSE, true),
      Key('Q', ID_APP_EXIT, true),
      Key(VK_F5, ID_HOST_FILE_REFRESH, false),
      Key('C', ID_EDIT_COPY, true),
      Key('B', ID_HOST_BUILD, true),
      Key(VK_F1 + 5, ID_HOST_WINDOW_NEXT, true),  // Ctrl+F6, the next document window
  };
  return keys;
}
