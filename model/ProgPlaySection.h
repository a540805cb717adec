#pragma once
// The sound section of Program Play mode (mode 2) over the program edit buffer: category, bus
// routing, panel switches and knobs, oscillator levels, program EQ, effect LFOs, arpeggiator,
// drum track, the common settings of the eight effect slots and the master chain. It owns the
// eight effect-slot sections and the program's tone adjust and routes their ids to them; macro ids
// go to the synth model's macro-knob section.
#include <cstdint>

#include "model/EnumConverters.h"
#include "model/FXSection.h"
#include "model/ProgToneAdjustSection.h"
#include "model/SampleConverters.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"

namespace Q52230 {

class CProgPlaySectionImpl : public CSectionImplBaseT<CProgPlaySectionImpl, ISoundSectionWithFX>,
                             public IParamPropsSource {
  using Base = CSectionImplBaseT<CProgPlaySectionImpl, ISoundSectionWithFX>;

 public:
  // `unused` is not kept. Returns false without an image.
  bool Init(IHostProxy* host, IRTCSectionLink* rtc, ISection* arpPat, ISection* progEdit, ISection* unused,
            CHUNK_REMOTESYNTH* image);

  bool FindSectionByPID(int pid, ISection** found) override;
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override;
  int GetOSCMode() const override;

  // Hooks of the framework.
  void OnParamChanged(int pid, eChgSource source);
  void OnRcvMIDIParam(int pid, int value, eChgSource source);
  void SendMIDIParam(const PARAMDESC& d);
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnReinitialized(SModeChangeInfo* info);
  // 0x0C0B (drum-track bus) reads "L/R" instead of "DKit" unless the drum track plays a drum program.
  int GetParamI(int pid) const override;

  void RefreshParamProps(int pid) override { FireOnSectionParamPropsChanged(pid); }

  // Sets each slot's effect type from its type parameter.
  void UpdateFXType();
  void SendToneAdjustValues() { toneAdjust.SendToneAdjustValues(); }
  void InitToneAdjust() { toneAdjust.InitToneAdjust(); }
  void InitSolo() { solo = 0; }
  void OnParamChangedForIFX(int typePid, eChgSource source);
  void DisableIFXParamByChainTo(int target, PARAMDESC* d) const;
  // With "Auto Load Program EQ" on, the drum-track program's EQ becomes the drum track's.
  void AutoLoadEQ_process();

  CProgToneAdjustSectionImpl& ToneAdjust() { return toneAdjust; }

 private:
  struct Slot {
    int idBase;
    uint32_t dataOffset;
    int typePid;
  };
  static const Slot kSlotTable[kSlots];

  CFXSectionImpl* SlotOf(int pid);
  void ChangeFXType(int slot);
  int Avoid(int pid) const { return GetParamI_AvoidToCallISectionsPrepareParamDesc(pid); }
  int Raw(int pid) const;
  int FXType(int ifx) const;  // IFX 1 to 5
  int EditOSCMode() const;
  void PrepareEffectDesc(int pid, PARAMDESC* d) const;
  void PrepareDrumTrackDesc(int pid, PARAMDESC* d) const;
  // The drum track's program record; null when it is the current program or has no record.
  const CHUNK_PROG* DrumTrackProgram(bool* isCurrent) const;
  bool DrumTrackIsDrumProgram() const;
  // Whether a kit of the program (kits of OSC1, and OSC2's in Double Drums) routes a key to IFX m.
  bool KitsUseIFX(const CHUNK_PROG& program, int oscMode, int ifx) const;

  CStringConverterEnumPresetDrumPattern drumPatterns;
  CStringConverterEnumArppat arpPatterns;
  IRTCSectionLink* rtcSection = nullptr;
  ISection* progEditSection = nullptr;
  ISection* arpPatSection = nullptr;
  CProgToneAdjustSectionImpl toneAdjust;
  CHUNK_REMOTESYNTH* image = nullptr;
  // Held here, not in the image: bit 0 OSC1, bit 1 OSC2, bit 2 drum-track solo.
  uint8_t solo = 0;
  // Carries the enable state of the per-IFX drum-kit parameters; never written.
  uint8_t drumKitFX = 0;
};

}  // namespace Q52230
