#include "compat/Clock.h"

#include <sys/prctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace compat {
namespace {

uint64_t RealNowMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

// virtual = anchorVirtual + (real - anchorReal) * scale, or anchorVirtual itself while held; re-anchored when
// the scale changes or the hold begins or ends.
struct Rule {
  uint64_t anchorReal = 0;
  uint64_t anchorVirtual = 0;
  double scale = 1.0;
  bool held = false;
};

uint64_t VirtualAt(const Rule& r, uint64_t real) {
  if (r.held) return r.anchorVirtual;
  return r.anchorVirtual + (real > r.anchorReal ? uint64_t(double(real - r.anchorReal) * r.scale) : 0);
}

// The end of a precise sleep keeps the processor: a yield would hand it to any other runnable thread for
// that thread's whole slice, which can run milliseconds past the deadline.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Reading the clock takes no lock: the host's audio thread reads it for every block, and a lock shared with
// the plug-in's other threads made it wait for them (milliseconds at times). A change (only tests and tools
// make one) counts `sequence` odd, reads the wall and rewrites the rule, then counts it even again; a reader
// takes the rule and the wall between two equal even counts, so its reading lies before the change's and
// no reading of any thread goes back. Only a change in progress, a few stores long, makes a reader look again.
struct ClockState {
  std::atomic<uint64_t> sequence{0};
  std::atomic<uint64_t> anchorReal{0}, anchorVirtual{0};
  std::atomic<double> scale{1.0};
  std::atomic<bool> held{false};
  std::atomic<uint64_t> heldWaits{0};
  // Taken by every change, one at a time.
  std::mutex writers;

  ClockState() { anchorReal = RealNowMicros(); }

  struct Reading {
    Rule rule;
    uint64_t real;
  };
  Reading Read() const {
    for (;;) {
      const uint64_t before = sequence.load();
      if (before & 1) {
        SpinPause();
        continue;
      }
      Reading r{{anchorReal.load(), anchorVirtual.load(), scale.load(), held.load()}, RealNowMicros()};
      if (sequence.load() == before) return r;
    }
  }

  // With `writers` held: `change` rewrites the rule as of the wall's `real`.
  template <class Change>
  void Make(Change change) {
    sequence.fetch_add(1);
    const uint64_t real = RealNowMicros();
    Rule rule{anchorReal.load(), anchorVirtual.load(), scale.load(), held.load()};
    change(rule, real);
    anchorReal = rule.anchorReal;
    anchorVirtual = rule.anchorVirtual;
    scale = rule.scale;
    held = rule.held;
    sequence.fetch_add(1);
  }
};

ClockState& State() {
  static ClockState state;
  return state;
}

thread_local uint64_t preciseMarginMicros = 0;
thread_local void (*sleepObserver)(uint64_t) = nullptr;
std::atomic<uint64_t> timeoutRealMinimum{0};

timespec RealTimespec(uint64_t real) {
  timespec ts;
  ts.tv_sec = time_t(real / 1000000u);
  ts.tv_nsec = long(real % 1000000u) * 1000;
  return ts;
}

}  // namespace

uint64_t NowMicros() {
  const ClockState::Reading r = State().Read();
  return VirtualAt(r.rule, r.real);
}

void SetTimeScale(double scale) {
  if (!(scale > 0)) scale = 1.0;
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.writers);
  s.Make([scale](Rule& rule, uint64_t real) {
    rule.anchorVirtual = VirtualAt(rule, real);
    rule.anchorReal = real;
    rule.scale = scale;
  });
}

double TimeScale() { return State().scale.load(); }

uint64_t RealMicros(uint64_t virtualMicros) {
  return uint64_t(double(virtualMicros) / TimeScale());
}

uint64_t TimeoutMicros(uint64_t virtualMicros) {
  const double scale = TimeScale();
  const uint64_t floorReal = std::max(std::min(virtualMicros, kTimeoutFloorMicros), timeoutRealMinimum.load());
  const double floorVirtual = double(floorReal) * scale;
  return floorVirtual > double(virtualMicros) ? uint64_t(floorVirtual) : virtualMicros;
}

void SetTimeoutRealMinimum(uint64_t realMicros) { timeoutRealMinimum = realMicros; }
uint64_t TimeoutRealMinimum() { return timeoutRealMinimum.load(); }

timespec RealDeadline(uint64_t virtualMicros) {
  ClockState& s = State();
  const ClockState::Reading r = s.Read();
  if (r.rule.held) ++s.heldWaits;
  return RealTimespec(r.real + uint64_t(double(virtualMicros) / r.rule.scale));
}

void SleepMicros(uint64_t virtualMicros) { SleepUntilMicros(NowMicros() + virtualMicros); }

void SetPreciseSleeps(uint64_t marginMicros) {
  preciseMarginMicros = marginMicros;
  // The sleep itself must not run long either: the default slack lets it end 50 us late.
  prctl(PR_SET_TIMERSLACK, marginMicros ? 1UL : 0UL);
}

void SleepUntilMicros(uint64_t virtualDeadline) {
  ClockState& s = State();
  ClockState::Reading r = s.Read();
  if (r.rule.held) {
    // A held clock jumps to the deadline; under the writers' lock, as the hold may just have ended.
    std::lock_guard<std::mutex> guard(s.writers);
    bool stillHeld = false;
    s.Make([&](Rule& rule, uint64_t) {
      stillHeld = rule.held;
      if (stillHeld && virtualDeadline > rule.anchorVirtual) rule.anchorVirtual = virtualDeadline;
    });
    if (stillHeld) return;
    r = s.Read();
  }
  const uint64_t now = VirtualAt(r.rule, r.real);
  if (virtualDeadline <= now) return;
  const uint64_t asked = virtualDeadline - now;
  // Rounded up, so the scaled clock has reached the deadline when the sleep ends.
  const uint64_t at = r.real + uint64_t(std::ceil(double(asked) / r.rule.scale));
  const uint64_t margin = preciseMarginMicros;
  if (margin == 0 || at - RealNowMicros() > margin) {
    const timespec deadline = RealTimespec(at - margin);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }
  while (margin != 0 && RealNowMicros() < at) SpinPause();
  if (sleepObserver) sleepObserver(asked);
}

void SetSleepObserver(void (*observer)(uint64_t virtualMicros)) { sleepObserver = observer; }

void HoldClock(bool hold) {
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.writers);
  if (hold == s.held.load()) return;
  if (hold) s.heldWaits = 0;
  s.Make([hold](Rule& rule, uint64_t real) {
    rule.anchorVirtual = VirtualAt(rule, real);
    rule.anchorReal = real;
    rule.held = hold;
  });
}

uint64_t HeldClockWaits() { return State().heldWaits.load(); }

void AdvanceHeldClock(uint64_t virtualMicros) {
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.writers);
  if (!s.held.load()) return;
  s.Make([virtualMicros](Rule& rule, uint64_t) { rule.anchorVirtual += virtualMicros; });
}

ClockWritersHeld::ClockWritersHeld() { State().writers.lock(); }
ClockWritersHeld::~ClockWritersHeld() { State().writers.unlock(); }

}  // namespace compat
