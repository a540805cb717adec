#pragma once
// The program's insert effects (program play): the five slots' switches and types over their routing
// diagram, the oscillators' sends to the master effects, and sub-level tabs for the bus select, the slots'
// setup and one effect editor per slot, which the page keeps in step with the slots' types.
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class EffectEditLayer;

class ProgInsertFXLayer : public TrackShiftedEditTabPageLayer {
 public:
  static constexpr int kSlots = 5;
  static constexpr int kTypeId = 0x0D00, kOnOffId = 0x0D05, kRoutingGraphId = 0x14830;
  static constexpr int kBusSelectId = 3, kUseDrumKitId = 5, kOscModeId = 0;
  static constexpr int kSendIds[4] = {0x0F03, 0x0F04, 0x1F03, 0x1F04};  // oscillator 1's two, oscillator 2's two

  // `withSends` builds the oscillators' send controls and lets their enabling run (the main window's page).
  ProgInsertFXLayer(IRemoteSynth* synth, bool withSends);
  bool WithSetup() const { return m_bWithSends; }
  EffectEditLayer* GetEffectEditLayer(int slot) const { return slot >= 0 && slot < kSlots ? m_pEffects[slot] : nullptr; }

  void OnShowing() override;
  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext*) override {}
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  virtual void UpdateControlStatus();

 private:
  void CreateIFXControls();
  void CreateBusControls();
  void CreateSublevelTab();
  void Enable(int id, bool on);

  EffectEditLayer* m_pEffects[kSlots] = {};
  bool m_bWithSends;
};
