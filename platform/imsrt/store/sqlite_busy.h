// sqlite_busy.h - how every SQLite file of the run-time (catalogs, databases) waits for
// another program's lock: short randomised sleeps up to a limit, the one busy timeout.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <cstdint>

struct sqlite3;

namespace imsrt::sqlite {

// How long a connection waits for a lock: IMSCAT_BUSY_TIMEOUT_MS (0 to 600000), else 10 s.
int BusyTimeoutMs();

// The busy handler of one connection; it lives as long as the connection.
class BusyWait {
 public:
  // `limitMs` < 0: BusyTimeoutMs() at each wait.
  explicit BusyWait(int limitMs = -1) : m_limitMs(limitMs) {}
  BusyWait(const BusyWait&) = delete;
  BusyWait& operator=(const BusyWait&) = delete;

  // Makes `db` wait by this handler when it meets a lock.
  void Install(sqlite3* db);

 private:
  static int Handler(void* self, int count);
  int Wait(int count);

  int m_limitMs;
  std::chrono::steady_clock::time_point m_since;
  std::uint64_t m_jitter = 0;
};

}  // namespace imsrt::sqlite
