/*
 * Lays out the arpeggiator page once for combination and multi, working with parameter kinds that
 * the leaf classes turn into ids through GetParamId. A scan-zone edit arrives as a drag on a bar,
 * a typed text or an integer value, and all three end in ApplyKeyValueChange, which writes the
 * parameter. The bars are not bound to parameters: they are moved from
 * OnPostSynchronizeControlWithParam, which relies on the hidden text fields being bound to the
 * eight limits.
 */
#include "Source/Common/Layers/combimulti/CombiMultiArpLayer.h"

#include <typeinfo>

#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumCtrlCharEditText.h"

namespace {

using Arp = CombiMultiArpLayer;
// Bar k's bottom and top kinds: keys of A and B, velocities of A and B.
constexpr int kBarKinds[4][2] = {
    {Arp::kBottomKeyA, Arp::kTopKeyA}, {Arp::kBottomKeyB, Arp::kTopKeyB},
    {Arp::kBottomVelA, Arp::kTopVelA}, {Arp::kBottomVelB, Arp::kTopVelB}};

}  // namespace

CombiMultiArpLayer::CombiMultiArpLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : CombiMultiLayerBase(synth, mode, trackSelect) {}

// The controls are made here and not in the constructor because building them calls GetParamId,
// which is pure virtual in this class and needs the leaf object to exist.
int CombiMultiArpLayer::OnCreate() {
  CreateControls();
  return CombiMultiLayerBase::OnCreate();
}

void CombiMultiArpLayer::CreateControls() {
  CreateSetupControls();
  CreateScanZoneControls();
  CreateSublevelTab();
}

// ---- building -------------------------------------------------------------------------------------------------

void CombiMultiArpLayer::CreateSetupControls() {
  const int mode = GetTargetMode();
  PageBox header(this, "Container_Horizontal_1", 9, 5, 242, 0);
  header.Label(5, 5, "ARP Assign", 150, PageBox::kCategoryLabel);
  // The rows below are placed from the header's actual height, as it was created with a height of
  // 0.
  const int h = header.box->m_height;
  PageBox run(this, "Container_Base", 9, h + 5, 242, 18);
  run.Label(5, 2, "Arpeggiator Run", 150, PageBox::kValueLabel);
  for (int i = 0; i < 2; ++i) {
    run.Label(141 + 61 * i, 3, i == 0 ? "A" : "B", 20, PageBox::kValueLabel);
    const int id = GetParamId(kRun, 0, i);
    run.Add(run.factory.CreateCheckBox(121 + 61 * i, 3, id, 0), mode, id);
  }
  // Only a background: the timbre cells below are boxes of their own laid over it.
  PageBox(this, "Container_Base", 9, h + 24, 242, 82);
  for (int t = 0; t < GetNumTracks(); ++t) {
    // Four timbres to a column: timbre 5 is in column 1, row 1, at x 12 + 60 = 72 and y h + 31 +
    // 18.
    PageBox cell(this, "Container_Base", 12 + 60 * (t / 4), h + 31 + 18 * (t % 4), 14, 16);
    CreateTrackNumbers(cell.factory, cell.box, t, 0, 0);
    const int id = GetParamId(kAssign, 0, t);
    cell.Add(cell.factory.CreateDropdownList(14, 0, 7, id), mode, id);
  }
}

// A timbre's number flashes on its notes; it has no listener, so a click on it selects nothing.
void CombiMultiArpLayer::CreateTrackNumbers(XEControlCreater& creater, XEControlContainer* container, int track,
                                            int x, int y) {
  AddTrackIndicator(creater, container, x, y, track, true)->m_pListener = nullptr;
}

void CombiMultiArpLayer::CreateScanZoneControls() {
  // Until its bar is made, each entry is null and not a pointer left from an earlier build.
  m_bars.fill(nullptr);
  PageBox header(this, "Container_Horizontal_1", 254, 5, 553, 0);
  header.Label(5, 5, "ARP Scan Zone", 548, PageBox::kCategoryLabel);
  PageBox zones(this, "Container_Base", 254, 25, 553, 101);
  const int labelY[4] = {5, 15, 60, 70};
  for (int k = 0; k < 4; ++k) {
    // As tall as its bar: the bars of A and B lie close together.
    zones.Add(zones.factory.CreateLabel(7, labelY[k] + 4, k % 2 ? "B" : "A", 10, 10, PageBox::kValueLabel, 0, 1, -1,
                                        nullptr));
    // The id carries the bar's index in its low bits, which the pointer handler uses to tell the
    // bars apart. Odd bars belong to B and bars 2 and 3 are velocities, the same order as
    // kBarKinds.
    m_bars[size_t(k)] = AddZoneBar(zones.factory, 17, labelY[k] + 4, kScanZoneBarId + k, 525, 10, "_Keys", k < 2 ? 0 : 1);
    zones.box->AddControl(m_bars[size_t(k)]);
  }
  // Never seen: their synchronisation moves the bars whenever a scan-zone limit changes.
  const int fields[8] = {kBottomKeyA, kTopKeyA, kBottomKeyB, kTopKeyB, kBottomVelA, kTopVelA, kBottomVelB, kTopVelB};
  for (int kind : fields) {
    const int id = GetParamId(kind, 0, 0);
    zones.Add(zones.factory.CreateTextEdit(1000, 1000, 40, 13, id, false), GetTargetMode(), id);
  }
  // Has to follow the bars and the hidden fields: this first synchronisation gives the bars their
  // starting limits. The id passed only picks the section.
  SynchronizeAllControlWithParam(GetParamSection(GetTargetMode(), GetParamId(kTopKeyA, 0, 0)), true);
}

void CombiMultiArpLayer::CreateSublevelTab() {
  // The base class must be named, since this class's own CreateSublevelTab hides the one that
  // takes arguments.
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_Combi_ARP", 130, 76);
  const int forms[2] = {IsMulti() ? 0x44A : 0x43B, IsMulti() ? 0x44B : 0x43C};
  for (int form : forms)
    AddSublevelFormPage(new CTabPageLayer(m_pSynth, kDefaultBackground), form, GetTargetMode(), kDefaultBackground);
}

void CombiMultiArpLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  // The pictures start where the bars end. In the box at y 25 the key bars lie at 34 and 44, ten
  // high, so they end at 54; the velocity bars at 89 and 99 end at 109. Moving the bars means
  // moving these too.
  DrawImageAt(ctx, "Image_Keyboard", 270, 54);
  DrawImageAt(ctx, "Image_VelocityScale_mini", 270, 109);
}

// ---- edits ----------------------------------------------------------------------------------------------------

bool CombiMultiArpLayer::ScanZoneLimit(int paramId, int* bar, bool* bottom) const {
  // Tries the eight limits in turn and sets the outputs only on a match. An id of -1 is turned
  // away because GetParamId uses it for "no parameter".
  for (int k = 0; k < 4; ++k)
    for (int end = 0; end < 2; ++end)
      if (paramId != -1 && paramId == GetParamId(kBarKinds[k][end], 0, 0)) {
        *bar = k;
        *bottom = end == 0;
        return true;
      }
  return false;
}

void CombiMultiArpLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  const int id = control->m_iId;
  int k = 0;
  bool bottom = false;
  // Masking off the low four bits leaves the common bar id: 0x51002 gives 0x51000 and bar 2.
  if ((id & 0xFFFF0) == kScanZoneBarId && typeid(*control) == typeid(Q95ZoneSlopeBar)) {
    const auto* v = static_cast<const tagZoneSlopeBarValue*>(value);
    if (!v || (id & 0xF) > 3 || (v->kind != Q95ZoneSlopeBar::kZoneMin && v->kind != Q95ZoneSlopeBar::kZoneMax)) return;
    // Translates bar and end into a parameter: the lower end of bar 2 is kBarKinds[2][0],
    // kBottomVelA.
    ApplyKeyValueChange(GetParamId(kBarKinds[id & 0xF][v->kind == Q95ZoneSlopeBar::kZoneMin ? 0 : 1], 0, 0), v->value);
  } else if (typeid(*control) == typeid(CLumCtrlCharEditText)) {
    const int n = ZoneTextValue(id, static_cast<const char*>(value));
    if (ScanZoneLimit(id, &k, &bottom)) ApplyKeyValueChange(id, n);
  } else {
    XESynthLayer::OnLumCtrlPtrValueChanged(control, value);
  }
}

void CombiMultiArpLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  int k = 0;
  bool bottom = false;
  if (ScanZoneLimit(control->m_iId, &k, &bottom)) ApplyKeyValueChange(control->m_iId, value);
  else XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}

// Does nothing for an id that isn't a scan-zone limit. It doesn't touch the bar, which follows
// when the parameter is synchronised.
void CombiMultiArpLayer::ApplyKeyValueChange(int paramId, int value) {
  int k = 0;
  bool bottom = false;
  if (!ScanZoneLimit(paramId, &k, &bottom)) return;
  const int mode = GetTargetMode();
  // The opposite end is read from the parameter, so the new value is checked against what is
  // stored and not against what a control shows.
  const int other = GetParamValue(mode, GetParamId(kBarKinds[k][bottom ? 1 : 0], 0, 0));
  PutParamValue(mode, paramId, KeepZoneOrder(bottom, value, other));
}

void CombiMultiArpLayer::OnPostSynchronizeControlWithParam(CLumControl*, ISection*, int paramId) {
  int k = 0;
  bool bottom = false;
  // Shows the stored value, which may differ from the one the user asked for after KeepZoneOrder.
  if (ScanZoneLimit(paramId, &k, &bottom))
    ShowZoneLimit(m_bars[size_t(k)], bottom, GetParamValue(GetTargetMode(), paramId));
}

// ---- leaves ---------------------------------------------------------------------------------------------------

namespace {

// Arpeggiator A's block and the timbres' first: B's block follows A's.
int ArpParamId(int kind, int index, int arpBase, int runBase, int trackBase) {
  // The arithmetic relies on the order top A, bottom A, top B, bottom B in Kind: half the distance
  // from the first picks the block, the remainder picks top or bottom. For a combination
  // kBottomKeyB is 3 on from kTopKeyA, giving 0x0900 + 0x100 + 0x0A + 1 = 0x0A0B. Timbre 2's
  // assignment is 0x200 + 0x0C00 + 0x09 = 0x0E09. An index out of range gives -1.
  switch (kind) {
    case Arp::kAssign: return index >= 0 && index < 16 ? (index << 8) + trackBase + 0x09 : -1;
    case Arp::kRun: return index == 0 || index == 1 ? runBase + index : -1;
    case Arp::kTopKeyA: case Arp::kBottomKeyA: case Arp::kTopKeyB: case Arp::kBottomKeyB:
      return arpBase + 0x100 * ((kind - Arp::kTopKeyA) / 2) + 0x0A + (kind - Arp::kTopKeyA) % 2;
    case Arp::kTopVelA: case Arp::kBottomVelA: case Arp::kTopVelB: case Arp::kBottomVelB:
      return arpBase + 0x100 * ((kind - Arp::kTopVelA) / 2) + 0x0C + (kind - Arp::kTopVelA) % 2;
    default: return -1;
  }
}

}  // namespace

CombiArpLayer::CombiArpLayer(IRemoteSynth* synth) : CombiMultiArpLayer(synth, Q52230::eModeCombiPlay, false) {}

int CombiArpLayer::GetParamId(int kind, int, int index) const { return ArpParamId(kind, index, 0x0900, 0x0802, 0x0C00); }

MultiArpLayer::MultiArpLayer(IRemoteSynth* synth) : CombiMultiArpLayer(synth, Q52230::eModeMulti, false) {
  KeepOffCurrentTrack();
}

// Same layout as the combination, with each of the three bases 0x100 lower.
int MultiArpLayer::GetParamId(int kind, int, int index) const { return ArpParamId(kind, index, 0x0800, 0x0702, 0x0B00); }
