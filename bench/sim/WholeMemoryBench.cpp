// The simulated instrument's whole memory read through the virtual MIDI system with no rate limit, against
// a memcpy of the same record bytes. Both report process CPU time, so the MIDI threads count too.
#include <benchmark/benchmark.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/Thread.h"
#include "sim/RawHost.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/support/Resident.h"
#include "tests/support/TempFolder.h"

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

  // One receive-all: every request answered, every dump body unpacked; returns the record bytes. Paced, it
  // asks what the link asks, with the link's 5 ms rest before each request but the current-state ones,
  // counted from the end of the answer before and ended on time as the link ends it.
  size_t ReadAll(bool paced = false) {
    if (!host) host = std::make_unique<zemra::sim::RawHost>(sim.Source(), sim.Destination());
    size_t total = 0;
    windowSessions = 0;
    bool songRefused = false;
    uint64_t answered = compat::NowMicros();
    for (const Message& request : requests) {
      const std::vector<uint8_t> bytes = request.ToVector();
      if (paced && songRefused && IsSongControlRequest(bytes)) {
        songRefused = false;
        continue;
      }
      if (paced && !IsCurrentStateRequest(bytes)) compat::SleepUntilMicros(answered + 5000);
      std::vector<uint8_t> reply = host->Exchange(bytes, 600000000);
      answered = compat::NowMicros();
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

  static bool IsCurrentStateRequest(const std::vector<uint8_t>& bytes) {
    const RxMessage m = ClassifyToInstrument(bytes.data(), bytes.size(), 0);
    return m.type == RxType::kCurDumpRequest;
  }
  static bool IsSongControlRequest(const std::vector<uint8_t>& bytes) {
    const RxMessage m = ClassifyToInstrument(bytes.data(), bytes.size(), 0);
    return m.type == RxType::kDumpRequest && m.kind == kDumpSongControl;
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

// What the simulated instrument costs a process that opens the plug-in with it: making and varying its memory
// as it is switched on (the parameter tables it shares with the editor are built before the measure).
// Its resident memory is the growth of the process's while one is on.
void BM_SimulatedInstrumentSwitchesOn(benchmark::State& state) {
  auto residentMB = [] { return double(testsupport::ResidentKB()) / 1024.0; };
  double heldMB = 0;
  {
    auto first = std::make_unique<zemra::sim::SimInstrument>(zemra::sim::SimInstrument::Options{});
    const double before = residentMB();
    auto second = std::make_unique<zemra::sim::SimInstrument>(zemra::sim::SimInstrument::Options{});
    heldMB = residentMB() - before;
  }
  for (auto _ : state) {
    zemra::sim::SimInstrument sim(zemra::sim::SimInstrument::Options{});
    benchmark::DoNotOptimize(&sim);
  }
  state.counters["resident_MB"] = heldMB;
}
BENCHMARK(BM_SimulatedInstrumentSwitchesOn)->Unit(benchmark::kMillisecond)->Iterations(4);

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

// What the machine alone adds to `sleeps` pauses of 5 ms to an absolute deadline, on a thread of its own:
// with a margin of 0 each ends as late as the kernel wakes a sleeping thread (timer slack 1 ns); with the
// link's margin on a thread that keeps time as the link's sender does, only where the machine takes the
// processor away while the thread spins.
double WakeLatenessMs(unsigned sleeps, uint64_t marginMicros, double* cpuMs = nullptr, unsigned* overMs = nullptr) {
  double lateMs = 0;
  std::thread([&] {
    timespec cpu0, cpu1;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    if (marginMicros) compat::RunAsTimingThread();
    compat::SetPreciseSleeps(marginMicros);
    if (marginMicros == 0) prctl(PR_SET_TIMERSLACK, 1UL);
    for (unsigned i = 0; i < sleeps; ++i) {
      const uint64_t at = compat::NowMicros() + 5000;
      compat::SleepUntilMicros(at);
      const double late = double(compat::NowMicros() - at) / 1e3;
      lateMs += late;
      if (overMs && late > 1.0) ++*overMs;
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    if (cpuMs) *cpuMs = double(cpu1.tv_sec - cpu0.tv_sec) * 1e3 + double(cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
  }).join();
  return lateMs;
}

double ThreadSwitches() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_nvcsw + usage.ru_nivcsw);
}

double LoadAverage() {
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  return load;
}

// `name`_min, _median and _max of `values`.
void ReportSpread(benchmark::State& state, const std::string& name, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  state.counters[name + "_median"] = values[values.size() / 2];
  state.counters[name + "_max"] = values.back();
}

// A raw read of the whole memory, back to back.
double RawReadMs(Rig& rig) {
  const auto start = std::chrono::steady_clock::now();
  rig.ReadAll();
  return MillisSince(start);
}

// A raw read at the link's pace, without its rests, on a thread that keeps time as the link's sender does.
double PacedReadMs(Rig& rig) {
  double ms = 0;
  std::thread([&] {
    compat::RunAsTimingThread();
    compat::SetPreciseSleeps(compat::kPreciseSleepMarginMicros);
    const auto start = std::chrono::steady_clock::now();
    rig.ReadAll(true);
    ms = MillisSince(start) - 5.0 * rig.windowSessions;
  }).join();
  return ms;
}

// The same memory received by the synth model's receive-all over the link. Its own waits (200 ms, then
// 100 ms after each of its 18 requests) are counted apart, and so are the link's 5 ms pauses before each
// receive session: "beyond_waits_ms" is what the wire and the editor cost. The machine's speed drifts by a
// third between runs and within one, so each receive-all is compared with reads of the same memory around
// it: a raw read at the link's pace ("paced_raw_read_ms", its rests counted apart) and one back to back
// before it (and before the model connects and receives once untimed), and one back to back after it. "per_raw_read" is beyond_waits over the faster of those
// two raw reads, "per_paced_raw_read" over the paced read (what the editor adds over the same exchanges at
// the same pace), "paced_per_raw_read" the paced read over the raw read (what the pauses alone cost: each
// exchange after a rest starts on an idle processor); each as min, median and max over the receive-alls.
// The pauses whose end the next request waits for (the link's pauses, the waits before the three
// current-state requests and the last wait) end late by what the machine adds, measured once before on as
// many sleeps: "wake_floor_ms" for sleeps that wake, "spin_floor_ms" for sleeps ended as the link ends them
// ("spin_stalls_over_1ms" counts those more than 1 ms late; "spin_cpu_ms" is what they cost the
// processor). "cpu_ms" and "thread_switches" are per receive-all; "load_average" is the machine's at the
// start.
void BM_ReceiveAllThroughTheModel(benchmark::State& state) {
  setenv("XDG_CONFIG_HOME", testsupport::ProcessTempFolder("zemra-bench-sim").c_str(), 0);
  Rig& rig = TheRig();
  const size_t bytes = RecordBytes();
  state.counters["load_average"] = LoadAverage();
  const double rawSwitches = ThreadSwitches();
  RawReadMs(rig);
  state.counters["raw_read_thread_switches"] = ThreadSwitches() - rawSwitches;
  PacedReadMs(rig);
  const double linkPausesMs = 5.0 * rig.windowSessions;
  state.counters["wake_floor_ms"] = WakeLatenessMs(rig.windowSessions + 4, 0);
  double spinCpuMs = 0;
  unsigned spinStalls = 0;
  state.counters["spin_floor_ms"] =
      WakeLatenessMs(rig.windowSessions + 4, compat::kPreciseSleepMarginMicros, &spinCpuMs, &spinStalls);
  state.counters["spin_cpu_ms"] = spinCpuMs;
  state.counters["spin_stalls_over_1ms"] = spinStalls;
  static auto* model = [] {
    auto* m = new Q52230::CRemoteSynthImpl(nullptr);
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
  double cpu = 0, switches = 0;
  std::vector<double> beyond, raw, paced, perRaw, perPaced, pacedPerRaw;
  for (auto _ : state) {
    state.PauseTiming();
    // A connected model hears, and unpacks, every answer the raw reads ask for: it is disconnected
    // meanwhile. Its first receive-all after connecting fills buffers fresh from the system, so the one
    // timed is the second.
    model->Disconnect();
    paced.push_back(PacedReadMs(rig));
    const double rawBefore = RawReadMs(rig);
    rig.host.reset();
    int step = 0;
    if (!model->Connect(false, false) || model->HandleReceiveAll("Receiving...", &step, false) < 0)
      state.SkipWithError("no receive-all");
    const double cpu0 = CpuSeconds(), switches0 = ThreadSwitches();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (model->HandleReceiveAll("Receiving...", &step, false) < 0) state.SkipWithError("receive-all failed");
    beyond.push_back(MillisSince(start) - kWaitsMs - linkPausesMs);
    state.PauseTiming();
    cpu += CpuSeconds() - cpu0;
    switches += ThreadSwitches() - switches0;
    model->Disconnect();
    raw.push_back(std::min(rawBefore, RawReadMs(rig)));
    state.ResumeTiming();
    perRaw.push_back(beyond.back() / raw.back());
    perPaced.push_back(beyond.back() / paced.back());
    pacedPerRaw.push_back(paced.back() / raw.back());
  }
  const double iterations = double(state.iterations());
  state.counters["cpu_ms"] = cpu * 1000.0 / iterations;
  state.counters["thread_switches"] = switches / iterations;
  ReportPerMegabyte(state, bytes, cpu);
  ReportSpread(state, "per_raw_read", perRaw);
  ReportSpread(state, "per_paced_raw_read", perPaced);
  ReportSpread(state, "paced_per_raw_read", pacedPerRaw);
  ReportSpread(state, "beyond_waits_ms", beyond);
  ReportSpread(state, "raw_read_ms", raw);
  ReportSpread(state, "paced_raw_read_ms", paced);
  state.counters["link_pauses_ms"] = linkPausesMs;
}
BENCHMARK(BM_ReceiveAllThroughTheModel)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(9);

}  // namespace
