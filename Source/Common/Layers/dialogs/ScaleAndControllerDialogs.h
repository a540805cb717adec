#pragma once
// The Global pages' dialogs: copy a preset or user scale into a user scale, reset the controller MIDI
// assignments.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

class CopyScaleBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdFrom = 0, kIdKey = 1, kIdTo = 2 };
  static constexpr int kSources = 26;
  CopyScaleBrowser(IRemoteSynth* synth, const std::string& title);

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  // The key counts only for the pure scales; the stretch table fills only the all-notes scale, and OK
  // waits while the chosen source cannot go to the chosen destination.
  void UpdateFromDDList();
  bool IsSourceOffered(int source) const { return source >= 0 && source < kSources && mSourceEnabled[source]; }

 protected:
  void BuildControls() override;
  void UpdateAll() override { UpdateFromDDList(); }
  void GetArguments(int (&a)[4]) override;

 private:
  XEDropdownList* mSourceList = nullptr;
  XEDropdownList* mKeyList = nullptr;
  bool mSourceEnabled[kSources] = {};
};

class ResetCCAsgnBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdHow = 0 };
  ResetCCAsgnBrowser(IRemoteSynth* synth, const std::string& title);

 protected:
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;
};
