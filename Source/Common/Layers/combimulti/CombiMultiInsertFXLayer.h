#pragma once
// The insert effects of a combination or multi: the routing diagram with each effect's switch and type over
// it, and sub-level tabs for the timbres' routing, the effects' setup and one editor per effect, which the page
// keeps in step with the effects' types. The routing tab offers a timbre the drum kit's bus ("DKit") only while
// the timbre plays a drum program.
#include <array>

#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

class EffectEditLayer;

class CombiMultiInsertFXLayerBase : public CombiMultiLayerBase {
 public:
  static constexpr int kSlots = 5;
  enum Index { kTypeBase, kOnOffBase, kTrackBase };

  CombiMultiInsertFXLayerBase(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);
  virtual int GetParamId(int index) const = 0;
  EffectEditLayer* GetEffectEditLayer(int slot) const {
    return slot >= 0 && slot < kSlots ? m_pEffects[slot] : nullptr;
  }

  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnSectionReinitialized(ISection* section) override;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;

  void CreateSetupControls();
  void CreateSublevelTab();

 private:
  EffectEditLayer* m_pEffects[kSlots] = {};
};

class CombiInsertFXLayer : public CombiMultiInsertFXLayerBase {
 public:
  explicit CombiInsertFXLayer(IRemoteSynth* synth);
  int GetParamId(int index) const override;
};

class MultiInsertFXLayer : public CombiMultiInsertFXLayerBase {
 public:
  explicit MultiInsertFXLayer(IRemoteSynth* synth);
  int GetParamId(int index) const override;
};

// The routing tab of either mode: timbre t's "Bus Select" list offers item 0 ("DKit") while flag t is set.
class CCombiTrackRoutingPageLayer : public CTabPageLayer {
 public:
  static constexpr int kBusSelect = 0x39;

  CCombiTrackRoutingPageLayer(IRemoteSynth* synth, const std::string& caption);
  bool IsDrumKitBusEnabled(int track) const { return m_abEnable[size_t(track)]; }

  void OnRefresh() override;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  using CTabPageLayer::OnIdleRemoteSynthBankListChanged;
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                        const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  void OnIdleRemoteSynthProgramModeChanged(IRemoteSynth* synth, int programMode) override;

  void InitBusSelectDropdownList();
  void UpdateBusSelectDropdownList();

 private:
  int TrackBase(int track) const;

  std::array<bool, 16> m_abEnable;
};
