#pragma once
// The copy, swap, initialise, rotate and reset dialogs the utility menu opens, each its own class so that
// the main window opens it by name.
#include <string>

#include "Source/Common/Layers/ArpPatternDialogs.h"
#include "Source/Common/Layers/CTabPageLayer.h"
#include "Source/Common/Layers/CopyFromDialogs.h"
#include "Source/Common/Layers/DrumKitDialogs.h"
#include "Source/Common/Layers/ProgramPartCopyDialogs.h"
#include "Source/Common/Layers/ScaleAndControllerDialogs.h"
#include "Source/Common/Layers/SlotCopyDialogs.h"
#include "Source/Common/Layers/ToneAdjustDialogs.h"
#include "Source/Common/Layers/UtilityDialogBase.h"
#include "Source/Common/Layers/StoreHiLevelParamBrowser.h"

// A dialog still to come shows its frame with its title and a Cancel switch.
class UtilityDialogFrame : public CTabPageLayer {
 public:
  static constexpr int kIdCancel = 1011;
  UtilityDialogFrame(IRemoteSynth* synth, int arg, const std::string& title) : CTabPageLayer(synth, title), mArg(arg) {}
  int OnCreate() override;
  int OnDestroy() override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int GetArg() const { return mArg; }

 protected:
  int mArg;
};

#define ZEMRA_UTILITY_DIALOG(Name)                                                                          \
  class Name : public UtilityDialogFrame {                                                                  \
   public:                                                                                                  \
    Name(IRemoteSynth* synth, const std::string& title) : UtilityDialogFrame(synth, 0, title) {}            \
    Name(IRemoteSynth* synth, int arg, const std::string& title) : UtilityDialogFrame(synth, arg, title) {} \
  };
#undef ZEMRA_UTILITY_DIALOG
