#pragma once
// A clock the test moves: while a HeldClock lives, scaled time stands still but for what the test advances
// (and for sleeps, which return at once having moved it), so a single-threaded test can say exactly how long
// passed between two calls however late the machine runs it.
#include <cstdint>

#include "compat/Clock.h"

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
};

}  // namespace testsupport
