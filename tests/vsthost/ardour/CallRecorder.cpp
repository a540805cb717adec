// A stand-in plug-in that records the calls a host makes: it loads the real plug-in named by
// ZEMRA_RECORDED_PLUGIN, hands the host an effect record of its own that passes every call on, and writes
// each call but the idle, audio and read-only ones to ZEMRA_HOST_CALL_LOG, one a line, with the thread that
// made it ("t1" the first seen). Audio blocks and MIDI events are counted, a run of them written as one
// line when another call comes. How a host reopens a session is read from there (tests/plugin/HostOrders.h).
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/VstInterface.h"

namespace {

struct Wrapped {
  AEffect outer;  // first: the host's pointer is this record's
  AEffect* inner = nullptr;
  audioMasterCallback master = nullptr;
};

std::mutex lock;
FILE* logFile = nullptr;
std::vector<std::thread::id> threads;
std::vector<Wrapped*> effects;
audioMasterCallback pendingMaster = nullptr;  // the host's, while the real entry point runs
long blocks = 0, events = 0;

int ThreadNumber() {
  const std::thread::id me = std::this_thread::get_id();
  for (size_t i = 0; i < threads.size(); ++i)
    if (threads[i] == me) return int(i) + 1;
  threads.push_back(me);
  return int(threads.size());
}

// Under `lock`.
void FlushAudio() {
  if (!logFile || (blocks == 0 && events == 0)) return;
  std::fprintf(logFile, "audio blocks %ld events %ld\n", blocks, events);
  blocks = events = 0;
}

__attribute__((format(printf, 1, 2))) void Log(const char* format, ...) {
  std::lock_guard<std::mutex> hold(lock);
  if (!logFile) return;
  FlushAudio();
  std::fprintf(logFile, "t%d ", ThreadNumber());
  va_list args;
  va_start(args, format);
  std::vfprintf(logFile, format, args);
  va_end(args);
  std::fputc('\n', logFile);
  std::fflush(logFile);
}

Wrapped* Of(AEffect* outer) {
  return reinterpret_cast<Wrapped*>(outer);
}

bool Quiet(int32_t opcode) {
  switch (opcode) {
    case effIdle:
    case effEditIdle:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effGetProgramName:
    case effGetProgramNameIndexed:
    case effGetParameterProperties:
    case effEditGetRect:
    case effCanBeAutomated:
      return true;
    default:
      return false;
  }
}

intptr_t Dispatch(AEffect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  Wrapped* w = Of(e);
  if (opcode == effProcessEvents) {
    std::lock_guard<std::mutex> hold(lock);
    events += ptr ? *static_cast<int32_t*>(ptr) : 0;
  } else if (opcode == effSetChunk) {
    Log("effSetChunk %s %ld bytes", index ? "preset" : "bank", long(value));
  } else if (opcode == effCanDo) {
    Log("effCanDo %s", ptr ? static_cast<const char*>(ptr) : "(null)");
  } else if (!Quiet(opcode)) {
    Log("dispatcher %d index %d value %ld opt %g", opcode, index, long(value), double(opt));
  }
  const intptr_t result = w->inner->dispatcher(w->inner, opcode, index, value, ptr, opt);
  if (opcode == effGetChunk) Log("effGetChunk %s answered %ld bytes", index ? "preset" : "bank", long(result));
  if (opcode == effSetChunk) Log("effSetChunk answered %ld", long(result));
  // The plug-in may change what it declares; the host reads the outer record.
  const void* user = w->outer.user;
  w->outer.numPrograms = w->inner->numPrograms;
  w->outer.numParams = w->inner->numParams;
  w->outer.numInputs = w->inner->numInputs;
  w->outer.numOutputs = w->inner->numOutputs;
  w->outer.flags = w->inner->flags;
  w->outer.initialDelay = w->inner->initialDelay;
  w->outer.user = const_cast<void*>(user);
  if (opcode == effClose) {
    std::lock_guard<std::mutex> hold(lock);
    std::erase(effects, w);
    delete w;
  }
  return result;
}

void SetParameter(AEffect* e, int32_t index, float value) {
  Log("setParameter %d %.6f", index, double(value));
  Of(e)->inner->setParameter(Of(e)->inner, index, value);
}

float GetParameter(AEffect* e, int32_t index) {
  return Of(e)->inner->getParameter(Of(e)->inner, index);
}

void Replacing(AEffect* e, float** in, float** out, int32_t frames) {
  {
    std::lock_guard<std::mutex> hold(lock);
    ++blocks;
  }
  Of(e)->inner->processReplacing(Of(e)->inner, in, out, frames);
}

void Accumulating(AEffect* e, float** in, float** out, int32_t frames) {
  Of(e)->inner->process(Of(e)->inner, in, out, frames);
}

// The plug-in calls its host with its own record: the host knows the outer one.
intptr_t Master(AEffect* inner, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  audioMasterCallback master = nullptr;
  AEffect* outer = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock);
    master = pendingMaster;
    for (Wrapped* w : effects)
      if (w->inner == inner) {
        outer = &w->outer;
        master = w->master;
      }
  }
  return master ? master(outer, opcode, index, value, ptr, opt) : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback master) {
  const char* path = std::getenv("ZEMRA_RECORDED_PLUGIN");
  const char* logPath = std::getenv("ZEMRA_HOST_CALL_LOG");
  if (!path) return nullptr;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!logFile && logPath) logFile = std::fopen(logPath, "a");
    pendingMaster = master;
  }
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain")) : nullptr;
  Log("VSTPluginMain");
  AEffect* inner = entry ? entry(&Master) : nullptr;
  if (!inner) return nullptr;
  auto* w = new Wrapped;
  w->outer = *inner;
  w->inner = inner;
  w->master = master;
  w->outer.dispatcher = &Dispatch;
  w->outer.setParameter = &SetParameter;
  w->outer.getParameter = &GetParameter;
  w->outer.process = inner->process ? &Accumulating : nullptr;
  w->outer.processReplacing = inner->processReplacing ? &Replacing : nullptr;
  w->outer.processDoubleReplacing = nullptr;
  w->outer.flags &= ~effFlagsCanDoubleReplacing;
  w->outer.user = nullptr;
  std::lock_guard<std::mutex> hold(lock);
  effects.push_back(w);
  pendingMaster = nullptr;
  return &w->outer;
}
