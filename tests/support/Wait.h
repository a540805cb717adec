#pragma once
// Waiting in tests: on a condition with a generous limit, never on a fixed stretch of time, so that a
// loaded machine only makes a test slower, not red. Times are scaled (compat/Clock.h).
#include <cstdint>

#include "compat/Clock.h"

namespace testsupport {

// Ten minutes of scaled time: 30 s of real time at the tests' usual 20x, two minutes at 5x.
constexpr uint64_t kGenerousMicros = 600000000;
// The same, for waits that count milliseconds (compat::PumpEventsUntil).
constexpr uint32_t kGenerousMillis = uint32_t(kGenerousMicros / 1000);

// Real microseconds between two looks at a condition. A look every 2 ms of scaled time was one every 0.1 ms
// of real time at 20x: the waiting tests' polling (and a fixture's idle call in each look) then took a good
// part of the processors that the threads they wait on need.
constexpr uint64_t kPollRealMicros = 1000;

// True once `pred` holds; false when it still does not after `timeoutMicros`.
template <class Pred>
bool WaitFor(Pred pred, uint64_t timeoutMicros = kGenerousMicros) {
  const uint64_t end = compat::NowMicros() + timeoutMicros;
  while (!pred()) {
    if (compat::NowMicros() > end) return false;
    compat::SleepMicros(uint64_t(double(kPollRealMicros) * compat::TimeScale()));
  }
  return true;
}

// Runs the clock at `scale` for a test whose margins are too fine for the binary's usual speed.
class ScopedTimeScale {
 public:
  explicit ScopedTimeScale(double scale) : before(compat::TimeScale()) { compat::SetTimeScale(scale); }
  ~ScopedTimeScale() { compat::SetTimeScale(before); }
  ScopedTimeScale(const ScopedTimeScale&) = delete;
  ScopedTimeScale& operator=(const ScopedTimeScale&) = delete;

 private:
  double before;
};

// While it lives, every time-out of the code under test lasts at least half a minute of real time: for tests
// against a partner that always answers (the simulated instrument), where a time-out can only mean that a
// loaded machine starved a thread, never that the answer did not come. A test that waits for a time-out
// ends it first (`reset` an optional holding it).
class GenerousTimeouts {
 public:
  static constexpr uint64_t kRealMicros = 30000000;
  GenerousTimeouts() : before(compat::TimeoutRealMinimum()) { compat::SetTimeoutRealMinimum(kRealMicros); }
  ~GenerousTimeouts() { compat::SetTimeoutRealMinimum(before); }
  GenerousTimeouts(const GenerousTimeouts&) = delete;
  GenerousTimeouts& operator=(const GenerousTimeouts&) = delete;

 private:
  uint64_t before;
};

}  // namespace testsupport
