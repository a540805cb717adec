// What opening the plug-in costs a host, against another build of it measured in the same run
// (ZEMRA_BASELINE_PLUGIN=<shared object>, e.g. main's): from VSTPluginMain through effOpen and the connection
// to the simulated instrument to effEditOpen returning, and the same without the editor. Each open runs in a
// process of its own, so its peak resident memory is its own; ours and the baseline's alternate per round.
// Reported: wall and CPU time (ms) and peak memory (MB), min/median/max over the rounds, and the ratios of
// the medians to the baseline's. The tests' small framework plug-in's same steps (load, open, editor; it has
// no instrument to connect to) are measured the same way, as the floor an editor on the framework pays.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/VstHost.h"

namespace {

struct OpenCost {
  double wallMs = 0, cpuMs = 0, peakMB = 0;
  int ok = 0;
};

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
         (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

// In the child: the open, timed; the process ends without tearing the plug-in down.
OpenCost OpenHere(const char* path, bool editor, bool connects) {
  char dir[] = "/tmp/zemra-open-XXXXXX";
  if (!mkdtemp(dir)) return {};
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(var, dir, 1);
  setenv("ZEMRA_SIMULATOR", "1", 1);
  OpenCost cost;
  const double cpu0 = ProcessCpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  auto* host = new VstHost;  // left running: its teardown is not part of the open
  host->SetSampleRate(48000);
  if (!host->Load(path)) return cost;
  // The plug-in connects on a thread of its own; its first program is named once the memory came in.
  bool connected = !connects;
  for (int i = 0; i < 30000 && !connected; ++i) {
    if (!(connected = host->ProgramNameIndexed(0).rfind("InitProgram", 0) == 0)) usleep(1000);
  }
  int token = 0;
  if (!connected || (editor && !host->OpenEditor(&token))) return cost;
  cost.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  cost.cpuMs = ProcessCpuMs() - cpu0;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  cost.peakMB = double(u.ru_maxrss) / 1024.0;
  cost.ok = 1;
  return cost;
}

OpenCost OpenInChild(const char* path, bool editor, bool connects) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const OpenCost cost = OpenHere(path, editor, connects);
    const ssize_t n = write(fds[1], &cost, sizeof cost);
    _exit(n == ssize_t(sizeof cost) ? 0 : 1);
  }
  close(fds[1]);
  OpenCost cost;
  if (pid < 0 || read(fds[0], &cost, sizeof cost) != ssize_t(sizeof cost)) cost = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return cost;
}

struct Spread {
  double min, median, max;
};
Spread SpreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2], v.back()};
}

// Opens `path` once a round in a child process; with a baseline plug-in, that too, alternating.
void OpenCostOf(benchmark::State& state, const char* label, const char* path, const char* baseline, bool editor,
                bool connects) {
  std::vector<double> wall, cpu, peak, baseWall, baseCpu, basePeak;
  for (auto _ : state) {
    const OpenCost ours = OpenInChild(path, editor, connects);
    if (!ours.ok) {
      state.SkipWithError("the plug-in did not open");
      return;
    }
    state.SetIterationTime(ours.wallMs * 1e-3);
    wall.push_back(ours.wallMs);
    cpu.push_back(ours.cpuMs);
    peak.push_back(ours.peakMB);
    if (!baseline) continue;
    const OpenCost base = OpenInChild(baseline, editor, connects);
    if (!base.ok) {
      state.SkipWithError("the baseline plug-in did not open");
      return;
    }
    baseWall.push_back(base.wallMs);
    baseCpu.push_back(base.cpuMs);
    basePeak.push_back(base.peakMB);
  }
  const struct {
    const char* name;
    const std::vector<double>& ours;
    const std::vector<double>& base;
  } figures[] = {{"wall_ms", wall, baseWall}, {"cpu_ms", cpu, baseCpu}, {"peak_MB", peak, basePeak}};
  for (const auto& f : figures) {
    const Spread o = SpreadOf(f.ours);
    state.counters[f.name] = o.median;
    std::printf("%-14s %-8s min/median/max %.1f / %.1f / %.1f", label, f.name, o.min, o.median, o.max);
    if (!f.base.empty()) {
      const Spread b = SpreadOf(f.base);
      state.counters[std::string("base_") + f.name] = b.median;
      state.counters[std::string(f.name) + "_ratio"] = o.median / b.median;
      std::printf("   baseline %.1f / %.1f / %.1f   ratio %.2f", b.min, b.median, b.max, o.median / b.median);
    }
    std::printf("\n");
  }
}

void BM_OpenCost_WithEditor(benchmark::State& state) {
  OpenCostOf(state, "with editor", ZEMRA_PLUGIN_SO, std::getenv("ZEMRA_BASELINE_PLUGIN"), true, true);
}
void BM_OpenCost_WithoutEditor(benchmark::State& state) {
  OpenCostOf(state, "without editor", ZEMRA_PLUGIN_SO, std::getenv("ZEMRA_BASELINE_PLUGIN"), false, true);
}

#ifdef ZEMRA_EDITOR_PLUGIN
void BM_OpenCost_SmallPlugIn(benchmark::State& state) {
  OpenCostOf(state, "small plug-in", ZEMRA_EDITOR_PLUGIN, nullptr, true, false);
}
BENCHMARK(BM_OpenCost_SmallPlugIn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
#endif

}  // namespace

BENCHMARK(BM_OpenCost_WithEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_OpenCost_WithoutEditor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
