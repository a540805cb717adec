/*
 * Formats debug messages and passes them to an installed sink or to the standard output, governed
 * by one global switch and one sink pointer.
 */
#include "framework/LumDebug.h"

#include <cstdio>

int g_enabletrace = 0;

namespace {
LumDebugSink g_sink = nullptr;
}

void LumDebugStr(const char* text) {
  std::fputs(text ? text : "", stdout);
  std::fputc('\n', stdout);
}

void LumDebugPrintf(const char* format, ...) {
  if (!g_sink && !g_enabletrace) return;
  // vsnprintf cuts a longer message at 1023 characters and still ends it with a zero.
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (g_sink) {
    g_sink(message);
  } else {
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
  }
}

void TRACE(const char* format, ...) {
  va_list args;
  va_start(args, format);
  TRACEV(format, args);
  va_end(args);
}

void TRACEV(const char* format, va_list args) {
  if (!g_enabletrace) return;
  std::vprintf(format, args);
}

void LumSetDebugSink(LumDebugSink sink) { g_sink = sink; }
