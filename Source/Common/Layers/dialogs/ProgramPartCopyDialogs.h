#pragma once
// Copy one oscillator, envelope or LFO of any stored program into the program being edited: a bank list,
// a number field, the source element and the destination element.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

class ProgramPartCopyDialog : public UtilityDialogBase {
 public:
  enum ControlId { kIdBank = 0, kIdNumber = 1, kIdSource = 2, kIdDestination = 3 };

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateFromSoundName();

 protected:
  // Where the rows stand and how the element lists look; the dialogs differ in nothing else.
  struct Layout {
    int bankY, numberY, sourceY;
    int elementStyle;
    std::vector<std::string> elements;
  };
  ProgramPartCopyDialog(IRemoteSynth* synth, const std::string& title, const UtilityCommand& command, Layout layout);
  void BuildControls() override;
  void UpdateAll() override { UpdateFromSoundName(); }
  void GetArguments(int (&a)[4]) override;

 private:
  Layout mLayout;
  bool mBankEnabled[17] = {};
};

class CopyOSCBrowser : public ProgramPartCopyDialog {
 public:
  CopyOSCBrowser(IRemoteSynth* synth, const std::string& title);
};

class CopyEGBrowser : public ProgramPartCopyDialog {
 public:
  CopyEGBrowser(IRemoteSynth* synth, const std::string& title);
};

class CopyLFOBrowser : public ProgramPartCopyDialog {
 public:
  CopyLFOBrowser(IRemoteSynth* synth, const std::string& title);
};
