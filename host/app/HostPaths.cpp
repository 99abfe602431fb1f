// HostPaths.cpp - where the host finds itself and the IMS run-time.
// SPDX-License-Identifier: Apache-2.0
#include "HostPaths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  buf[n] = '\0';
  std::string p(buf);
  return p.substr(0, p.find_last_of('/'));
}

std::string RuntimeDirectory() {
  const char* dir = std::getenv("IMSRT_MODULE_DIR");
  if (dir && *dir) return dir;
  std::string bin = ExecutableDir();
  return bin.substr(0, bin.find_last_of('/')) + "/lib/imside/imsrt";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}
