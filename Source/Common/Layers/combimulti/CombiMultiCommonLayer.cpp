/*
 * Lays out the drum track and controller settings shared by combination and multi, and keeps the
 * drum track's key and velocity zones in order. The leaf classes supply parameter ids from one
 * table, so the layout code handles only kinds. A zone limit changed in a text field or on a bar
 * goes through ApplyKeyValueChange to the parameter, and the synchronisation that follows moves
 * the bar. The trigger mode decides whether the bars can be used, which UpdateDrTrkZone sets when
 * the page is built and, for a combination, after each parameter change.
 */
#include "Source/Common/Layers/combimulti/CombiMultiCommonLayer.h"

#include <algorithm>
#include <cstdio>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/ResourceManager.h"
#include "style/PanelStyle.h"

namespace {

constexpr int kLabelW = 70, kLabelH = 13;
constexpr int kZoneBarWidth = 525;  // over the keyboard picture
constexpr unsigned kLabelColour = panelstyle::ArgbOf(panelstyle::kTextOnPanel);

// Gives 0 when there is no resource manager or no such picture, so the layout shrinks but nothing
// dereferences null.
int ImageWidth(const char* name) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* b = r ? r->LoadImage(name) : nullptr;
  return b ? b->GetWidth() : 0;
}

int ImageHeight(const char* name) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* b = r ? r->LoadImage(name) : nullptr;
  return b ? b->GetHeight() : 0;
}

}  // namespace

CombiMultiCommonLayer::CombiMultiCommonLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : CombiMultiLayerBase(synth, mode, trackSelect) {}

int CombiMultiCommonLayer::OnCreate() {
  CreateSetupControls();
  return CombiMultiLayerBase::OnCreate();
}

void CombiMultiCommonLayer::CreateSetupControls() {
  const int H1 = ImageHeight("Container_Horizontal_1"), W1 = ImageWidth("Container_Horizontal_1");
  // A quarter of the panel's width is the unit for the boxes: the drum track row is split into one
  // and three quarters, the controllers into two halves.
  const int Q = ImageWidth("Container_Base") / 4;
  XEControlCreater c;
  XEControlContainer* group = nullptr;
  // Starts a new box and moves the creater's origin to it, so the coordinates in the calls that
  // follow count from that box's corner. Calls must therefore stay behind the open they belong to.
  const auto open = [&](int x, int y, const char* image, int w, int h) {
    group = MakeGroup(x, y, image, w, h);
    AddContainer(group);
    c.m_pBackImage = group->m_pBackground;
    c.m_iOriginX = x;
    c.m_iOriginY = y;
  };
  // A label is as wide as its text, up to `w`: the check boxes stand close after theirs.
  const auto label = [&](int x, int y, const char* text, const char* font = "FontGeneva9", int w = kLabelW) {
    // Without the font the text can't be measured and the label keeps the full width w.
    if (tagLumBmpFontInfo* f = XEControlCreater::Font(font)) w = std::min(w, LumGetBmpTextWidth(f, text));
    return AddPlain(c.CreateStaticText(x, y, w, kLabelH, text, font, kLabelColour, 0, 1, -1, nullptr), false);
  };
  const auto title = [&](const char* text) { group->AddControl(label(5, 5, text, "FontArialB12", 150)); };
  const auto bound = [&](CLumControl* control, int kind) { return AddBound(control, GetParamId(kind, 0, 0)); };
  const auto dropdown = [&](int x, int y, int kind) { bound(c.CreateDropdownList(x, y, 4, GetParamId(kind, 0, 0)), kind); };
  const auto checkbox = [&](int x, int y, int kind) {
    bound(c.CreateSwitch(x, y, "Switch_CheckBox", 2, GetParamId(kind, 0, 0), 0), kind);
  };
  const auto field = [&](int x, int y, int kind) { bound(c.CreateTextEdit(x, y, 40, 13, GetParamId(kind, 0, 0), false), kind); };
  const auto selector = [&](int x, int y, int selKind, int style, int kind) {
    group->AddControl(bound(c.CreateSoundSelector(x, y, selKind, style, GetParamId(kind, 0, 0), 0), kind));
  };

  open(9, 5, "Container_Horizontal_1", W1, H1);
  title("Drum Track");
  open(9, 5 + H1, "Container_Base", Q, 210);
  label(10, 5, "Drum Pattern", "FontHelvB11", 100);
  label(15, 23, "Bank");
  dropdown(85, 23, kPatternBank);
  label(15, 41, "No");
  selector(42, 41, XESoundSelector::kDrumPattern, 9, kPatternNo);
  label(15, 59, "Shift");
  bound(c.CreateHorizontalValueBar(85, 59, 96, 0, 0, 0, GetParamId(kShift, 0, 0), false), kShift);
  // An id of -1 means this mode has no such parameter. The row is then left out, and MIDI Out Ch.
  // stays at y 95 all the same.
  if (GetParamId(kMidiInCh, 0, 0) != -1) {
    label(15, 77, "MIDI In Ch.");
    dropdown(85, 77, kMidiInCh);
  }
  label(15, 95, "MIDI Out Ch.");
  dropdown(85, 95, kMidiOutCh);

  open(Q + 10, 5 + H1, "Container_Base", 3 * Q + 1, 210);
  label(10, 5, "Trigger", "FontHelvB11", 100);
  label(15, 23, "Mode");
  dropdown(85, 23, kTrigMode);
  label(243, 23, "Sync");
  checkbox(225, 23, kSync);
  label(313, 23, "Latch");
  checkbox(295, 23, kLatch);
  label(15, 59, "Zone", "FontHelvB11", 100);
  // Each zone has a row with its two limits, and its bar is placed 23 below: 77 and 100 for the
  // keys, 149 and 172 for the velocities.
  for (const auto& [y, name, bottom, top] : {std::tuple{77, "Keyboard", kKeyBottom, kKeyTop},
                                               std::tuple{149, "Velocity", kVelBottom, kVelTop}}) {
    label(15, y, name);
    label(85, y, "Bottom", "FontGeneva9", 40);
    field(125, y, bottom);
    label(205, y, "Top", "FontGeneva9", 40);
    field(245, y, top);
  }
  // Takes the box's own x off again, so the bars start at x 250 of the page whatever Q is. The
  // keyboard picture is drawn at a fixed 249 and would no longer line up if the bars moved with
  // the box.
  const int barX = 250 - (Q + 10);
  m_pKeyZoneBar = AddZoneBar(c, barX, 100, kKeyZoneBarId, kZoneBarWidth, 10, "_Keys", 0);
  m_pVelZoneBar = AddZoneBar(c, barX, 172, kVelZoneBarId, kZoneBarWidth, 10, "_Keys", 1);
  // Both bars must exist by now: this call sets their limits through
  // OnPostSynchronizeControlWithParam, and the next one sets whether they can be used.
  SynchronizeAllControlWithParam(GetParamSection(GetTargetMode(), GetParamId(kKeyTop, 0, 0)), true);
  UpdateDrTrkZone();

  open(9, H1 + 218, "Container_Horizontal_1", W1, H1);
  title("Controllers");
  open(9, 2 * H1 + 218, "Container_Base", 2 * Q, 135);
  label(10, 5, "Panel Switch Assign", "FontHelvB11", 160);
  for (int sw = 0; sw < 2; ++sw) {
    // The kinds of a switch must follow one another: first is the check box, first + 1 the
    // assignment and first + 2 the mode.
    const int x = sw * Q, first = sw == 0 ? kSw1 : kSw2;
    const char* names[2][3] = {{"SW1", "SW1 Assign", "SW1 Mode"}, {"SW2", "SW2 Assign", "SW2 Mode"}};
    label(x + 33, 23, names[sw][0]);
    checkbox(x + 15, 23, first);
    label(x + 15, 41, names[sw][1], "FontGeneva9", 56);
    selector(x + 73, 41, XESoundSelector::kParameter, 6, first + 1);
    label(x + 15, 59, names[sw][2], "FontGeneva9", 56);
    dropdown(x + 73, 59, first + 2);
  }
  open(2 * Q + 9, 2 * H1 + 218, "Container_Base", 2 * Q, 135);
  label(10, 5, "Realtime Control Knob Assign", "FontHelvB11", 230);
  for (int n = 1; n <= 4; ++n) {
    char text[20];  // room for any int
    std::snprintf(text, sizeof text, "USER [%d]", n);
    const int y = 23 + 18 * (n - 1);
    label(15, y, text);
    // Needs the four knob kinds to be consecutive from kUser1: knob 3 uses kUser1 + 2 and stands
    // at y 23 + 36 = 59.
    selector(85, y, XESoundSelector::kParameter, 9, kUser1 + n - 1);
  }
}

// The bars take input only while the trigger mode is not 0. A bar that hasn't been made yet is
// skipped, so a call before the page is built does no harm.
void CombiMultiCommonLayer::UpdateDrTrkZone() {
  const bool waits = GetParamValue(GetTargetMode(), GetParamId(kTrigMode, 0, 0)) != 0;
  for (Q95ZoneSlopeBar* bar : {m_pKeyZoneBar, m_pVelZoneBar}) {
    if (!bar) continue;
    if (waits) bar->Enable(true);
    else bar->Disable(true);
  }
}

// Tells which of the four zone limits an id is. The -1 for any other id is how the handlers below
// know to leave a control to the general handling.
int CombiMultiCommonLayer::ZoneKind(int paramId) const {
  for (int kind : {kKeyTop, kKeyBottom, kVelTop, kVelBottom})
    if (paramId == GetParamId(kind, 0, 0)) return kind;
  return -1;
}

void CombiMultiCommonLayer::ApplyKeyValueChange(int paramId, int value) {
  const int kind = ZoneKind(paramId);
  if (kind < 0) return;
  const bool bottom = kind == kKeyBottom || kind == kVelBottom;
  // Picks the opposite end of the same zone; the last branch is reached only for kVelTop. For
  // kKeyBottom the new value is checked against the stored kKeyTop.
  const int other = kind == kKeyBottom ? kKeyTop : kind == kKeyTop ? kKeyBottom : kind == kVelBottom ? kVelTop : kVelBottom;
  const int mode = GetTargetMode();
  PutParamValue(mode, paramId, KeepZoneOrder(bottom, value, GetParamValue(mode, GetParamId(other, 0, 0))));
}

void CombiMultiCommonLayer::OnPostSynchronizeControlWithParam(CLumControl*, ISection*, int paramId) {
  const int kind = ZoneKind(paramId);
  if (kind < 0) return;
  Q95ZoneSlopeBar* bar = kind == kKeyTop || kind == kKeyBottom ? m_pKeyZoneBar : m_pVelZoneBar;
  // Reads the parameter again instead of taking the user's value, so the bar shows the limit as
  // KeepZoneOrder left it.
  ShowZoneLimit(bar, kind == kKeyBottom || kind == kVelBottom, GetParamValue(GetTargetMode(), paramId));
}

void CombiMultiCommonLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (ZoneKind(control->m_iId) >= 0) ApplyKeyValueChange(control->m_iId, value);
  else XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}

void CombiMultiCommonLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  // The bars have ids of their own, not parameter ids, so they are told apart here and the end
  // that was dragged is turned into a kind. Changes other than to the zone's minimum or maximum
  // are ignored.
  if (control->m_iId == kKeyZoneBarId || control->m_iId == kVelZoneBarId) {
    const auto* v = static_cast<const tagZoneSlopeBarValue*>(value);
    const bool key = control->m_iId == kKeyZoneBarId;
    if (!v || (v->kind != Q95ZoneSlopeBar::kZoneMin && v->kind != Q95ZoneSlopeBar::kZoneMax)) return;
    const int kind = v->kind == Q95ZoneSlopeBar::kZoneMin ? (key ? kKeyBottom : kVelBottom) : (key ? kKeyTop : kVelTop);
    ApplyKeyValueChange(GetParamId(kind, 0, 0), v->value);
  } else if (typeid(*control) == typeid(CLumCtrlCharEditText)) {
    // The typed text becomes a number before it is treated like any other change of a limit.
    const int n = ZoneTextValue(control->m_iId, static_cast<const char*>(value));
    if (ZoneKind(control->m_iId) >= 0) ApplyKeyValueChange(control->m_iId, n);
  } else {
    XESynthLayer::OnLumCtrlPtrValueChanged(control, value);
  }
}

void CombiMultiCommonLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  DrawImageAt(ctx, "Image_Keyboard", 249, 135);
  DrawImageAt(ctx, "Image_VelocityScale_mini", 249, 207);
}

// ---- combination ----------------------------------------------------------------------------------------------

namespace {
// Drum track, then the controllers: {combination, multi} per kind.
constexpr int kCommonIds[][2] = {
    {0xB06, 0xA06}, {0xB05, 0xA05}, {0xB08, 0xA08}, {0xB07, 0xA07}, {0xB00, 0xA00}, {0xB01, 0xA01},
    {0xB09, 0xA09}, {-1, 0xA0C},    {0xB0B, 0xA0B}, {0xB02, 0xA02}, {0xB04, 0xA04}, {0xB03, 0xA03},
    {0x108, 0x005}, {0x106, 0x003}, {0x10A, 0x007}, {0x109, 0x006}, {0x107, 0x004}, {0x10B, 0x008},
    {0x10C, 0x009}, {0x10D, 0x00A}, {0x10E, 0x00B}, {0x10F, 0x00C}};
// The kind is the row number, so the rows must stay in the order of the kinds, and a new kind
// needs its row at the same place. Kind 4 gives 0xB00 for a combination and 0xA00 for a multi;
// kind 22, past the last row, gives -1.
int CommonId(int kind, int column) {
  return kind >= 0 && kind < int(std::size(kCommonIds)) ? kCommonIds[kind][column] : -1;
}
}  // namespace

CombiCommonLayer::CombiCommonLayer(IRemoteSynth* synth)
    : CombiMultiCommonLayer(synth, Q52230::eModeCombiPlay, false) {}

int CombiCommonLayer::GetParamId(int kind, int, int) const { return CommonId(kind, 0); }

void CombiCommonLayer::OnSectionParamChanged(ISection* section, int paramId) {
  // The base class handles the change first. The id isn't tested, so the bars are checked after
  // every change in the section, the trigger mode among them.
  CombiMultiLayerBase::OnSectionParamChanged(section, paramId);
  UpdateDrTrkZone();
}

// ---- multi ----------------------------------------------------------------------------------------------------

// The multi common page never follows the current track: it hears the multi section only for its status.
MultiCommonLayer::MultiCommonLayer(IRemoteSynth* synth) : CombiMultiCommonLayer(synth, Q52230::eModeMulti, false) {
  KeepOffCurrentTrack();
}

// Column 1 holds the multi's ids; the combination takes column 0.
int MultiCommonLayer::GetParamId(int kind, int, int) const { return CommonId(kind, 1); }
