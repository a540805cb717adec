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

// virtual = anchorVirtual + (real - anchorReal) * scale; re-anchored when the scale changes.
struct ClockState {
  std::mutex lock;
  uint64_t anchorReal = RealNowMicros();
  uint64_t anchorVirtual = 0;
  double scale = 1.0;
  bool held = false;
  uint64_t heldVirtual = 0;
  uint64_t heldWaits = 0;
};

ClockState& State() {
  static ClockState state;
  return state;
}

uint64_t VirtualAt(const ClockState& s, uint64_t real) {
  return s.anchorVirtual + uint64_t(double(real - s.anchorReal) * s.scale);
}

thread_local uint64_t preciseMarginMicros = 0;
thread_local void (*sleepObserver)(uint64_t) = nullptr;
std::atomic<uint64_t> timeoutRealMinimum{0};

// The end of a precise sleep keeps the processor: a yield would hand it to any other runnable thread for
// that thread's whole slice, which can run milliseconds past the deadline.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

timespec RealTimespec(uint64_t real) {
  timespec ts;
  ts.tv_sec = time_t(real / 1000000u);
  ts.tv_nsec = long(real % 1000000u) * 1000;
  return ts;
}

}  // namespace

uint64_t NowMicros() {
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.held ? s.heldVirtual : VirtualAt(s, RealNowMicros());
}

void SetTimeScale(double scale) {
  if (!(scale > 0)) scale = 1.0;
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  uint64_t real = RealNowMicros();
  s.anchorVirtual = s.held ? s.heldVirtual : VirtualAt(s, real);
  s.anchorReal = real;
  s.scale = scale;
}

double TimeScale() {
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.scale;
}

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
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.held) ++s.heldWaits;
  return RealTimespec(RealNowMicros() + uint64_t(double(virtualMicros) / s.scale));
}

void SleepMicros(uint64_t virtualMicros) { SleepUntilMicros(NowMicros() + virtualMicros); }

void SetPreciseSleeps(uint64_t marginMicros) {
  preciseMarginMicros = marginMicros;
  // The sleep itself must not run long either: the default slack lets it end 50 us late.
  prctl(PR_SET_TIMERSLACK, marginMicros ? 1UL : 0UL);
}

void SleepUntilMicros(uint64_t virtualDeadline) {
  uint64_t at, asked;
  {
    ClockState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.held) {
      if (virtualDeadline > s.heldVirtual) s.heldVirtual = virtualDeadline;
      return;
    }
    const uint64_t real = RealNowMicros();
    const uint64_t now = VirtualAt(s, real);
    if (virtualDeadline <= now) return;
    asked = virtualDeadline - now;
    // Rounded up, so the scaled clock has reached the deadline when the sleep ends.
    at = real + uint64_t(std::ceil(double(asked) / s.scale));
  }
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
  std::lock_guard<std::mutex> guard(s.lock);
  if (hold == s.held) return;
  uint64_t real = RealNowMicros();
  if (hold) {
    s.heldVirtual = VirtualAt(s, real);
    s.heldWaits = 0;
  } else {
    s.anchorVirtual = s.heldVirtual;
    s.anchorReal = real;
  }
  s.held = hold;
}

uint64_t HeldClockWaits() {
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.heldWaits;
}

void AdvanceHeldClock(uint64_t virtualMicros) {
  ClockState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.heldVirtual += virtualMicros;
}

}  // namespace compat
