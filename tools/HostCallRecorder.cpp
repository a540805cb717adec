// A shared object a host loads in place of the plug-in: it loads the plug-in named by ZEMRA_RECORD_PLUGIN
// and writes each call the host makes that changes or reads the sound (chunks, programs, values, open and
// close) to ZEMRA_RECORD_LOG, one line each, in the order the host made them. It is how the orders real
// hosts reopen a session in were recorded, so that the tests replay what hosts do. To record one, put it in
// a bundle folder of its own under the plug-in's file name and point the host's search path there
// (tests/vsthost/ardour/ardour-session.sh takes that path in place of the plug-in's).
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "framework/VstInterface.h"

namespace {

std::mutex gLock;
AEffectDispatcherProc gDispatcher = nullptr;
AEffectSetParameterProc gSetParameter = nullptr;
AEffectGetParameterProc gGetParameter = nullptr;
bool gLogReads = false;  // ZEMRA_RECORD_READS=1: also each getParameter (a host's save reads them)

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  const char* path = std::getenv("ZEMRA_RECORD_LOG");
  if (!path) return;
  std::lock_guard<std::mutex> hold(gLock);
  FILE* out = std::fopen(path, "a");
  if (!out) return;
  std::fprintf(out, "%ld ", long(syscall(SYS_gettid)));
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fputc('\n', out);
  std::fclose(out);
}

const char* Named(int32_t opcode) {
  switch (opcode) {
    case effOpen: return "effOpen";
    case effClose: return "effClose";
    case effSetProgram: return "effSetProgram";
    case effGetProgram: return "effGetProgram";
    case effGetChunk: return "effGetChunk";
    case effSetChunk: return "effSetChunk";
    case effEditOpen: return "effEditOpen";
    case effEditClose: return "effEditClose";
    case effMainsChanged: return "effMainsChanged";
    case effBeginSetProgram: return "effBeginSetProgram";
    case effEndSetProgram: return "effEndSetProgram";
    case effBeginLoadBank: return "effBeginLoadBank";
    case effBeginLoadProgram: return "effBeginLoadProgram";
    case effSetSampleRate: return "effSetSampleRate";
    case effSetBlockSize: return "effSetBlockSize";
    case effGetVstVersion: return "effGetVstVersion";
    case effStartProcess: return "effStartProcess";
    case effStopProcess: return "effStopProcess";
    case effCanDo: return "effCanDo";
    default: return nullptr;
  }
}

// Calls that ask for names, sizes and idle time: many, and none changes or reads the sound.
bool Quiet(int32_t opcode) {
  switch (opcode) {
    case effGetProgramName: case effGetParamLabel: case effGetParamDisplay: case effGetParamName:
    case effEditGetRect: case effEditIdle: case effProcessEvents: case effCanBeAutomated:
    case effGetProgramNameIndexed: case effGetParameterProperties: case effIdle:
      return true;
    default:
      return false;
  }
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  const intptr_t result = gDispatcher(effect, opcode, index, value, ptr, opt);
  if (opcode == effCanDo && ptr)
    Log("effCanDo \"%s\" -> %ld", static_cast<const char*>(ptr), long(result));
  else if (const char* name = Named(opcode))
    Log("%s index %d value %ld opt %g -> %ld", name, int(index), long(value), double(opt), long(result));
  else if (!Quiet(opcode))
    Log("opcode %d index %d value %ld -> %ld", int(opcode), int(index), long(value), long(result));
  return result;
}

void SetParameter(AEffect* effect, int32_t index, float value) {
  Log("setParameter %d %.6f", int(index), double(value));
  gSetParameter(effect, index, value);
}

float GetParameter(AEffect* effect, int32_t index) {
  const float value = gGetParameter(effect, index);
  if (gLogReads) Log("getParameter %d -> %.6f", int(index), double(value));
  return value;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  const char* path = std::getenv("ZEMRA_RECORD_PLUGIN");
  void* library = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  auto* entry = library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain")) : nullptr;
  AEffect* effect = entry ? entry(audioMaster) : nullptr;
  Log("VSTPluginMain -> %s", effect ? "effect" : "null");
  if (!effect) return nullptr;
  gDispatcher = effect->dispatcher;
  gSetParameter = effect->setParameter;
  effect->dispatcher = &Dispatch;
  effect->setParameter = &SetParameter;
  gGetParameter = effect->getParameter;
  gLogReads = std::getenv("ZEMRA_RECORD_READS") != nullptr;
  effect->getParameter = &GetParameter;
  return effect;
}
