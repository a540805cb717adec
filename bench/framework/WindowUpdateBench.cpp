// Putting a page on the window: a full update of a 1010 x 716 window from its page layer, against a plain
// memcpy of the window's pixels measured in the same run (the counter "x_memcpy" is the ratio), and the
// update of one knob's 36 x 36 square. Both sides are timed in the thread's own CPU time, so that a busy
// machine's preemptions count on neither.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <vector>

#include "framework/CLumDrawContext.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"

namespace {

constexpr int kWidth = 1010, kHeight = 716, kKnob = 36;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Fixture {
  Fixture() {
    window = new CLumWindow();
    char title[] = "Bench";
    window->Create(title, 0, 0, kWidth, kHeight, 0, nullptr, nullptr, nullptr);
    window->Show();
    page.Create(0, 0, kWidth, kHeight, window);
    page.Show(false);
    // An opaque panel with some variety, as a page is.
    CLumDrawContext* ctx = page.GetDrawContext();
    for (int i = 0; i < 40; ++i) {
      ctx->SetBrushColor(0xFF000000u | uint32_t(i * 0x050607));
      ctx->FillRect((i * 97) % kWidth, (i * 53) % kHeight, 200, 120);
    }
  }
  ~Fixture() {
    window->RemoveLayer(&page, false);
    window->Destroy();
  }
  CLumWindow* window = nullptr;
  CLumWindowLayer page;
};

void BM_FullPageUpdate(benchmark::State& state) {
  Fixture f;
  const size_t bytes = size_t(kWidth) * kHeight * 4;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  double updateSeconds = 0, copySeconds = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    f.window->Update(nullptr);
    const double t1 = ThreadSeconds();
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::ClobberMemory();
    const double t2 = ThreadSeconds();
    updateSeconds += t1 - t0;
    copySeconds += t2 - t1;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["memcpy_ms"] = copySeconds * 1e3 / double(state.iterations());
  state.counters["x_memcpy"] = updateSeconds / copySeconds;
}
BENCHMARK(BM_FullPageUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KnobUpdate(benchmark::State& state) {
  Fixture f;
  tagLumRect knob{400, 300, 400 + kKnob, 300 + kKnob};
  for (auto _ : state) f.window->Update(&knob);
}
BENCHMARK(BM_KnobUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
