#pragma once
// The instrument's realtime controls as they apply to the current sound: four knobs on pages A
// (fixed controllers), B (the controller the sound assigns, or the master volume) and C (the
// sound's arpeggiator controls), and eight panel switches (the sound's effect switches). Knob
// positions live in a 128-byte state that the synth model saves and replays with each sound; in
// Multi mode each track has its own record.
#include <cstdint>

#include "model/SectionImpl.h"
#include "model/SectionLinks.h"

namespace Q52230 {

struct RTCSTAT {
  uint8_t b[128];
};

class CRTCSectionImpl : public CSectionImplBaseT<CRTCSectionImpl, ISection>, public IRTCSectionLink {
  using Base = CSectionImplBaseT<CRTCSectionImpl, ISection>;

 public:
  static constexpr int kPage = 0x8000;
  static constexpr int kKnobA = 0x8001;  // page A knobs 1-4
  static constexpr int kKnobB = 0x8005;  // page B knobs 1-4
  static constexpr int kPanelKnob = 0x8011;   // knob index 0-7 of the current page
  static constexpr int kPanelSwitch = 0x8019;  // switch index 0-7 of the current page

  bool Init(IHostProxy* host, ISoundSection* progPlay, ISoundSection* progEdit, ISoundSection* combiPlay,
            ISoundSection* combiEdit, ISoundSection* multi, ISection* global);

  bool GetParamDesc(int pid, PARAMDESC* out) const override;
  int GetParamI(int pid) const override;
  int PutParamIEx(int pid, int value, unsigned flags, eChgSource source) override;
  std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) override;
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  // `info` null after a reload, else the old and the new mode.
  void OnReinitialized(SModeChangeInfo* info) override;

  ISection* GetGlobalSection() const { return globalSection; }
  int GetCurKnobBAssign(int knob) const;
  int GetMIDIChannelHelper() const;
  int GetMIDITrackHelper() const;
  void SaveStat(RTCSTAT* out) const;
  void RestoreStat(const RTCSTAT* state, unsigned flags);
  void ResetStat(unsigned flags);
  // Puts the neutral value of page B knob `knob` for `assignment` with `flags` (3: shown and sent).
  void ResetRTCKnobBValue(int knob, int assignment, int flags) override;
  void OnRcvMIDICC(int status, int controller, int value, eChgSource source);
  void OnRcvMasterVolume(int volume);

  // The controller of a page B assignment; assignments above 142 have none.
  static int KnobBController(int assignment);
  static int KnobBResetValue(int assignment);

 private:
  // The section and id a panel knob or switch of `page` reaches; null when none.
  ISection* GetTargetSectionAndPId(int page, int index, int* pid, bool knob) const;
  ISection* PageSection(int* pid) const;
  ISoundSection* SoundOfMode(eMode mode) const;
  void PutParamArpCtrl(int control, int value, eChgSource source);
  void SendControlChange(int controller, int value);
  void OnRcvMIDICCSub_PostIFXPan(ISoundSection* sound, bool multi, int channel, int value);
  void PutTimbres(bool multi, int channel, int controller, int value, eChgSource source);
  int GlobalChannel() const;
  void Mark(int byte, int value);
  bool Accepts(int pid, unsigned flags) const;

  ISoundSection* progPlaySection = nullptr;
  ISoundSection* progEditSection = nullptr;
  ISoundSection* combiSection = nullptr;
  ISoundSection* multiSection = nullptr;
  ISection* globalSection = nullptr;
  uint8_t image[17] = {};
  RTCSTAT state = {};
  // One synth model per process, so the mode against which changes are judged lives here.
  uint8_t rememberedMode = 255;
};

}  // namespace Q52230
