#pragma once
// The program's master effects and total effect (program play): each effect's switch, type and level over
// the routing, a picture of the master effects' chain, and sub-level tabs for the chain, one effect editor
// per effect and the common effect LFOs.
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class EffectEditLayer;

class ProgMasterFXLayer : public TrackShiftedEditTabPageLayer {
 public:
  enum { kMFX1, kMFX2, kTFX, kEffects };
  static constexpr int kMFX1TypeId = 0x1300, kMFX2TypeId = 0x1301, kTFXTypeId = 0x1600;
  static constexpr int kChainId = 0x1306, kChainDirectionId = 0x1307;

  explicit ProgMasterFXLayer(IRemoteSynth* synth);
  EffectEditLayer* GetEffectEditLayer(int effect) const { return effect >= 0 && effect < kEffects ? m_pEffects[effect] : nullptr; }
  // The chain picture the page draws now: "" for none.
  const char* ChainPicture() const;

  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;

 private:
  void CreateControls();
  void CreateSublevelTab();
  void TypeChanged(int effect, int typeId);

  EffectEditLayer* m_pEffects[kEffects] = {};
};
