#pragma once
// The master effects and the total effect of a combination or multi: each effect's switch and type, the two
// returns and the master level over the routing picture, the chain drawn when it is on, and sub-level tabs for
// the chain and control channels, one effect editor per effect and the common effect LFOs. No timbre columns.
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class EffectEditLayer;

class CombiMultiMasterFXLayer : public EditTabPageLayerBase {
 public:
  enum { kMFX1, kMFX2, kTFX, kEffects };
  enum Index {
    kMFX1Type, kMFX2Type, kTFXType, kMFX1On, kMFX2On, kTFXOn, kReturn1, kReturn2, kMaster, kChain, kDirection,
    kMFX2Label, kReturn2Label
  };

  CombiMultiMasterFXLayer(IRemoteSynth* synth, Q52230::eMode mode);
  virtual int GetParamId(int index) const = 0;
  EffectEditLayer* GetEffectEditLayer(int effect) const {
    return effect >= 0 && effect < kEffects ? m_pEffects[effect] : nullptr;
  }
  // The chain picture the page draws now: "" for none.
  const char* ChainPicture() const;

  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;

  void CreateSublevelTab();
  void CreateAndAddSublevelTab(int formId);

 private:
  void CreateControls();
  void TypeChanged(int effect);

  EffectEditLayer* m_pEffects[kEffects] = {};
};

class CombiMasterFXLayer : public CombiMultiMasterFXLayer {
 public:
  explicit CombiMasterFXLayer(IRemoteSynth* synth);
  int GetParamId(int index) const override;
};

class MultiMasterFXLayer : public CombiMultiMasterFXLayer {
 public:
  explicit MultiMasterFXLayer(IRemoteSynth* synth);
  int GetParamId(int index) const override;
};
