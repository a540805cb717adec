#pragma once
// The tone adjust of the current program, inside the program play section (ids 0x0100 to
// 0x0127 over the program edit buffer). Absolute assigns are mirrored into the program edit
// section so the editor's copy of the program shows what the instrument plays; a new program
// resets the slots; after an audition the slots are sent again, the multisample bounds before
// the selects they bound.
#include "model/ToneAdjustSection.h"

namespace Q52230 {

class CProgToneAdjustSectionImpl : public CToneAdjustSectionImpl {
 public:
  static constexpr int kIdBase = 0x0100;
  static constexpr unsigned kResendPauseMs = 200;

  // progEdit: the program edit section (an ISoundSection whose FindSectionByPID reaches the
  // oscillator rows); may be null.
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData, ISection* progEdit);

  int GetOSCMode() const override;
  int GetToneAdjustSysExPId(int subId) const override { return kIdBase + subId; }
  ISection* GetProgEditSection() const override { return progEdit; }
  void OnParamChangedForToneAdjust(int pid, int newValue, int oldValue, eChgSource source) override;
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;
  void KeepSwitchValueAside(int slot, int value) override { CToneAdjustUtil::sm_asProgSwitchValueBuffer.Set(slot, value); }

  void InitToneAdjust();
  // Blocks the calling thread for the pauses between the bounded slots.
  void SendToneAdjustValues();
  void UpdateAbsoluteValue(int value, int assign);
  void UpdateAbsoluteValueForSwitchOnOff(int switchPid, int slot, int switchValue, int assign);

 private:
  bool initialising = false;
  ISection* progEdit = nullptr;
};

}  // namespace Q52230
