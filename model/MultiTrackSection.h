#pragma once
// A track of the multi section: the timbre rules with the multi's ids, plus a lock while the
// instrument plays a song (status, channel and the controller filter cannot change then). The
// extension section views one extra byte per track with the same rules and none of the track's
// additions.
#include "model/TimbreStdSection.h"

namespace Q52230 {

class CMultiSectionImpl;

class CMultiTrackSectionImpl : public CTimbreStdSectionImpl {
 public:
  static constexpr int kTrack0 = 0x0B00;
  static constexpr int kStatusEX2 = 4;

  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData, ISection* toneAdjust, ISection* progEdit, CRTCSectionImpl* rtc, ISection* multi,
            int index);

  int GetKnobControlChange(int knob) override;
  int GetSwitchControlChange(int sw) override;
  int GetGlobalParameter(int pid) override;
  int GetTimbre0ParamIdBase() override { return kTrack0; }
  void PutParamPropsChangedForTimbreParam(int pid) override;
  void OnParamChangedForTimbreProgNum(int pid, int newValue, int oldValue, eChgSource source) override;
  void OnParamChanged(int pid, eChgSource source) override;
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const override;
  void OnReinitialized(SModeChangeInfo* info) override;
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;

 protected:
  CMultiSectionImpl* multi = nullptr;
};

class CMultiTrackSectionEXTImpl : public CMultiTrackSectionImpl {
 public:
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData, ISection* progEdit, CRTCSectionImpl* rtc, ISection* multi, int index);

  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;
  // Bit 0 of the byte has the id of a program row: received, it is a switch like the other.
  void OnParamChangedForTimbreProgNum(int pid, int newValue, int oldValue, eChgSource source) override;
  void OnParamChanged(int pid, eChgSource source) override;
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const override;
  void OnReinitialized(SModeChangeInfo* info) override;
};

}  // namespace Q52230
