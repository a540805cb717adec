#pragma once
// The two arpeggiators of a combination or multi: which arpeggiator each timbre uses, the run switches, and
// the scan zones of both as four zone bars (keys and velocities of A and B) that keep each zone's bottom at or
// below its top; two sub-level tabs hold each arpeggiator's setup. The multi page takes no part in track
// selection.
#include <array>

#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

class CombiMultiArpLayer : public CombiMultiLayerBase {
 public:
  static constexpr int kScanZoneBarId = 0x51000;  // bar k: + k
  enum Kind {
    kAssign = 0, kRun = 1, kTopKeyA = 27, kBottomKeyA, kTopKeyB, kBottomKeyB, kTopVelA, kBottomVelA, kTopVelB,
    kBottomVelB
  };

  CombiMultiArpLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);
  // The id of `kind` (of timbre or arpeggiator `index`); the middle argument does not count; -1 for other kinds.
  virtual int GetParamId(int kind, int unused, int index) const = 0;
  Q95ZoneSlopeBar* GetScanZoneBar(int k) const { return k >= 0 && k < 4 ? m_bars[size_t(k)] : nullptr; }

  int OnCreate() override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  void OnPostSynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId) override;

  void CreateSetupControls();
  void CreateTrackNumbers(XEControlCreater& creater, XEControlContainer* container, int track, int x, int y);
  void CreateScanZoneControls();
  void CreateSublevelTab();
  void ApplyKeyValueChange(int paramId, int value);

 protected:
  void CreateControls();

 private:
  // The scan-zone limit `paramId` is: bar k and whether it is the bottom; false for other ids.
  bool ScanZoneLimit(int paramId, int* bar, bool* bottom) const;

  std::array<Q95ZoneSlopeBar*, 4> m_bars{};
};

class CombiArpLayer : public CombiMultiArpLayer {
 public:
  explicit CombiArpLayer(IRemoteSynth* synth);
  int GetParamId(int kind, int unused, int index) const override;
};

// Neither follows nor selects the current track.
class MultiArpLayer : public CombiMultiArpLayer {
 public:
  explicit MultiArpLayer(IRemoteSynth* synth);
  int GetParamId(int kind, int unused, int index) const override;
};
