#pragma once
// The arpeggio pattern page: picks the user pattern being edited, shows the arpeggiator's common settings
// (global section), the pattern's setup and fixed notes, and a step editor: a grid of 48 steps by 12 tones whose
// images follow the tone mode, each step's gate and the length, a step slider and the current step's pitch
// offset, gate, velocity and flam. Built by code; no dump switch.
#include "Source/Common/Layers/global/GlobalPageLayerBase.h"


class PageBox;

class GlobalArpeggioPatternLayer : public GlobalPageLayerBase {
 public:
  static constexpr int kPatternSelectorId = 0x100000, kStepSliderId = 0x100003, kStepFieldId = 0x100004;
  static constexpr int kArpMode = 9, kSteps = 48, kTones = 12;
  static constexpr int kType = 0, kOctaveMotion = 1, kLength = 2, kToneMode = 3, kFixedNoteMode = 4, kFixedNote = 5;
  static constexpr int kPitch = 6, kGate = 7, kVelocity = 8, kFlam = 9, kFirstTone = 10, kLastTone = 21, kSelect = 22;
  static constexpr int kLegato = 101;
  static constexpr int kFirstUserPattern = 5;
  // The grid's switch of step s, row r (0 the top row).
  static constexpr int CellId(int step, int row) { return step * 256 + (kLastTone - row); }

  explicit GlobalArpeggioPatternLayer(IRemoteSynth* synth);
  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) override {}
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  void OnPostSynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId) override;
  int OnLumCtrlMouseLButtonDoubleClick(CLumControl*, int, int, int) override { return 0; }
  void OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;

  void CreateArppegioControls();
  void CreateSetupControls();
  void CreateEditControls();
  void ChangedStep(int step);
  void ChangeSelectedArpPattern(int pattern);
  void OnChangeSelectedArpPattern();
  // The images of one step's 12 switches; all steps for -1.
  void UpdatePatternSwitches(int step);
  void UpdateControlStatus();
  // One arpeggiator: the A/B switch is disabled and its label hidden; two: both shown with the switch's range.
  void UpdateSelectSwitch();

  int GetCurrentStep() const { return m_iStep; }
  // The image a step's switches show now (its name), for the tests.
  const char* CellImageName(int step) const;

 private:
  Q52230::IGlobalArraySection* Patterns() const;
  int Value(int pid) const { return GetParamValue(kArpMode, pid); }

  CLumControl* m_pSelectSwitch = nullptr;
  CLumControl* m_pSelectLabel = nullptr;
  int m_iSelectMin = 0, m_iSelectMax = 1;  // the switch's own two positions
  int m_iLengthBarX = 0;
  int m_iStep = 0;
  CLumControl* m_pStepControls[4] = {};
};
