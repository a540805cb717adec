// 7-bit packing and unpacking of a large dump body against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "remote/SysExPack.h"

using namespace Q52230::SysEx;

namespace {

// Times a plain copy, a pack and an unpack over one shared pseudo-random body. The body is built
// on first use, and each benchmark sets up its buffers before its loop, so neither generation nor
// allocation counts in the rates.
constexpr size_t kBodySize = 4795102;

const std::vector<uint8_t>& Body() {
  static const std::vector<uint8_t> body = [] {
    std::vector<uint8_t> b(kBodySize);
    // The fixed seed gives the same bytes on every run, so results stay comparable.
    std::mt19937 rng(1);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }();
  return body;
}

// Every figure counts body bytes, so the three rates compare directly.
void BM_Memcpy(benchmark::State& state) {
  const auto& body = Body();
  std::vector<uint8_t> dst(body.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), body.data(), body.size());
    // Nothing reads dst, so without these two barriers the compiler could drop the copy.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

void BM_Pack(benchmark::State& state) {
  const auto& body = Body();
  // Sized once up front, so the loop reuses one output buffer.
  std::vector<uint8_t> wire(PackedSize(body.size()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Pack7(body.data(), body.size(), wire.data(), wire.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

void BM_Unpack(benchmark::State& state) {
  const auto& body = Body();
  // Packed once outside the loop, so that only unpacking is timed.
  const std::vector<uint8_t> wire = Pack7(body.data(), body.size());
  std::vector<uint8_t> out(body.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(Unpack7(wire.data(), wire.size(), out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unpack)->Unit(benchmark::kMicrosecond);

}  // namespace
