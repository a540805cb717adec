// The simulated instrument's whole memory read through the virtual MIDI system with no rate limit, against
// a memcpy of the same record bytes. Both report process CPU time, so the MIDI threads count too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "sim/RawHost.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"

namespace {

using namespace Q52230::SysEx;

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Rig {
  zemra::sim::SimInstrument sim;
  bool registered = sim.Register();
  // Open only for the raw reads: while the model runs it would hear (and keep) every dump the model asks for.
  std::unique_ptr<zemra::sim::RawHost> host;
  std::vector<Message> requests = zemra::sim::WholeMemoryRequests(0);
  std::vector<uint8_t> body;
  // Requests the link sends as receive sessions with the progress window shown, each after its sender's
  // 5 ms pause: all but the three current-state requests, and a song's control request only when the
  // song's timbres came.
  unsigned windowSessions = 0;

  // One receive-all: every request answered, every dump body unpacked; returns the record bytes.
  size_t ReadAll() {
    if (!host) host = std::make_unique<zemra::sim::RawHost>(sim.Source(), sim.Destination());
    size_t total = 0;
    windowSessions = 0;
    bool songRefused = false;
    for (const Message& request : requests) {
      std::vector<uint8_t> reply = host->Exchange(request.ToVector(), 600000000);
      RxMessage m = ClassifyFromInstrument(reply.data(), reply.size(), 0);
      if (m.type == RxType::kDump) ++windowSessions;
      if (m.type != RxType::kDump && m.type != RxType::kCurDump) {
        // A song the instrument does not hold: the link asks for its timbres, but not for its control data.
        if (!songRefused) ++windowSessions;
        songRefused = !songRefused;
        continue;
      }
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
// 100 ms after each of its 18 requests) are counted apart, and so are the link's 5 ms pauses before each
// receive session: "beyond_waits_ms" is what the wire and the editor cost, "per_raw_read" that time over
// the best of a few raw reads of the same memory measured just before.
void BM_ReceiveAllThroughTheModel(benchmark::State& state) {
  setenv("XDG_CONFIG_HOME", "/tmp", 0);
  Rig& rig = TheRig();
  const size_t bytes = RecordBytes();
  double rawMs = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    rig.ReadAll();
    rawMs = std::min(rawMs, MillisSince(start));
  }
  const double linkPausesMs = 5.0 * rig.windowSessions;
  rig.host.reset();
  static auto* model = [] {
    auto* m = new Q52230::CRemoteSynthImpl(nullptr);
    m->Connect(false, false);
    if (std::getenv("ZEMRA_BENCH_STAGES")) {
      // Each stage's time to the terminal, its 100 ms wait included.
      m->SetProgressListener([](const char* stage, unsigned, unsigned) {
        static auto last = std::chrono::steady_clock::now();
        static std::string previous = "start";
        std::fprintf(stderr, "%-20s %8.1f ms\n", previous.c_str(), MillisSince(last));
        last = std::chrono::steady_clock::now();
        previous = stage;
      });
    }
    return m;
  }();
  constexpr double kWaitsMs = 200 + 18 * 100;
  double cpu = CpuSeconds();
  double beyond = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int step = 0;
    if (model->HandleReceiveAll("Receiving...", &step, false) < 0) state.SkipWithError("receive-all failed");
    beyond += MillisSince(start) - kWaitsMs - linkPausesMs;
  }
  ReportPerMegabyte(state, bytes, CpuSeconds() - cpu);
  beyond /= double(state.iterations());
  state.counters["beyond_waits_ms"] = beyond;
  state.counters["link_pauses_ms"] = linkPausesMs;
  state.counters["raw_read_ms"] = rawMs;
  state.counters["per_raw_read"] = beyond / rawMs;
}
BENCHMARK(BM_ReceiveAllThroughTheModel)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

}  // namespace
