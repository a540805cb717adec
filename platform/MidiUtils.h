#pragma once
#include <cstdint>

namespace MidiUtils {
// Milliseconds on the process's monotonic (scaled) clock.
uint64_t getCurrentTime();

// Debug output of the MIDI code, printed only while `traceEnabled` is nonzero. The format is always ours.
extern int traceEnabled;
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
}  // namespace MidiUtils
