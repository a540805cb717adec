#pragma once
// The macro-knob section over plain edit and storage sections, with a host that is the synth model
// in a mode the test sets, and a record of every put the section receives (and whether it landed).
#include <tuple>
#include <vector>

#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "highlevel/HighLevelParameter.h"
#include "model/HighLevelParamSection.h"
#include "tests/highlevel/SectionDouble.h"
#include "tests/model/FakeHost.h"
#include "tests/support/RemoteSynthStub.h"

namespace hl {

using namespace Q52230;

struct Put {
  int pid, value;
  bool landed;
  bool operator==(const Put&) const = default;
};

class RecordingMacro : public CHighLevelParamSectionImpl {
 public:
  std::vector<Put> puts;
  bool recording = false;
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override {
    PARAMDESC d;
    const bool known = GetParamDesc(pid, &d);
    const bool landed = known && !((d.flags & (PFLAG_READONLY | PFLAG_READONLY2)) && !(flags & PUTFLAG_OVERRIDE));
    if (recording) puts.push_back({pid, value, landed});
    return CHighLevelParamSectionImpl::PutParamIEx(pid, value, flags, source);
  }
};

class Host : public fake::Host, public stub::RemoteSynth {
 public:
  int synthMode = eModeProgEdit;
  ISection* macro = nullptr;
  int GetMode() const override { return synthMode; }
  ISection* GetHighLevelParams() override { return macro; }
};

// Assign-list index 1 and 2 and their program ids.
inline int AssignPID(int index) { return CHighLevelParamSectionImpl::m_PID_convert_tbl[size_t(index)]; }

struct Macro {
  Host host;
  ValueSection edit, stored;
  CStringConverterEnumHiLevelParam names[2];
  CStringConverterEnumHiLevelParam2 knobNames[2];
  RecordingMacro section;

  Macro() {
    InitHighLevelChunk();
    names[1].Init(false);
    knobNames[1].Init(false);
    host.macro = &section;
    section.Init(&host, nullptr, &edit, &stored, &names[0], &names[1], &knobNames[0], &knobNames[1]);
  }
  int Get(int pid) const { return section.GetParamI(pid); }
  void Set(int pid, int value) { section.PutParamI(pid, value); }
  HighLevelParameter& Knob(int k) { return *section.GetKnob(k); }
};

}  // namespace hl
