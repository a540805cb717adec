// One idle tick of the open editor when nothing changed (the tempo LED at rest, no MIDI, no edits), against
// the 60 Hz frame it must fit in many times over: "frame_share_pct" is the tick's time as a percentage of
// 1/60 s. The window's layers and the shown ones the tick visits are counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Source/Common/Layers/BackgroundLayer.h"
#include "compat/toolbox/EventLoop.h"
#include "plugin/Q52230Vst.h"
#include "plugin/Q95VstEditor.h"
#include "tools/VstHost.h"

namespace {

void BM_IdleTick_NothingChanged(benchmark::State& state) {
  char folder[] = "/tmp/zemra-bench-XXXXXX";
  const std::string dir = mkdtemp(folder);
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, dir.c_str(), 1);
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
  for (auto _ : state) editor->OnIdle();
  state.counters["layers"] = editor->GetLayerCount();
  state.counters["shown_layers"] = double(editor->GetShownLayers().size());
  // Inverted per-iteration rate: the seconds a tick takes, times 100 * 60 per second.
  state.counters["frame_share_pct"] =
      benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  host.CloseEditor();
  host.Close();
}

}  // namespace

BENCHMARK(BM_IdleTick_NothingChanged)->Unit(benchmark::kMicrosecond);
