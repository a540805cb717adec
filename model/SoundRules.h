#pragma once
// What the combination play and multi sections share: eight effect slots over the sound record, the
// double-size effect and insert-chain rules, the descriptor rules and change cascades of the common,
// arpeggiator and drum-track settings, and the bus and chain codes on the wire. The two records are
// laid out alike; only the parameter ids differ, and `SoundIds` maps them.
#include <cstdint>

#include "model/EnumConverters.h"
#include "model/FXSection.h"
#include "model/RTCSection.h"
#include "model/SampleConverters.h"
#include "model/SectionImpl.h"

namespace Q52230 {

struct SoundIds {
  eMode mode;
  int ifx, mfx, tfx;          // insert, master and total effect settings
  int lfo[2];                 // the two common effect modulators
  int commonShift;            // a combination's common id c is c + commonShift here
  int arp[2];                 // arpeggiators A and B
  int drum;                   // the drum track
  int slot[8];                // id bases of IFX1-5, MFX1, MFX2, TFX
  int timbre, toneAdjust;     // id bases of timbre (track) 0 and its tone adjust
  bool drumChannelConverter;  // the drum channel offers the global channel
  int Common(int combiId) const { return combiId + commonShift; }
};

// The sixteen timbres (tracks) of a sound, or their tone adjusts or extensions.
template <typename T>
class CTimbreListT : public CSectionListImplBaseT<T> {
 public:
  // Built in place and never resized: the sections point into themselves.
  CTimbreListT() { this->items = std::vector<T>(16); }
  T& operator[](unsigned index) { return this->items[index]; }
};

template <typename D>
class CSoundSectionRulesT : public CSectionImplBaseT<D, ISoundSectionWithFX> {
  using Base = CSectionImplBaseT<D, ISoundSectionWithFX>;

 public:
  using ISoundSectionWithFX::kFirstDoubleSizeFX;

  int GetOSCMode() override { return -1; }
  using ISection::GetOSCMode;

  // Reads the eight type parameters into the slots.
  void UpdateFXType();
  int GetGlobalParameter(int pid);
  CRTCSectionImpl* GetRTC() const { return rtcSection; }

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);
  void SendMIDIParam(const PARAMDESC& d);
  void OnParamChangedForIFX(int pid, eChgSource source);
  // A received value goes to the effect slot, timbre (track) or tone adjust that owns its id, else to
  // this section's own table; a global id is not this section's.
  void OnRcvMIDIParam(int pid, int value, eChgSource source);
  void DisableIFXParamByChainTo(int target, PARAMDESC* out) const;

 protected:
  using ISoundSectionWithFX::slots;
  void InitRules(IHostProxy* host, CRTCSectionImpl* rtc, ISection* global, CHUNK_REMOTESYNTH* image, uint8_t* record);
  // The effect slot of an id, or null.
  CFXSectionImpl* SlotOf(int pid);
  // A negative id outside the 0xFFFF0000 block belongs to the global section.
  bool IsGlobalId(int pid) const { return pid < 0 && (static_cast<uint32_t>(pid) >> 16) != 0xFFFF; }
  ISection* GlobalSection() const { return globalSection; }
  // A received value of the section's own table: fixed up, stored raw, never sent back.
  void ReceiveOwn(int pid, int value, eChgSource source);

  CRTCSectionImpl* rtcSection = nullptr;
  mutable CStringConverterEnumPresetDrumPattern drumPatternConverter;
  mutable CStringConverterEnumArppat arpPatternConverter;
  mutable CStringConverterEnumCombiMIDICh globalChannelConverter;

 private:
  static const SoundIds& Ids() { return D::kIds; }
  bool IsDouble(int typeId) const;
  int Value(int pid) const { return this->GetParamI_AvoidToCallISectionsPrepareParamDesc(pid); }
  void PrepareEffectRules(PARAMDESC* out) const;
  void PrepareSettingRules(PARAMDESC* out) const;
  void Props(int pid) { this->FireOnSectionParamPropsChanged(pid); }
  // The chain target's first choice, by insert: targets are sent counted from it.
  static int ChainTargetFirst(int k) { return 2 + k; }
  int ChainTargetIndex(int pid) const;

  ISection* globalSection = nullptr;
};

}  // namespace Q52230
