// sqlite_busy.cpp - waiting for another program's SQLite lock.
// SPDX-License-Identifier: Apache-2.0
#include "sqlite_busy.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace imsrt::sqlite {

namespace {
constexpr int kDefaultBusyMs = 10000;
}  // namespace

int BusyTimeoutMs() {
  const char* text = std::getenv("IMSCAT_BUSY_TIMEOUT_MS");
  if (text == nullptr || *text == '\0') return kDefaultBusyMs;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > 600000) return kDefaultBusyMs;
  return static_cast<int>(value);
}

void BusyWait::Install(sqlite3* db) {
  m_jitter = reinterpret_cast<std::uintptr_t>(this) ^ static_cast<std::uint64_t>(getpid()) ^
             static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  sqlite3_busy_handler(db, &BusyWait::Handler, this);
}

int BusyWait::Handler(void* self, int count) { return static_cast<BusyWait*>(self)->Wait(count); }

int BusyWait::Wait(int count) {
  using namespace std::chrono;
  const auto now = steady_clock::now();
  if (count == 0) m_since = now;
  const auto waited = now - m_since;
  const auto limit = milliseconds(m_limitMs >= 0 ? m_limitMs : BusyTimeoutMs());
  if (waited >= limit) return 0;
  // A quarter of a millisecond at first, doubling up to 4 ms, each a random part of that
  // long, so that waiting writers do not wake in step and one is soon at the free lock.
  m_jitter = m_jitter * 6364136223846793005ull + 1442695040888963407ull;
  const long longest = 250L << std::min(count, 4);
  const long sleep = longest / 2 + static_cast<long>((m_jitter >> 33) % static_cast<unsigned long>(longest / 2 + 1));
  std::this_thread::sleep_for(std::min<nanoseconds>(microseconds(sleep), limit - waited));
  return 1;
}

}  // namespace imsrt::sqlite
