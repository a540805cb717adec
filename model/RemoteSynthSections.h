#pragma once
// The sections the synth model owns, as one list of types. A section whose own code has not come yet
// is a small stand-in here: it sits over its record with the framework's behaviour and offers the
// operations the model calls on it, doing nothing more. When a section's code lands, its line below
// names the real class, and the model's InitSections (RemoteSynthImpl.cpp) passes it what its Init takes.
#include <cstdint>
#include <cstring>
#include <utility>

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

namespace standin {

// An array section: one record of an array selected at a time.
template <typename D>
class ArraySection : public CSectionImplBaseT<D, IGlobalArraySection> {
 public:
  void InitArray(IHostProxy* host, const TABLEDESC& table, eMode mode, void* first, unsigned recordSize,
                 unsigned count) {
    base = static_cast<uint8_t*>(first);
    this->recordSize = recordSize;
    this->count = count;
    this->Init(host, table, mode, 0, base, recordSize, nullptr);
  }
  std::pair<unsigned, unsigned> Select(unsigned first, unsigned second) override {
    PutCurSel(first);
    selection = {cur, second};
    return selection;
  }
  std::pair<unsigned, unsigned> GetSelection() const override { return selection; }
  unsigned GetCurSel() const override { return cur; }
  unsigned PutCurSel(unsigned index) override {
    if (index < count) {
      cur = index;
      this->data = base + size_t(index) * recordSize;
    }
    return cur;
  }
  IBank* GetNames() override { return nullptr; }
  unsigned GetCurrentDataSize() override { return recordSize; }
  void* GetCurrentData() override { return this->data; }
  int GetCurStep() const override { return 0; }

 private:
  uint8_t* base = nullptr;
  unsigned recordSize = 0, count = 0, cur = 0;
  std::pair<unsigned, unsigned> selection{0, 0};
};

}  // namespace standin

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


// The one list: each line names the class the model holds for a section.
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
