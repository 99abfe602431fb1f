// CriticalSectionTest.cpp - the recursive critical section and its scoped lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "afx_sync.h"

namespace {

// The owning thread may enter again; another thread waits until every entry is left.
TEST(CriticalSection, RecursiveForItsOwnerOthersWait) {
  CCriticalSection cs;
  ASSERT_TRUE(cs.Lock());
  ASSERT_TRUE(cs.Lock());  // the same thread enters again without blocking
  std::atomic<bool> entered{false};
  std::thread other([&] {
    cs.Lock();
    entered = true;
    cs.Unlock();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered);
  cs.Unlock();  // still held once
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered);
  cs.Unlock();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(CriticalSection, SingleLockEntersOnceAndLeavesOnDestruction) {
  CCriticalSection cs;
  {
    CSingleLock outer(&cs, true);
    EXPECT_TRUE(outer.IsLocked());
    EXPECT_TRUE(outer.Lock());  // already locked: not entered a second time
    {
      CSingleLock inner(&cs);  // a nested conversation of the same thread
      EXPECT_FALSE(inner.IsLocked());
      EXPECT_TRUE(inner.Lock());
    }
    EXPECT_TRUE(outer.Unlock());
    EXPECT_FALSE(outer.IsLocked());
    EXPECT_TRUE(outer.Unlock());  // unlocking an unlocked lock is harmless
    EXPECT_TRUE(outer.Lock());
  }
  // Every entry was left: another thread gets the section at once.
  std::atomic<bool> entered{false};
  std::thread other([&] {
    CSingleLock lock(&cs, true);
    entered = lock.IsLocked();
  });
  other.join();
  EXPECT_TRUE(entered);
}

TEST(CriticalSection, SingleLockWithoutSectionLocksNothing) {
  CSingleLock lock(nullptr, true);
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_FALSE(lock.Lock());
}

}  // namespace
