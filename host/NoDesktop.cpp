// NoDesktop.cpp - the host without its desktop window (built without Qt).
#include <cstdio>
#include <string>
#include <vector>

#include "HostApp.h"

int RunDesktopWindow(HostApp&, const std::vector<std::string>&, int, char**) {
  std::fprintf(stderr, "imside: this build has no desktop window; run a script with --script FILE\n");
  return 2;
}
