// A macro knob moved across its range while every one of its 16 slots drives a program parameter
// through a chain of all eight links, on all four knobs at once (so each parameter is the mean of
// four knobs), against one PutParamI of the program edit section in the same run. Both go through
// the synth model's own sections to a link that drops what it is asked to send.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "highlevel/HighLevelIds.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/model/FakeHost.h"
#include "tests/support/TempFolder.h"

using namespace Q52230;
namespace id = Q52230::hlid;

namespace {

class QuietLink : public fake::RemoteMIDI {
 public:
  int32_t SendParamChange(unsigned char, int, int) override { return 0; }
};

struct Rig {
  std::unique_ptr<CRemoteSynthImpl> model;
  ISection* macro = nullptr;
  ISection* edit = nullptr;
  std::vector<int> targets;  // program parameter ids, one per slot
  int knobLo = 0, knobHi = 0;

  Rig() {
    const std::string& folder = testsupport::ProcessTempFolder("zemra-bench-macro");
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1), setenv("XDG_DATA_HOME", folder.c_str(), 1);
    auto* link = new QuietLink;
    model = std::make_unique<CRemoteSynthImpl>(nullptr, link);
    model->OnRcvModeChange(link, eModeProgEdit);
    macro = model->GetHighLevelParams();
    edit = model->GetEditBuffer(eModeProgEdit);
    // Numeric parameters past the oscillator block (whose mode switches change the whole program).
    std::vector<int> indices;
    for (int i = 1; i < kHighLevelAsignCount && indices.size() < size_t(id::kSlots); ++i) {
      const int pid = CHighLevelParamSectionImpl::m_PID_convert_tbl[size_t(i)];
      PARAMDESC d;
      if (pid >= 0x0100 && edit->GetParamDesc(pid, &d) && d.maxValue - d.minValue >= 20)
        indices.push_back(i), targets.push_back(pid);
    }
    for (int k = 0; k < id::kKnobs; ++k)
      for (int s = 0; s < id::kSlots; ++s) {
        macro->PutParamI(id::TargetPID(k, s), indices[size_t(s)]);
        for (int l = 0; l + 1 < id::kLinks; ++l) macro->PutParamI(id::LinkPID(id::kChain, k, s, l), 1);
      }
    PARAMDESC knob;
    macro->GetParamDesc(id::KnobPID(0), &knob);
    knobLo = knob.minValue, knobHi = knob.maxValue;
  }
};

Rig& TheRig() {
  static Rig rig;
  return rig;
}

void BM_KnobMoveAllSlotsChained(benchmark::State& state) {
  Rig& rig = TheRig();
  int64_t moves = 0;
  for (auto _ : state) {
    for (int k = 0; k < id::kKnobs; ++k)
      for (int v = rig.knobLo; v <= rig.knobHi; ++v) rig.macro->PutParamI(id::KnobPID(k), v), ++moves;
  }
  state.SetItemsProcessed(moves);
  state.counters["slots_per_knob"] = double(rig.targets.size());
}
BENCHMARK(BM_KnobMoveAllSlotsChained)->Unit(benchmark::kMicrosecond);

// The baseline: one write of one of the same parameters straight to the program edit section.
void BM_EditPutParamI(benchmark::State& state) {
  Rig& rig = TheRig();
  int64_t puts = 0;
  int v = 0;
  for (auto _ : state) {
    for (int pid : rig.targets) rig.edit->PutParamI(pid, v), ++puts;
    v = (v + 1) & 15;
  }
  state.SetItemsProcessed(puts);
}
BENCHMARK(BM_EditPutParamI)->Unit(benchmark::kMicrosecond);

}  // namespace
