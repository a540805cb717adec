/*
 * Builds two identical oscillator columns and an envelope column from one set of coordinates,
 * binding each control to its program-edit parameter as it is placed. Oscillator 2 reuses
 * oscillator 1's parameter ids with a fixed offset. The envelope graph is tied to its parameters
 * by a graph manager instead, which the page owns. Controls and tabs are created first and filled
 * with the current values afterwards.
 */
#include "Source/Common/Layers/program/ProgPitchLayer.h"

#include <string>

#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/graphs/EnvelopeGraphManager.h"

namespace {

// The columns leave 3 pixels between them: 9 + 309 + 3 is 321, and 321 + 309 + 3 is 633.
constexpr int kColumnX[2] = {9, 321};
constexpr int kEGColumnX = 633;
constexpr int kHeaderY = 5, kBodyY = 25, kBodyHeight = 107;
constexpr int kColumnWidth = 309, kEGColumnWidth = 174;
constexpr int kSelectorStyle = 11, kSelectorKindSample = 11;
constexpr int kBankDropdownStyle = 6;

}  // namespace

ProgPitchLayer::ProgPitchLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

int ProgPitchLayer::OnCreate() {
  // Managers from an earlier creation are deleted first, or they would go on beside the new ones
  // and refer to old graphs.
  for (auto& list : m_graphManagers) {
    for (XEGraphManager* m : list) delete m;
    list.clear();
  }
  CreateControls();
  CreateSublevelTabOfForms("Tab_Low_Prog_Pitch", 136, 76, "Background_SubTab_Small",
                           {{0x414, -1}, {0x417, -1}, {0x415, -1}, {0x418, -1}, {0x419, -1}});
  UpdateControlStatus();
  SynchronizeAllControlWithParam(nullptr, true);
  return ProgEditLayer::OnCreate();
}

void ProgPitchLayer::CreateControls() {
  const int mode = GetTargetMode();
  for (int osc = 0; osc < 2; ++osc) {
    XEControlCreater creater;
    const int x = kColumnX[osc];
    AddBox(-1, x, kHeaderY, kColumnWidth, 20, "Container_Horizontal_1", &creater);
    Place(creater.CreateLabel(5, 4, osc ? "OSC2" : "OSC1", 60, 13, 1, 0, 0, -1, creater.m_pBackImage), nullptr);
    XEControlContainer* body = AddBox(-1, x, kBodyY, kColumnWidth, kBodyHeight, "Container_Base", &creater);
    for (int k = 0; k < kTriggers; ++k) {
      // Eight rows of 13 pixels, the last at y 92, fit the body's height of 107. Slot 7 of
      // oscillator 2 has its switch at 0x32A + kOsc2Offset.
      const int y = 1 + 13 * k, offset = osc * kOsc2Offset;
      const std::string number = std::to_string(k + 1);
      Place(creater.CreateLabel(6, y + 1, number.c_str(), 15, 11, 0, 0, 0, -1, creater.m_pBackImage), body);
      Place(creater.CreateSwitch(25, y, "Switch_CheckBox", 2, TriggerTypeId(k) + offset, 0), body, mode,
            TriggerTypeId(k) + offset);
      Place(creater.CreateDropdownList(41, y, kBankDropdownStyle, TriggerBankId(k) + offset), body, mode,
            TriggerBankId(k) + offset);
      const int sample = TriggerSampleId(k) + offset;
      Place(creater.CreateSoundSelector(113, y, kSelectorKindSample, kSelectorStyle, sample, 0), body, mode, sample);
    }
  }
  XEControlCreater creater;
  AddBox(-1, kEGColumnX, kHeaderY, kEGColumnWidth, 20, "Container_Horizontal_1", &creater);
  Place(creater.CreateLabel(5, 4, "Pitch EG", 60, 13, 1, 0, 0, -1, creater.m_pBackImage), nullptr);
  AddBox(-1, kEGColumnX, kBodyY, kEGColumnWidth, kBodyHeight, "Container_Base", &creater);
  CreatePitchEGControl(20, 19, creater);
}

void ProgPitchLayer::CreatePitchEGControl(int x, int y, XEControlCreater& creater) {
  CXBCtrlEnvelopeGraph* graph = creater.CreateEnvelopeGraph(x, y, 0, kPitchEGGraphId);
  if (!graph) return;
  Place(graph, nullptr);
  // Both arrays are indexed by envelope point, and -1 marks a value without a parameter. Point 3
  // has a time (0x105) but no level, point 4 has neither.
  static constexpr int kLevels[6] = {0x100, 0x102, 0x104, -1, -1, 0x107};
  static constexpr int kTimes[6] = {-1, 0x101, 0x103, 0x105, -1, 0x106};
  AddGraphManager(kGraphEnvelope, new EnvelopeGraphManager(this, graph, kLevels, kTimes));
}

// The answer counts oscillators from 1 and follows the order of the tabs in OnCreate; the pitch EG
// tab belongs to neither and gives 0.
int ProgPitchLayer::GetCurEditOSC() {
  switch (GetActiveSublevelTabIndex()) {
    case 0: case 1: return 1;
    case 2: case 3: return 2;
    default: return 0;
  }
}
