/*
 * Formats a debug message and passes the same text to TRACE and to the installed hook, whose
 * pointer is swapped and read atomically.
 */
#include "model/ModelTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "framework/Trace.h"

namespace Q52230 {

namespace {
std::atomic<ModelTraceHook> traceHook{nullptr};
}

ModelTraceHook SetModelTraceHook(ModelTraceHook hook) { return traceHook.exchange(hook); }

void ModelTrace(const char* format, ...) {
  ModelTraceHook hook = traceHook.load();
  if (!hook && g_enabletrace == 0) return;
  // Text beyond 511 characters is cut off.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  TRACE("%s", text);
  if (hook) hook(text);
}

}  // namespace Q52230
