#pragma once
// The one clock of the process. Every "current time" and every wait in the code goes through here,
// so tests can run time faster than the wall: with a scale of 100, a 3.4 s connect costs 34 ms.
#include <cstdint>
#include <ctime>

namespace compat {

// Microseconds of (scaled) monotonic time since the process started. Takes no lock and never waits for a
// thread that changes the clock: the host's audio thread reads it.
uint64_t NowMicros();

// Time runs `scale` times faster than CLOCK_MONOTONIC from now on (1 = real time). Readings stay monotonic.
void SetTimeScale(double scale);
double TimeScale();

// Real microseconds that pass while `virtualMicros` of scaled time pass.
uint64_t RealMicros(uint64_t virtualMicros);

// Absolute CLOCK_MONOTONIC deadline for a wait of `virtualMicros` of scaled time, for timed condition waits.
timespec RealDeadline(uint64_t virtualMicros);

// Host time: the same clock in nanoseconds, as MIDI and audio time stamps carry it.
inline uint64_t HostTimeNanos() { return NowMicros() * 1000; }

// Scaled length to give a time-out (a wait for something that may not come) of `virtualMicros`: with time
// running fast, it still lasts at least min(virtualMicros, kTimeoutFloorMicros) of real time, so an answer that
// a loaded machine delivers late is not taken for silence. At scale 1 it is `virtualMicros` itself. Pauses a
// protocol asks for are not time-outs: they sleep scaled.
constexpr uint64_t kTimeoutFloorMicros = 2000000;
uint64_t TimeoutMicros(uint64_t virtualMicros);
inline unsigned int TimeoutMillis(unsigned int virtualMillis) {
  return unsigned(TimeoutMicros(uint64_t(virtualMillis) * 1000) / 1000);
}
// For tests against a partner that always answers: while set, every time-out lasts at least `realMicros` of
// real time whatever its own length, so an answer that a starved machine delivers seconds late is not taken
// for silence. 0 (the default) ends it. Tests that wait for a time-out keep it off.
void SetTimeoutRealMinimum(uint64_t realMicros);
uint64_t TimeoutRealMinimum();

// Sleeps for `virtualMicros` of scaled time.
void SleepMicros(uint64_t virtualMicros);
// Sleeps until NowMicros() reaches `virtualDeadline`; returns at once when it already has. An absolute
// deadline keeps the time spent before the call inside the wait instead of adding to it.
void SleepUntilMicros(uint64_t virtualDeadline);

// From now on each plain sleep of the calling thread is told to `observer` as it ends, with the scaled time it
// asked for (what it sleeps whatever the machine's load): a thread that serves others (a plug-in's message
// thread) keeps count of the sleeps its callers waited through. nullptr ends it.
void SetSleepObserver(void (*observer)(uint64_t virtualMicros));

// From now on the calling thread's sleeps end on time: each sleeps until `marginMicros` (real) before its
// deadline, then spins on the clock until the deadline. A woken thread starts tens to hundreds of
// microseconds late; a thread whose pauses another party times (a MIDI link's rests) pays up to the margin
// in processor time per sleep instead. 0 turns it off. Never for a host's or the main thread.
void SetPreciseSleeps(uint64_t marginMicros);
// The margin for a MIDI link's pauses: a sleeping thread wakes 40-50 us late at the median on the virtual
// machines we measured, and up to about 160 us in nine cases of ten.
constexpr uint64_t kPreciseSleepMarginMicros = 200;

// For single-threaded tests that say how long things take: while held, NowMicros stands still and moves
// only by AdvanceHeldClock (and by sleeps, which then return at once). Releasing resumes from there.
void HoldClock(bool hold);
void AdvanceHeldClock(uint64_t virtualMicros);
// The timed waits (RealDeadline) begun since the clock was held. A thread reads the clock before it begins
// such a wait, so a test that sees this grow knows the code under test has looked at the held clock and waits
// on it, and can move the clock without racing that look.
uint64_t HeldClockWaits();

// For tests: while one lives (on one thread), every change of the clock (scale, hold, a held clock's moves)
// waits; a reading must not.
class ClockWritersHeld {
 public:
  ClockWritersHeld();
  ~ClockWritersHeld();
  ClockWritersHeld(const ClockWritersHeld&) = delete;
  ClockWritersHeld& operator=(const ClockWritersHeld&) = delete;
};

}  // namespace compat
