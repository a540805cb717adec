/*
 * Turns the shared microsecond clock into whole milliseconds, rounding down.
 */
#include "platform/MidiUtils.h"

#include "compat/Clock.h"

namespace MidiUtils {
uint64_t getCurrentTime() { return compat::NowMicros() / 1000u; }
}  // namespace MidiUtils
