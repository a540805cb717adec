#pragma once
// Debug messages of the parameter model: they go to TRACE, and to a hook when one is installed
// (tests install one to see the messages; the product never does).
namespace Q52230 {

using ModelTraceHook = void (*)(const char* text);

// Installs the hook (null: silent); returns the previous one.
ModelTraceHook SetModelTraceHook(ModelTraceHook hook);

void ModelTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Q52230
