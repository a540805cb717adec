#pragma once
// Debug output. The framework's messages (LumDebugPrintf) and the model's (TRACE) are silent in the
// product: they print only while g_enabletrace is nonzero, or go to a sink a test installs.
// Formats are always literals of our code; outside text is passed as an argument to "%s".
#include <cstdarg>

extern int g_enabletrace;

// Writes the text and a line end to the standard output.
void LumDebugStr(const char* text);
void LumDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TRACEV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Receives every formatted LumDebugPrintf message while set (null removes it); for tests.
using LumDebugSink = void (*)(const char* message);
void LumSetDebugSink(LumDebugSink sink);
