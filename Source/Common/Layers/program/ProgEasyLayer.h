#pragma once
// The easy edit page: macro knob 1's assignment. Above the sub-level tabs the program's oscillator mode, the
// preset selector (a click opens the macro-preset browser) and the knob's value; each of the four tabs edits
// four of the knob's sixteen target slots (target, translator curve, its options).
#include "Source/Common/Layers/program/ProgEditLayer.h"

class ProgEasyLayer : public ProgEditLayer {
 public:
  static constexpr int kOscModeId = 0x0000;
  static constexpr int kFirstForm = 0x40D, kForms = 4;

  explicit ProgEasyLayer(IRemoteSynth* synth);
  int OnCreate() override;
};
