// afx_sync.h - CCriticalSection (recursive for its owning thread) and CSingleLock.
#pragma once

#include <mutex>

class CCriticalSection {
 public:
  bool Lock() {
    m_mutex.lock();
    return true;
  }
  bool Unlock() {
    m_mutex.unlock();
    return true;
  }

 private:
  std::recursive_mutex m_mutex;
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

  // The timeout is accepted for the caller's sake; the wait is always unbounded.
  bool Lock(unsigned int /*timeout*/ = 0xFFFFFFFF) {
    if (!m_locked && m_section) m_locked = m_section->Lock();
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
