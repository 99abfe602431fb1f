// imsutil_main.cpp - IMSUTIL: the database utility window, as "zqims IMSUTIL" starts it.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/imsrt/imsutilwin/utility_window.h"
#include "program_version.h"

int main(int argc, char** argv) {
  if (int rc = imside::AnswerVersion(argc, argv); rc >= 0) return rc;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::puts("usage: IMSUTIL\n"
                "The database utility window over the locations of the open IMS Location (IMSLIB,\n"
                "IMSLIB2, ... or IMSDAT). IMSUTILCMD does the same work from the command line.");
      return 0;
    }
  // Without a display there is no window to show; say so rather than fail in the toolkit.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!(display && *display) && !(wayland && *wayland) && !(platform && *platform)) {
    std::printf("IMSUTIL: no display is available for the database utility window; IMSUTILCMD "
                "(imside /IMSUTIL ...) does the same work from the command line\n");
    return 8;
  }
  QApplication app(argc, argv);
  imsrt::imsutilwin::UtilityWindow window;
  window.show();
  return app.exec();
}
