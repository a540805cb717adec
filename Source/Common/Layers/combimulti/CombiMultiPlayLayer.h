#pragma once
// The play pages of a combination and of a multi: the overview of all sixteen tracks (indicator, program, pan
// and volume), a box per arpeggiator, a box with the eight effects, and three sub-level tabs (mixer,
// arpeggiator, tone adjust) built from forms. A click on an overview box's background opens the edit page
// that belongs to it.
#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

// What the two leaves differ in.
struct CombiMultiPlaySpec {
  int arpBase[2];             // arpeggiator A and B
  const char* tabImage;
  int forms[3];               // sub-level tabs 0, 1, 2: mixer, arpeggiator, tone adjust
  int editMode;               // the mode the edit pages open in (the play page itself: the page's mode)
};

class CombiPlayLayer : public CombiMultiLayerBase {
 public:
  explicit CombiPlayLayer(IRemoteSynth* synth);
  virtual int GetParamId(int kind, int index);
  int OnCreate() override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
};

class MultiPlayLayer : public CombiMultiLayerBase {
 public:
  explicit MultiPlayLayer(IRemoteSynth* synth);
  virtual int GetParamId(int kind, int index) const;
  int OnCreate() override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
};

namespace combimultiplay {
// The (page, sub-tab) a click on an overview group opens: `tag` the group's, `dy` the click's distance below
// the group's top. False for a tag that opens nothing.
bool EditPageOfClick(int tag, int dy, int* page, int* subTab);
}  // namespace combimultiplay
