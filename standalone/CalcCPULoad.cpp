#include "standalone/CalcCPULoad.h"

#include <array>
#include <atomic>

#include "compat/Clock.h"
#include "compat/audio/AudioHardware.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/window/WindowToolbox.h"
#include "standalone/Alerts.h"

namespace {

// Large enough for 192 kHz at 32 frames (6000 cycles a second, a ring of 200): no allocation ever.
constexpr size_t kMaxRing = 256;
std::array<std::atomic<uint64_t>, kMaxRing> gBuffer{};
std::atomic<size_t> gBufferSize{0};
std::atomic<uint64_t> gBufferCounter{0};
std::atomic<uint64_t> gPrev{0};
std::atomic<double> gK{0};
std::atomic<bool> gIsProcessing{false};
std::atomic<bool> gUseAutoStop{false};
std::atomic<int> gStopCPUUsage{100};
EventLoopTimerRef gTimer = nullptr;
CalcCPULoadEngine gEngine{nullptr, nullptr};

void TimerProc(EventLoopTimerRef, void*) {
  CalcCPULoad_IdleTimerProc();
}

// The check runs only while auto stop is on and a device is measured: otherwise the timer would wake the
// process ten times a second for nothing.
void UpdateTimer() {
  const bool wanted = gUseAutoStop && gBufferSize > 0;
  if (wanted && !gTimer) {
    InstallEventLoopTimer(GetCurrentEventLoop(), 0.1, 0.1, &TimerProc, nullptr, &gTimer);
  } else if (!wanted && gTimer) {
    RemoveEventLoopTimer(gTimer);
    gTimer = nullptr;
  }
}

}  // namespace

void CalcCPULoad_SetEngine(const CalcCPULoadEngine& engine) {
  gEngine = engine;
}

void CalcCPULoad_SetSampleRateAndBufferFrameSize(Float64 rate, UInt32 frames) {
  const double cycles = frames ? rate / frames : 0;
  size_t size = size_t(cycles / 30);
  size = size < 1 ? 1 : (size > kMaxRing ? kMaxRing : size);
  gK = cycles / AudioGetHostClockFrequency();
  for (auto& slot : gBuffer) slot = 0;
  gBufferCounter = 0;
  gBufferSize = size;
  UpdateTimer();
}

void CalcCPULoad_BeginProcess() {
  gPrev.store(AudioGetCurrentHostTime(), std::memory_order_relaxed);
}

void CalcCPULoad_EndProcess() {
  const size_t size = gBufferSize.load(std::memory_order_relaxed);
  if (!size) return;
  const uint64_t n = gBufferCounter.load(std::memory_order_relaxed);
  gBuffer[n % size].store(AudioGetCurrentHostTime() - gPrev.load(std::memory_order_relaxed), std::memory_order_relaxed);
  gBufferCounter.store(n + 1, std::memory_order_release);
}

void CalcCPULoad_SetIsProcessing(bool processing) {
  gBufferCounter = 0;
  gIsProcessing = processing;
}

bool CalcCPULoad_GetIsProcessing() {
  return gIsProcessing;
}

bool CalcCPULoad_GetCPULoad(Float32& load) {
  load = 0;
  const size_t size = gBufferSize.load();
  if (!gIsProcessing || !size || gBufferCounter.load(std::memory_order_acquire) < size) return false;
  double sum = 0;
  for (size_t i = 0; i < size; ++i) sum += double(gBuffer[i].load(std::memory_order_relaxed));
  load = Float32(sum / double(size) * gK.load());
  return true;
}

void CalcCPULoad_SetAutoStop(bool on, int percent) {
  gUseAutoStop = on;
  gStopCPUUsage = percent;
  UpdateTimer();
}

void CalcCPULoad_IdleTimerProc() {
  Float32 load = 0;
  CalcCPULoad_GetCPULoad(load);
  if (!gUseAutoStop || int(100.0 * double(load) + 0.5) < gStopCPUUsage) return;
  try {
    InternalAudioStop();
  } catch (const std::exception&) {
    // The stop failed: the next tick tries again while the load stays high.
  }
}

void InternalAudioStop() {
  if (!gEngine.stopGraph || !gEngine.deviceStartTime) return;
  // A start costs more than a steady cycle: the first second after it never stops audio.
  if (compat::NowMicros() - gEngine.deviceStartTime() < 1000000) return;
  if (!gEngine.stopGraph()) return;
  EnableMenuCommand(nullptr, MakeOSType("PLAY"));
  DisableMenuCommand(nullptr, MakeOSType("STOP"));
  ShowNoteAlert(CFSTR("Device was auto stoped."));
}
