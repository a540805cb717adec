// What opening the plug-in costs a host, against another build of it measured in the same run
// (ZEMRA_BASELINE_PLUGIN=<shared object>, e.g. main's): from VSTPluginMain through effOpen and the connection
// to the simulated instrument to effEditOpen returning, and the same without the editor. Each open runs in a
// small host process of its own (zemra-open-cost), so its peak resident memory is its own; ours and the
// baseline's alternate per round.
// Reported: wall and CPU time (ms) and peak memory (MB), min/median/max over the rounds, and the ratios of
// the medians to the baseline's. The tests' small framework plug-in's same steps (load, open, editor; it has
// no instrument to connect to) are measured the same way, as the floor an editor on the framework pays.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct OpenCost {
  double wallMs = 0, cpuMs = 0, peakMB = 0;
  int ok = 0;
};

// One open in a process of its own (zemra-open-cost), so that its peak resident memory is the plug-in's and
// not this benchmark's, which links the whole plug-in besides.
OpenCost OpenInChild(const char* path, bool editor, bool connects) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  char child[] = ZEMRA_OPEN_COST_CHILD;
  std::string plugin = path;
  char editorArg[16], connectsArg[16];
  std::snprintf(editorArg, sizeof editorArg, "%s", editor ? "editor" : "no-editor");
  std::snprintf(connectsArg, sizeof connectsArg, "%s", connects ? "connects" : "alone");
  char* args[] = {child, plugin.data(), editorArg, connectsArg, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, child, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  close(fds[0]);
  int status = 1;
  if (spawned == 0) waitpid(pid, &status, 0);
  OpenCost cost;
  if (spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
      std::sscanf(text.c_str(), "%lf %lf %lf", &cost.wallMs, &cost.cpuMs, &cost.peakMB) == 3)
    cost.ok = 1;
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
