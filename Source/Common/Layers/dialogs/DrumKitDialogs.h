#pragma once
// The dialogs over the drum kit being edited: copy another kit into it, copy the settings of a range of
// its keys to another key, swap the settings of two keys.
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

namespace Q52230 {
class CStringConverterEnumDKit;
}

class CopyDKITBrowserLayer : public SingleFieldDialog {
 public:
  enum ControlId { kIdKit = kIdField };
  CopyDKITBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title);

 protected:
  void BuildControls() override;
  // The kit's number prefix and name.
  std::string FieldText(int kit) override;
  int TypedValue(const char* text) override;

 private:
  Q52230::CStringConverterEnumDKit* mKitNames;
};

// Key fields show note names and take typed numbers or names.
class KeySetupDialog : public UtilityDialogBase {
 public:
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void UpdateSourceSound();
  // The key typed text names: its leading number, or else its note name ("C4"); 0 for neither.
  static int TypedKey(const char* text);

 protected:
  using UtilityDialogBase::UtilityDialogBase;
  CLumControl* AddKeyField(int x, int y, int id);
  // What a key field's new value becomes; the copy keeps its range ordered.
  virtual int Limit(int, int key) { return key; }
  void UpdateAll() override { UpdateSourceSound(); }

  std::vector<CLumControl*> mFields;
};

class CopyKeySetupBrowser : public KeySetupDialog {
 public:
  enum ControlId { kIdFirst = 0, kIdLast = 1, kIdTo = 2 };
  CopyKeySetupBrowser(IRemoteSynth* synth, int arg, const std::string& title);

 protected:
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;
  int Limit(int id, int key) override;
};

class SwapKeySetupBrowser : public KeySetupDialog {
 public:
  enum ControlId { kIdFirst = 0, kIdSecond = 1 };
  SwapKeySetupBrowser(IRemoteSynth* synth, int arg, const std::string& title);

 protected:
  void BuildControls() override;
  void GetArguments(int (&a)[4]) override;
};
