#pragma once
// The system page: the instrument's system settings in the global data block (tuning, curves, arpeggiator and
// drum track behaviour, preferences, memory protection, foot and arpeggiator controllers, MIDI settings), built
// by code, with the dump switch. Its own logic is the master tune label, which reads the tuning in hertz.
#include <string>

#include "Source/Common/Layers/global/GlobalPageLayerBase.h"

class PageBox;

class GlobalSystemLayer : public GlobalPageLayerBase {
 public:
  static constexpr int kMasterTuneLabelId = 0x100001;
  static constexpr int kMasterTuneId = int(0x80000100u);
  // Hertz of the master tune values -50 to +50 cents.
  static const float kMasterTuneTable[101];

  explicit GlobalSystemLayer(IRemoteSynth* synth);
  int OnCreate() override;
  void OnPostSynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId) override;

  void CreateSetupControls();
  void UpdateMasterTuneLabel();
  // The label's text for a value in cents; values outside -50..50 read as the nearest end.
  static std::string MasterTuneText(int cents);

 private:
  // A labelled row: a label at x 15 and the value control at `valueX`; or a check box with its label.
  void Row(PageBox& box, int row, const char* label, CLumControl* control, int paramId, int labelId = -1);
  void CheckRow(PageBox& box, int x, int y, const char* label, int paramId, bool listen = true, int labelWidth = 120);
};
