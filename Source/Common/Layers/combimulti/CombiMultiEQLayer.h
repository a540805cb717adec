#pragma once
// The EQ page of a combination or multi: one strip per track with its indicator, the "Auto Load Prog EQ" and
// bypass switches, the input trim and the three-band equaliser. Built by code; no form, no sub-level tabs.
#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

class CombiMultiEQLayer : public CombiMultiLayerBase {
 public:
  enum Kind { kAutoLoad, kBypass, kInputTrim, kHighGain, kMidFreq, kMidGain, kLowGain };

  CombiMultiEQLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);
  virtual int GetParamId(int kind, int track) const = 0;

  int OnCreate() override;
  void OnActivate() override {}
  void OnDeactivate() override {}
  void CreateSetupControls();
  void CreateTimbreNumbers(XEControlCreater* creater, XEControlContainer* group, int track, int, int);
};

class CombiEQLayer : public CombiMultiEQLayer {
 public:
  explicit CombiEQLayer(IRemoteSynth* synth);
  int GetParamId(int kind, int track) const override;
};

class MultiEQLayer : public CombiMultiEQLayer {
 public:
  explicit MultiEQLayer(IRemoteSynth* synth);
  int GetParamId(int kind, int track) const override;
};
