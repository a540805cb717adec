#include "compat/Clock.h"
#include "remote/IRemoteMIDI.h"

// The loader's target runs no event loop: a link's pause between messages is a plain sleep on the scaled clock.
void Q52230::IRemoteMIDI::Pause(unsigned int ms) { compat::SleepMicros(uint64_t(ms) * 1000); }
