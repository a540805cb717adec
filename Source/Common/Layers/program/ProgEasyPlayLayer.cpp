/*
 * Lays out four macro knob panels with one routine, mirrored left to right and top to bottom, and
 * adds a write button. OnCreate makes all of it before the base's OnCreate runs. Parameter ids tie
 * sliders to knobs, so the value handler can recover a knob's number from the slider's id and word
 * the text for the main window. The two mouse methods work the write button: a press turns it on
 * and asks the menu for the write dialog, and the release turns it off.
 */
#include "Source/Common/Layers/program/ProgEasyPlayLayer.h"

#include <cstdio>
#include <string>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/ResourceManager.h"
#include "highlevel/HighLevelIds.h"

namespace id = Q52230::hlid;

namespace {

constexpr int kWriteX = 360, kWriteY = 150;
constexpr int kLabelWidth = 44, kLabelGap = 6;
// Target selector m's y from the panel's top (knobs 1 and 3) or, mirrored, from its bottom (knobs 2 and 4).
constexpr int kTargetY[ProgEasyPlayLayer::kTargets] = {2, 35, 68, 101};

struct ImageSize {
  int w = 0, h = 0;
};
// A missing resource manager or picture gives 0 by 0, so the layout that subtracts these sizes
// still runs.
ImageSize SizeOf(const char* image) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* b = r ? r->LoadImage(image) : nullptr;
  return b ? ImageSize{b->GetWidth(), b->GetHeight()} : ImageSize{};
}

}  // namespace

ProgEasyPlayLayer::ProgEasyPlayLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

std::string ProgEasyPlayLayer::FlavorText(int knob, int value) {
  char text[48];
  std::snprintf(text, sizeof text, "     Flavor %d = %d", knob, value);
  return text;
}

void ProgEasyPlayLayer::CreateKnob(int k) {
  const ImageSize panel = SizeOf("Container_Flavor"), frame = SizeOf("Container_FlavorSel");
  const ImageSize box = SizeOf("SoundSelector_Box_Elements");
  // k counts from 1, the parameter ids from 0. Knobs 3 and 4 stand on the right, 2 and 4 at the
  // bottom: k = 3 gives (465, 5), k = 2 gives (7, 215).
  const bool right = k >= 3, bottom = k % 2 == 0;
  const int px = right ? 465 : 7, py = bottom ? 215 : 5;
  // The panel is as high as its picture: 380 px would run over the knob below and off the page.
  XEControlCreater c;
  XEControlContainer* knobBox = AddBox(-1, px, py, panel.w, panel.h, "Container_Flavor", &c);
  const int mode = GetTargetMode();
  const int sliderX = right ? 0 : 186, sliderY = bottom ? 2 : 143;
  CLumControl* slider = Place(
      c.CreateHorizontalSlider(sliderX, sliderY, -100, 100, "Background_EasyEdit", 127, id::KnobPID(k - 1)), knobBox,
      mode, id::KnobPID(k - 1));
  const int imageX = right ? panel.w - frame.w : 0, imageY = bottom ? panel.h - frame.h : 0;
  Place(c.CreateImageSelector(imageX, imageY, 1, "OscImage", id::KnobPresetPID(k - 1), 0), knobBox, mode,
        id::KnobPresetPID(k - 1));
  const int targetX = right ? panel.w - box.w - 186 : 186;
  // Named as the easy-edit page names them: the knob beside its slider, each target by its number in the free
  // band between the targets and the picture.
  const int labelX = right ? targetX + box.w + kLabelGap : targetX - kLabelGap - kLabelWidth;
  const std::string knob = "Knob " + std::to_string(k);
  // On the right the slider begins at 0, so the label follows its real width; without a slider it
  // falls back to the targets' label column.
  const int knobX = right && slider ? sliderX + slider->GetWidth() + kLabelGap : labelX;
  Place(c.CreateLabel(knobX, sliderY + 2, knob.c_str(), kLabelWidth, 13, 0, right ? 0 : 2, 0, -1, c.m_pBackImage),
        knobBox);
  for (int m = 1; m <= kTargets; ++m) {
    // The bottom panels read the offsets backwards to keep target 1 topmost: m = 1 lies 101 above
    // the lower edge, m = 4 only 2.
    const int y = bottom ? panel.h - box.h - kTargetY[kTargets - m] : kTargetY[m - 1];
    const int pid = id::KnobPresetTargetPID(k - 1, m - 1);
    Place(c.CreateSoundSelector(targetX, y, XESoundSelector::kMacroParameter, 21, pid, 0), knobBox, mode, pid);
    // Numbering runs on across the knobs: knob 3 with m = 2 gives 4 * 2 + 2 = 10.
    const std::string target = "Target " + std::to_string(kTargets * (k - 1) + m);
    Place(c.CreateLabel(labelX, y, target.c_str(), kLabelWidth, 13, 0, right ? 0 : 2, 0, -1, c.m_pBackImage), knobBox);
  }
}

int ProgEasyPlayLayer::OnCreate() {
  for (int k = 1; k <= kKnobs; ++k) CreateKnob(k);
  XEControlCreater c;
  c.m_pBackImage = GetBackground();
  m_pWriteButton = c.CreateSwitch(kWriteX, kWriteY, "EasyEditWriteButton", 2, kWriteButtonId, 0);
  if (m_pWriteButton) {
    AddControl(m_pWriteButton, false);
    m_pWriteButton->m_pListener = this;
    m_pWriteButton->Show(false);
    m_pWriteButton->SetIntValue(0, false);
  }
  return ProgEditLayer::OnCreate();
}

void ProgEasyPlayLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // Unsigned subtraction turns an id below kKnobBase into a huge number, so the single comparison
  // rejects ids on either side of the four knobs.
  const auto knob = static_cast<uint32_t>(control->m_iId) - id::kKnobBase;
  if (knob < uint32_t(kKnobs) && control != m_pWriteButton)
    if (BackgroundLayer* main = BackgroundLayer::Of(this)) main->DispFlavorValueInMainLCD(FlavorText(int(knob) + 1, value), true);
  XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}

int ProgEasyPlayLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  // The value test lets one press ask for the dialog once; the button must return to 0 before it
  // can ask again.
  if (control == m_pWriteButton && control->GetIntValue() == 0) {
    control->SetIntValue(1, true);
    BackgroundLayer* main = BackgroundLayer::Of(this);
    if (auto* menu = main ? dynamic_cast<BackgroundLayerMenu*>(main->GetMenu()) : nullptr) menu->RequestOpenWriteBrowser();
  }
  return EditTabPageLayerBase::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

int ProgEasyPlayLayer::OnLumCtrlMouseLButtonUp(CLumControl* control, int, int, int) {
  if (control && control->m_iId == kWriteButtonId && m_pWriteButton && m_pWriteButton->GetIntValue() != 0)
    m_pWriteButton->SetIntValue(0, true);
  return 0;
}
