#pragma once
// Scheduling for the few threads that keep a MIDI link's time.

namespace compat {

// Above every normally scheduled thread, well below the kernel's own real-time threads and an audio server's.
constexpr int kTimingThreadPriority = 10;

// From now on the calling thread runs first in, first out at real-time `priority`, where the system allows
// it (as root, or with a real-time limit raised for the user): woken, it takes its processor from any normal
// thread at once instead of waiting for a turn. Elsewhere it keeps its normal scheduling, silently; true
// when granted. Threads it starts later are normal ones. Such a thread never spins without a bound: it
// would keep every normal thread of its processor off.
bool RunAsTimingThread(int priority = kTimingThreadPriority);

}  // namespace compat
