// effGetChunk of the whole state once the plug-in has settled: the start has received the instrument's
// whole memory (the simulated instrument's, every bank filled) and nothing changes any more. Three calls a
// second apart; the built plug-in against the one ZEMRA_BASELINE_PLUGIN names, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tools/VstHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// The connection's last word to the instrument (its local control) is in the instrument's log.
bool Connected(const std::string& log) {
  std::ifstream in(log);
  int seen = 0;
  for (std::string line; std::getline(in, line);) seen += line.find(" b0 7a 00") != std::string::npos;
  return seen >= 2;
}

// The three calls' times in ms, sorted; empty when the plug-in did not load or connect.
std::vector<double> TimeChunks(const std::string& plugin, size_t* chunkSize) {
  static int loads = 0;
  const testsupport::TempFolder folder("zemra-chunk-bench");
  const std::string& dir = folder.path;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, dir.c_str(), 1);
  setenv("ZEMRA_SIMULATOR", "1", 1);
  setenv("ZEMRA_SIMULATOR_RATE", "1000000", 1);
  const std::string log = dir + "/instrument-" + std::to_string(++loads) + ".log";
  setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
  VstHost host;
  host.SetProduct("Plain Host", 1);
  if (!host.Load(plugin)) return {};
  const auto until = Clock::now() + std::chrono::minutes(2);
  while (!Connected(log) && Clock::now() < until) usleep(50000);
  if (!Connected(log)) return {};
  std::vector<double> ms;
  for (int i = 0; i < 3; ++i) {
    sleep(1);
    const auto t0 = Clock::now();
    *chunkSize = host.GetChunk(false).size();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  host.Close();
  std::sort(ms.begin(), ms.end());
  return ms;
}

void Report(benchmark::State& state, const std::string& prefix, const std::vector<double>& ms) {
  state.counters[prefix + "get_chunk_ms_min"] = ms[0];
  state.counters[prefix + "get_chunk_ms_median"] = ms[1];
  state.counters[prefix + "get_chunk_ms_max"] = ms[2];
}

void BM_GetChunkOfTheWholeState(benchmark::State& state) {
  const char* baseline = std::getenv("ZEMRA_BASELINE_PLUGIN");
  size_t size = 0;
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    ours = TimeChunks(ZEMRA_PLUGIN_SO, &size);
    if (baseline && *baseline) theirs = TimeChunks(baseline, &size);
  }
  if (ours.empty()) return state.SkipWithError("the plug-in did not load or connect");
  state.counters["chunk_bytes"] = double(size);
  Report(state, "", ours);
  if (!theirs.empty()) Report(state, "baseline_", theirs);
}
BENCHMARK(BM_GetChunkOfTheWholeState)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
