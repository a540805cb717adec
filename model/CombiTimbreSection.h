#pragma once
// A timbre of the combination play section: the timbre rules plus the links to its combination,
// the solo switch (held here, never in the record), the channel converter, and what follows a
// program change: the tone adjust hears of it and, when asked, the timbre takes the program's EQ.
#include <cstdint>

#include "model/TimbreStdSection.h"

namespace Q52230 {

class CCombiPlaySectionImpl;

class CCombiTimbreSectionImpl : public CTimbreStdSectionImpl {
 public:
  bool Init(IHostProxy* host, const TABLEDESC& table, eMode mode, int pidBase, void* data, unsigned size,
            const void* initData, ISection* toneAdjust, ISection* progEdit, CRTCSectionImpl* rtc, ISection* combi,
            int index, IStringConverter* channelConverter);

  int GetKnobControlChange(int knob) override;
  int GetSwitchControlChange(int sw) override;
  int GetGlobalParameter(int pid) override;
  int GetTimbre0ParamIdBase() override { return kTimbre0; }
  void PutParamPropsChangedForTimbreParam(int pid) override;
  void OnParamChangedForTimbreProgNum(int pid, int newValue, int oldValue, eChgSource source) override;
  void OnParamChanged(int pid, eChgSource source) override;
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const override;
  void OnReinitialized(SModeChangeInfo* info) override;
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;

  void ClearSolo() { solo = 0; }

  static constexpr int kTimbre0 = 0x0C00;
  static constexpr int kStatusEX2 = 3;

 private:
  CCombiPlaySectionImpl* combination = nullptr;
  mutable uint8_t solo = 0;
  IStringConverter* channelConverter = nullptr;
};

}  // namespace Q52230
