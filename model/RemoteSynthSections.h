#pragma once
// The sections the synth model owns, as one list of types. A section whose own code has not come yet
// is a small stand-in here: it sits over its record with the framework's behaviour and offers the
// operations the model calls on it, doing nothing more. When a section's code lands, its line below
// names the real class, and the model's InitSections (RemoteSynthImpl.cpp) passes it what its Init takes.
#include <cstring>
#include <utility>

#include "model/AutomationSection.h"
#include "model/CombiEditSection.h"
#include "model/GlobalSection.h"
#include "model/ProgEditSection.h"
#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"
#include "model/SetupSection.h"
#include "model/Tables.h"

namespace Q52230 {

namespace standin {

// A sound section over one record, with no sub-sections.
template <typename D>
class SoundSection : public CSectionImplBaseT<D, ISoundSection> {
 public:
  bool FindSectionByPID(int pid, ISection** found) override {
    *found = this->GetIndexByParamID(pid) >= 0 ? this : nullptr;
    return *found != nullptr;
  }
  ISection* GetIFX1() override { return nullptr; }
  ISection* GetIFX2() override { return nullptr; }
  ISection* GetIFX3() override { return nullptr; }
  ISection* GetIFX4() override { return nullptr; }
  ISection* GetIFX5() override { return nullptr; }
  ISection* GetMFX1() override { return nullptr; }
  ISection* GetMFX2() override { return nullptr; }
  ISection* GetTFX() override { return nullptr; }
  ISection* GetOSC() override { return nullptr; }
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return -1; }
  using ISection::GetOSCMode;
  void InitSolo() {}
  void InitToneAdjust() {}
};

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
  // A change the instrument reported for record `index`.
  void OnRcvMIDIGlobalArrayParam(int pid, unsigned index, int value, eChgSource source) {
    if (index >= count) return;
    const unsigned keep = cur;
    PutCurSel(index);
    this->OnRcvMIDIParam(pid, value, source);
    PutCurSel(keep);
  }

 private:
  uint8_t* base = nullptr;
  unsigned recordSize = 0, count = 0, cur = 0;
  std::pair<unsigned, unsigned> selection{0, 0};
};

}  // namespace standin

class CRTCSectionStandIn : public CSectionImplBaseT<CRTCSectionStandIn, ISection>, public IRTCSectionLink {
 public:
  static constexpr unsigned kStatSize = 128;
  bool Init(IHostProxy* h) { return CSectionImplBaseT::Init(h, TABLEDESC_RTCTL, eModeNoSend, 0, image, 17, nullptr); }
  void OnReinitialized(SModeChangeInfo*) override { FireOnSectionReinitialized(); }
  void ResetStat(int) {}
  void OnRcvMIDICC(int, int, int, eChgSource) {}
  void OnRcvMasterVolume(unsigned) {}
  void SaveStat(void* out) const { std::memset(out, 0, kStatSize); }
  void RestoreStat(const void*, unsigned) {}

 private:
  uint8_t image[17] = {};
};

class CArpPatSectionStandIn : public standin::ArraySection<CArpPatSectionStandIn>, public IArpPatSectionLink {
 public:
  void Init(IHostProxy* h, CHUNK_ARPPATTERN* patterns, ISection*) {
    InitArray(h, TABLEDESC_ARPPATTERN, eModeGlobal, patterns, SIZE_ARPPATTERN, NUM_ARPPATTERNS);
  }
  void APATUpdateSel() override {}
  void SetCurrentArpStep(int) {}
};

class CDrumKitSectionStandIn : public standin::ArraySection<CDrumKitSectionStandIn> {
 public:
  void Init(IHostProxy* h, CHUNK_DRUMKIT* kits, ISection*, void*) {
    InitArray(h, TABLEDESC_DRUMKIT, eModeGlobal, kits, SIZE_DRUMKIT, NUM_DRUMKITS);
  }
};

class CProgPlaySectionStandIn : public standin::SoundSection<CProgPlaySectionStandIn> {
 public:
  bool Init(IHostProxy* h, IRTCSectionLink*, ISection*, ISection*, ISection*, CHUNK_REMOTESYNTH* image) {
    return CSectionImplBaseT::Init(h, TABLEDESC_PROGPLAY, eModeProgPlay, 0, &image->progEdit, SIZE_PROG, nullptr);
  }
};

class CCombiPlaySectionStandIn : public standin::SoundSection<CCombiPlaySectionStandIn> {
 public:
  bool Init(IHostProxy* h, IRTCSectionLink*, ISection*, ISection*, CHUNK_REMOTESYNTH* image, ISection*, ISection*) {
    return CSectionImplBaseT::Init(h, TABLEDESC_COMBIPLAY, eModeCombiPlay, 0, &image->combiEdit, SIZE_COMBI,
                                   nullptr);
  }
};

// The multi keeps the current track and tempo of the song the instrument plays.
class CMultiSectionStandIn : public standin::SoundSection<CMultiSectionStandIn> {
 public:
  bool Init(IHostProxy* h, IRTCSectionLink*, CHUNK_REMOTESYNTH* image, ISection*, ISection*, ISection*) {
    return CSectionImplBaseT::Init(h, TABLEDESC_MULTI, eModeMulti, 0, &image->seqEdit, SIZE_SEQTIMBRE, nullptr);
  }
  int GetCurTrack() const { return curTrack; }
  void SetCurTrack(int track) { curTrack = track & 15; }
  // Two bytes in the byte order of the song record's tempo field.
  const uint8_t* GetCurTempo() const { return curTempo; }
  void SetCurTempo(const uint8_t* tempo) { std::memcpy(curTempo, tempo, 2); }
  int GetTrackMIDICh(int track) const { return track & 15; }
  void PutTrackSound(int, int) {}
  void PutTrackSound(int, const SSoundIndex&) {}

 private:
  int curTrack = 0;
  uint8_t curTempo[2] = {0xE0, 0x2E};
};

// Sections without behaviour the model relies on yet.
class CHighLevelParamSectionStandIn : public CSectionImplBaseT<CHighLevelParamSectionStandIn, ISection> {};
class CProgStorageSectionStandIn : public standin::ArraySection<CProgStorageSectionStandIn> {};
class CHiLvlStorageSectionStandIn : public standin::ArraySection<CHiLvlStorageSectionStandIn> {};

// The one list: each line names the class the model holds for a section.
struct RemoteSynthSections {
  using Setup = CSetupSectionImpl;
  using Global = CGlobalSectionImpl;
  using DrumKits = CDrumKitSectionStandIn;
  using ArpPatterns = CArpPatSectionStandIn;
  using RealtimeControls = CRTCSectionStandIn;
  using Automation = CAutomationSectionImpl;
  using HighLevelParams = CHighLevelParamSectionStandIn;
  using ProgPlay = CProgPlaySectionStandIn;
  using ProgEdit = CProgEditSectionImpl;
  using CombiPlay = CCombiPlaySectionStandIn;
  using CombiEdit = CCombiEditSectionImpl;
  using Multi = CMultiSectionStandIn;
  using ProgStorages = CProgStorageSectionStandIn;
  using HiLvlStorage = CHiLvlStorageSectionStandIn;
};

}  // namespace Q52230
