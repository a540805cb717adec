#pragma once
// A plug-in's own message thread: hosts on Linux give a plug-in no event loop, so the plug-in runs its
// copy of the platform loop (timers, posted events, its windows and modal loops) on a thread of its own,
// one per process, started with the first instance and ended with the last. The host's calls hand their
// work to it as jobs. Where no such thread runs (the plug-in's code linked into a program that runs the
// loop itself), jobs run inline on the caller.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zemra::message_thread {

// How the system lists the thread (/proc/<pid>/task/<tid>/comm).
inline constexpr const char* kThreadName = "zemra-messages";

// A job that only the loop's top level may run waits while a modal loop (a transfer's progress window)
// runs on the thread: what it tears down or reloads may be on the stack below.
enum class When { AnyDepth, TopLevel };

// Starts the thread for the first user; false when it cannot start. Every Acquire that succeeded takes
// one Release, never on the thread itself; the last one ends the thread and joins it.
bool Acquire();
void Release();
// Runs on the thread as it ends, after the last Release: ends what the plug-in started for the process
// (devices, connections, their threads), so that nothing of it outlives its last instance. Set before Acquire.
void SetEndHook(void (*hook)());
bool Running();
bool IsCurrent();

// Runs `job` on the thread and returns when it has run; inline on the thread itself or when none runs.
void Call(const std::function<void()>& job, When when = When::AnyDepth);
// Queues `job` for the thread and returns at once; inline when none runs. Jobs run in the order queued,
// except that any-depth jobs pass top-level ones while a modal loop runs.
void Post(std::function<void()> job, When when = When::TopLevel);

// On the thread: rests for `ms` (scaled time), or until `done` holds, as a loop that runs only the jobs a
// modal loop may run (a host's calls, as inside a transfer); timers, input and everything else wait for the
// loop outside, so nothing they would send to the instrument lands within the rest. False, at once,
// anywhere else: the caller sleeps instead.
bool RestServingCalls(uint32_t ms, const std::function<bool()>& done);
// Any thread: a rest running on the thread looks at its `done` again at once.
void WakeRest();

// Told, on the thread, of each Call's job that its caller waited for through more than the thread's own work:
// the plain sleeps (scaled time asked, compat::SleepUntilMicros) the thread took between the job's queuing and
// its start, and whether a modal loop held it back. What a test can see of a wait whatever the machine's load.
void SetCallWaitObserver(void (*observer)(uint64_t sleptMicros, bool heldBack));

// Tests: the jobs queued and not yet taken, so a test can tell that a host's call is in the queue.
size_t JobsQueuedForTests();

}  // namespace zemra::message_thread
