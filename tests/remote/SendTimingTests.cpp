// The short-message sender against a clock the test moves: an edit stamped now goes out at once even while
// the sender waits for a later message, and a message stamped for later in the current millisecond waits
// until the clock reaches its stamp.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "compat/Clock.h"
#include "tests/support/HeldClock.h"
#include "tests/remote/TimedOutput.h"

namespace {

class HeldClockSend : public testsupport::TimedOutput {
 protected:
  void SetUp() override {
    TimedOutput::SetUp();
    compat::HoldClock(true);
  }
  void TearDown() override {
    compat::HoldClock(false);
    TimedOutput::TearDown();
  }
};

TEST_F(HeldClockSend, AnEditGoesAtOnceAndALaterStampWaitsForTheClockToTheMicrosecond) {
  // 300 us into a millisecond; the later message is due 600 us on, still inside it.
  compat::AdvanceHeldClock(1000 - compat::NowMicros() % 1000 + 300);
  const long long now = (long long)compat::NowMicros();
  const long long due = now + 600;
  uint8_t later[] = {0x90, 1, 0x40}, edit[] = {0xB0, 2, 0x40};
  ASSERT_EQ(out.SendShort(due, later, 3), 0);
  ASSERT_EQ(out.SendShort(now - now % 1000, edit, 3), 0);  // an edit's stamp: the current millisecond
  ASSERT_TRUE(WaitCount(1));
  // A message stamped far later wakes the sender once more: one that keeps its stamps begins another wait on
  // the clock, one that goes early sends. Either shows before the clock moves.
  testsupport::ClockWatch watch;
  uint8_t poke[] = {0x90, 3, 0x40};
  ASSERT_EQ(out.SendShort(due + 1000000, poke, 3), 0);
  ASSERT_TRUE(watch.Looked([&] { return Count() >= 2; }, 1)) << "the sender neither waited nor sent";
  compat::AdvanceHeldClock(600);
  ASSERT_TRUE(WaitCount(2));
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(got[0].tag, 2);
  EXPECT_EQ(got[0].at, uint64_t(now)) << "the edit waited for the clock";
  EXPECT_EQ(got[1].tag, 1);
  EXPECT_GE(got[1].at, uint64_t(due)) << "sent " << (due - (long long)got[1].at) << " us before its stamp";
}

}  // namespace
