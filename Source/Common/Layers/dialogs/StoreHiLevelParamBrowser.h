#pragma once
// "Store Preset data": stores macro knob 1's current assignment, under a typed name, as one of the 64 macro
// presets of the program's half of the preset store (the double half for Double and Double Drums programs).
// A close by OK that stored a preset has the main window save the store's file.
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"

class CLumCtrlCharEditText;
class CLumCtrlSwitch;

class StoreHiLevelParamBrowser : public CTabPageLayer {
 public:
  enum ControlId { kIdName = 0, kIdNumber = 1, kIdOK = 1010, kIdCancel = 1011 };
  static constexpr int kNameLength = 24;

  StoreHiLevelParamBrowser(IRemoteSynth* synth, const std::string& title);
  // The main window's dialog table hands every dialog an argument; this one has no use for it.
  StoreHiLevelParamBrowser(IRemoteSynth* synth, int, const std::string& title);

  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  int OnLumCtrlMouseLButtonDoubleClick(CLumControl* control, int x, int y, int modifiers) override;

  void UpdateSoundName(int number);
  // Stores and closes; a store the macro section cannot fill leaves the store untouched (and the dialog open).
  bool OnOK();
  bool IsDoubleHalf() const { return m_bDouble; }
  // The store's record of preset `number` (0..63) of the dialog's half.
  int RecordIndex(int number) const;
  // A name as records hold it: 24 characters, anything unprintable (and the room after the text) blank.
  static std::string PresetName(const char* text);

 private:
  bool m_bDouble = false;
  CLumCtrlCharEditText* m_pNameField = nullptr;
  CLumCtrlCharEditText* m_pNumberField = nullptr;
  CLumCtrlSwitch* m_pOKSwitch = nullptr;
  CLumCtrlSwitch* m_pCancelSwitch = nullptr;
};
