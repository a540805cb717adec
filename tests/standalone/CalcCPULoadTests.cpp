// The CPU meter on a held clock: cycles of a known length give a known load, and auto stop fires only
// when the rounded load reaches its percentage, more than a second after the start, while audio plays.
#include <gtest/gtest.h>

#include "compat/Clock.h"
#include "compat/toolbox/Headless.h"
#include "compat/window/WindowToolbox.h"
#include "standalone/Alerts.h"
#include "standalone/CalcCPULoad.h"

namespace {

// Stands in for the audio engine behind the meter. Its members are static because the meter is
// given plain function pointers.
struct Engine {
  static inline bool playing = true;
  static inline int stops = 0;
  static inline uint64_t started = 0;
  // Counts every call, but returns true only if audio was playing until then. The meter tells the
  // user of a stop only in that case.
  static bool Stop() {
    ++stops;
    const bool was = playing;
    playing = false;
    return was;
  }
  static uint64_t StartTime() { return started; }
};

class CPUMeter : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the clock held, time moves only where a test advances it, so the loads come out exact.
    compat::HoldClock(true);
    TMWAlert::SetTitleText(CFSTR("Zemra Editor"));
    CalcCPULoad_SetEngine({&Engine::Stop, &Engine::StartTime});
    Engine::playing = true;
    Engine::stops = 0;
    Engine::started = compat::NowMicros();
    // One cycle is 512 / 44100 s, about 11610 microseconds, or some 86 cycles a second.
    CalcCPULoad_SetSampleRateAndBufferFrameSize(44100, 512);
    CalcCPULoad_SetIsProcessing(true);
  }
  void TearDown() override {
    CalcCPULoad_SetIsProcessing(false);
    CalcCPULoad_SetAutoStop(false, 100);
    compat::HoldClock(false);
    // An entry still pending would mean that an expected alert was not shown.
    EXPECT_EQ(0u, compat::headless::PendingScriptEntries());
    compat::headless::ClearScript();
  }
  // Cycles that each take `load` of the 512-frame cycle at 44100 Hz.
  static void Cycles(int n, double load) {
    for (int i = 0; i < n; ++i) {
      CalcCPULoad_BeginProcess();
      // Adding 0.5 rounds to the nearest microsecond: a load of 0.5 gives 5804.99, which becomes
      // 5805.
      compat::AdvanceHeldClock(uint64_t(load * 512.0 / 44100.0 * 1e6 + 0.5));
      CalcCPULoad_EndProcess();
    }
  }
};

TEST_F(CPUMeter, ReadsTheLoadOnceARingOfCyclesIsMeasured) {
  // Starts at 1 so that the check for 0 below proves the call writes the value even when it
  // returns false.
  Float32 load = 1;
  EXPECT_FALSE(CalcCPULoad_GetCPULoad(load));
  Cycles(1, 0.5);
  EXPECT_FALSE(CalcCPULoad_GetCPULoad(load)) << "86 cycles a second make a ring of 2";
  EXPECT_EQ(0.f, load);
  Cycles(1, 0.25);
  ASSERT_TRUE(CalcCPULoad_GetCPULoad(load));
  EXPECT_NEAR(0.375, load, 0.001);
  // Two cycles fill the ring of 2, so nothing of the earlier 0.5 and 0.25 is left in the mean.
  Cycles(2, 0.9);
  CalcCPULoad_GetCPULoad(load);
  EXPECT_NEAR(0.9, load, 0.001) << "the ring keeps the latest cycles";

  CalcCPULoad_SetIsProcessing(false);
  EXPECT_FALSE(CalcCPULoad_GetCPULoad(load));
  CalcCPULoad_SetIsProcessing(true);
  EXPECT_FALSE(CalcCPULoad_GetCPULoad(load)) << "a new run measures anew";

  CalcCPULoad_SetSampleRateAndBufferFrameSize(44100, 8192);
  CalcCPULoad_BeginProcess();
  compat::AdvanceHeldClock(8192ull * 1000000 / 44100 / 2);
  CalcCPULoad_EndProcess();
  ASSERT_TRUE(CalcCPULoad_GetCPULoad(load)) << "5.38 cycles a second still make a ring of 1";
  EXPECT_NEAR(0.5, load, 0.001);
}

TEST_F(CPUMeter, AutoStopFiresAtTheRoundedLimitAfterTheFirstSecond) {
  CalcCPULoad_SetAutoStop(true, 80);
  // Moves past the first second, so that only the rounded load can hold back the stop.
  compat::AdvanceHeldClock(1000000);
  Cycles(2, 0.794);
  CalcCPULoad_IdleTimerProc();
  EXPECT_EQ(0, Engine::stops) << "79.4 rounds to 79";

  // The start is moved to now. The two cycles take about 18 ms, so the load reaches the limit but
  // the time does not.
  Engine::started = compat::NowMicros();
  Cycles(2, 0.795);
  CalcCPULoad_IdleTimerProc();
  EXPECT_EQ(0, Engine::stops) << "within the first second after a start";

  compat::AdvanceHeldClock(1000000);
  Cycles(2, 0.795);
  // Disabled beforehand, so that finding it enabled afterwards shows the stop updated the menu.
  DisableMenuCommand(nullptr, MakeOSType("PLAY"));
  compat::headless::ExpectAlert("Device was auto stoped.", 1);
  CalcCPULoad_IdleTimerProc();
  EXPECT_EQ(1, Engine::stops);
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, MakeOSType("PLAY")));
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, MakeOSType("STOP")));

  // Audio already stopped: the stop runs, nothing is told.
  CalcCPULoad_IdleTimerProc();
  EXPECT_EQ(2, Engine::stops);

  // The ring still holds a load at the limit, so it is the switch alone that prevents a third
  // stop.
  CalcCPULoad_SetAutoStop(false, 80);
  CalcCPULoad_IdleTimerProc();
  EXPECT_EQ(2, Engine::stops);
}

}  // namespace
