#include "Source/Common/Layers/program/ProgEasyLayer.h"

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"
#include "highlevel/HighLevelIds.h"

namespace id = Q52230::hlid;

namespace {
constexpr int kPanelLabelWidth = 60, kPanelLabelGap = 4;
}

ProgEasyLayer::ProgEasyLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

int ProgEasyLayer::OnCreate() {
  const int mode = GetTargetMode();
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* base = r ? r->LoadImage("Container_Base") : nullptr;
  XEControlCreater c;
  XEControlContainer* box = AddBox(-1, 9, 5, base ? base->GetWidth() / 2 - 1 : 398, 121, "Container_Base", &c);
  // Each control named at its left, as the rows of the forms around it are.
  const char* const names[3] = {"OSC Mode", "Preset", "Knob 1"};
  for (int row = 0; row < 3; ++row)
    Place(c.CreateLabel(5, 5 + 20 * row, names[row], kPanelLabelWidth, 13, 0, 0, 0, -1, c.m_pBackImage), box);
  const int x = 5 + kPanelLabelWidth + kPanelLabelGap;
  // The oscillator mode is shown only: the page's own panel, not the box's.
  Place(c.CreateTextEdit(x, 5, 70, 13, 16, kOscModeId, true, 1, 0), nullptr, mode, kOscModeId);
  Place(c.CreateSoundSelector(x, 25, XESoundSelector::kMacroPreset, 11, int(id::kPresetSelector), 0), box, mode,
        int(id::kPresetSelector));
  // Made over 0..100; binding gives it the knob's -100..100, drawn from 0 both ways.
  Place(c.CreateHorizontalValueBar(x, 45, 154, 0, 100, 0, id::KnobPID(0), false), box, mode, id::KnobPID(0));
  CreateSublevelTabOfForms("Tab_Low_Prog_HiLvlEdit", 130, 76, "",
                           {{kFirstForm, -1}, {kFirstForm + 1, -1}, {kFirstForm + 2, -1}, {kFirstForm + 3, -1}});
  return ProgEditLayer::OnCreate();
}
