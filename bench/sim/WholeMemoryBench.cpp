// The simulated instrument's whole memory read through the virtual MIDI system with no rate limit, against
// a memcpy of the same record bytes. Both report process CPU time, so the MIDI threads count too.
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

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

}  // namespace
