#pragma once
// What the controls' benchmarks share: the generated bundle opened as the editor opens it, and the
// measurement of a redraw against a memcpy of the same pixels in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "framework/LumBundle.h"
#include "framework/ResourceManager.h"

inline void OpenBundle() {
  ResourceManager::Initialize();
  const std::string dir = ZEMRA_BUNDLE_DIR;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(dir.c_str()),
                                                         CFIndex(dir.size()), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  LumMacSetBundle(bundle);
  CFRelease(bundle);
  CFRelease(url);
  FontManager::Initialize();
}

// Runs `prepare(round)` untimed, then `redraw(round)` and a memcpy of `bytes` after it, per iteration; the
// counters give the memcpy's time and the redraw's time as a multiple of it ("x_memcpy").
template <class Prepare, class Redraw>
void MeasureAgainstMemcpy(benchmark::State& state, size_t bytes, Prepare prepare, Redraw redraw) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  using Clock = std::chrono::steady_clock;
  double redrawSeconds = 0, copySeconds = 0;
  int round = 0;
  for (auto _ : state) {
    prepare(++round);
    const auto t0 = Clock::now();
    redraw(round);
    const auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    redrawSeconds += seconds;
    copySeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(seconds);
  }
  state.counters["memcpy_us"] = copySeconds * 1e6 / double(state.iterations());
  state.counters["x_memcpy"] = redrawSeconds / copySeconds;
}

template <class Redraw>
void MeasureAgainstMemcpy(benchmark::State& state, size_t bytes, Redraw redraw) {
  MeasureAgainstMemcpy(state, bytes, [](int) {}, redraw);
}
