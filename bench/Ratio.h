#pragma once
// A figure as a multiple of a baseline measured in the same run: each iteration times the work and then
// the baseline, so both see the same machine state.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

// The calling thread's CPU time in seconds: on a machine shared with other work, the time the thread was
// not running (preempted) counts in neither work nor baseline.
inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `work(round)` and `baseline()` once per iteration; the iteration time is the work's (register the
// benchmark with UseManualTime), the counter `name` the work's time over the baseline's, and
// "baseline_us" the baseline's mean time.
// `prepare(round)` runs untimed before each round's work.
template <class Prepare, class Work, class Baseline>
void MeasureAgainst(benchmark::State& state, const char* name, Prepare prepare, Work work, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  double workSeconds = 0, baseSeconds = 0, workCpu = 0, baseCpu = 0;
  int round = 0;
  for (auto _ : state) {
    prepare(round + 1);
    const double c0 = ThreadCpuSeconds();
    const auto t0 = Clock::now();
    work(++round);
    const auto t1 = Clock::now();
    const double c1 = ThreadCpuSeconds();
    baseline();
    const auto t2 = Clock::now();
    const double c2 = ThreadCpuSeconds();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    workSeconds += seconds;
    baseSeconds += std::chrono::duration<double>(t2 - t1).count();
    workCpu += c1 - c0;
    baseCpu += c2 - c1;
    state.SetIterationTime(seconds);
  }
  state.counters["baseline_us"] = baseSeconds * 1e6 / double(state.iterations());
  state.counters[name] = workSeconds / baseSeconds;
  state.counters[std::string(name) + "_cpu"] = workCpu / baseCpu;
}

template <class Work, class Baseline>
void MeasureAgainst(benchmark::State& state, const char* name, Work work, Baseline baseline) {
  MeasureAgainst(state, name, [](int) {}, work, baseline);
}
