// One idle tick of the open editor when nothing changed (the tempo LED at rest, no MIDI, no edits): against
// the tick as it was, which cast every layer of the window to find the shown ones ("x_casting_tick"), and as
// a share of the 60 Hz frame it must fit in ("frame_share_pct", percent). The window's layers and the shown
// ones the tick visits are counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "bench/Ratio.h"
#include "bench/controls/BenchSupport.h"
#include "compat/toolbox/EventLoop.h"
#include "plugin/Q52230Vst.h"
#include "plugin/Q95VstEditor.h"
#include "tests/support/TempFolder.h"
#include "tools/VstHost.h"

namespace {

void BM_IdleTick_NothingChanged(benchmark::State& state) {
  const testsupport::TempFolder folder("zemra-bench-idle");
  const std::string& dir = folder.path;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, dir.c_str(), 1);
  // In this process the plug-in would look for its art beside the benchmark: the built bundle's, as in a host.
  OpenBundle();
  VstHost host;
  int token = 0;
  if (!host.Start(&ZemraEditorCreateEffectInstance) || !host.OpenEditor(&token)) {
    state.SkipWithError("the editor did not open");
    return;
  }
  auto* effect = dynamic_cast<Q52230Vst*>(static_cast<AudioEffect*>(host.Effect()->object));
  Q95VstEditor* editor = effect ? effect->GetVstEditor() : nullptr;
  if (!editor || !editor->GetMainLayer()) {
    state.SkipWithError("no editor");
    return;
  }
  editor->GetMainLayer()->GetTempoLedTimer()->SetTempo(0);
  // Whatever the opening left to show is shown first.
  for (int i = 0; i < 20; ++i) {
    compat::PumpEventsFor(20);
    editor->OnIdle();
  }
  // The baseline is the tick as it was: every layer of the window cast to a page to find the shown ones.
  double tickCpu = 0;
  MeasureAgainst(state, "x_casting_tick", [&](int) {
    const double c0 = ThreadCpuSeconds();
    editor->OnIdle();
    tickCpu += ThreadCpuSeconds() - c0;
  }, [&] {
    editor->DoUpdate();
    for (int i = 0; i < editor->GetLayerCount(); ++i) {
      auto* layer = dynamic_cast<XELayerBase*>(editor->GetLayerByIndex(i));
      if (layer && layer->IsVisible()) layer->Idle(16);
    }
    editor->FlushUpdateRect();
  });
  state.counters["frame_share_pct"] = 100.0 * tickCpu / double(state.iterations()) * 60.0;
  state.counters["layers"] = editor->GetLayerCount();
  state.counters["shown_layers"] = double(editor->GetShownLayers().size());
  host.CloseEditor();
  host.Close();
}

}  // namespace

BENCHMARK(BM_IdleTick_NothingChanged)->Unit(benchmark::kMicrosecond)->UseManualTime();
