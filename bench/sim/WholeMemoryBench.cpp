// The simulated instrument's whole memory read through the virtual MIDI system with no rate limit, against
// a memcpy of the same record bytes. Both report process CPU time, so the MIDI threads count too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "model/RemoteSynthImpl.h"
#include "sim/RawHost.h"
#include "sim/SimInstrument.h"

namespace {

using namespace Q52230::SysEx;

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Rig {
  zemra::sim::SimInstrument sim;
  bool registered = sim.Register();
  zemra::sim::RawHost host{sim.Source(), sim.Destination()};
  std::vector<Message> requests = zemra::sim::WholeMemoryRequests(0);
  std::vector<uint8_t> body;

  // One receive-all: every request answered, every dump body unpacked; returns the record bytes.
  size_t ReadAll() {
    size_t total = 0;
    for (const Message& request : requests) {
      std::vector<uint8_t> reply = host.Exchange(request.ToVector(), 600000000);
      RxMessage m = ClassifyFromInstrument(reply.data(), reply.size(), 0);
      if (m.type != RxType::kDump && m.type != RxType::kCurDump) continue;
      size_t packed = reply.size() - m.headSize - 1;
      body.resize(UnpackedSize(packed));
      total += Unpack7(reply.data() + m.headSize, packed, body.data(), body.size());
    }
    return total;
  }
};

Rig& TheRig() {
  static Rig* rig = new Rig;
  return *rig;
}

size_t RecordBytes() {
  static size_t bytes = TheRig().ReadAll();
  return bytes;
}

void ReportPerMegabyte(benchmark::State& state, size_t bytes, double cpu) {
  state.SetBytesProcessed(int64_t(bytes) * state.iterations());
  state.counters["cpu_ms_per_MB"] = cpu * 1000.0 / (double(bytes) * double(state.iterations()) / 1e6);
  state.counters["record_bytes"] = double(bytes);
}

void BM_WholeMemoryThroughVirtualMIDI(benchmark::State& state) {
  Rig& rig = TheRig();
  size_t bytes = RecordBytes();
  double cpu = CpuSeconds();
  for (auto _ : state) benchmark::DoNotOptimize(rig.ReadAll());
  ReportPerMegabyte(state, bytes, CpuSeconds() - cpu);
}
BENCHMARK(BM_WholeMemoryThroughVirtualMIDI)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_MemcpyBaseline(benchmark::State& state) {
  size_t bytes = RecordBytes();
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  double cpu = CpuSeconds();
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  ReportPerMegabyte(state, bytes, CpuSeconds() - cpu);
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();


// The same memory received by the synth model's receive-all over the link. Its own waits (200 ms, then
// 100 ms after each of 18 requests, 50 ms between the two kit banks) are counted apart, so that
// "beyond_waits_ms" is what the wire and the editor cost.
void BM_ReceiveAllThroughTheModel(benchmark::State& state) {
  setenv("XDG_CONFIG_HOME", "/tmp", 0);
  static auto* model = [] {
    TheRig();
    auto* m = new Q52230::CRemoteSynthImpl(nullptr);
    m->Connect(false, false);
    return m;
  }();
  constexpr double kWaitsMs = 200 + 18 * 100 + 50;
  double cpu = CpuSeconds();
  double beyond = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int step = 0;
    if (model->HandleReceiveAll("Receiving...", &step, false) < 0) state.SkipWithError("receive-all failed");
    beyond += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - kWaitsMs;
  }
  ReportPerMegabyte(state, RecordBytes(), CpuSeconds() - cpu);
  state.counters["beyond_waits_ms"] = beyond / double(state.iterations());
}
BENCHMARK(BM_ReceiveAllThroughTheModel)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
