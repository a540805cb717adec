// The plug-in's start and its audio block.
// - Start: from VSTPluginMain to the editor's open returning (effOpen, effEditOpen on a headless handle),
//   the built shared object against the tests' small framework plug-in doing the same steps.
// - Block: processEvents with 64 MIDI events and processReplacing of 512 frames, connected to the
//   simulated instrument, against the real-time budget of 512 frames at 48 kHz and an empty block.
// Peak resident memory of the process is reported as a counter (MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sim/SimInstrument.h"
#include "tests/support/TempFolder.h"
#include "tools/VstHost.h"

namespace {

double PeakResidentMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void PrivateFolders() {
  const std::string& dir = testsupport::ProcessTempFolder("zemra-bench-plugin");
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

void StartToEditorOpen(benchmark::State& state, const char* path) {
  PrivateFolders();
  for (auto _ : state) {
    VstHost host;
    int token = 0;
    if (!host.Load(path) || !host.OpenEditor(&token)) {
      state.SkipWithError(host.Error().empty() ? "the editor did not open" : host.Error().c_str());
      return;
    }
    state.PauseTiming();
    host.Close();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = PeakResidentMB();
}

#ifdef ZEMRA_EDITOR_PLUGIN
void BM_StartBaseline_SmallPlugIn(benchmark::State& state) { StartToEditorOpen(state, ZEMRA_EDITOR_PLUGIN); }
BENCHMARK(BM_StartBaseline_SmallPlugIn)->Unit(benchmark::kMillisecond)->Iterations(5);
#endif
void BM_Start_ZemraPlugIn(benchmark::State& state) { StartToEditorOpen(state, ZEMRA_PLUGIN_SO); }

// One host with the plug-in connected to the simulated instrument, shared by the block benchmarks.
VstHost* ConnectedHost() {
  static VstHost* host = [] {
    PrivateFolders();
    setenv("ZEMRA_SIMULATOR", "1", 1);
    auto* h = new VstHost;
    h->SetSampleRate(48000);
    if (!h->Load(ZEMRA_PLUGIN_SO)) return h;
    // The plug-in connects on its own thread; a minute is far more than the receive takes.
    for (int i = 0; i < 30000 && h->ProgramNameIndexed(0).rfind("InitProgram", 0) != 0; ++i) usleep(2000);
    return h;
  }();
  return host;
}

void Block(benchmark::State& state, int events) {
  VstHost* host = ConnectedHost();
  if (!host->Effect()) {
    state.SkipWithError("the plug-in did not start");
    return;
  }
  std::vector<VstHost::MidiEvent> midi;
  for (int i = 0; i < events; ++i)
    midi.push_back({.deltaFrames = i * 8, .flags = 0, .bytes = {uint8_t(i % 2 ? 0x80 : 0x90), uint8_t(60 + i / 2 % 12), 90}});
  for (auto _ : state) host->Process(512, midi);
  // 512 frames at 48 kHz.
  state.counters["budget_us"] = 512.0 / 48000.0 * 1e6;
  state.counters["peak_MB"] = PeakResidentMB();
}

void BM_BlockBaseline_NoEvents(benchmark::State& state) { Block(state, 0); }
void BM_Block_64Events(benchmark::State& state) { Block(state, 64); }

}  // namespace

BENCHMARK(BM_Start_ZemraPlugIn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BlockBaseline_NoEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Block_64Events)->Unit(benchmark::kMicrosecond);
