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

// The hook of the program tone-adjust section. The program play section routes the ids 0x0100 to
// 0x0127 to a section that implements it (see CProgPlaySectionImpl::AttachToneAdjust); the
// oscillator section finds it there (FindSectionByPID(0x0100)) to mirror the edits of absolute
// tone-adjust targets into the slots. The opposite direction needs no hook: the tone adjust writes
// a target through GetEditBuffer(3)->FindSectionByPID(target)->PutParamIEx.
class IProgToneAdjustHook {
 public:
  virtual ~IProgToneAdjustHook() = default;
  // The assign whose absolute target is the oscillator-section id `pid` in oscillator mode
  // `oscMode` (0 to 3); -1 when none is.
  virtual int GetAbsoluteAssignFromProgEditPid(int pid, int oscMode) const = 0;
  virtual bool IsTwoStateAssign(int assign, int oscMode) const = 0;
  // Stores the value that the target of the switch slot with sub-id `subId` (0, 3 .. 21) takes
  // while the switch is off. May be called on the MIDI receive thread.
  virtual void PutProgSwitchValue(int subId, int value) = 0;
  // Forwarded by the program play section.
  virtual void InitToneAdjust() = 0;
  virtual void SendToneAdjustValues() = 0;
  virtual void OnRcvToneAdjustParam(int pid, int value, eChgSource source) = 0;
  // The play section was reinitialised: the tone adjust raises its own reinitialised event.
  virtual void OnPlaySectionReinitialized() = 0;
};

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

  // Mirrors a changed parameter into the program's tone adjust when a slot is assigned to it.
  void OnParamChangedForToneAdjust(int pid, eChgSource source);
  // Sub-id of the tone-adjust slot whose assign is `assign`, or -1.
  int GetToneAdjustAssignSId(int assign) const;
  // Gives a multisample row the converter of its zone's bank.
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
  // Trigger-1 selections read as multisamples and as kits. The section's own, so that one
  // section's oscillator mode never changes how another reads the same row.
  std::unique_ptr<CAcccessorU16ExBankSampleNumWithDKIT> sampleAccessor;
  std::unique_ptr<CAcccessorU16ExBankSampleNumWithDKIT> kitAccessor;
};

class CProgEditSectionImpl : public CSectionImplBaseT<CProgEditSectionImpl, ISoundSection> {
  using Base = CSectionImplBaseT<CProgEditSectionImpl, ISoundSection>;

 public:
  // Returns false without an image. `macro` is kept when it is the macro-knob section.
  bool Init(IHostProxy* host, IRTCSectionLink* rtc, ISection* playSection, ISection* macro,
            CHUNK_REMOTESYNTH* image, CExBankList* banks);

  // Macro ids go to the synth model's macro-knob section, every other id to the oscillators.
  bool FindSectionByPID(int pid, ISection** found) override;
  ISection* GetIFX1() override { return nullptr; }
  ISection* GetIFX2() override { return nullptr; }
  ISection* GetIFX3() override { return nullptr; }
  ISection* GetIFX4() override { return nullptr; }
  ISection* GetIFX5() override { return nullptr; }
  ISection* GetMFX1() override { return nullptr; }
  ISection* GetMFX2() override { return nullptr; }
  ISection* GetTFX() override { return nullptr; }
  ISection* GetOSC() override { return &osc; }
  ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return osc.GetOSCMode(); }
  int GetOSCMode() const override { return osc.GetOSCMode(); }

  // Answered through the oscillator section's table.
  int GetParamI(int pid) const override { return osc.GetParamI(pid); }
  std::string GetParamS(int pid) const override { return osc.GetParamS(pid); }
  bool GetParamDesc(int pid, PARAMDESC* out) const override { return osc.GetParamDesc(pid, out); }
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
