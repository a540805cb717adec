// A page of 200 value bars bound to program parameters, after all 200 values changed at once: the page's
// idle tick that replays the 200 changes, resynchronises the bars and redraws them into the window, against a
// memcpy of the page's pixels measured in the same run ("x_memcpy").
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "bench/layers/BenchWindow.h"
#include "synth/RemoteSynthImpl.h"

namespace {

constexpr int kControls = 200, kWidth = 790, kHeight = 236;

void BM_IdleTickAfterAllValuesChanged(benchmark::State& state) {
  auto* window = OpenBenchWindow(kWidth, kHeight);
  {
    Q52230::CRemoteSynthImpl model(nullptr);
    Q52230::ISection* osc = model.GetEditBuffer(3)->GetOSC();
    // Value parameters with a range, as the bars of edit pages show them.
    std::vector<int> ids;
    for (unsigned i = 0; i < osc->GetParamCount() && ids.size() < size_t(kControls); ++i) {
      Q52230::PARAMDESC d;
      const int id = osc->GetParamIDByIndex(i);
      if (osc->GetParamDesc(id, &d) && d.converter && d.ptype >= Q52230::PTYPE_NUMBER && d.ptype <= Q52230::PTYPE_NUMBER3 &&
          d.maxValue > d.minValue &&
          !(d.flags & 7))
        ids.push_back(id);
    }
    CTabPageLayer page(&model, "");
    XEControlCreater factory;
    factory.m_pBackImage = ResourceManager::GetInstance()->LoadImage("Container_SubTab_Base");
    page.Create({kWidth, kHeight, factory.m_pBackImage}, window);
    page.SetTargetMode(3);
    for (size_t i = 0; i < ids.size(); ++i) {
      CLumControl* bar = factory.CreateHorizontalValueBar(int(i % 8) * 98, int(i / 8) * 9, 96, 0, 100, 0, ids[i], false);
      page.AddControl(bar, false);
      bar->Show(false);
      page.LinkControlWithParam(bar, 3, ids[i]);
    }
    page.Show(false);
    page.RequestRefresh();
    page.Idle(16);
    // The changes themselves are the model's, not the page's: they are made untimed.
    const auto change = [&](int round) {
      for (size_t i = 0; i < ids.size(); ++i) {
        // The description may change with the values set (a range that collapses); such a one is left alone.
        Q52230::PARAMDESC d;
        if (!osc->GetParamDesc(ids[i], &d) || d.maxValue <= d.minValue) continue;
        osc->PutParamIEx(ids[i], d.minValue + int((i + size_t(round)) % size_t(d.maxValue - d.minValue)), 0,
                         Q52230::eChgEdit);
        page.OnSectionParamChanged(osc, ids[i]);
      }
    };
    MeasureAgainstMemcpy(state, size_t(kWidth) * kHeight * 4, change, [&](int) { page.Idle(16); });
    state.counters["controls"] = double(ids.size());
    window->RemoveLayer(&page, false);
    page.Destroy();
  }
  CloseBenchWindow(window);
}
BENCHMARK(BM_IdleTickAfterAllValuesChanged)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
