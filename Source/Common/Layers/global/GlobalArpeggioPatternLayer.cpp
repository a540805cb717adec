/*
 * Builds a page of controls in code and keeps them in step with the global section and with the
 * pattern section that Patterns() returns. Pattern parameters are addressed as index * 256 + sub
 * id, the index being a step or a tone, and the grid switches and note fields use that number as
 * their control id too. There is one set of per-step controls, which ChangedStep links to the
 * current step. User input arrives through the OnLumCtrl handlers; section changes arrive through
 * the OnIdleSection handlers, which repaint the grid or move the selection.
 */
#include "Source/Common/Layers/global/GlobalArpeggioPatternLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XESlider.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumDrawContext.h"
#include "model/StringConverter.h"

namespace {

constexpr int kGlobalMode = 6;
// Resolution, octave and the four switches use these numbers both as control id and as parameter
// id. The pattern is the exception: its selector is created as kPatternSelectorId and only linked
// to kPatternId.
constexpr int kPatternId = 0x7300, kResolutionId = 0x7301, kOctaveId = 0x7302, kFirstSwitchId = 0x7306;
// The grid box, in page pixels; the cells lie at (30 + 7 s, 19 + 7 r) inside it.
constexpr int kGridX = 9, kGridY = 198;

// UpdatePatternSwitches computes the index, adding 1 for a frame image and 2 for a square one, so
// this table and the dimmed one must keep the same order.
const char* const kCells[] = {"Switch_Arp_SolidCircle", "Switch_Arp_FrameCircle", "Switch_Arp_SolidSquare",
                              "Switch_Arp_FrameSquare"};
const char* const kDimmedCells[] = {"Switch_Arp_SolidCircle_D", "Switch_Arp_FrameCircle_D",
                                    "Switch_Arp_SolidSquare_D", "Switch_Arp_FrameSquare_D"};

// A grid switch whose image the page changes with the step's gate and the pattern's length.
class ArpCellSwitch : public CLumCtrlSwitch {
 public:
  // A null bitmap leaves the previous one in place, but the name still changes. Only the pointer
  // is stored, so the name must outlive the switch, as the literals in the two tables do.
  void SetImage(CLumBmp* image, const char* name) {
    if (image) m_pImage = image;
    m_name = name;
    SetDirty();
  }
  const char* m_name = kCells[0];
};

}  // namespace

GlobalArpeggioPatternLayer::GlobalArpeggioPatternLayer(IRemoteSynth* synth) : GlobalPageLayerBase(synth, -1) {
  SetTargetMode(kArpMode);
}

// Null without a synth, so the result has to be tested before calling through it.
Q52230::IGlobalArraySection* GlobalArpeggioPatternLayer::Patterns() const {
  return m_pSynth ? m_pSynth->GetArpPatterns() : nullptr;
}

// The three Create calls come first because the later steps look controls up by id or through
// stored pointers and silently skip whatever is not there yet.
int GlobalArpeggioPatternLayer::OnCreate() {
  CreateArppegioControls();
  CreateSetupControls();
  CreateEditControls();
  ChangedStep(0);
  OnChangeSelectedArpPattern();
  UpdateControlStatus();
  UpdateSelectSwitch();
  return GlobalPageLayerBase::OnCreate();
}

void GlobalArpeggioPatternLayer::CreateArppegioControls() {
  PageBox::Title(this, 9, 5, 390, "Common");
  PageBox box(this, "Container_Base", 9, 25, 390, 150);
  const auto listen = [&](CLumControl* c, int mode, int pid) {
    if (c) c->m_pListener = this;
    return box.Add(c, mode, pid);
  };
  m_pSelectLabel = box.Label(10, 8, "Arpeggiator Select", 110, PageBox::kValueLabel);
  m_pSelectSwitch = box.factory.CreateHorizontalSlideSwitch(125, 6, "Switch_AB", 2, kSelect);
  listen(m_pSelectSwitch, kArpMode, kSelect);
  box.Label(10, 28, "Pattern", 110, PageBox::kValueLabel);
  listen(box.factory.CreateSoundSelector(125, 28, XESoundSelector::kArpPattern, 11, kPatternSelectorId, 0), kGlobalMode,
         kPatternId);
  box.Label(10, 46, "Length", 110, PageBox::kValueLabel);
  // The length bar under the grid is created with this same id and linked to the same parameter,
  // so a lookup by kLength does not tell the two controls apart.
  listen(box.factory.CreateHorizontalValueBar(125, 46, 96, 0, 0, 0, kLength, false), kArpMode, kLength);
  box.Label(10, 64, "Resolution", 110, PageBox::kValueLabel);
  listen(box.factory.CreateSoundSelector(125, 64, XESoundSelector::kParameter, 11, kResolutionId, 0), kGlobalMode,
         kResolutionId);
  box.Label(10, 82, "Octave", 110, PageBox::kValueLabel);
  listen(box.factory.CreateDropdownList(125, 82, 5, kOctaveId), kGlobalMode, kOctaveId);
  const char* names[] = {"Sort", "Latch", "Key Sync", "Keyboard"};
  for (int i = 0; i < 4; ++i) {
    listen(box.factory.CreateCheckBox(310, 28 + 18 * i, kFirstSwitchId + i, 0), kGlobalMode, kFirstSwitchId + i);
    box.Label(328, 28 + 18 * i, names[i], 60, PageBox::kValueLabel);
  }
}

void GlobalArpeggioPatternLayer::CreateSetupControls() {
  PageBox::Title(this, 400, 5, 390, "Setup");
  PageBox setup(this, "Container_Base", 400, 25, 390, 70);
  const char* names[] = {"Arpeggio Tone Mode", "Arpeggio Type", "Octave Motion"};
  const int ids[] = {kToneMode, kType, kOctaveMotion};
  for (int i = 0; i < 3; ++i) {
    setup.Label(10, 8 + 18 * i, names[i], 120, PageBox::kValueLabel);
    CLumControl* list = setup.factory.CreateDropdownList(140, 8 + 18 * i, 5, ids[i]);
    if (list) list->m_pListener = this;
    setup.Add(list, kArpMode, ids[i]);
  }
  PageBox fixed(this, "Container_Base", 400, 96, 390, 79);
  fixed.Label(10, 6, "Fixed Note", 120, PageBox::kParamLabel);
  fixed.Label(10, 24, "Fixed Note Mode", 120, PageBox::kValueLabel);
  CLumControl* mode = fixed.factory.CreateDropdownList(140, 24, 5, kFixedNoteMode);
  if (mode) mode->m_pListener = this;
  fixed.Add(mode, kArpMode, kFixedNoteMode);
  fixed.Label(10, 44, "Tone", 40, PageBox::kValueLabel);
  for (int t = 0; t < kTones; ++t) {
    // Six tones to a row, with rows 15 pixels apart: tone 7 gives x = 50 + 56 = 106 and y = 44 +
    // 16 - 1 = 59.
    const int x = 50 + 56 * (t % 6), y = 44 + 16 * (t / 6) - (t / 6);
    char number[12];  // room for any int
    std::snprintf(number, sizeof number, "%02d", t);
    fixed.Label(x, y, number, 14, PageBox::kValueLabel);
    // The tone number takes the place a step number has in the step parameters: tone 3 gives 3 *
    // 256 + 5 = 773. OnLumCtrlPtrValueChanged recognises these fields by taking the id apart
    // again.
    const int pid = t * 256 + kFixedNote;
    CLumControl* field = fixed.factory.CreateTextEdit(x + 14, y, 40, 13, pid, false);
    if (field) field->m_pListener = this;
    fixed.Add(field, kArpMode, pid);
  }
}

void GlobalArpeggioPatternLayer::CreateEditControls() {
  PageBox::Title(this, kGridX, 178, 781, "Edit");
  PageBox grid(this, "Container_Base", kGridX, kGridY, 781, 196);
  // Kept as a member because OnPostDrawBackground places the tone image relative to it.
  m_iLengthBarX = kGridX + 30;
  auto* length = new XEArpLengthBar();
  if (length->Create(m_iLengthBarX, kGridY + 106, kLength)) {
    length->m_pListener = this;
    grid.Add(length, kArpMode, kLength);
  } else {
    // A bar that could not be created was never added to the page, so it is freed here.
    delete length;
  }
  // Makes 48 * 12 = 576 switches. Rows count downwards while tones count upwards: step 2, row 3
  // lies at (44, 40) in the box and has id 2 * 256 + (21 - 3) = 530.
  for (int s = 0; s < kSteps; ++s) {
    for (int r = 0; r < kTones; ++r) {
      auto* cell = new ArpCellSwitch();
      tagLumCtrlSwitchParamEx p = grid.factory.SwitchParam(30 + 7 * s, 19 + 7 * r, kCells[0], 2);
      if (cell->CreateEx(&p, CellId(s, r), 0)) {
        cell->SetMinIntValue(0, false);
        cell->SetMaxIntValue(1, false);
        cell->SetDisabledAlpha(XEControlCreater::kDisabledAlpha);
      }
      cell->m_pListener = this;
      grid.Add(static_cast<CLumCtrlSwitch*>(cell), kArpMode, CellId(s, r));
    }
  }
  auto* slider = new XESlider();
  // The slider is 7 * 48 = 336 pixels wide and starts at the grid's left edge, so its length
  // matches the columns above it. It takes the position twice, once on the page and once inside
  // the box's background.
  slider->Create(kGridX + 30, kGridY + 122, 7 * kSteps, 10, grid.box->m_pBackground, 30, 122, kStepSliderId);
  slider->SetMaxIntValue(kSteps - 1, false);
  slider->m_pListener = this;
  grid.Add(slider);
  grid.Label(400, 19, "Step No.", 90, PageBox::kValueLabel);
  CLumControl* step = grid.factory.CreateTextEdit(500, 19, 70, 13, kStepFieldId, false);
  if (step) {
    // The field's integer value runs from 0 to 47, while its text runs from 1 to 48; ChangedStep
    // sets both.
    step->SetMinIntValue(0, false);
    step->SetMaxIntValue(kSteps - 1, false);
    step->m_pListener = this;
  }
  grid.Add(step);
  const char* names[] = {"Pitch Offset", "Gate", "Velocity", "Flam"};
  for (int i = 0; i < 4; ++i) {
    // Relies on kPitch, kGate, kVelocity and kFlam being consecutive and in the order of the
    // names. The controls start out linked to step 0.
    const int y = 41 + 18 * i, pid = kPitch + i;
    grid.Label(400, y, names[i], 90, PageBox::kValueLabel);
    CLumControl* c = i == 0 || i == 3 ? static_cast<CLumControl*>(grid.factory.CreateHorizontalValueBar(500, y, 96, 0, 0, 0, pid, false))
                                      : grid.factory.CreateTextEdit(500, y, 40, 13, pid, false);
    if (c) c->m_pListener = this;
    m_pStepControls[i] = grid.Add(c, kArpMode, pid);
  }
}

void GlobalArpeggioPatternLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  CLumBmp* tone = XEControlCreater::Image("Image_Arp_Tone");
  // The image starts 16 pixels left of the length bar, beside the grid's rows.
  if (ctx && tone) ctx->CopyBmp(m_iLengthBarX - 12 - 4, kGridY + 18, tone->GetWidth(), tone->GetHeight(), tone, 0, 0);
}

// ---- steps and patterns ------------------------------------------------------------------------------------

void GlobalArpeggioPatternLayer::ChangedStep(int step) {
  // Out-of-range steps are pulled to the nearest end, so -1 becomes 0 and 60 becomes 47.
  m_iStep = std::clamp(step, 0, kSteps - 1);
  if (CLumControl* slider = GetControlById(kStepSliderId, 0)) slider->SetIntValue(m_iStep, true);
  if (CLumControl* field = GetControlById(kStepFieldId, 0)) {
    field->SetIntValue(m_iStep, false);
    std::string text = std::to_string(m_iStep + 1);
    field->SetPtrValue(text.data(), true);
  }
  for (int i = 0; i < 4; ++i) {
    if (!m_pStepControls[i]) continue;
    // The link must move before the synchronisation, or the control would show the previous step's
    // value. For step 3 and the gate (i = 1) the parameter is 3 * 256 + 6 + 1 = 775.
    RelinkControlWithParam(m_pStepControls[i], kArpMode, m_iStep * 256 + kPitch + i);
    XESynthLayer::SynchronizeControlWithParam(m_pStepControls[i], true);
  }
  if (m_pSynth) m_pSynth->SetCurrentArpStep(m_iStep);
}

void GlobalArpeggioPatternLayer::UpdatePatternSwitches(int step) {
  const int mode = Value(kToneMode), length = Value(kLength);
  // A negative step runs the loop over the whole grid; step 5 runs it for 5 alone.
  for (int s = step < 0 ? 0 : step; s < (step < 0 ? kSteps : step + 1); ++s) {
    // With tone mode 1 and a gate of 101 the kind is 1 + 2 = 3, the framed square. Steps count
    // from 0, so with a length of 16 step 15 is still bright and step 16 is the first dimmed one.
    const int kind = (mode == 1 ? 1 : 0) + (Value(s * 256 + kGate) == kLegato ? 2 : 0);
    const char* name = s >= length ? kDimmedCells[kind] : kCells[kind];
    CLumBmp* image = XEControlCreater::Image(name);
    for (int r = 0; r < kTones; ++r)
      if (auto* cell = dynamic_cast<ArpCellSwitch*>(GetControlById(CellId(s, r), 0))) cell->SetImage(image, name);
  }
}

const char* GlobalArpeggioPatternLayer::CellImageName(int step) const {
  // Row 0 can speak for the whole column, since UpdatePatternSwitches gives the 12 rows of a step
  // the same image. The cast is needed because the lookup is called on a non-const page.
  auto* cell = dynamic_cast<ArpCellSwitch*>(const_cast<GlobalArpeggioPatternLayer*>(this)->GetControlById(CellId(step, 0), 0));
  return cell ? cell->m_name : "";
}

void GlobalArpeggioPatternLayer::ChangeSelectedArpPattern(int pattern) {
  // Only moves the selection, with negative numbers raised to 0 before the unsigned cast. Bringing
  // the controls up to date is the work of OnChangeSelectedArpPattern.
  if (Q52230::IGlobalArraySection* patterns = Patterns()) patterns->Select(unsigned(std::max(pattern, 0)), 0);
}

// The selector is synchronised first because UpdateControlStatus reads the pattern number from it;
// with the old number the step controls could end up in the wrong state.
void GlobalArpeggioPatternLayer::OnChangeSelectedArpPattern() {
  if (CLumControl* selector = GetControlById(kPatternSelectorId, 0)) XESynthLayer::SynchronizeControlWithParam(selector, true);
  UpdatePatternSwitches(-1);
  SynchronizeAllControlWithParam(Patterns(), true);
  UpdateControlStatus();
  RequestRefresh();
}

void GlobalArpeggioPatternLayer::UpdateControlStatus() {
  CLumControl* selector = GetControlById(kPatternSelectorId, 0);
  // Patterns 0 to 4 lock the step slider and field, and 5 upwards release them. A missing selector
  // counts as not editable.
  const bool user = selector && selector->GetIntValue() >= kFirstUserPattern;
  for (int id : {kStepSliderId, kStepFieldId})
    if (CLumControl* c = GetControlById(id, 0)) user ? c->Enable(true) : c->Disable(true);
}

// ---- reactions ---------------------------------------------------------------------------------------------

void GlobalArpeggioPatternLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // Step controls and grid switches are handled here in full and return before the base class sees
  // them; the rest goes to the base.
  const int id = control->m_iId;
  if (id == kStepSliderId || id == kStepFieldId) {
    ChangedStep(value);
    return;
  }
  if (dynamic_cast<ArpCellSwitch*>(control)) {
    // A grid switch toggles on its press, as a plain two-state switch does.
    if (value >= 0) return;
    // The top bit marks the press and the remaining bits hold the state before it, so 0x80000001
    // writes 0 and 0x80000000 writes 1.
    const SParamIdInfo info = GetParameterIdByControl(control);
    if (info.section) info.section->PutParamI(info.paramId, (value & 0x7FFFFFFF) >= 1 ? 0 : 1);
    return;
  }
  GlobalPageLayerBase::OnLumCtrlIntValueChanged(control, value);
  // The selector writes the arpeggiator's pattern; the section follows it to the pattern it edits.
  if (id == kPatternSelectorId) ChangeSelectedArpPattern(value);
}

void GlobalArpeggioPatternLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  const char* text = value ? static_cast<const char*>(value) : "";
  const int id = control->m_iId;
  if (id == kStepFieldId) {
    // The text counts from 1: "12" selects step 11. Text without a number reads as 0, becomes -1
    // and is clamped to step 0.
    ChangedStep(std::atoi(text) - 1);
    return;
  }
  if ((id & 0xFF) == kFixedNote && id >> 8 < kTones) {
    int note = std::atoi(text);
    // atoi returns 0 both for "0" and for text that is not a number, so that case goes to the
    // parameter's converter, or gives 0 where there is none. Other numbers are clamped: "200"
    // becomes 127.
    if (note != 0) {
      note = std::clamp(note, 0, 127);
    } else {
      Q52230::PARAMDESC d;
      note = GetParamDesc(&d, kArpMode, id) && d.converter ? std::clamp(d.converter->Parse(text), 0, 127) : 0;
    }
    // From here the typed note takes the same route as a changed integer value, so the base class
    // handles it like any other number.
    control->SetIntValue(note, true);
    OnLumCtrlIntValueChanged(control, note);
    return;
  }
  GlobalPageLayerBase::OnLumCtrlPtrValueChanged(control, value);
}

void GlobalArpeggioPatternLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  GlobalPageLayerBase::OnIdleSectionParamChanged(section, paramId);
  if (section && section == Patterns()) {
    // For paramId 0x30C the sub id is 12 and the step is 3: a changed grid tone makes its step the
    // current one.
    const int sub = paramId & 0xFF, step = paramId >> 8;
    // Length and tone mode affect the images of the whole grid, while a gate affects only its own
    // step.
    if (paramId == kLength || paramId == kToneMode) UpdatePatternSwitches(-1);
    else if (sub == kGate) UpdatePatternSwitches(step);
    else if (sub >= kFirstTone && sub <= kLastTone) ChangedStep(step);
  } else if (paramId == kPatternId) {
    // Follows a pattern change in the global section, whether or not it came from this page's
    // selector.
    ChangeSelectedArpPattern(GetParamValue(kGlobalMode, kPatternId));
  }
}

void GlobalArpeggioPatternLayer::UpdateSelectSwitch() {
  Q52230::PARAMDESC d;
  if (!m_pSelectSwitch || !GetParamDesc(&d, kArpMode, kSelect)) return;
  if (d.minValue == d.maxValue) {
    // A single arpeggiator: no choice to offer.
    if (m_pSelectLabel) m_pSelectLabel->Hide(true);
    // Shifts the range away from the switch's two positions: a descriptor range of 0 to 0 becomes
    // 1000 to 1000, which contains neither 0 nor 1.
    m_pSelectSwitch->SetMinIntValue(d.minValue + 1000, false);
    m_pSelectSwitch->SetMaxIntValue(d.maxValue + 1000, false);
    m_pSelectSwitch->Disable(true);
  } else {
    if (m_pSelectLabel) m_pSelectLabel->Show(true);
    // Restores the switch's own range from the members, which undoes an earlier shift by 1000.
    m_pSelectSwitch->SetMinIntValue(m_iSelectMin, false);
    m_pSelectSwitch->SetMaxIntValue(m_iSelectMax, false);
    m_pSelectSwitch->Enable(true);
  }
}

void GlobalArpeggioPatternLayer::OnIdleSectionReinitialized(ISection* section) {
  GlobalPageLayerBase::OnIdleSectionReinitialized(section);
  UpdateSelectSwitch();
  // Runs whichever section was reinitialised, so the images, links' values and enabled state are
  // all refreshed from what the sections hold now.
  OnChangeSelectedArpPattern();
}

// A synchronisation enables a control whose row may be written: the single arpeggiator's switch stays off.
void GlobalArpeggioPatternLayer::OnPostSynchronizeControlWithParam(CLumControl* control, ISection*, int) {
  if (control == m_pSelectSwitch) UpdateSelectSwitch();
}

void GlobalArpeggioPatternLayer::OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                               const Q52230::SSoundIndex& sound) {
  GlobalPageLayerBase::OnRemoteSynthBankListChanged(synth, mode, sound);
  // Selects the current pattern once more, with the second index back at 0; a null section is
  // skipped.
  if (Q52230::IGlobalArraySection* patterns = Patterns()) patterns->Select(patterns->GetSelection().first, 0);
}
