// CriticalSectionTest.cpp - the recursive critical section and its scoped lock.
// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "afx_sync.h"

namespace {

// Whether another thread finds the section free at once.
bool FreeForAnotherThread(CCriticalSection& cs) {
  bool entered = false;
  std::thread other([&] {
    entered = cs.Lock(0);
    if (entered) cs.Unlock();
  });
  other.join();
  return entered;
}

// The owning thread may enter again; another thread gets in only when every entry is left,
// and one that waits gets in as soon as that happens.
TEST(CriticalSection, RecursiveForItsOwnerOthersWait) {
  CCriticalSection cs;
  ASSERT_TRUE(cs.Lock());
  ASSERT_TRUE(cs.Lock());  // the same thread enters again without blocking
  EXPECT_FALSE(FreeForAnotherThread(cs));
  cs.Unlock();  // still held once
  EXPECT_FALSE(FreeForAnotherThread(cs));

  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    cs.Lock();
    entered = true;
    cs.Unlock();
  });
  cs.Unlock();
  waiter.join();
  EXPECT_TRUE(entered);
  EXPECT_TRUE(FreeForAnotherThread(cs));
}

TEST(CriticalSection, ALimitedWaitEndsWithoutTheSection) {
  CCriticalSection cs;
  CSingleLock owner(&cs, true);
  std::thread other([&] {
    CSingleLock lock(&cs);
    EXPECT_FALSE(lock.Lock(1));
    EXPECT_FALSE(lock.IsLocked());
  });
  other.join();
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
