#pragma once
// Program Edit mode (mode 3) over the program edit buffer. The sound section owns only the
// program name and routes every other id to its oscillator section, which holds the oscillator
// part of the record (bytes 836 to 1883): voice assign, pitch EG, common LFO and both oscillators
// with their eight triggers. The oscillator section keeps its parameters consistent with one
// another, remembers the multisamples and drum kits last used in each kind of oscillator mode, and
// tells the play and macro sections when their descriptors follow the oscillator mode.
#include <memory>

#include "model/EnumConverters.h"
#include "model/SampleConverters.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"

namespace Q52230 {

class CExBankList;
class CAcccessorU16ExBankSampleNumWithDKIT;
class CAccessorU8ExBank;

class CProgEditOSCSectionImpl : public CSectionImplBaseT<CProgEditOSCSectionImpl, ISection> {
  using Base = CSectionImplBaseT<CProgEditOSCSectionImpl, ISection>;

 public:
  // Oscillator modes.
  enum { kSingle = 0, kDouble = 1, kDrums = 2, kDoubleDrums = 3 };

  CProgEditOSCSectionImpl();
  ~CProgEditOSCSectionImpl() override;

  // Returns false without an image.
  bool Init(IHostProxy* host, eMode mode, ISection* playSection, CHUNK_REMOTESYNTH* image, CExBankList* banks);
  bool OSCInit(IHostProxy* host, eMode mode, CHUNK_PROG* record);
  // Takes `mode` as the oscillator mode in use; with `remember` the trigger-1 selections of the
  // record become the remembered ones for that kind of mode.
  void UpdateOSCType(int mode, bool remember);
  int GetOSCMode() const override;

  // Hooks of the framework.
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void SendMIDIParam(const PARAMDESC& d);
  void OnParamChanged(int pid, eChgSource source);
  void OnRcvMIDIParam(int pid, int value, eChgSource source);
  void OnReinitialized(SModeChangeInfo* info);

  // Mirrors a changed parameter into the program's tone adjust (reached through the play
  // section's FindSectionByPID(0x0100)) when a slot has an absolute assign on it. The opposite
  // direction is the tone adjust's: it writes a target through FindSectionByPID(target).
  void OnParamChangedForToneAdjust(int pid, eChgSource source);
  // Sub-id of the tone-adjust slot whose assign is `assign`, or -1.
  int GetToneAdjustAssignSId(int assign) const;
  // Gives a multisample row the converter of its zone's bank, and the zone's reader set to that bank.
  void SetMSSelectStringConverter(PARAMDESC* d) const;

  // The drum kit of trigger 1 of oscillator `osc` (0, 1) in a program record, read with the
  // trigger-1 select row as a kit number (0 to 47 user kits, 48 to 56 preset kits).
  static int ReadTrigger1Kit(const CHUNK_PROG& program, int osc);

  // What the mode rules remember, for the pages' and tests' view.
  struct Remembered {
    int multisample[2];
    int drumKit[2];
    int startOffset[2];  // -1: nothing remembered
  };
  Remembered GetRemembered() const;

 private:
  int Mode() const;
  void RefreshOnPlaySection(int pid);
  void RestoreSelections(int mode);
  void OnTriggerChanged(int pid, int mode, eChgSource source);
  void PrepareSampleSelection(int pid, int zoneItem, bool drum, PARAMDESC* d) const;
  void PrepareApplicability(int sub, bool drum, bool dbl, PARAMDESC* d) const;
  ISection* ToneAdjust() const;

  CHUNK_PROG* record = nullptr;
  int tableMode = 0;
  CStringConverterEnumMSDSROMMono romMono;
  CStringConverterEnumMSDSROMStereo romStereo;
  CStringConverterEnumMSDSXLMono xlMono;
  CStringConverterEnumMSDSXLStereo xlStereo;
  IStringConverter* kitNames = nullptr;
  ISection* playSection = nullptr;
  int lastOSCType = 0;
  int lastMultisample[2] = {0, 0};
  int lastDrumKit[2] = {0, 0};
  int lastStartOffset[2] = {-1, -1};
  CExBankList* exBanks = nullptr;
  CStringConverterEnumBankList bankNames;
  // The section's own readers of the zones' selections, so that one section's oscillator mode or
  // bank never changes how another reads the same row: one per zone of each oscillator, set to the
  // zone's bank as its descriptor is prepared (an option bank's numbers read as list positions),
  // and trigger 1's as a drum kit.
  std::unique_ptr<CAcccessorU16ExBankSampleNumWithDKIT> zoneSamples[2][8];
  std::unique_ptr<CAcccessorU16ExBankSampleNumWithDKIT> kitAccessor;
  std::unique_ptr<CAccessorU8ExBank> bankAccessor;  // the zones' bank rows
};

class CProgEditSectionImpl : public CSectionImplBaseT<CProgEditSectionImpl, ISoundSectionWithoutFX> {
  using Base = CSectionImplBaseT<CProgEditSectionImpl, ISoundSectionWithoutFX>;

 public:
  // Returns false without an image. `macro` is kept when it is the macro-knob section.
  bool Init(IHostProxy* host, IRTCSectionLink* rtc, ISection* playSection, ISection* macro,
            CHUNK_REMOTESYNTH* image, CExBankList* banks);

  // Macro ids go to the synth model's macro-knob section, every other id to the oscillators.
  bool FindSectionByPID(int pid, ISection** found) override;
  ISection* GetOSC() override { return &osc; }
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return osc.GetOSCMode(); }
  int GetOSCMode() const override { return osc.GetOSCMode(); }

  // Answered through the oscillator section's table.
  int GetParamI(int pid) const override { return osc.GetParamI(pid); }
  std::string GetParamS(int pid) const override { return osc.GetParamS(pid); }
  bool GetParamDesc(int pid, PARAMDESC* out) const override { return osc.GetParamDesc(pid, out); }
  bool GetParamDescAndI(int pid, PARAMDESC* out, int* value) const override {
    return osc.GetParamDescAndI(pid, out, value);
  }
  int GetIndexByParamID(int pid) const override { return osc.GetIndexByParamID(pid); }
  int GetParamI_AvoidToCallISectionsPrepareParamDesc(int pid) const override {
    return osc.GetParamI_AvoidToCallISectionsPrepareParamDesc(pid);
  }
  // The name is this section's; every other id is written by the oscillator section with its rules.
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;
  std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) override;

  void OnParamChanged(int pid, eChgSource source);
  void OnRcvMIDIParam(int pid, int value, eChgSource source) { osc.OnRcvMIDIParam(pid, value, source); }
  void OnReinitialized(SModeChangeInfo* info);

  CProgEditOSCSectionImpl& OSC() { return osc; }

 private:
  IRTCSectionLink* rtcSection = nullptr;
  CProgEditOSCSectionImpl osc;
  IHighLevelSectionLink* macroSection = nullptr;
};

}  // namespace Q52230
