#pragma once
#include <cstdint>

// Milliseconds: the low 32 bits of the monotonic microsecond clock, divided by 1000. Wraps about every
// 71.6 minutes; callers only compare a reading with an earlier one.
uint32_t LumGetSystemTimeMs();
