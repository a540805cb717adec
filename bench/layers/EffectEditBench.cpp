// The effect editor's rebuild after a type change to the largest effect type (removing the old type's
// controls, building and binding the new ones, drawing the page), against building the same type's controls
// once on a fresh editor page, measured in the same run ("x_first_build"). The goal is under 5 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "bench/Ratio.h"
#include "bench/layers/BenchWindow.h"
#include "model/Tables.h"
#include "synth/RemoteSynthImpl.h"

namespace {

constexpr int kTypeId = 0x0D00, kSmallType = 1, kTypes = 194;

int LargestType() {
  int best = 0;
  for (int t = 0; t < kTypes; ++t)
    if (Q52230::TABLEARRAY_FX[t].count > Q52230::TABLEARRAY_FX[best].count) best = t;
  return best;
}

void BM_EffectEditorRebuildForLargestType(benchmark::State& state) {
  auto* window = OpenBenchWindow(800, 240);
  {
    Q52230::CRemoteSynthImpl model(nullptr);
    Q52230::ISection* play = model.GetEditBuffer(2);
    const int largest = LargestType();
    const auto setType = [&](int type) { play->PutParamIEx(kTypeId, type, Q52230::PUTFLAG_NOTIFY, Q52230::eChgEdit); };
    auto editor = std::make_unique<EffectEditLayer>(&model, Q52230::eModeProgPlay, 0);
    editor->Create(window);
    editor->Show(false);
    std::unique_ptr<EffectEditLayer> fresh;
    const auto drop = [&](std::unique_ptr<EffectEditLayer>& page) {
      if (!page) return;
      window->RemoveLayer(page.get(), false);
      page->Destroy();
      page.reset();
    };
    const auto prepare = [&](int) {
      setType(kSmallType);
      editor->OnEffectTypeChanged(kSmallType);
      editor->Idle(16);
      setType(largest);
      editor->OnEffectTypeChanged(largest);
      drop(fresh);
      fresh = std::make_unique<EffectEditLayer>(&model, Q52230::eModeProgPlay, 0);
      fresh->Create(window);
      fresh->Show(false);
      fresh->OnEffectTypeChanged(largest);
    };
    MeasureAgainst(state, "x_first_build", prepare, [&](int) { editor->Idle(16); }, [&] { fresh->Idle(16); });
    state.counters["largest_type"] = largest;
    state.counters["controls"] = double(editor->GetControls().size());
    drop(fresh);
    drop(editor);
  }
  CloseBenchWindow(window);
}
BENCHMARK(BM_EffectEditorRebuildForLargestType)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
