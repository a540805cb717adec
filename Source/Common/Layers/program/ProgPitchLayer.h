#pragma once
// The oscillator and pitch page of program edit: each oscillator's eight multisample slots (switch, bank,
// multisample or drum kit) and the pitch EG graph above five sub-level tabs (multisample setup and pitch of
// each oscillator, the pitch EG). It enables and disables nothing.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class XEControlCreater;

class ProgPitchLayer : public ProgEditLayer {
 public:
  static constexpr int kPitchEGGraphId = 0x10000;
  static constexpr int kTriggers = 8;
  // Trigger k's switch, bank and multisample (oscillator 2: + kOsc2Offset).
  static int TriggerTypeId(int k) { return 0x300 + 6 * k; }
  static int TriggerBankId(int k) { return 0x301 + 6 * k; }
  static int TriggerSampleId(int k) { return 0x302 + 6 * k; }

  explicit ProgPitchLayer(IRemoteSynth* synth);

  int OnCreate() override;
  int GetCurEditOSC() override;
  void UpdateControlStatus() override {}

 private:
  void CreateControls();
  void CreatePitchEGControl(int x, int y, XEControlCreater& creater);
};
