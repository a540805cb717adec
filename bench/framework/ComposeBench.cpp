// Composing a full 807 x 600 window from ten translucent layers, against a plain memcpy of the same bytes
// measured in the same run. The counter "x_memcpy" is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/Ratio.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"

namespace {

constexpr int kWidth = 807;
constexpr int kHeight = 600;
constexpr int kLayers = 10;

std::unique_ptr<CLumBmp> RandomLayer(std::mt19937& rng) {
  auto bmp = std::make_unique<CLumBmp>();
  bmp->Create(kWidth, kHeight);
  auto* base = static_cast<uint8_t*>(bmp->LockPixels());
  for (int y = 0; y < kHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(bmp->GetRowBytes()));
    for (int x = 0; x < kWidth; ++x) row[x] = rng();
  }
  bmp->UnlockPixels();
  return bmp;
}

void BM_ComposeTenLayers(benchmark::State& state) {
  std::mt19937 rng(1);
  std::vector<std::unique_ptr<CLumBmp>> layers;
  for (int i = 0; i < kLayers; ++i) layers.push_back(RandomLayer(rng));
  CLumOffscreenContext window(kWidth, kHeight);
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  std::vector<uint8_t> from(bytes * kLayers, 1), to(bytes * kLayers);
  MeasureAgainst(
      state, "x_memcpy",
      [&](int) {
        for (auto& layer : layers) window.CopyBmp(0, 0, kWidth, kHeight, layer.get(), 0, 0);
      },
      [&] {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
      });
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes) * kLayers);
}
BENCHMARK(BM_ComposeTenLayers)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
