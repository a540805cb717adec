// Redrawing a page-sized layer (807 x 600) that holds 100 edit-page knobs and 100 value bars after every
// value changed, against a memcpy of the layer's pixels measured in the same run. The counter "x_memcpy"
// is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/XEControlRecords.h"
#include "Source/Common/FontManager/FontManager.h"
#include "bench/controls/BenchSupport.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/ResourceManager.h"

namespace {

constexpr int kWidth = 807, kHeight = 600, kEach = 100;

// Knobs in a 10 x 10 grid on the left, bars in four columns of 25 on the right, as a page builds them.
struct Page {
  std::unique_ptr<CLumBmp> background;
  std::vector<std::unique_ptr<XEKnob>> knobs;
  std::vector<std::unique_ptr<CXBCtrlHorizontalValueBar>> bars;

  Page() {
    background = std::make_unique<CLumBmp>();
    background->Create(kWidth, kHeight);
    for (int i = 0; i < kEach; ++i) {
      const tagQ95lKnobParamEx p = XEEditKnobParam(10 + i % 10 * 40, 10 + i / 10 * 45, 0, 127, 0, 3, background.get());
      auto knob = std::make_unique<XEKnob>();
      knob->CreateEx(&p, i, 0);
      knob->Show(false);
      knobs.push_back(std::move(knob));
    }
    for (int i = 0; i < kEach; ++i) {
      const tagXBCtrlHorizontalValueBarParamEx2 p =
          XEValueBarParam(420 + i % 4 * 96, 10 + i / 4 * 16, 0, 127, 0, background.get());
      auto bar = std::make_unique<CXBCtrlHorizontalValueBar>();
      bar->CreateEx2(&p, 1000 + i, 0);
      bar->Show(false);
      bars.push_back(std::move(bar));
    }
  }

  // Every value changes, with its text, and every control redraws into the layer.
  void ChangeAndRedraw(int round, CLumDrawContext* layer) {
    char text[8];
    for (size_t i = 0; i < knobs.size(); ++i) {
      const int v = int((i * 7 + size_t(round) * 13) % 128);
      std::snprintf(text, sizeof text, "%d", v);
      knobs[i]->SetIntValue(v, true);
      knobs[i]->SetPtrValue(text, true);
      knobs[i]->Draw(layer);
    }
    for (size_t i = 0; i < bars.size(); ++i) {
      const int v = int((i * 11 + size_t(round) * 5) % 128);
      std::snprintf(text, sizeof text, "%d", v);
      bars[i]->SetIntValue(v, true);
      bars[i]->SetPtrValue(text, true);
      bars[i]->Draw(layer);
    }
  }
};

void BM_RedrawPageAfterAllValuesChanged(benchmark::State& state) {
  OpenBundle();
  {
    Page page;
    CLumOffscreenContext layer(kWidth, kHeight);
    MeasureAgainstMemcpy(state, size_t(kWidth) * kHeight * 4, [&](int round) { page.ChangeAndRedraw(round, &layer); });
  }
  FontManager::Uninitialize();
  ResourceManager::Uninitialize();
}
BENCHMARK(BM_RedrawPageAfterAllValuesChanged)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
