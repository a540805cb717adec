#include "framework/LumTime.h"

#include "compat/Clock.h"

uint32_t LumGetSystemTimeMs() { return uint32_t(compat::NowMicros()) / 1000u; }
