// imsutil_main.cpp - IMSUTIL: the database utility window, as "zqims IMSUTIL" starts it.
// SPDX-License-Identifier: Apache-2.0
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/imsrt/imsutilwin/utility_window.h"
#include "command_line.h"

int main(int argc, char** argv) {
  imside::CommandLine line("IMSUTIL",
                           "usage: IMSUTIL\n"
                           "The database utility window over the locations of the open IMS Location (IMSLIB,\n"
                           "IMSLIB2, ... or IMSDAT). IMSUTILCMD does the same work from the command line.\n",
                           {});
  if (int rc = line.Parse(argc, argv); rc >= 0) return rc;
  if (!line.Operands().empty()) return line.Error("unknown word '" + line.Operands()[0] + "'");
  // Without a display there is no window to show; say so rather than fail in the toolkit.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!(display && *display) && !(wayland && *wayland) && !(platform && *platform)) {
    std::fprintf(stderr, "IMSUTIL: no display is available for the database utility window; IMSUTILCMD "
                "(imside /IMSUTIL ...) does the same work from the command line\n");
    return 8;
  }
  QApplication app(argc, argv);
  imsrt::imsutilwin::UtilityWindow window;
  window.show();
  return app.exec();
}
