#include "platform/MidiUtils.h"

#include <cstdarg>
#include <cstdio>

#include "compat/Clock.h"

namespace MidiUtils {

int traceEnabled = 0;

uint64_t getCurrentTime() { return compat::NowMicros() / 1000u; }

void Trace(const char* format, ...) {
  if (!traceEnabled) return;
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
}

}  // namespace MidiUtils
