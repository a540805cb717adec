// A saved session reopened, as a host does it: the plug-in loaded and its saved state given at once, against
// the simulated instrument with its link limited (the whole memory in seconds, as at its cable's rate in
// minutes):
// - reopen to restored: from the load until the instrument holds the saved state (the connection's last
//   word to it, its local control, is out and the host reads the saved value of knob 1 back, as its display:
//   the value a host set reads back as set until applied, and as the model quantized it after);
// - the longest call of a host's GUI thread meanwhile (the restore's effSetChunk, then parameters and a chunk
//   now and then, 100 times a second);
// - the same longest call during a first start-up, which receives the instrument's whole memory.
// The built plug-in against another build of it that ZEMRA_BASELINE_PLUGIN names (an older one, say), in the
// same run; three reopens each, the minimum, median and maximum reported.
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

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

const std::string& Folder() {
  return testsupport::ProcessTempFolder("zemra-restore-bench");
}

int CountInLog(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

// Each load names a log of its own: the plug-in keeps one open while its name stays.
std::string Load(VstHost& host, const std::string& plugin) {
  static int loads = 0;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, Folder().c_str(), 1);
  setenv("ZEMRA_SIMULATOR", "1", 1);
  setenv("ZEMRA_SIMULATOR_RATE", "1000000", 1);
  const std::string log = Folder() + "/instrument-" + std::to_string(++loads) + ".log";
  setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
  host.SetProduct("Plain Host", 1);
  return host.Load(plugin) ? log : std::string();
}

struct Reopen {
  double restoredMs = -1;
  double longestCallMs = 0;
  // While the session was first made: a start-up that received everything.
  double receiveAllLongestCallMs = 0;
};

// Runs a GUI thread's calls until `done` holds or two minutes have passed; the longest call.
template <class Done>
double DriveGui(VstHost& host, Done done) {
  double longest = 0;
  const auto until = Clock::now() + std::chrono::minutes(2);
  for (int turn = 0; !done() && Clock::now() < until; ++turn) {
    auto timed = [&](auto call) {
      const auto t0 = Clock::now();
      call();
      longest = std::max(longest, Ms(Clock::now() - t0));
    };
    timed([&] { host.GetParameter(turn % 16); });
    timed([&] { host.Dispatch(effCanBeAutomated, turn % 16); });
    timed([&] { host.ParameterDisplay(turn % 16); });
    if (turn % 10 == 0) timed([&] { host.GetChunk(false); });
    usleep(10000);
  }
  return longest;
}

// The session as saved: knob 1 at 0.80 (shown as 102); the longest call while its start-up received everything.
std::string SavedSession(const std::string& plugin, std::string* knob, double* longestCallMs) {
  VstHost host;
  const std::string log = Load(host, plugin);
  if (log.empty()) return {};
  *longestCallMs = DriveGui(host, [&] { return CountInLog(log, " b0 7a 00") >= 2; });
  host.SetParameter(0, 0.80f);
  DriveGui(host, [&] { return host.ParameterDisplay(0) == "102"; });
  *knob = host.ParameterDisplay(0);
  std::string chunk = host.GetChunk(false);
  host.Close();
  return chunk;
}

Reopen ReopenSession(const std::string& plugin, const std::string& chunk, const std::string& knob) {
  VstHost host;
  Reopen r;
  const auto t0 = Clock::now();
  const std::string log = Load(host, plugin);
  if (log.empty()) return r;
  const auto given = Clock::now();
  host.SetChunk(chunk.data(), int32_t(chunk.size()), false);
  const double setChunkMs = Ms(Clock::now() - given);
  bool restored = false;
  r.longestCallMs = DriveGui(host, [&] {
    restored = CountInLog(log, " b0 7a 00") >= 2 && host.ParameterDisplay(0) == knob;
    return restored;
  });
  r.longestCallMs = std::max(r.longestCallMs, setChunkMs);
  if (restored) r.restoredMs = Ms(Clock::now() - t0);
  host.Close();
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Report(benchmark::State& state, const std::string& prefix, const std::vector<Reopen>& runs) {
  std::vector<double> restored, longest, receiving;
  for (const Reopen& r : runs)
    restored.push_back(r.restoredMs), longest.push_back(r.longestCallMs), receiving.push_back(r.receiveAllLongestCallMs);
  state.counters[prefix + "restored_ms_min"] = *std::min_element(restored.begin(), restored.end());
  state.counters[prefix + "restored_ms_median"] = Median(restored);
  state.counters[prefix + "restored_ms_max"] = *std::max_element(restored.begin(), restored.end());
  state.counters[prefix + "longest_call_ms_min"] = *std::min_element(longest.begin(), longest.end());
  state.counters[prefix + "longest_call_ms_median"] = Median(longest);
  state.counters[prefix + "longest_call_ms_max"] = *std::max_element(longest.begin(), longest.end());
  state.counters[prefix + "receive_all_longest_call_ms_min"] = *std::min_element(receiving.begin(), receiving.end());
  state.counters[prefix + "receive_all_longest_call_ms_median"] = Median(receiving);
  state.counters[prefix + "receive_all_longest_call_ms_max"] = *std::max_element(receiving.begin(), receiving.end());
}

void BM_ReopenASavedSession(benchmark::State& state) {
  const char* baseline = std::getenv("ZEMRA_BASELINE_PLUGIN");
  std::vector<Reopen> ours, theirs;
  for (auto _ : state) {
    std::string knob, unused;
    for (int i = 0; i < 3; ++i) {
      double receiving = 0;
      const std::string chunk = SavedSession(ZEMRA_PLUGIN_SO, &knob, &receiving);
      if (chunk.empty()) {
        state.SkipWithError("the plug-in did not load");
        return;
      }
      ours.push_back(ReopenSession(ZEMRA_PLUGIN_SO, chunk, knob));
      ours.back().receiveAllLongestCallMs = receiving;
      if (!baseline || !*baseline) continue;
      SavedSession(baseline, &unused, &receiving);
      theirs.push_back(ReopenSession(baseline, chunk, knob));
      theirs.back().receiveAllLongestCallMs = receiving;
    }
  }
  for (const Reopen& r : ours)
    if (r.restoredMs < 0) state.SkipWithError("a reopen never held the saved state");
  Report(state, "", ours);
  if (theirs.empty()) return;
  Report(state, "baseline_", theirs);
  auto ratio = [&](double Reopen::*field) {
    std::vector<double> a, b;
    for (const Reopen& r : ours) a.push_back(r.*field);
    for (const Reopen& r : theirs) b.push_back(r.*field);
    return Median(a) / Median(b);
  };
  state.counters["restored_ratio_median"] = ratio(&Reopen::restoredMs);
  state.counters["longest_call_ratio_median"] = ratio(&Reopen::longestCallMs);
  state.counters["receive_all_longest_call_ratio_median"] = ratio(&Reopen::receiveAllLongestCallMs);
}
BENCHMARK(BM_ReopenASavedSession)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
