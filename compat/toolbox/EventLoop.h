#pragma once
// Event-loop services beyond the toolbox calls: the main-thread identity, the end of idle time, and the
// test pump.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace compat {

// The thread that runs the event loop: the first thread that ran it or installed a handler or timer.
bool IsEventLoopThread();
// Makes the calling thread the loop's thread from now on: a plug-in's own message thread, which starts
// anew after the last instance ended the one before.
void ClaimEventLoopThread();
// The loop's thread ends (a message thread after the last instance): the next thread to run the loop or install
// a handler or timer becomes the loop's, as a host's thread that runs a later instance in its own loop does.
void LeaveEventLoopThread();
// Loop thread: how many loops run on it now (0 outside any; above 1 inside a modal loop or a pump).
size_t EventLoopDepth();

// User input (mouse or keys) ends the idle time of idle timers. Called by the input backends.
void NoteUserActivity();

// Runs the loop (timers, posted events, platform input) until `done` holds or `maxLoopMs` of process time
// (scaled in tests) have passed; true when `done` held. `done` is checked after each event or timer.
bool PumpEventsUntil(const std::function<bool()>& done, uint32_t maxLoopMs);
// A pump that handles only the posted events of one class and kind (no timers, input or other events, which
// keep their order for the loop outside) until `done` holds or `maxLoopMs` of process time have passed; true
// when `done` held. `done` is checked after each event and whenever the loop is woken.
bool PumpEventsOfKindUntil(uint32_t eventClass, uint32_t kind, const std::function<bool()>& done, uint32_t maxLoopMs);
// Runs the loop for `loopMs` of process time.
void PumpEventsFor(uint32_t loopMs);
// Handles what is due now (platform input, timers, posted events) without waiting; nothing when a loop
// runs already. A plug-in's copy of the platform layer has no loop of its own: its host's idle calls
// drive it through this.
void PumpPendingEvents();
// Fires the timers that are due now and returns the process time until the next one is (UINT64_MAX: none).
// A wait for the mouse while a control tracks it runs them, as the platform's tracking does.
uint64_t FireDueTimers();
// Any thread: how many timer calls the loop has made in this process, so a test can tell a loop that fires
// nothing while nothing changes from one that looks for work.
uint64_t TimersFired();

}  // namespace compat
