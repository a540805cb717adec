#pragma once
// The copy, swap, initialise, rotate and reset dialogs the utility menu opens. Each is its own class, so
// the main window opens it by name; until a dialog's own controls come, it shows its frame with a Cancel
// switch.
#include <string>

#include "Source/Common/Layers/CTabPageLayer.h"
#include "Source/Common/Layers/StoreHiLevelParamBrowser.h"

class UtilityDialogBase : public CTabPageLayer {
 public:
  static constexpr int kIdCancel = 1011;
  UtilityDialogBase(IRemoteSynth* synth, int arg, const std::string& title) : CTabPageLayer(synth, title), mArg(arg) {}
  int OnCreate() override;
  int OnDestroy() override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int GetArg() const { return mArg; }

 protected:
  int mArg;
};

#define ZEMRA_UTILITY_DIALOG(Name)                                                                            \
  class Name : public UtilityDialogBase {                                                                     \
   public:                                                                                                    \
    Name(IRemoteSynth* synth, const std::string& title) : UtilityDialogBase(synth, 0, title) {}               \
    Name(IRemoteSynth* synth, int arg, const std::string& title) : UtilityDialogBase(synth, arg, title) {}    \
  };
ZEMRA_UTILITY_DIALOG(CopyOSCBrowser)
ZEMRA_UTILITY_DIALOG(CopyEGBrowser)
ZEMRA_UTILITY_DIALOG(CopyLFOBrowser)
ZEMRA_UTILITY_DIALOG(CopyFromCombiBrowser)
ZEMRA_UTILITY_DIALOG(CopyToneAdjustBrowserLayer)
ZEMRA_UTILITY_DIALOG(ResetToneAdjustBrowserLayer)
ZEMRA_UTILITY_DIALOG(CopyFromSongBrowser)
ZEMRA_UTILITY_DIALOG(CopyFromProgramBrowser)
ZEMRA_UTILITY_DIALOG(CopyScaleBrowser)
ZEMRA_UTILITY_DIALOG(ResetCCAsgnBrowser)
ZEMRA_UTILITY_DIALOG(CopyIFXBrowserLayer)
ZEMRA_UTILITY_DIALOG(SwapIFXBrowserLayer)
ZEMRA_UTILITY_DIALOG(CopyMFXBrowserLayer)
ZEMRA_UTILITY_DIALOG(SwapMFXBrowserLayer)
ZEMRA_UTILITY_DIALOG(CopyARPBrowserLayer)
ZEMRA_UTILITY_DIALOG(CopyDrumTrkBrowserLayer)
ZEMRA_UTILITY_DIALOG(CopyArpPatternBrowserLayer)
ZEMRA_UTILITY_DIALOG(CopyDKITBrowserLayer)
ZEMRA_UTILITY_DIALOG(InitializeStepsBrowser)
ZEMRA_UTILITY_DIALOG(ARPCopyStepsBrowser)
ZEMRA_UTILITY_DIALOG(ARPRotateStepsBrowser)
ZEMRA_UTILITY_DIALOG(CopyKeySetupBrowser)
ZEMRA_UTILITY_DIALOG(SwapKeySetupBrowser)
#undef ZEMRA_UTILITY_DIALOG
