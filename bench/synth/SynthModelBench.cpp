// The synth model built with every section that exists, and OnApplyAll over its whole image, against
// a memcpy of the image's bytes in the same run. The resident memory the model adds is a counter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "synth/RemoteSynthImpl.h"
#include "tests/support/Resident.h"
#include "tests/support/TempFolder.h"

using namespace Q52230;

namespace {

// Preferences of the benchmark's own, so that the user's options play no part.
void OwnPreferences() {
  static bool done = false;
  if (done) return;
  setenv("XDG_CONFIG_HOME", testsupport::ProcessTempFolder("zemra-bench-synth").c_str(), 1);
  done = true;
}

double ResidentMB() { return double(testsupport::ResidentKB()) / 1024.0; }

void BM_ConstructModel(benchmark::State& state) {
  OwnPreferences();
  // The first model's growth: later ones reuse the memory the earlier ones gave back.
  static double added = -1;
  for (auto _ : state) {
    const double before = ResidentMB();
    auto model = std::make_unique<CRemoteSynthImpl>(nullptr);
    benchmark::DoNotOptimize(model->GetRawChunkPtr());
    if (added < 0) added = ResidentMB() - before;
  }
  state.counters["resident_MB"] = added;
}
BENCHMARK(BM_ConstructModel)->Unit(benchmark::kMillisecond);

void BM_OnApplyAll(benchmark::State& state) {
  OwnPreferences();
  CRemoteSynthImpl model(nullptr);
  for (auto _ : state) model.OnApplyAll();
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE_REMOTESYNTH);
}
BENCHMARK(BM_OnApplyAll)->Unit(benchmark::kMicrosecond);

void BM_MemcpyImage(benchmark::State& state) {
  std::vector<uint8_t> from(SIZE_REMOTESYNTH, 1), to(SIZE_REMOTESYNTH);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), SIZE_REMOTESYNTH);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * SIZE_REMOTESYNTH);
}
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMicrosecond);

}  // namespace
