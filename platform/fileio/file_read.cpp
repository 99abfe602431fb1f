// file_read.cpp - a file read whole.
// SPDX-License-Identifier: Apache-2.0
#include "file_read.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fileio {

bool ReadWholeFile(const std::string& path, std::string* data, std::string* reason) {
  data->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int failure = fd < 0 ? errno : 0;
  while (failure == 0) {
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    data->append(buffer, static_cast<std::size_t>(n));
  }
  if (fd >= 0) close(fd);
  if (failure != 0) {
    *reason = std::strerror(failure);
    data->clear();
    return false;
  }
  return true;
}

}  // namespace fileio
