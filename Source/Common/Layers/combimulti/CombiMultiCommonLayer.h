#pragma once
// The common page of a combination or multi: the drum track (pattern, channels, trigger mode and the key and
// velocity zones that trigger it, shown as fields and as zone bars kept in order) and the controllers (panel
// switches SW1 and SW2, the four user knob assignments). Built by code; no form, no sub-level tabs.
#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

class Q95ZoneSlopeBar;

class CombiMultiCommonLayer : public CombiMultiLayerBase {
 public:
  enum Kind {
    kKeyTop, kKeyBottom, kVelTop, kVelBottom, kPatternBank, kPatternNo, kShift, kMidiInCh, kMidiOutCh, kTrigMode,
    kSync, kLatch, kSw1, kSw1Assign, kSw1Mode, kSw2, kSw2Assign, kSw2Mode, kUser1
  };
  static constexpr int kKeyZoneBarId = 0x52000, kVelZoneBarId = 0x52001;

  CombiMultiCommonLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);
  virtual int GetParamId(int kind, int, int) const = 0;

  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  void OnPostSynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId) override;
  void OnActivate() override {}
  void OnDeactivate() override {}

  void CreateSetupControls();
  // The zone bars take input only while the drum track waits for a keyboard trigger.
  void UpdateDrTrkZone();
  // Keeps a zone in order: a bottom never above its top, a top never below its bottom.
  void ApplyKeyValueChange(int paramId, int value);
  Q95ZoneSlopeBar* GetKeyZoneBar() const { return m_pKeyZoneBar; }
  Q95ZoneSlopeBar* GetVelZoneBar() const { return m_pVelZoneBar; }

 protected:
  int ZoneKind(int paramId) const;

  Q95ZoneSlopeBar* m_pKeyZoneBar = nullptr;
  Q95ZoneSlopeBar* m_pVelZoneBar = nullptr;
};

class CombiCommonLayer : public CombiMultiCommonLayer {
 public:
  explicit CombiCommonLayer(IRemoteSynth* synth);
  int GetParamId(int kind, int, int) const override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
};

class MultiCommonLayer : public CombiMultiCommonLayer {
 public:
  explicit MultiCommonLayer(IRemoteSynth* synth);
  int GetParamId(int kind, int, int) const override;
  void UpdateControlStatus() override { UpdateDrTrkZone(); }
};
