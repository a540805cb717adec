#pragma once
// A clock the test moves: while a HeldClock lives, scaled time stands still but for what the test advances
// (and for sleeps, which return at once having moved it), so a single-threaded test can say exactly how long
// passed between two calls however late the machine runs it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"

namespace testsupport {

class HeldClock {
 public:
  // `leadMicros` puts the clock that far ahead first, so that readings of "so long ago" stay clear of zero
  // early in a process.
  explicit HeldClock(uint64_t leadMicros = 10000000) {
    compat::HoldClock(true);
    compat::AdvanceHeldClock(leadMicros);
  }
  ~HeldClock() { compat::HoldClock(false); }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;

  // Puts the clock on the next whole millisecond, where waits counted in milliseconds start.
  static void ToWholeMillisecond() { compat::AdvanceHeldClock(1000 - compat::NowMicros() % 1000); }
};

// Runs the loop's timers over `virtualMicros` of held time, moving the clock from each due time to the next:
// the loop of a machine that is never late, whose firings fall at the times the timers ask for.
inline void RunTimersFor(uint64_t virtualMicros) {
  const uint64_t end = compat::NowMicros() + virtualMicros;
  for (;;) {
    const uint64_t next = compat::FireDueTimers(), now = compat::NowMicros();
    if (now >= end) return;
    compat::AdvanceHeldClock(std::max<uint64_t>(1, std::min(next, end - now)));
  }
}

// True once `pred` holds, false after a minute. Waits in real time: a scaled sleep would move a held clock.
template <class Pred>
bool WaitReal(Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

// Moves a held clock and sees the code under test look at it: a thread reads the clock before it begins a
// timed wait (compat::HeldClockWaits). `Looked` returns once `waits` timed waits have begun since the last
// move (or since the watch was made), or `done` holds. After a move it takes two: the first may have read the
// clock just before the move.
class ClockWatch {
 public:
  ClockWatch() : seen(compat::HeldClockWaits()) {}
  void Advance(uint64_t virtualMicros) {
    compat::AdvanceHeldClock(virtualMicros);
    seen = compat::HeldClockWaits();
  }
  template <class Done>
  bool Looked(Done done, uint64_t waits = 2) {
    return WaitReal([&] { return compat::HeldClockWaits() >= seen + waits || done(); });
  }
  bool Looked(uint64_t waits = 2) {
    return Looked([] { return false; }, waits);
  }

 private:
  uint64_t seen;
};

}  // namespace testsupport
