#pragma once
// Doubles around the program sections: the macro-knob section as the program edit section tells
// it, and the program tone adjust behind its hook. Both log into the shared log.
#include <map>
#include <set>
#include <string>

#include "SectionDoubles.h"
#include "model/InitChunks.h"
#include "model/ProgEditSection.h"
#include "model/Tables.h"

namespace sectiontest {

class Macro : public Q52230::CSectionImplBaseT<Macro, Q52230::ISection>, public Q52230::IHighLevelSectionLink {
 public:
  explicit Macro(Log& log) : log(log) {}
  void OnParamChanged(int pid, Q52230::eChgSource source) override {
    log.push_back("macro changed " + Hex(pid) + " source " + std::to_string(source));
  }
  void OnReinitialized(Q52230::SModeChangeInfo*) override { log.push_back("macro reinit"); }
  void RefreshParamProps(int pid) override { log.push_back("macro props " + Hex(pid)); }

 private:
  Log& log;
};

// The program tone adjust over the play table's rows 0x0100..0x0127 of the edit buffer. Its
// assign table is given by the test: program edit id -> absolute assign.
class ToneAdjust : public Q52230::CSectionImplBaseT<ToneAdjust, Q52230::ISection>,
                   public Q52230::IProgToneAdjustHook {
 public:
  explicit ToneAdjust(Log& log) : log(log) {}
  void Init(Q52230::IHostProxy* h, Q52230::CHUNK_REMOTESYNTH* image) {
    CSectionImplBaseT::Init(h, Q52230::TABLEDESC_PROGPLAY, Q52230::eModeProgPlay, 0, image->progEdit.b,
                            Q52230::SIZE_PROG, Q52230::INITCHUNK_PROG.b);
  }
  int GetAbsoluteAssignFromProgEditPid(int pid, int) const override {
    auto it = targets.find(pid);
    return it == targets.end() ? -1 : it->second;
  }
  bool IsTwoStateAssign(int assign, int) const override { return twoState.count(assign) != 0; }
  void PutProgSwitchValue(int subId, int value) override {
    log.push_back("switch buffer " + std::to_string(subId) + " = " + std::to_string(value));
  }
  void InitToneAdjust() override { log.push_back("tone adjust init"); }
  void SendToneAdjustValues() override { log.push_back("tone adjust send"); }
  void OnRcvToneAdjustParam(int pid, int value, Q52230::eChgSource) override {
    log.push_back("tone adjust received " + Hex(pid) + " = " + std::to_string(value));
  }
  void OnPlaySectionReinitialized() override { log.push_back("tone adjust reinit"); }

  std::map<int, int> targets;
  std::set<int> twoState;

 private:
  Log& log;
};

}  // namespace sectiontest
