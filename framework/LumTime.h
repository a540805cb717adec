#pragma once
#include <cstdint>

// Milliseconds of the monotonic clock (compat/Clock.h) in 32 bits: whole milliseconds first, so it wraps
// about every 49.7 days; callers only compare a reading with an earlier one.
uint32_t LumGetSystemTimeMs();
