// The host's side of the plug-in's start, against the simulated instrument:
// - open to connected: from the entry point until the instrument hears the connection's last word (its
//   local control, controller 122), with no editor;
// - the host GUI thread's longest call meanwhile (the start's receive-all runs all that time): the host
//   asks for parameters and program names every 1/60 s, as a host's GUI refreshes them.
// The plug-in's own message thread (the built shared object, no idle calls) against the idle-driven path it
// replaces (the same code linked into this process, where no message thread runs and the loop runs only
// inside the host's effIdle calls, sent every 1/60 s), in the same run.
// And a host's close while the start's transfers run: stopping them, against waiting for their end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/Q52230Vst.h"
#include "sim/SimInstrument.h"
#include "tests/support/TempFolder.h"
#include "tools/VstHost.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StartFigures {
  double openToConnectedMs = 0;
  double longestCallMs = 0;
  bool connected = false;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Drives one start as a GUI thread does, 60 turns a second, until `connected`; `idle` sends effIdle on each turn.
template <class Connected>
StartFigures DriveStart(VstHost& host, bool idle, Connected connected) {
  StartFigures f;
  const auto start = Clock::now();
  for (int turn = 0; turn < 60 * 120; ++turn) {
    auto timed = [&](auto call) {
      const auto t0 = Clock::now();
      call();
      f.longestCallMs = std::max(f.longestCallMs, Ms(Clock::now() - t0));
    };
    if (idle) timed([&] { host.EffectIdle(); });
    timed([&] { host.GetParameter(turn % 16); });
    timed([&] { host.ProgramNameIndexed(turn % 128); });
    if (connected()) {
      f.connected = true;
      break;
    }
    usleep(1000000 / 60);
  }
  f.openToConnectedMs = Ms(Clock::now() - start);
  return f;
}

std::string Folder() {
  return testsupport::ProcessTempFolder("zemra-bench-host");
}

void UseOwnFolders() {
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, Folder().c_str(), 1);
}

int CountInLog(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

// Loads the built plug-in against its own simulated instrument, which tells what it hears only through its
// log; the log's path, empty when the plug-in did not load. The plug-in keeps a log open while its name
// stays: each start names a new one.
std::string LoadWithSimulator(VstHost& host) {
  static int starts = 0;
  UseOwnFolders();
  setenv("ZEMRA_SIMULATOR", "1", 1);
  const std::string log = Folder() + "/instrument-" + std::to_string(++starts) + ".log";
  setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
  host.SetProduct("Plain Host", 1);
  const bool loaded = host.Load(ZEMRA_PLUGIN_SO);
  unsetenv("ZEMRA_SIMULATOR");
  return loaded ? log : std::string();
}

StartFigures ThreadedStart() {
  VstHost host;
  const auto t0 = Clock::now();
  const std::string log = LoadWithSimulator(host);
  if (log.empty()) return {};
  StartFigures f = DriveStart(host, false, [&] { return CountInLog(log, " b0 7a ") > 0; });
  f.openToConnectedMs = Ms(Clock::now() - t0);  // the entry point's own time too
  return f;
}

StartFigures IdleDrivenStart() {
  UseOwnFolders();
  zemra::sim::SimInstrument sim;
  if (!sim.Register()) return {};
  std::atomic<bool> heard{false};
  sim.SetMessageObserver([&](const std::vector<uint8_t>& m) {
    if (m.size() >= 2 && (m[0] & 0xF0) == 0xB0 && m[1] == 0x7A) heard = true;
  });
  VstHost host;
  host.SetProduct("Plain Host", 1);
  const auto t0 = Clock::now();
  if (!host.Start(&ZemraEditorCreateEffectInstance)) return {};
  StartFigures f = DriveStart(host, true, [&] { return heard.load(); });
  f.openToConnectedMs = Ms(Clock::now() - t0);
  host.Close();
  sim.SetMessageObserver(nullptr);
  return f;
}

void BM_HostStart_ThreadVersusIdleDriven(benchmark::State& state) {
  StartFigures threaded, idleDriven;
  for (auto _ : state) {
    threaded = ThreadedStart();
    idleDriven = IdleDrivenStart();
  }
  if (!threaded.connected || !idleDriven.connected) {
    state.SkipWithError("a start did not connect");
    return;
  }
  state.counters["open_to_connected_ms"] = threaded.openToConnectedMs;
  state.counters["open_to_connected_idle_ms"] = idleDriven.openToConnectedMs;
  state.counters["open_to_connected_ratio"] = threaded.openToConnectedMs / idleDriven.openToConnectedMs;
  state.counters["longest_gui_call_ms"] = threaded.longestCallMs;
  state.counters["longest_gui_call_idle_ms"] = idleDriven.longestCallMs;
  state.counters["longest_gui_call_ratio"] = threaded.longestCallMs / idleDriven.longestCallMs;
}

// The connection turns the instrument's local control off, receives all of its memory, then turns it off
// again. From the first to the end of the host's effClose: `stop` closes at once, which stops the receive;
// otherwise the host waits for the receive's end first, as the close itself waited before it stopped the
// transfer. In milliseconds; negative on failure.
double CloseDuringReceive(bool stop) {
  VstHost host;
  const std::string log = LoadWithSimulator(host);
  if (log.empty()) return -1;
  auto waitFor = [](auto pred) {
    for (int i = 0; i < 60 * 300 && !pred(); ++i) usleep(1000000 / 60);
    return pred();
  };
  if (!waitFor([&] { return CountInLog(log, " b0 7a 00") >= 1; })) return -1;
  const auto t0 = Clock::now();
  if (!stop && !waitFor([&] { return CountInLog(log, " b0 7a 00") >= 2; })) return -1;
  host.Close();
  const double ms = Ms(Clock::now() - t0);
  return stop && CountInLog(log, " b0 7a 00") != 1 ? -1 : ms;
}

void BM_HostCloseDuringReceive_StopVersusWait(benchmark::State& state) {
  double stopMs = -1, waitMs = -1;
  for (auto _ : state) {
    stopMs = CloseDuringReceive(true);
    waitMs = CloseDuringReceive(false);
  }
  if (stopMs < 0 || waitMs <= 0) {
    state.SkipWithError("a start did not reach its receive, or a stop did not stop it");
    return;
  }
  state.counters["close_stop_ms"] = stopMs;
  state.counters["close_wait_ms"] = waitMs;
  state.counters["close_ratio"] = stopMs / waitMs;
}

}  // namespace

BENCHMARK(BM_HostStart_ThreadVersusIdleDriven)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HostCloseDuringReceive_StopVersusWait)->Unit(benchmark::kMillisecond)->Iterations(1);
