#pragma once
// The debug print of the model and MIDI code: silent while g_enabletrace is 0, as it always is in the
// plug-in. Formats are literals of our code; outside text goes in as an argument to "%s".
#include <cstdarg>

extern int g_enabletrace;

void TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TRACEV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
