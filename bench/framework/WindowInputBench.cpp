// A burst of 10,000 mouse moves over a window of 300 controls, through the whole platform path (event,
// window hook, screen-to-window conversion, layers top down, controls in order), against the same walk
// over the points with nothing done and with the hit test alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "compat/window/HeadlessWindows.h"
#include "framework/LumControl.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"

namespace {

constexpr int kMoves = 10000;
constexpr int kColumns = 20, kRows = 15, kCell = 40;  // 300 controls of 36 x 36 on an 800 x 600 window

class Cell : public CLumControl {
 public:
  int OnLumMouseMove(CLumMouse*, int, int, int) override { return ++moves; }
  int moves = 0;
};

struct Fixture {
  Fixture() {
    CLumMouse::Initialize(false);
    window = new CLumWindow();
    char title[] = "Bench";
    window->Create(title, 0, 0, kColumns * kCell, kRows * kCell, 0, nullptr, nullptr, nullptr);
    window->Show();
    window->Activate();
    background.Create(0, 0, kColumns * kCell, kRows * kCell, window);
    background.Show(false);
    panel.Create(0, 0, kColumns * kCell, kRows * kCell, window);
    panel.Show(false);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        cells.push_back(std::make_unique<Cell>());
        Cell* cell = cells.back().get();
        cell->Create(c * kCell + 2, r * kCell + 2, kCell - 4, kCell - 4, r * kColumns + c);
        cell->Enable(false);
        cell->Show(false);
        panel.AddControl(cell, false);
      }
    // A pointer wandering over the window: a different point on every move.
    for (int i = 0; i < kMoves; ++i) {
      tagLumPoint pt{(i * 37) % (kColumns * kCell), (i * 53) % (kRows * kCell)};
      window->LocalToGlobal(&pt);
      points.push_back(Point{static_cast<short>(pt.y), static_cast<short>(pt.x)});
    }
  }
  ~Fixture() {
    window->Destroy();
    CLumMouse::Uninitialize();
  }
  CLumWindow* window = nullptr;
  CLumWindowLayer background, panel;
  std::vector<std::unique_ptr<Cell>> cells;
  std::vector<Point> points;
};

Fixture& TheFixture() {
  static Fixture* f = new Fixture();
  return *f;
}

void BM_MouseMoveBurst(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state)
    for (const Point& p : f.points) benchmark::DoNotOptimize(compat::headless::MouseMove(p));
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MouseMoveBurst)->Unit(benchmark::kMillisecond);

// Baseline: the same points walked with nothing done.
void BM_EmptyLoop(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state)
    for (const Point& p : f.points) benchmark::DoNotOptimize(p);
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_EmptyLoop)->Unit(benchmark::kMillisecond);

// Baseline: finding the control under each point, and nothing else.
void BM_HitTestAlone(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state)
    for (const Point& p : f.points) {
      tagLumPoint pt{p.h, p.v};
      f.window->GlobalToLocal(&pt);
      benchmark::DoNotOptimize(f.panel.FindControlByPosition(pt.x, pt.y, true));
    }
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_HitTestAlone)->Unit(benchmark::kMillisecond);

}  // namespace
