#pragma once
// The basic page of program edit: the oscillator mode and scale, the program's five key ranges as zone bars
// over a keyboard (oscillator 1 and 2, hold, arpeggiator scan zone, drum-track trigger zone), and five
// sub-level tabs. A zone bar's handle writes its key, held on its own side of the row's other key.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class Q95ZoneSlopeBar;
class XEDropdownList;

class ProgBasicLayer : public ProgEditLayer {
 public:
  static constexpr int kRows = 5;
  static constexpr int kZoneBarId = 0x40000;  // + row
  struct KeyRow {
    const char* label;
    int bottom, top;  // key parameters
    int mode;         // -1: the page's
  };
  static const KeyRow kKeyRows[kRows];
  static constexpr int kDrumTrackTriggerMode = 0xB02;

  explicit ProgBasicLayer(IRemoteSynth* synth);

  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  void OnPostSynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId) override;
  void UpdateControlStatus() override;

  // A key parameter's new value, kept on its side of the row's other key, written in its own mode.
  void ApplyKeyValueChange(int paramId, int value);
  Q95ZoneSlopeBar* GetZoneBar(int row) const { return row >= 0 && row < kRows ? m_zoneBars[row] : nullptr; }

 private:
  void CreateControls();
  void CreateKeyZoneControls();
  void UpdateOSCModeSelector();
  void UpdateDrTrkZone();
  // The row and end (0 bottom, 1 top) of a key parameter; false for other ids.
  static bool FindKey(int paramId, int* row, int* end);
  int RowMode(int row) const { return kKeyRows[row].mode < 0 ? GetTargetMode() : kKeyRows[row].mode; }

  Q95ZoneSlopeBar* m_zoneBars[kRows] = {};
};

// The drum-track sub-page: its bus list offers "DKit" only while the drum-track program is a drum program.
class CProgBasicDrumTrackTabPageLayer : public CTabPageLayer {
 public:
  static constexpr int kBusSelectId = 0xC0B, kDrumTrackProgramId = 0xC00;
  static constexpr int kBusItems = 8;

  CProgBasicDrumTrackTabPageLayer(IRemoteSynth* synth, std::string caption);

  int OnCreate() override;
  int OnDestroy() override;
  void OnRefresh() override;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                        const Q52230::SSoundIndex& sound) override;
  using XESynthLayer::OnIdleRemoteSynthBankListChanged;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  void OnIdleRemoteSynthProgramModeChanged(IRemoteSynth* synth, int mode) override;

  void InitBusSelectDropdownList();
  void UpdateBusSelectDropdownList();
  bool IsBusEnabled(int item) const { return item >= 0 && item < kBusItems && m_busEnabled[item]; }

 private:
  ISection* m_sections[2] = {};  // program edit (oscillator mode), program play (drum track)
  XEDropdownList* m_busList = nullptr;  // the list that holds the flags
  bool m_busEnabled[kBusItems] = {true, true, true, true, true, true, true, true};
};
