// imsprobe.cpp - a program for the launcher's tests: writes what it was started with (its
// words, its session, its standard input, the IMS environment) to its standard output.
// SPDX-License-Identifier: Apache-2.0
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  std::printf("argc=%d\n", argc);
  for (int i = 0; i < argc; ++i) std::printf("argv[%d]=<%s>\n", i, argv[i]);
  std::printf("pid=%d\n", static_cast<int>(getpid()));
  std::printf("sid=%d\n", static_cast<int>(getsid(0)));
  struct stat in {}, null {};
  bool devNull = fstat(0, &in) == 0 && stat("/dev/null", &null) == 0 && S_ISCHR(in.st_mode) &&
                 in.st_rdev == null.st_rdev;
  std::printf("stdin=%s\n", devNull ? "/dev/null" : "other");
  for (const char* name : {"IMSLIB", "IMSLIB2", "IMSLIB3", "IMSDAT"}) {
    const char* value = std::getenv(name);
    std::printf("%s=%s\n", name, value ? value : "<unset>");
  }
  std::fprintf(stderr, "stderr line\n");
  return 0;
}
