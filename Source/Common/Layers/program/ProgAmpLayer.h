#pragma once
// The amplifier page of program edit: each oscillator's drive, low boost, level and pan bars and amp EG graph
// above seven sub-level tabs (amplifier, modulation and EG of each oscillator, the program's EQ). Oscillator 2's
// bars and graph are enabled only where the program uses it; the amp key-track keys stay in order.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class XEControlCreater;

class ProgAmpLayer : public ProgEditLayer {
 public:
  static constexpr int kAmpEGGraphId[2] = {0x19200, 0x19201};
  static constexpr int kBarIds[4] = {0xC01, 0xC05, 0xC00, 0xF00};  // drive, low boost, level, pan

  explicit ProgAmpLayer(IRemoteSynth* synth);

  int OnCreate() override;
  int GetCurEditOSC() override;
  void UpdateControlStatus() override;
  void OnSectionParamChanged(ISection* section, int paramId) override;

 private:
  void CreateControls();
  void CreateAmpEGControl(int osc, int x, int y, XEControlCreater& creater);
};
