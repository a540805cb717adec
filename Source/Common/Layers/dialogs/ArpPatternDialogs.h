#pragma once
// The dialogs over the user arpeggio pattern being edited: copy another user pattern into it, initialise
// its steps, copy a range of its steps to another step, rotate its steps.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

class CopyArpPatternBrowserLayer : public SingleFieldDialog {
 public:
  enum ControlId { kIdPattern = kIdField };
  CopyArpPatternBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);

 protected:
  void BuildControls() override;
  // "U0000 Name" for user pattern 0 (index 5).
  std::string FieldText(int index) override;
  int TypedValue(const char* text) override;
};

class InitializeStepsBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdType = 0 };
  InitializeStepsBrowser(IRemoteSynth* synth, int arg, const std::string& title);

 protected:
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;
};

class ARPCopyStepsBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdFirst = 0, kIdLast = 1, kIdTo = 2 };
  ARPCopyStepsBrowser(IRemoteSynth* synth, int arg, const std::string& title);

  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateSourceSound();

 protected:
  void BuildControls() override;
  void UpdateAll() override { UpdateSourceSound(); }
  void GetArguments(int (&a)[4]) override;

 private:
  CLumControl* mFields[3] = {};
};

class ARPRotateStepsBrowser : public UtilityDialogBase {
 public:
  enum ControlId { kIdDirection = 0 };
  ARPRotateStepsBrowser(IRemoteSynth* synth, int arg, const std::string& title);

 protected:
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;
};
