// afx_sync.h - CCriticalSection (recursive for its owning thread) and CSingleLock.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <chrono>
#include <mutex>

// The wait of Lock without a limit.
inline constexpr unsigned int INFINITE = 0xFFFFFFFF;

class CCriticalSection {
 public:
  bool Lock() {
    m_mutex.lock();
    return true;
  }
  // Waits at most `timeout` milliseconds (INFINITE: without a limit); false when the section
  // stayed taken by another thread.
  bool Lock(unsigned int timeout) {
    if (timeout == INFINITE) return Lock();
    return m_mutex.try_lock_for(std::chrono::milliseconds(timeout));
  }
  bool Unlock() {
    m_mutex.unlock();
    return true;
  }

 private:
  std::recursive_timed_mutex m_mutex;
};

// Locks a critical section on request and unlocks it when destroyed, if still locked.
class CSingleLock {
 public:
  explicit CSingleLock(CCriticalSection* section, bool initialLock = false) : m_section(section) {
    if (initialLock) Lock();
  }
  ~CSingleLock() {
    if (m_locked) Unlock();
  }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;

  // Waits at most `timeout` milliseconds for the section (INFINITE: without a limit).
  bool Lock(unsigned int timeout = INFINITE) {
    if (!m_locked && m_section) m_locked = m_section->Lock(timeout);
    return m_locked;
  }
  bool Unlock() {
    if (m_locked && m_section) {
      m_section->Unlock();
      m_locked = false;
    }
    return true;
  }
  bool IsLocked() const { return m_locked; }

 private:
  CCriticalSection* m_section;
  bool m_locked = false;
};
