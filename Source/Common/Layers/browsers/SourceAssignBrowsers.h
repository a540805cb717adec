#pragma once
// Parameter browsers that list every value of their parameter but grey the values that may not be
// chosen: the alternate modulation sources a program's modulation slot does not accept, and the targets
// that another tone-adjust assign slot of the same group already holds.
#include <string>

#include "Source/Common/Layers/browsers/ListBrowser.h"

class ParamBrowserForAMSSource : public ParamBrowser {
 public:
  ParamBrowserForAMSSource(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : ParamBrowser(synth, mode, paramId, title) {}
  void InitListControl() override;
};

class ParamBrowserForToneAdjustAssign : public ParamBrowser {
 public:
  ParamBrowserForToneAdjustAssign(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : ParamBrowser(synth, mode, paramId, title) {}
  void InitListControl() override;
};
