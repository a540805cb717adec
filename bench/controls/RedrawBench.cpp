// Redrawing a page-sized layer (807 x 600) that holds 100 edit-page knobs and 100 value bars after every
// value changed, against a memcpy of the layer's pixels measured in the same run. The counter "x_memcpy"
// is the ratio of the two times. Argument 0: the page's panel is opaque, as on every page; 1: a blank
// transparent layer and background, where every antialiased edge leaves translucent pixels behind.
#include <benchmark/benchmark.h>

#include <algorithm>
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

void Fill(CLumBmp& bmp, uint32_t colour);

constexpr int kWidth = 807, kHeight = 600, kEach = 100;

// Knobs in a 10 x 10 grid on the left, bars in four columns of 25 on the right, as a page builds them.
struct Page {
  std::unique_ptr<CLumBmp> background;
  std::vector<std::unique_ptr<XEKnob>> knobs;
  std::vector<std::unique_ptr<CXBCtrlHorizontalValueBar>> bars;

  explicit Page(uint32_t panel) {
    background = std::make_unique<CLumBmp>();
    background->Create(kWidth, kHeight);
    Fill(*background, panel);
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

void Fill(CLumBmp& bmp, uint32_t colour) {
  auto* base = static_cast<uint8_t*>(bmp.LockPixels());
  for (int y = 0; y < bmp.GetHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(bmp.GetRowBytes()));
    std::fill(row, row + bmp.GetWidth(), colour);
  }
  bmp.UnlockPixels();
}

void BM_RedrawPageAfterAllValuesChanged(benchmark::State& state) {
  const uint32_t panel = state.range(0) == 0 ? 0xFF2A2D33u : 0u;
  OpenBundle();
  {
    Page page(panel);
    CLumOffscreenContext layer(kWidth, kHeight);
    layer.CopyBmp(0, 0, kWidth, kHeight, page.background.get(), 0, 0);
    MeasureAgainstMemcpy(state, size_t(kWidth) * kHeight * 4, [&](int round) { page.ChangeAndRedraw(round, &layer); });
  }
  FontManager::Uninitialize();
  ResourceManager::Uninitialize();
}
BENCHMARK(BM_RedrawPageAfterAllValuesChanged)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
