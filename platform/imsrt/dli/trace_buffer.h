// trace_buffer.h - the call trace kept in memory in whole lines and written out in large
// pieces, so that tracing costs a program little; it may live in memory the runner shares,
// which then writes out what a program killed mid-run had not.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace imsrt::dli {

struct TraceBuffer {
  // At most this much of the trace is in memory at a time (what a killed program may leave
  // unwritten); a longer line is written directly. Less costs more in writes: the file's
  // writes are most of what tracing costs.
  static constexpr std::size_t kSize = 1024 * 1024;
  // The bytes of data not yet in the file; only whole lines.
  std::atomic<std::size_t> used{0};
  char data[kSize];

  // Adds `line` and a line end, writing out first what is there when it does not fit.
  void Add(int fd, std::string_view line);
  // Writes out what is there (async-signal-safe: a signal handler or the runner may call it).
  void Flush(int fd);
};

}  // namespace imsrt::dli
