#pragma once
// The base of the program edit pages (program edit mode): the program's oscillator mode, the oscillator the
// visible sub-level tab edits, and one hook, UpdateControlStatus, where every event that can change which
// controls are usable ends. The page listens to the synth model for its whole life.
#include "Source/Common/Layers/EditTabPageLayerBase.h"

class ProgEditLayer : public TrackShiftedEditTabPageLayer {
 public:
  explicit ProgEditLayer(IRemoteSynth* synth);

  // 0 single, 1 double, 2 drums, 3 double drums; -1 without a section for it.
  int GetOSCMode() const;
  // 0 the program's common parameters (or no sub-level tabs), 1 oscillator 1, 2 oscillator 2.
  virtual int GetCurEditOSC() { return 0; }
  virtual void UpdateControlStatus() {}

  int Show(bool update) override;
  int OnCreate() override;
  int OnDestroy() override;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;
  using XESynthLayer::OnIdleRemoteSynthBankListChanged;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
};
