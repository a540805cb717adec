/*
 * Checks the lock wrappers and the millisecond clock. The critical section is recursive, so its
 * own thread cannot tell whether it is free; TryFromOtherThread asks from a second thread instead.
 */
#include <gtest/gtest.h>

#include <thread>

#include "compat/Clock.h"
#include "framework/LumLock.h"
#include "framework/LumTime.h"

namespace {

int TryFromOtherThread(CLumCriticalSection& cs) {
  int got = -1;
  // The join makes the thread's result visible before it is read. The thread that takes the lock
  // also gives it back, so a probe leaves the section as it found it.
  std::thread([&] {
    got = cs.TryLock();
    if (got) cs.Unlock();
  }).join();
  return got;
}

TEST(CLumCriticalSection, RecursiveCountsLevels) {
  CLumCriticalSection cs;
  EXPECT_EQ(cs.Lock(), 0);
  EXPECT_EQ(cs.TryLock(), 1) << "the holder may take it again";
  EXPECT_EQ(cs.Unlock(), 0);
  EXPECT_EQ(TryFromOtherThread(cs), 0) << "one level is still held";
  EXPECT_EQ(cs.Unlock(), 0);
  EXPECT_EQ(TryFromOtherThread(cs), 1) << "released as often as taken: free";
}

TEST(CLumMutex, CreateLockUnlockDestroy) {
  CLumMutex m;
  ASSERT_TRUE(m.Create());
  EXPECT_TRUE(m.Lock());
  EXPECT_TRUE(m.Lock());
  EXPECT_TRUE(m.Unlock());
  EXPECT_TRUE(m.Unlock());
  EXPECT_TRUE(m.Destroy());
}

TEST(CLumAutoLock, ReleasesOnException) {
  CLumCriticalSection cs;
  try {
    CLumAutoLock hold(cs);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(TryFromOtherThread(cs), 1);
}

TEST(LumGetSystemTimeMs, AdvancesWithTheClock) {
  compat::HoldClock(true);
  const uint32_t a = LumGetSystemTimeMs();
  compat::AdvanceHeldClock(5000);
  const uint32_t b = LumGetSystemTimeMs();
  compat::HoldClock(false);
  // The held clock counts microseconds: 5000 of them are 5 ms. The unsigned difference stays right
  // even if the counter wraps between the readings.
  EXPECT_EQ(uint32_t(b - a), 5u);
}

}  // namespace
