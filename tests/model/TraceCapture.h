#pragma once
// Collects the parameter model's debug messages for the duration of a test.
#include <string>

#include "model/ModelTrace.h"

class TraceCapture {
 public:
  TraceCapture() { previous = Q52230::SetModelTraceHook(&Append); Text().clear(); }
  ~TraceCapture() { Q52230::SetModelTraceHook(previous); }
  static std::string& Text() {
    static thread_local std::string text;
    return text;
  }

 private:
  static void Append(const char* line) { Text() += line; }
  Q52230::ModelTraceHook previous;
};
