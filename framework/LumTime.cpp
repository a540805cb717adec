#include "framework/LumTime.h"

#include "compat/Clock.h"

// Whole milliseconds first: truncating the microseconds to 32 bits would wrap every 71 minutes.
uint32_t LumGetSystemTimeMs() { return uint32_t(compat::NowMicros() / 1000u); }
