#pragma once
// The program play page: an overview of the current program as clickable boxes with small graphs (oscillator
// mode, pitch EG, drum track, both oscillators' multisample zones, filters, filter and amp EGs, LFOs, the effect
// chain) above three sub-level tabs (main, arpeggiator, tone adjust). A click on a box asks the main window for
// the program edit page and sub-level tab that edit what the box shows.
#include "Source/Common/Layers/framework/CToneAdjustTabPageLayer.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class XEControlContainer;
class XEControlCreater;
class XESoundSelector;

class CProgToneAdjustTabPageLayer : public CToneAdjustTabPageLayer {
 public:
  static constexpr int kTypeTextId = 0x18000;  // + assign sub-id
  CProgToneAdjustTabPageLayer(IRemoteSynth* synth, std::string caption);

  void OnRefresh() override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  int GetOscMode(int timbre) override;
  void InitAllControls();
  void UpdateAssignTypeText(int assign, int subId);

 private:
  // Puts the value control the assign code needs in the slot's place.
  void PlaceValueWidget(int subId, int assign);
};

class ProgPlayLayer : public TrackShiftedEditTabPageLayer {
 public:
  // Box ids: what a click on the box opens.
  enum Box {
    kBoxOscMode = 0, kBoxPitchEG, kBoxDrumTrack, kBoxOsc1Zones, kBoxOsc2Zones, kBoxFilter1, kBoxFilter2,
    kBoxFilter1EG, kBoxFilter2EG, kBoxAmp1EG, kBoxAmp2EG, kBoxLFO1, kBoxLFO2, kBoxEffects = 16
  };
  static constexpr int kOscModeSwitchId = 0x500000, kPitchEGGraphId = 0x500001;
  // The user value of the overview's zone fields and selectors (ids of program edit).
  static constexpr int kZoneUserValue = 1;
  // Per oscillator (OSC2: + kOsc2GraphStep): filter A, filter B, filter EG, amp EG mini graphs.
  static constexpr int kFilterAGraphId = 0x1394C, kFilterBGraphId = 0x1394D, kFilterEGGraphId = 0x1394E,
                       kAmpEGGraphId = 0x1394F, kOsc2GraphStep = 15;
  // The program tab's pages the boxes open.
  enum { kPageBasic = 1, kPagePitch, kPageFilter, kPageAmp, kPageLFOs, kPageAMS, kPageInsertFX, kPageMasterFX };
  struct Target {
    int page = -1, sublevelTab = -1;
  };
  // The page and sub-level tab a click at (dx, dy) inside box `id` opens; page -1 for none.
  static Target ClickTarget(int boxId, int dx, int dy);

  explicit ProgPlayLayer(IRemoteSynth* synth);

  // The program-play id of an effect-box control: kinds 0-2 the IFX, MFX and TFX types, 3-5 their switches.
  virtual int GetParamId(int kind, int index) const;

  int OnCreate() override;
  void OnShowing() override;
  void OnIdle(int ms) override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                        const Q52230::SSoundIndex& sound) override;
  using XESynthLayer::OnIdleRemoteSynthBankListChanged;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;

  // Refreshes the overview's unbound controls (mode switch, mini graphs, filter-type switches) from the program.
  void UpdateOverViewControls();
  void UpdateTonAdjustSubTab();
  CProgToneAdjustTabPageLayer* GetToneAdjustPage() const { return m_toneAdjust; }

 private:
  void CreateOverViewControls();
  void CreateFxNameBox();
  void CreateSublevelTab();
  XEControlContainer* Box(int id, int x, int y, const char* image, const char* label, XEControlCreater* c,
                          int width = 0, int height = 0);
  int EditValue(int paramId) const;
  void SetEnvelope(int graphId, const int (&points)[6][2], bool bipolarLevels, bool pitch);
  void SetFilterGraph(int graphId, int base);
  void PlaceFilterTypeSwitches(int osc);
  static bool IsOverviewParam(int paramId);

  void ArrangeZones(bool drums);

  XEControlContainer* m_filterBoxes[2] = {};
  // Each oscillator's first zone: its box and selector, which a kit spans across both columns.
  struct Zone {
    XEControlContainer* box = nullptr;
    XESoundSelector* selector = nullptr;
  };
  Zone m_firstZone[2];
  bool m_zonesForDrums = false;
  CProgToneAdjustTabPageLayer* m_toneAdjust = nullptr;
  bool m_overviewStale = false;
};
