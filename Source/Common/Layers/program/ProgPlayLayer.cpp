/*
 * Draws a clickable summary of the whole program from its program-edit values, while the page
 * itself works in program play. Some controls are bound to parameters; the graphs, the mode switch
 * and the filter layout are not, and UpdateOverViewControls fills them by reading the values.
 * Single edits only set a stale flag that the next idle tick turns into one redraw, whereas a new
 * sound, bank list, audition state or section redraws at once. A click is matched to a box and
 * turned into an edit page and tab. The tone-adjust sub-page rebuilds its value widgets as their
 * assignments change.
 */
#include "Source/Common/Layers/program/ProgPlayLayer.h"

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/ResourceManager.h"
#include "model/ToneAdjustUtil.h"
#include "style/PanelStyle.h"

namespace {

constexpr int kProgEdit = Q52230::eModeProgEdit, kProgPlay = Q52230::eModeProgPlay;
// Added to an oscillator 1 parameter id to get oscillator 2's, as 0xA03 becomes 0x1A03.
// IsOverviewParam clears the same bit to go back.
constexpr int kOsc2 = 0x1000;
constexpr const char* kLabelFont = "FontGeneva9";
constexpr uint32_t kLabelColour = panelstyle::ArgbOf(panelstyle::kTextOnPanel);
constexpr int kSelectorKindDrumKit = 0, kSelectorKindMultisample = 3, kSelectorKindEffect = 2;
constexpr int kZoneSelectorStyle = 17, kKitSelectorStyle = 22, kEffectSelectorStyle = 16;
constexpr int kKitRowWidth = 221;  // both zone columns

// The oscillator modes whose first zones hold drum kits: Drums and Double Drums, as the model reads them.
bool DrumMode(int oscMode) { return oscMode == 2 || oscMode == 3; }

// Envelope points as (level id, time id) in program edit; -1 reads 0.
constexpr int kPitchEG[6][2] = {{0x100, -1}, {0x102, 0x101}, {0x104, 0x103}, {-1, 0x105}, {-1, -2}, {0x107, 0x106}};
// Points 3 and 4 share level 0xD06, which draws the sustain as a flat line. The last point has no
// level parameter, reads 0 and so ends on the floor.
constexpr int kAmpEG[6][2] = {{0xD00, -1}, {0xD02, 0xD01}, {0xD04, 0xD03}, {0xD06, 0xD05}, {0xD06, -2}, {-1, 0xD07}};
constexpr int kFilterEG[6][2] = {{0xA00, -1}, {0xA02, 0xA01}, {0xA04, 0xA03}, {0xA06, 0xA05}, {0xA06, -2}, {0xA08, 0xA07}};
constexpr int kFixedTime = -2;  // point 4's segment: drawn at full length

// Null when there is no resource manager, so callers have to cope without an image.
CLumBmp* Image(const char* name) {
  ResourceManager* r = ResourceManager::GetInstance();
  return r ? r->LoadImage(name) : nullptr;
}

}  // namespace

// dx and dy count from the box's own corner. The tab numbers follow the order of the tabs on the
// target pages, so reordering tabs there means changing them here.
ProgPlayLayer::Target ProgPlayLayer::ClickTarget(int boxId, int dx, int dy) {
  switch (boxId) {
    case kBoxOscMode: return {kPageBasic, 0};
    case kBoxPitchEG: return {kPagePitch, 4};
    case kBoxDrumTrack: return {kPageBasic, 4};
    case kBoxOsc1Zones: return {kPagePitch, 0};
    case kBoxOsc2Zones: return {kPagePitch, 2};
    case kBoxFilter1: return {kPageFilter, 0};
    case kBoxFilter2: return {kPageFilter, 4};
    case kBoxFilter1EG: return {kPageFilter, 3};
    case kBoxFilter2EG: return {kPageFilter, 7};
    case kBoxAmp1EG: return {kPageAmp, 2};
    case kBoxAmp2EG: return {kPageAmp, 5};
    // The box holds two LFOs side by side, the second drawn 54 pixels to the right, so 51 divides
    // the clicks between them.
    case kBoxLFO1: return {kPageLFOs, dx <= 51 ? 0 : 1};
    case kBoxLFO2: return {kPageLFOs, dx <= 51 ? 2 : 3};
    case kBoxEffects:
      // Rows are 14 pixels high and the first effect's editor is tab 2: dy 10 gives tab 2, dy 30
      // gives tab 4 and dy 68 gives tab 6.
      if (dy <= 68) return {kPageInsertFX, dy / 14 + 2};  // the IFX rows
      if (dy <= 72) return {kPageInsertFX, 0};           // the routing between them
      // Counted from 73: up to 86 gives tab 1, from 87 to 98 tab 2.
      if (dy <= 98) return {kPageMasterFX, (dy - 73) / 14 + 1};
      if (dy <= 104) return {kPageMasterFX, 0};
      return {kPageMasterFX, 3};
    default: return {};
  }
}

ProgPlayLayer::ProgPlayLayer(IRemoteSynth* synth) : TrackShiftedEditTabPageLayer(synth, Q52230::eModeProgPlay) {}

// Kinds 0 to 2 are the types of insert, master and total effect, kinds 3 to 5 their switches in
// the same order. The index is ignored for the total effect, which exists once, and an unknown
// kind gives -1.
int ProgPlayLayer::GetParamId(int kind, int index) const {
  switch (kind) {
    case 0: return 0x0D00 + index;
    case 1: return 0x1300 + index;
    case 2: return 0x1600;
    case 3: return 0x0D05 + index;
    case 4: return 0x1302 + index;
    case 5: return 0x1601;
    default: return -1;
  }
}

// The controls come before the two updates, which look them up by id and would find nothing to
// fill. The links at the end cover both oscillators and skip an id that has no section.
int ProgPlayLayer::OnCreate() {
  CreateOverViewControls();
  CreateFxNameBox();
  CreateSublevelTab();
  UpdateOverViewControls();
  UpdateTonAdjustSubTab();
  // The overview reads program-edit values that no control of the page binds: it hears their sections.
  for (int id : {0x000, 0x100, 0x700, 0x800, 0x900, 0xA00, 0xD00})
    for (int osc : {0, kOsc2})
      if (GetParamSection(kProgEdit, id + osc)) LinkWithParameter(kProgEdit, id + osc);
  return CTabPageLayer::OnCreate();
}

XEControlContainer* ProgPlayLayer::Box(int id, int x, int y, const char* image, const char* label,
                                       XEControlCreater* c, int width, int height) {
  CLumBmp* back = Image(image);
  // A width or height of 0 takes the image's own size, and 0 remains if the image could not be
  // loaded.
  XEControlContainer* box = AddBox(id, x, y, width ? width : back ? back->GetWidth() : 0,
                                   height ? height : back ? back->GetHeight() : 0, image, c);
  if (label)
    Place(c->CreateStaticText(2, 2, box->m_width - 3, 11, label, kLabelFont, kLabelColour, 0, 0, -1, c->m_pBackImage),
          box);
  return box;
}

void ProgPlayLayer::CreateOverViewControls() {
  XEControlCreater c;
  XEControlContainer* box = Box(kBoxOscMode, 10, 6, "Container_ProgPlay_Overview_Basic", "OSC Mode", &c);
  // Placed without a parameter: its value comes from UpdateOverViewControls, which finds it by
  // kOscModeSwitchId.
  Place(c.CreateSwitch(4, 14, "Switch_OscillatorMode_s", 4, kOscModeSwitchId, 0), box);
  box = Box(kBoxPitchEG, 10, 38, "Container_ProgPlay_Overview_EG", "Pitch EG", &c);
  Place(c.CreateMiniEnvelopeGraph(3, 15, 0, kPitchEGGraphId), box);
  box = Box(kBoxDrumTrack, 10, 96, "Container_ProgPlay_Overview_Basic", "Drum Track", &c);
  Place(c.CreateTextEdit(4, 14, 48, 13, 0xC00, true), box, kProgPlay, 0xC00);

  // The zone selectors show drum kits or multisamples (ArrangeZones). The bank shows one letter, so its field is
  // one letter wide and the sample's name takes the room. Their ids are program-edit ids, some of them also ids
  // of this page's own effect rows (0x1301, 0x1302): the user value keeps the two controls, and their bindings,
  // apart.
  const bool drums = DrumMode(EditValue(0x0000));
  for (int o = 0; o < 2; ++o)
    for (int z = 0; z < 8; ++z) {
      // Zones fill two columns of four. For oscillator 2, zone 5: x is 83 + 111 = 194, y is 6 + 61
      // + 15 = 82 and the bank id is 0x131F, with the sample at the next id, 0x1320.
      const int x = 83 + 111 * (z / 4), y = 6 + 61 * o + 15 * (z % 4), id = 0x301 + 6 * z + o * kOsc2;
      const bool kit = drums && z == 0;
      box = Box(o ? kBoxOsc2Zones : kBoxOsc1Zones, x, y, "Container_Plane_260X21", nullptr, &c, kit ? kKitRowWidth : 110,
                13);
      Place(c.CreateTextEdit(0, 0, 13, 13, XEControlCreater::TextEditLength(13, 13), id, true, 2, kZoneUserValue), box,
            kProgEdit, id);
      auto* selector = c.CreateSoundSelector(14, 0, drums ? kSelectorKindDrumKit : kSelectorKindMultisample,
                                             kit ? kKitSelectorStyle : kZoneSelectorStyle, id + 1, kZoneUserValue);
      Place(selector, box, kProgEdit, id + 1);
      // The first zone's box and selector are kept because ArrangeZones resizes the one and
      // re-creates the other when the program changes between kits and multisamples.
      if (z == 0) m_firstZone[o] = {box, selector};
    }
  // Records what the rows were built for, so ArrangeZones does nothing until a program of the
  // other kind comes.
  m_zonesForDrums = drums;

  for (int o = 0; o < 2; ++o) {
    // Two separate offsets: off moves parameter ids to oscillator 2, step moves the ids of the
    // graphs, which are not parameters.
    const int y = o ? 67 : 6, off = o * kOsc2, step = o * kOsc2GraphStep;
    const std::string n = std::to_string(o + 1);
    // Adding o to a box id relies on the two oscillators' ids being neighbours in the enum, here
    // and for the EG, amp and LFO boxes below.
    box = Box(kBoxFilter1 + o, 307, y, "Container_ProgPlay_Overview_FLT", ("Filter" + n).c_str(), &c);
    m_filterBoxes[o] = box;
    Place(c.CreateSwitch(4, 15, "Image_FilterRouting_mini", 4, 0x700 + off, 0), box, kProgEdit, 0x700 + off);
    for (int f = 0; f < 2; ++f) {
      CLumControl* type = Place(c.CreateSwitch(58, 12, "Image_FilterType", 4, 0x800 + 0x100 * f + off, 0), box,
                                kProgEdit, 0x800 + 0x100 * f + off);
      // Hidden at first, since the right position depends on the routing; PlaceFilterTypeSwitches
      // moves it there and shows it.
      if (type) type->Hide(false);
      // Side by side, their boxes (the curve and its margin) touching.
      Place(c.CreateMiniFilterGraph(2 + 46 * f, 31, (f ? kFilterBGraphId : kFilterAGraphId) + step), box);
    }
    box = Box(kBoxFilter1EG + o, 400, y, "Container_ProgPlay_Overview_FEG", ("Filter" + n + " EG").c_str(), &c);
    Place(c.CreateMiniEnvelopeGraph(3, 16, 1, kFilterEGGraphId + step), box);
    box = Box(kBoxAmp1EG + o, 471, y, "Container_ProgPlay_Overview_AEG", ("Amp" + n + " EG").c_str(), &c);
    Place(c.CreateMiniEnvelopeGraph(3, 15, 2, kAmpEGGraphId + step), box);
    box = Box(kBoxLFO1 + o, 542, y, "Container_ProgPlay_Overview_LFO2", ("LFO (OSC" + n + ")").c_str(), &c);
    for (int l = 0; l < 2; ++l) {
      // The second LFO of oscillator 2 gets 0x400 + 0x100 + 0x1000 = 0x1500 for its waveform and
      // 0x1503 for its frequency bar.
      const int base = 0x400 + 0x100 * l + off, x = 54 * l;
      Place(c.CreateSwitch(x + 4, 15, "Image_LFO", 18, base, 0), box, kProgEdit, base);
      Place(c.CreateStaticText(x + 4, 38, 20, 11, "Frq", kLabelFont, kLabelColour, 0, 0, -1, c.m_pBackImage), box);
      Place(c.CreateHorizontalValueBar(x + 4, 49, 39, 0, 100, 0, base + 3, false), box, kProgEdit, base + 3);
    }
  }
  // Separator lines between the columns and the oscillators' rows.
  AddBox(-1, 81, 65, 567, 1, "Container_Plane_Horiz", nullptr);
  AddBox(-1, 81, 6, 1, 119, "Container_Plane_Vert", nullptr);
  AddBox(-1, 648, 6, 1, 119, "Container_Plane_Vert", nullptr);
}

void ProgPlayLayer::CreateFxNameBox() {
  XEControlCreater c;
  XEControlContainer* box = Box(kBoxEffects, 651, 6, "Container_CombiPlay_FX", nullptr, &c);
  struct Row {
    int top, typeKind, switchKind, index;
  };
  // The tops have to agree with the ranges in ClickTarget: five insert rows from 1, two master
  // rows from 74 and the total effect at 106. Moving a row here without changing them would open
  // the wrong editor.
  static constexpr Row kRows[8] = {{1, 0, 3, 0},  {15, 0, 3, 1}, {29, 0, 3, 2}, {43, 0, 3, 3},
                                   {57, 0, 3, 4}, {74, 1, 4, 0}, {88, 1, 4, 1}, {106, 2, 5, 0}};
  for (const Row& r : kRows) {
    const int on = GetParamId(r.switchKind, r.index), type = GetParamId(r.typeKind, r.index);
    Place(c.CreateSwitch(1, r.top, "Switch_CheckBox_Medium", 2, on, 0), box, kProgPlay, on);
    Place(c.CreateSoundSelector(14, r.top, kSelectorKindEffect, kEffectSelectorStyle, type, 0), box, kProgPlay, type);
  }
}

// The tone-adjust page has to stay third, because UpdateTonAdjustSubTab tests for tab 2. If the
// tab control cannot be made, m_toneAdjust is left as it was and no page is added.
void ProgPlayLayer::CreateSublevelTab() {
  if (!EditTabPageLayerBase::CreateSublevelTab("Tab_Low_Prog_Play", 130, 76)) return;
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x401, GetTargetMode(), "");
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x402, GetTargetMode(), "Background_SubTab");
  m_toneAdjust = static_cast<CProgToneAdjustTabPageLayer*>(AddSublevelFormPage(
      new CProgToneAdjustTabPageLayer(m_pSynth, "Background_SubTab"), 0x403, GetTargetMode(), "Background_SubTab"));
}

// Gives 0 for a negative id, which the envelope tables use for a point without a parameter, and
// for an id that has no section, so callers need no checks of their own.
int ProgPlayLayer::EditValue(int paramId) const {
  return paramId < 0 || !GetParamSection(kProgEdit, paramId) ? 0 : GetParamValue(kProgEdit, paramId);
}

// Turns parameter values into graph points on a scale from 0 to 198. It reads six level and time
// pairs and hands them over together, so the curve is never set from a mix of old and new points.
void ProgPlayLayer::SetEnvelope(int graphId, const int (&points)[6][2], bool bipolarLevels, bool pitch) {
  // The cast also gives null for an id that is not found or belongs to another kind of control.
  auto* graph = dynamic_cast<CXBCtrlEnvelopeGraph*>(GetControlById(graphId, 0));
  if (!graph) return;
  tagEnvelopeValue values[6];
  for (int i = 0; i < 6; ++i) {
    const int level = EditValue(points[i][0]);
    // A signed level is shifted, so -99 becomes 0, 0 becomes 99 and 99 becomes 198. An unsigned
    // one is doubled, so 50 becomes 100.
    int shown = bipolarLevels ? level + 99 : level * 2;
    if (pitch && (i == 3 || i == 4)) shown = 99;  // the pitch EG has no sustain: points 3 and 4 sit in the middle
    // The fixed segment gets 198, the same as a time of 99 doubled; a point whose time id is -1
    // gets 0.
    const int time = points[i][1] == kFixedTime ? 198 : EditValue(points[i][1]) * 2;
    values[i] = {i, shown, time};
  }
  graph->SetEnvelopeAllValue(values, true);
}

// The parameters read here, at base, base + 1, base + 6 and base + 7, are those IsOverviewParam
// lists for each filter. One added here has to be added there too, or editing it would not redraw
// the graph.
void ProgPlayLayer::SetFilterGraph(int graphId, int base) {
  auto* graph = dynamic_cast<CXBCtrlFilterGraph*>(GetControlById(graphId, 0));
  if (!graph) return;
  graph->SetFilterType(EditValue(base), false);
  const tagFilterValue v{0, EditValue(base + 7) + 99, EditValue(base + 6) * 2, EditValue(base + 1)};
  graph->SetFilterValue(&v, true);
}

// A kit takes the first zone's row across both columns (its name is as long as a program's) and opens the kit
// browser; a multisample, half of it. The rows follow the program now shown: built for the program of the page's
// start, a drum program's kit stood in a multisample's half row and opened the multisample browser.
void ProgPlayLayer::ArrangeZones(bool drums) {
  if (drums == m_zonesForDrums) return;
  m_zonesForDrums = drums;
  for (int o = 0; o < 2; ++o) {
    auto [box, selector] = m_firstZone[o];
    if (!box || !selector) continue;
    // Mouse clicks are matched against this width as well, so the clickable area grows and shrinks
    // with the row.
    box->m_width = drums ? kKitRowWidth : 110;
    XEControlCreater c;
    // The creater takes over the box's background and position, so that 14, 0 means the same place
    // inside the box as when the page was built.
    c.m_pBackImage = box->m_pBackground;
    c.m_iOriginX = box->m_x;
    c.m_iOriginY = box->m_y;
    const SXESoundSelector p = c.SoundSelectorParam(14, 0, drums ? kSelectorKindDrumKit : kSelectorKindMultisample,
                                                    drums ? kKitSelectorStyle : kZoneSelectorStyle);
    // Noted before Create and restored after it, so a selector that was hidden is not brought up
    // by the change.
    const bool shown = selector->IsVisible();
    // Created again in place with the same id and user value, so the pointer in m_firstZone and
    // lookups by id still lead to it.
    selector->Create(&p, selector->m_iId, kZoneUserValue);
    if (shown) selector->Show(false);
    // The re-created selector has to read its parameter again to show the current sample or kit.
    SynchronizeControlWithParam(selector, true);
  }
  RequestRefresh();
}

// Brings everything that no binding keeps up to date in line with the program-edit values. It
// reads them all afresh and can be called at any time after creation; controls that do not exist
// are passed over.
void ProgPlayLayer::UpdateOverViewControls() {
  const int m = EditValue(0x0000);
  // Modes 1 and 3 use both oscillators. In the others oscillator 2's graphs are still filled but
  // drawn disabled.
  const bool osc2 = m == 1 || m == 3;
  ArrangeZones(DrumMode(m));
  if (CLumControl* sw = GetControlById(kOscModeSwitchId, 0)) sw->SetIntValue(m, true);
  // This covers all four of oscillator 2's graphs; the loop below then decides filter B again,
  // because that one depends on the routing too, and so has to come later.
  for (int id : {kFilterAGraphId, kFilterBGraphId, kFilterEGGraphId, kAmpEGGraphId})
    if (CLumControl* g = GetControlById(id + kOsc2GraphStep, 0)) osc2 ? g->Enable(true) : g->Disable(true);
  SetEnvelope(kPitchEGGraphId, kPitchEG, true, true);
  for (int o = 0; o < 2; ++o) {
    const int off = o * kOsc2, step = o * kOsc2GraphStep;
    // The tables hold oscillator 1's ids, so shifted copies are made. Only real ids are moved:
    // 0xD04 becomes 0x1D04, while -1 and -2 keep their meaning. Shifting -2 would give 0xFFE,
    // which looks like a parameter.
    int amp[6][2], filter[6][2];
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 2; ++j) {
        amp[i][j] = kAmpEG[i][j] >= 0 ? kAmpEG[i][j] + off : kAmpEG[i][j];
        filter[i][j] = kFilterEG[i][j] >= 0 ? kFilterEG[i][j] + off : kFilterEG[i][j];
      }
    SetEnvelope(kAmpEGGraphId + step, amp, false, false);
    SetFilterGraph(kFilterAGraphId + step, 0x800 + off);
    SetFilterGraph(kFilterBGraphId + step, 0x900 + off);
    const int routing = EditValue(0x700 + off);
    // Filter B sounds only in serial or parallel routing, and oscillator 2's only where the program uses it.
    const bool filterB = routing != 0 && routing != 3 && (o == 0 || osc2);
    if (CLumControl* g = GetControlById(kFilterBGraphId + step, 0)) filterB ? g->Enable(true) : g->Disable(true);
    SetEnvelope(kFilterEGGraphId + step, filter, true, false);
    PlaceFilterTypeSwitches(o);
  }
}

// Lays out the small filter type switches as the routing connects them: side by side for routing
// 1, one above the other for routing 2, and filter A alone in the middle otherwise.
void ProgPlayLayer::PlaceFilterTypeSwitches(int osc) {
  XEControlContainer* box = m_filterBoxes[osc];
  if (!box) return;
  // This local type hides the page's Place method for the rest of the function.
  struct Place {
    int ax, ay, bx, by;
    bool b;
  };
  const int routing = EditValue(0x700 + osc * kOsc2);
  // In routing 2 the switches share x 18 and stand 8 pixels apart, at y 5 and 13. The third case
  // gives B the same spot as A, which doesn't show because B is hidden.
  const Place p = routing == 1 ? Place{9, 9, 28, 9, true} : routing == 2 ? Place{18, 5, 18, 13, true}
                                                                         : Place{18, 9, 18, 9, false};
  CLumControl* a = GetControlById(0x800 + osc * kOsc2, 0);
  CLumControl* b = GetControlById(0x900 + osc * kOsc2, 0);
  if (a) {
    // Move takes page coordinates, so the box's corner is added to the offsets. For filter 1, at
    // 307, 6, routing 1 puts switch A at 356, 18.
    a->Move(box->m_x + 40 + p.ax, box->m_y + 3 + p.ay, false);
    a->Show(true);
  }
  if (b) {
    b->Move(box->m_x + 40 + p.bx, box->m_y + 3 + p.by, false);
    p.b ? b->Show(true) : b->Hide(true);
  }
}

// Rebuilding the widgets is worth it only while the tone-adjust tab is in front; its own OnRefresh
// rebuilds them as well.
void ProgPlayLayer::UpdateTonAdjustSubTab() {
  if (m_toneAdjust && GetActiveSublevelTabIndex() == 2) {
    m_toneAdjust->InitAllControls();
    m_toneAdjust->Show(true);
  }
}

// Edits made on other pages while this one was hidden show at once.
void ProgPlayLayer::OnShowing() { UpdateOverViewControls(); }

bool ProgPlayLayer::IsOverviewParam(int paramId) {
  // Without oscillator 2's bit one test serves both oscillators: 0x1A03 is tested as 0xA03. The
  // oscillator mode and the pitch EG are common to both, so they are compared with the full id.
  const int id = paramId & ~kOsc2;
  return paramId == 0 || (paramId >= 0x100 && paramId <= 0x107) || id == 0x700 || id == 0x800 || id == 0x801 ||
         id == 0x806 || id == 0x807 || id == 0x900 || id == 0x901 || id == 0x906 || id == 0x907 ||
         (id >= 0xA00 && id <= 0xA08) || (id >= 0xD00 && id <= 0xD07);
}

void ProgPlayLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  CTabPageLayer::OnIdleSectionParamChanged(section, paramId);
  // The section is compared because ids repeat between modes: 0x1301 is a zone's bank in program
  // edit and an effect type in program play. Only the first kind concerns the overview.
  if (section && section == GetParamSection(kProgEdit, paramId) && IsOverviewParam(paramId)) m_overviewStale = true;
}

// A run of edits redraws the overview once, after the tick has taken them all.
void ProgPlayLayer::OnIdle(int ms) {
  CTabPageLayer::OnIdle(ms);
  if (!m_overviewStale) return;
  // Lowered before the redraw, so a change noted while it runs still leads to another one at the
  // next tick.
  m_overviewStale = false;
  UpdateOverViewControls();
}

void ProgPlayLayer::OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) {
  // A different program may change every value shown, so the overview is redrawn now instead of
  // through the stale flag.
  UpdateOverViewControls();
  UpdateTonAdjustSubTab();
}

void ProgPlayLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                     const Q52230::SSoundIndex& sound) {
  XESynthLayer::OnIdleRemoteSynthBankListChanged(synth, mode, sound);
  UpdateOverViewControls();
  UpdateTonAdjustSubTab();
}

void ProgPlayLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  // The base class handles the event first, then both parts are read again from the memory as it
  // now stands.
  XESynthLayer::OnIdleRemoteSynthAuditionStateChanged(synth, running);
  UpdateOverViewControls();
  UpdateTonAdjustSubTab();
}

void ProgPlayLayer::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  UpdateOverViewControls();
  UpdateTonAdjustSubTab();
}

int ProgPlayLayer::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) {
  ReleaseKeyFocus();
  // The overview leads to the edit pages only while the instrument is in program play; in another
  // mode a click just gives up the key focus.
  if (m_pSynth && m_pSynth->GetMode() == kProgPlay) {
    for (int i = 0; i < GetContainerCount(); ++i) {
      const XEControlContainer* box = GetContainerByIndex(i);
      // Both edges count as inside, so a point on an edge shared by two boxes goes to the one with
      // the lower index, as the search ends at the first hit.
      if (x < box->m_x || x > box->m_x + box->m_width || y < box->m_y || y > box->m_y + box->m_height) continue;
      const Target t = ClickTarget(box->m_iId, x - box->m_x, y - box->m_y);
      // Boxes without an edit page, such as the separator lines, give no page and the click has no
      // further effect.
      if (t.page >= 0 && GetEditPageSelector()) GetEditPageSelector()->SelectEditTabPage(kProgEdit, t.page, t.sublevelTab);
      break;
    }
  }
  ReleaseKeyFocus();
  return 1;
}

// ---- the tone-adjust sub-page ------------------------------------------------------------------------------

CProgToneAdjustTabPageLayer::CProgToneAdjustTabPageLayer(IRemoteSynth* synth, std::string caption)
    : CToneAdjustTabPageLayer(synth, std::move(caption)) {}

// The argument plays no part, as a program has one oscillator mode. Without a section the answer
// is -1, which cannot be taken for mode 0.
int CProgToneAdjustTabPageLayer::GetOscMode(int) {
  return GetParamSection(kProgEdit, 0) ? GetParamValue(kProgEdit, 0) : -1;
}

void CProgToneAdjustTabPageLayer::UpdateAssignTypeText(int assign, int subId) {
  auto* text = dynamic_cast<XEStaticText*>(GetControlById(kTypeTextId + subId, 0));
  if (!text) return;
  using Q52230::CToneAdjustUtil;
  // The type is looked up with the oscillator mode as well as the assign, so the text can need an
  // update though the assign is the same.
  std::string type = CToneAdjustUtil::GetAssignTypeStr(CToneAdjustUtil::GetAssignType(assign, GetOscMode(0)));
  text->SetPtrValue(type.data(), true);
}

// Swaps a slot's value control for the kind its assign calls for and keeps it where it was. The
// position has to be read first, because the old control may no longer exist after the swap; the
// new one is therefore looked up again by the same id.
void CProgToneAdjustTabPageLayer::PlaceValueWidget(int subId, int assign) {
  const int valueId = GetParameterId(1, Q52230::CToneAdjustUtil::GetValueSIdFromAssignSId(subId));
  CLumControl* old = GetControlById(valueId, 0);
  if (!old) return;
  // A text field's box lies 2 pixels inside its frame; the other widgets' boxes are their frames.
  const auto inset = [](const CLumControl* c) { return dynamic_cast<const CLumCtrlCharEditText*>(c) ? 2 : 0; };
  // Positions are compared by frame. A text field at left 102 has its frame at 100, so another
  // widget goes to 100 and a new text field to 102 again.
  const int x = old->GetRect().left - inset(old), y = old->GetRect().top - inset(old);
  CToneAdjustUtil::SetValueWidgetByAssign(this, GetOscMode(0), valueId, assign, valueId);
  // The value column of this form is its own: the new control takes the old one's place.
  if (CLumControl* fresh = GetControlById(valueId, 0)) fresh->Move(x + inset(fresh), y + inset(fresh), false);
}

// Brings the type text and value widget of every slot in line with the edit buffer, and leaves
// them alone when there is none.
void CProgToneAdjustTabPageLayer::InitAllControls() {
  Q52230::ISoundSection* buffer = m_pSynth ? m_pSynth->GetEditBuffer(GetTargetMode()) : nullptr;
  if (!buffer) return;
  for (int slot = 0; slot < Q52230::CToneAdjustUtil::kSlots; ++slot) {
    // The sub-ids come from a table because they are not evenly spaced: assigns lie three apart
    // below 24 and two apart from there on.
    const int s = Q52230::CToneAdjustUtil::sm_aiToneAdjustAssignSId[slot];
    const int assign = buffer->GetParamI(GetParameterId(1, s));
    UpdateAssignTypeText(assign, s);
    PlaceValueWidget(s, assign);
  }
}

void CProgToneAdjustTabPageLayer::OnRefresh() {
  // The widgets are replaced before the base class refreshes, so that the refresh works on the new
  // ones.
  InitAllControls();
  XESynthLayer::OnRefresh();
}

void CProgToneAdjustTabPageLayer::OnIdleSectionParamChanged(ISection* section, int pid) {
  CTabPageLayer::OnIdleSectionParamChanged(section, pid);
  Q52230::ISoundSection* buffer = m_pSynth ? m_pSynth->GetEditBuffer(GetTargetMode()) : nullptr;
  // The second byte of the id has to be 1, the tone-adjust group, and 38 is the highest sub-id
  // that can be an assign. Everything else is left to the base class.
  if (!buffer || ((pid >> 8) & 0xFF) != 1 || (pid & 0xFF) > 38) return;
  const int s = pid & 0xFF, v = buffer->GetParamI(pid);
  // Sub-ids 21 and 26 are assigns, being multiples of 3 below 24 and of 2 from 24 on; 22 and 27
  // are not. A changed assign alters both the type shown and the widget its value needs.
  const bool assignSubId = (s < 24 && s % 3 == 0) || (s >= 24 && s % 2 == 0);
  if (assignSubId) {
    UpdateAssignTypeText(v, s);
    PlaceValueWidget(s, v);
  } else if (s < 24 && s % 3 == 1) {
    // A two-state assign's value is the switch itself.
    if (Q52230::CToneAdjustUtil::IsTwoStateAssign(GetAssign(1, s), GetOscMode(0)))
      PutForceValue(GetParameterId(1, s + 1), v);
  }
}
