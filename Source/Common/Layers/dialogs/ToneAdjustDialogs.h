#pragma once
// The tone-adjust dialogs: copy the settings of a program, or of one timbre of a combination or one track
// of a song, into the current sound; reset the current sound's settings.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

class XEStaticText;

class CopyToneAdjustBrowserLayer : public UtilityDialogBase {
 public:
  enum ControlId { kIdType = 0, kIdBank = 1, kIdNumber = 2, kIdTimbre = 3, kIdWhat = 4 };
  CopyToneAdjustBrowserLayer(IRemoteSynth* synth, const std::string& title);

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;

  void UpdateDestinationProgSound();
  void UpdateTimbreSelect();
  void UpdateBankSelect();
  // "Timbre" or "Track", as the timbre list's label reads.
  std::string GetTimbreLabel() const;

 protected:
  void BuildControls() override;
  void UpdateAll() override;
  void GetArguments(int (&a)[4]) override;

 private:
  XEDropdownList* mTimbreList = nullptr;
  XEStaticText* mTimbreLabel = nullptr;
  XEDropdownList* mBankList = nullptr;
  int mBankKind = 0;    // 1 program banks, 0 combination banks
  int mTimbreKind = 1;  // 1 timbres, 2 tracks
};

class ResetToneAdjustBrowserLayer : public UtilityDialogBase {
 public:
  enum ControlId { kIdHow = 0 };
  ResetToneAdjustBrowserLayer(IRemoteSynth* synth, const std::string& title);

 protected:
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;
};
