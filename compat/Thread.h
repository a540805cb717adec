#pragma once
// Scheduling for the few threads that keep a MIDI link's time, and the futex word their events wait on.
#include <time.h>

#include <atomic>
#include <cstdint>

namespace compat {

// Above every normally scheduled thread, well below the kernel's own real-time threads and an audio server's.
constexpr int kTimingThreadPriority = 10;

// From now on the calling thread runs first in, first out at real-time `priority`, where the system allows
// it (as root, or with a real-time limit raised for the user): woken, it takes its processor from any normal
// thread at once instead of waiting for a turn. Elsewhere it keeps its normal scheduling, silently; true
// when granted. Threads it starts later are normal ones. Such a thread never spins without a bound: it
// would keep every normal thread of its processor off.
bool RunAsTimingThread(int priority = kTimingThreadPriority);

// Names the calling thread (at most 15 bytes) where the system shows thread names (/proc, debuggers).
void NameThisThread(const char* name);

// Sleeps while `word` holds `value`, until `deadline` (CLOCK_MONOTONIC) when not null; false once the deadline
// has passed. It may return early for no reason: the caller looks at the word again.
bool SleepWhileWordIs(std::atomic<uint32_t>& word, uint32_t value, const timespec* deadline);
// Wakes every thread sleeping on `word`; takes no lock and never waits.
void WakeWordSleepers(std::atomic<uint32_t>& word);

}  // namespace compat
