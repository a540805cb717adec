/*
 * Builds two mirrored halves, one per oscillator, each with four value bars and an envelope graph,
 * above a row of sub-level tabs. Bars are bound straight to their parameters, while a graph is
 * tied to its eight through an EnvelopeGraphManager. The second half uses the first half's
 * parameter ids plus kOsc2Offset. Section changes come back to the page, which passes on only
 * those of the key-track keys.
 */
#include "Source/Common/Layers/program/ProgAmpLayer.h"

#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/graphs/EnvelopeGraphManager.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"

namespace {

constexpr const char* kBarLabels[4] = {"Drive", "Low Boost", "Level", "Pan"};
constexpr int kRowY[4] = {10, 28, 46, 64};
constexpr int kEGBoxWidth = 180, kBarBoxHeight = 101;

// A missing manager or image gives 0 for both width and height instead of failing.
int ImageWidth(const char* name, int* height = nullptr) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* image = r ? r->LoadImage(name) : nullptr;
  if (height) *height = image ? image->GetHeight() : 0;
  return image ? image->GetWidth() : 0;
}

}  // namespace

ProgAmpLayer::ProgAmpLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

int ProgAmpLayer::OnCreate() {
  CreateControls();
  // GetCurEditOSC depends on this order: three forms for oscillator 1, three for oscillator 2,
  // then one that belongs to neither and names its own mode.
  CreateSublevelTabOfForms("Tab_Low_Prog_Amp", 130, 76, "",
                           {{0x42A, -1}, {0x42B, -1}, {0x42C, -1}, {0x42D, -1}, {0x42E, -1}, {0x42F, -1},
                            {0x430, Q52230::eModeProgPlay}});
  UpdateControlStatus();
  SynchronizeAllControlWithParam(nullptr, true);
  // The key-track keys are edited on a sub-page: the page hears their sections to keep them in order.
  LinkWithParameter(GetTargetMode(), 0xE00);
  LinkWithParameter(GetTargetMode(), 0x1E00);
  return ProgEditLayer::OnCreate();
}

void ProgAmpLayer::CreateControls() {
  int headerHeight = 0;
  const int headerWidth = ImageWidth("Container_Horizontal_1", &headerHeight);
  const int baseWidth = ImageWidth("Container_Base");
  const int mode = GetTargetMode();
  for (int osc = 0; osc < 2; ++osc) {
    // The first half gives up one pixel more than the second. With images 798 wide, the first
    // half's bar box runs from 9 to 225 and its EG box from 226 to 406, and the second half starts
    // at 409.
    const int p = osc == 0 ? 2 : 1, offset = osc * kOsc2Offset;
    XEControlCreater creater;
    AddBox(-1, 9 + osc * (1 + headerWidth / 2), 5, headerWidth / 2 - p, headerHeight, "Container_Horizontal_1",
           &creater);
    const std::string title = "Amp" + std::to_string(osc + 1);
    Place(creater.CreateLabel(5, 5, title.c_str(), 60, 13, 1, 0, 0, -1, creater.m_pBackImage), nullptr);
    const int xb = 9 + osc * (1 + baseWidth / 2);
    XEControlContainer* bars =
        AddBox(-1, xb, headerHeight + 5, baseWidth / 2 - p - 181, kBarBoxHeight, "Container_Base", &creater);
    for (int row = 0; row < 4; ++row) {
      const int id = kBarIds[row] + offset;
      CLumControl* bar = creater.CreateHorizontalValueBar(80, kRowY[row], 96, 0, 100, 0, id, row == 3);
      // The label takes the bar's height so that the two line up; 13 stands in when no bar was
      // made.
      Place(creater.CreateLabel(10, kRowY[row], kBarLabels[row], 70, bar ? bar->GetHeight() : 13, 0, 0, 0, -1,
                                creater.m_pBackImage),
            bars);
      Place(bar, bars, mode, id);
    }
    AddBox(-1, xb + baseWidth / 2 - p - 180, headerHeight + 5, kEGBoxWidth, kBarBoxHeight, "Container_Base", &creater);
    // Comes after the EG box's AddBox, which was handed the same creater; that is why one x and y
    // serve both oscillators.
    CreateAmpEGControl(osc, 21, 15, creater);
  }
}

void ProgAmpLayer::CreateAmpEGControl(int osc, int x, int y, XEControlCreater& creater) {
  CXBCtrlEnvelopeGraph* graph = creater.CreateEnvelopeGraph(x, y, 2, kAmpEGGraphId[osc]);
  // Without a graph there is nothing to manage, and the page goes on with its bars alone.
  if (!graph) return;
  Place(graph, nullptr);
  const int b = 0xD00 + osc * kOsc2Offset;
  // Levels sit at even offsets from the base and times at odd ones, matched by index: for
  // oscillator 1, slot 1 pairs level 0xD02 with time 0xD01. A -1 marks a slot without a parameter,
  // and the last time, 0xD07, has no level.
  const int levels[6] = {b, b + 2, b + 4, b + 6, -1, -1};
  const int times[6] = {-1, b + 1, b + 3, b + 5, -1, b + 7};
  AddGraphManager(kGraphEnvelope, new EnvelopeGraphManager(this, graph, levels, times));
}

void ProgAmpLayer::UpdateControlStatus() {
  const bool on = UsesOsc2(GetOSCMode());
  for (int id : {kAmpEGGraphId[1], kBarIds[0] + kOsc2Offset, kBarIds[1] + kOsc2Offset, kBarIds[2] + kOsc2Offset,
                 kBarIds[3] + kOsc2Offset})
    if (CLumControl* c = GetControlById(id, 0)) on ? c->Enable(true) : c->Disable(true);
}

void ProgAmpLayer::OnSectionParamChanged(ISection* section, int paramId) {
  XERemoteSynthEventHandler::OnSectionParamChanged(section, paramId);
  // The mask drops bit 0x1000, so one range test covers both oscillators: 0x1E01 becomes 0xE01 and
  // passes.
  if ((paramId & 0xEFFF) >= 0xE00 && (paramId & 0xEFFF) <= 0xE02)
    ApplyKeyValueChange({{0xE00, 0xE01, 0xE02}, {0x1E00, 0x1E01, 0x1E02}}, paramId,
                        GetParamValue(GetTargetMode(), paramId));
}

int ProgAmpLayer::GetCurEditOSC() {
  const int tab = GetActiveSublevelTabIndex();
  return tab >= 0 && tab <= 2 ? 1 : tab >= 3 && tab <= 5 ? 2 : 0;
}
