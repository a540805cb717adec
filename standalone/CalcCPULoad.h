#pragma once
// How much of each audio IO cycle the rendering takes, averaged over about 1/30 second, and the auto stop
// that stops audio when the load reaches a chosen percentage. The IO thread feeds the measurements; the
// 0.1-second timer (running while auto stop is on) and the plug-in read them from other threads, so every
// field is atomic. The setters run on the main thread.
#include <cstdint>

#include "compat/audio/CoreAudioTypes.h"

void CalcCPULoad_SetSampleRateAndBufferFrameSize(Float64 rate, UInt32 frames);
void CalcCPULoad_BeginProcess();
void CalcCPULoad_EndProcess();
void CalcCPULoad_SetIsProcessing(bool processing);
bool CalcCPULoad_GetIsProcessing();
// False (and load 0) until a whole ring of cycles of the current run was measured; 1.0 is a whole cycle.
bool CalcCPULoad_GetCPULoad(Float32& load);
void CalcCPULoad_SetAutoStop(bool on, int percent);
// The timer's body: stops audio when auto stop is on and the load has reached its percentage.
void CalcCPULoad_IdleTimerProc();
void InternalAudioStop();

// What the meter needs of the audio engine: stop audio (returning whether it played) and the clock time
// in microseconds when audio was last started. Set by the engine when it starts.
struct CalcCPULoadEngine {
  bool (*stopGraph)();
  uint64_t (*deviceStartTime)();
};
void CalcCPULoad_SetEngine(const CalcCPULoadEngine& engine);
