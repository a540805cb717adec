/*
 * Formats debug text to stdout; TRACE wraps its arguments for TRACEV.
 */
#include "framework/Trace.h"

#include <cstdio>

int g_enabletrace = 0;

void TRACE(const char* format, ...) {
  va_list args;
  va_start(args, format);
  TRACEV(format, args);
  va_end(args);
}

void TRACEV(const char* format, va_list args) {
  // Printing uses up args, so a caller may not read it again.
  if (g_enabletrace) std::vprintf(format, args);
}
