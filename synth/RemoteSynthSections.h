#pragma once
// The sections the synth model owns, as one list of types: each line below names the class the model
// holds for a section, and the model's InitSections (RemoteSynthImpl.cpp) passes it what its Init takes.
#include <cstdint>
#include <cstring>

#include "highlevel/HiLvlStorageSection.h"
#include "highlevel/ProgStorageSection.h"
#include "model/ArpPatSection.h"
#include "model/AutomationSection.h"
#include "model/CombiEditSection.h"
#include "model/CombiPlaySection.h"
#include "model/DrumKitSection.h"
#include "model/GlobalSection.h"
#include "model/HighLevelParamSection.h"
#include "model/MultiSection.h"
#include "model/ProgEditSection.h"
#include "model/ProgPlaySection.h"
#include "model/RTCSection.h"
#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"
#include "model/SetupSection.h"
#include "model/Tables.h"

namespace Q52230 {

// The knob state as the model keeps it: a plain 128-byte record, the form files and a pending
// recall carry.
class CModelRTCSection : public CRTCSectionImpl {
 public:
  static_assert(sizeof(RTCSTAT) == 128);
  using CRTCSectionImpl::RestoreStat;
  using CRTCSectionImpl::SaveStat;
  void SaveStat(uint8_t* out) const {
    RTCSTAT state;
    SaveStat(&state);
    std::memcpy(out, state.b, sizeof state.b);
  }
  void RestoreStat(const uint8_t* in, unsigned flags) {
    RTCSTAT state;
    std::memcpy(state.b, in, sizeof state.b);
    RestoreStat(&state, flags);
  }
};

// The multi's current track and tempo (1/100 BPM), which the receive handlers and loads set:
// stored only, never sent.
class CModelMultiSection : public CMultiSectionImpl {
 public:
  int GetCurTrack() const { return GetParamI(kCurTrack); }
  void SetCurTrack(int track) { PutParamIEx(kCurTrack, track & 15, PUTFLAG_OVERRIDE, eChgReceived); }
  int GetCurTempo() const { return GetParamI(kTempo); }
  void SetCurTempo(int tempo) { PutParamIEx(kTempo, tempo, PUTFLAG_OVERRIDE, eChgReceived); }
};

struct RemoteSynthSections {
  using Setup = CSetupSectionImpl;
  using Global = CGlobalSectionImpl;
  using DrumKits = CDrumKitSectionImpl;
  using ArpPatterns = CArpPatSectionImpl;
  using RealtimeControls = CModelRTCSection;
  using Automation = CAutomationSectionImpl;
  using HighLevelParams = CHighLevelParamSectionImpl;
  using ProgPlay = CProgPlaySectionImpl;
  using ProgEdit = CProgEditSectionImpl;
  using CombiPlay = CCombiPlaySectionImpl;
  using CombiEdit = CCombiEditSectionImpl;
  using Multi = CModelMultiSection;
  using ProgStorages = CProgStorageSectionImpl;
  using HiLvlStorage = CHiLvlStorageSectionImpl;
};

}  // namespace Q52230
