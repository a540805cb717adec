#pragma once
// Fill the current combination or multi from another stored sound: a program into one timbre or track
// (with its effects, arpeggiator and drum track if asked), a combination into the multi, or another song's
// setup into the current song. In a multi they delete the song's events, so they ask first.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

class CopyFromProgramBrowser : public UtilityDialogBase {
 public:
  enum ControlId {
    kIdBank = 0,
    kIdNumber = 1,
    kIdEffects = 2,
    kIdArp = 3,
    kIdDrumTrack = 4,
    kIdTimbre = 5,
    kIdArpWhich = 6,
    kIdDrumTimbre = 7
  };
  CopyFromProgramBrowser(IRemoteSynth* synth, const std::string& title);

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateDestinationProgSound();
  void UpdateArp();
  // With the drum track copied, its timbre and the destination timbre never coincide.
  void UpdateDrumTrackTimbre();
  bool IsTimbreOffered(int timbre) const { return timbre >= 0 && timbre < 16 && mTimbreEnabled[timbre]; }
  bool IsDrumTimbreOffered(int timbre) const { return timbre >= 0 && timbre < 16 && mDrumTimbreEnabled[timbre]; }

 protected:
  void BuildControls() override;
  void UpdateAll() override;
  bool Confirm() override;
  void GetArguments(int (&a)[4]) override;

 private:
  int mTimbre = 0;
  int mDrumTimbre = 9;
  bool mTimbreEnabled[16] = {};
  bool mDrumTimbreEnabled[16] = {};
  XEDropdownList* mBankList = nullptr;
  XEDropdownList* mTimbreList = nullptr;
  XEDropdownList* mDrumTimbreList = nullptr;
};

class CopyFromCombiBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdBank = 1, kIdNumber = 2, kIdEffects = 3 };
  CopyFromCombiBrowser(IRemoteSynth* synth, const std::string& title);

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateDestinationCombiSound();

 protected:
  void BuildControls() override;
  void UpdateAll() override { UpdateDestinationCombiSound(); }
  bool Confirm() override;
  void GetArguments(int (&a)[4]) override;
};

class CopyFromSongBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdNumber = 0 };
  CopyFromSongBrowser(IRemoteSynth* synth, const std::string& title);

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateDestinationSongSound();

 protected:
  void BuildControls() override;
  void UpdateAll() override { UpdateDestinationSongSound(); }
  bool Confirm() override;
  void GetArguments(int (&a)[4]) override;
};
