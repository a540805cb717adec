#pragma once
#include <cstdint>

namespace MidiUtils {
// Milliseconds on the process's monotonic (scaled) clock.
uint64_t getCurrentTime();
}  // namespace MidiUtils
