#pragma once
// The user scale page: the 16 user octave scales (one shown at a time, chosen in a list) and the user all-notes
// scale (one octave at a time, chosen on a keyboard strip), each as 12 edit fields on a keyboard picture.
// Choosing another scale or octave moves the fields' bindings; no control is made. With the dump switch.
#include "Source/Common/Layers/global/GlobalPageLayerBase.h"

class XEControlContainer;

class GlobalUserScaleLayer : public GlobalPageLayerBase {
 public:
  static constexpr int kScaleListId = 0x100001, kOctaveSelectorId = 0x100002;
  static constexpr int kOctaveLabelId = 0x110000, kAllNotesLabelId = 0x120000;
  static constexpr int kOctaveBase = int(0x81000000u), kAllNotesBase = int(0x81000100u);
  static constexpr int kLastOctave = 10, kKeysInLastOctave = 8, kScales = 16;

  explicit GlobalUserScaleLayer(IRemoteSynth* synth);
  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;

  void CreateUserOctaveControls();
  void CreateAllNotesControls();
  void CreateOctaveEdit(XEControlCreater& factory, XEControlContainer* box, int baseId);
  void OnUserOctaveChanged(int scale);
  void OnAllNotesOctaveChanged(int octave);
  // Whether key k of the all-notes keyboard has a note in the octave shown.
  bool IsHiddenKey(int key) const;

 private:
  XEControlContainer* m_pAllNotesKeyboard = nullptr;
  CLumBmp* m_pOctaveImage = nullptr;
  CLumBmp* m_pOctave10Image = nullptr;
  int m_iOctave = 0;
};
