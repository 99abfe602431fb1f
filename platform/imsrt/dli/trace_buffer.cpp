// trace_buffer.cpp - the buffered call trace.
// SPDX-License-Identifier: Apache-2.0
#include "platform/imsrt/dli/trace_buffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace imsrt::dli {

namespace {

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a trace that cannot be written does not stop the program
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

void TraceBuffer::Add(int fd, std::string_view line) {
  std::size_t at = used.load(std::memory_order_relaxed);
  if (at + line.size() + 1 > kSize) {
    Flush(fd);
    at = 0;
    if (line.size() + 1 > kSize) {
      WriteAll(fd, line.data(), line.size());
      WriteAll(fd, "\n", 1);
      return;
    }
  }
  std::memcpy(data + at, line.data(), line.size());
  data[at + line.size()] = '\n';
  // Published after the bytes: whoever flushes sees whole lines only.
  used.store(at + line.size() + 1, std::memory_order_release);
}

void TraceBuffer::Flush(int fd) {
  const std::size_t size = used.load(std::memory_order_acquire);
  if (size == 0) return;
  WriteAll(fd, data, size);
  used.store(0, std::memory_order_release);
}

}  // namespace imsrt::dli
