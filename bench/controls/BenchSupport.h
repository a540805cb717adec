#pragma once
// What the controls' benchmarks share: the generated bundle opened as the editor opens it, and the
// measurement of a redraw against a memcpy of the same pixels in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "bench/Ratio.h"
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

// The redraw's time as a multiple of a memcpy of `bytes` ("x_memcpy"); `prepare(round)` runs untimed first.
template <class Prepare, class Redraw>
void MeasureAgainstMemcpy(benchmark::State& state, size_t bytes, Prepare prepare, Redraw redraw) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  MeasureAgainst(state, "x_memcpy", prepare, redraw, [&] {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
  });
}

template <class Redraw>
void MeasureAgainstMemcpy(benchmark::State& state, size_t bytes, Redraw redraw) {
  MeasureAgainstMemcpy(state, bytes, [](int) {}, redraw);
}
