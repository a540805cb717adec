#pragma once
// Idle timers that wait for work. An editor's tick at a steady 60 Hz costs a core's percent and a hundred
// wake-ups a second while nothing changes; these timers fire at their pace only while there is something
// to show: for a second after user input, after a request for a tick, and otherwise at the latest after
// their rest.
#include "compat/toolbox/CarbonEvents.h"

namespace compat {

// Installs a loop timer that first fires after `fireDelay`, then every `pace` for a second after the last
// user input, and otherwise every `rest` unless a tick is requested. Removed with RemoveEventLoopTimer.
OSStatus InstallWorkWaitingTimer(EventTimerInterval fireDelay, EventTimerInterval pace, EventTimerInterval rest,
                                 EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);

// Any thread, the audio thread too (no lock, no allocation): the work-waiting timers fire once more, at once
// when their pace has passed since they last fired, else when it has.
void RequestIdleTick();

// Any thread: the loop takes it as user input at its next turn (input that another copy of this layer saw).
void NoteUserActivitySoon();

// A plug-in's copy of this layer has no loop of its own while its host's loop drives it through idle calls:
// its requests for a tick and the input it sees go on to the host's loop through these (either runs on any
// thread, and neither may lock or allocate). Nulls end it.
void SetIdleRelay(void (*requestTick)(), void (*userActivity)());

}  // namespace compat
