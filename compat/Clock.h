#pragma once
// The one clock of the process. Every "current time" and every wait in the code goes through here,
// so tests can run time faster than the wall: with a scale of 100, a 3.4 s connect costs 34 ms.
#include <cstdint>
#include <ctime>

namespace compat {

// Microseconds of (scaled) monotonic time since the process started.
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

// Sleeps for `virtualMicros` of scaled time.
void SleepMicros(uint64_t virtualMicros);

// For single-threaded tests that say how long things take: while held, NowMicros stands still and moves
// only by AdvanceHeldClock (and by sleeps, which then return at once). Releasing resumes from there.
void HoldClock(bool hold);
void AdvanceHeldClock(uint64_t virtualMicros);

}  // namespace compat
