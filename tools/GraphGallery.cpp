// The gallery's page of graphs: envelopes, filters, key tracking, zone bars, LFOs, arpeggio assignment,
// velocity zones, effect routing and arpeggio patterns.
#include <algorithm>
#include <memory>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"
#include "tools/ControlGallery.h"

namespace {

// The name is looked up through the shared resource manager, so that manager must exist and know
// its bundle before AddGraphs runs; keyTrack even reads the size of the bitmap it gets.
CLumBmp* Image(const char* name) { return ResourceManager::GetInstance()->LoadImage(name); }

// One flag for each envelope point, 0 to 5, with only point 4 off; both sample envelopes give that
// point the same level as point 3. The graphs receive a pointer to this table, so it lives at
// namespace scope and outlasts the lambda that passes it.
const int32_t kEnvelopeEditable[6] = {1, 1, 1, 1, 0, 1};

}  // namespace

// Tries each graph type in turn and returns false when the control is none of them, so that the
// caller can deal with it otherwise. The void pointer carries no type: it must point at the value
// struct of the very control passed in, because the static casts cannot check it.
bool GallerySetGraphValueBack(CLumControl* c, void* value) {
  if (auto* env = dynamic_cast<CXBCtrlEnvelopeGraph*>(c)) {
    env->SetEnvelopeValue(static_cast<tagEnvelopeValue*>(value), true);
    return true;
  }
  // This cast also finds the CXBCtrlTG01FilterGraph controls, which AddGraphs holds through the
  // same base class.
  if (auto* filter = dynamic_cast<CXBCtrlFilterGraph*>(c)) {
    // The page keeps the resonance at 0 or above.
    tagFilterValue v = *static_cast<tagFilterValue*>(value);
    // The graph's present value for this index is read before the write, because its bypass state
    // has to survive.
    tagFilterValue old{};
    filter->GetFilterValue(&old, v.index);
    // 99 is the middle of the 0 to 198 range the filter graphs are created with. A drag down to 60
    // is stored as 99, while 160 stays 160.
    v.yValue = std::max(v.yValue, 99);
    // Bypass comes from the graph and not from the incoming value, so dragging a point on the
    // bypassed sample does not switch its filter on.
    v.bypass = old.bypass;
    filter->SetFilterValue(&v, true);
    return true;
  }
  if (auto* bar = dynamic_cast<Q95ZoneSlopeBar*>(c)) {
    bar->SetPtrValue(value, true);
    return true;
  }
  return false;
}

// Left, top, right and bottom of nine frames, in two columns with a gap of 8. They are tied by
// hand to the coordinates in AddGraphs: the frame at 504, 126 belongs to the zone bars, whose
// caption stands at 512, 130. Moving a group means changing both.
std::vector<tagLumRect> ControlGallery::GraphGroups() {
  return {{8, 8, 496, 118},    {504, 8, 1002, 118},  {8, 126, 496, 232},  {504, 126, 1002, 232},
          {8, 240, 496, 350},  {504, 240, 1002, 350}, {8, 358, 240, 578},  {248, 358, 1002, 578},
          {8, 586, 1002, 708}};
}

// Each lambda below follows one order: fill the parameters, Create the control, set its values,
// then Adopt it. Adopt comes last because the move leaves the local pointer empty.
void ControlGallery::AddGraphs(CLumBmp* back) {
  // ---- envelopes: a bipolar filter envelope and the amplifier's ----
  Caption(16, 12, 200, "Envelopes", true);
  // The amp flag selects everything in which the two kinds differ: the unsigned container image, a
  // height of 69 instead of 65, the id 0x12402 instead of 0x12401, and a 0 where the bipolar graph
  // passes 1.
  auto envelope = [&](int x, int y, bool amp, std::initializer_list<tagEnvelopeValue> values) {
    tagXBCtrlEnvelopeGraphParam p = CXBCtrlEnvelopeGraph::sm_mInitParam;
    p = {x, y, 140, amp ? 69 : 65, Image(amp ? "Container_Graph_Unsigned_Large" : "Container_Graph_Large"), 2, 2, 6, 11,
         Image("PointNameFilterAmpEg"), 0, 198, 0xFF0000FFu, 0x7E0000FFu, 0xFF0000FFu, 0xFF000000u, 0xFF000099u,
         0xFF000000u, 1.0f, 10.0f, 0, amp ? 0 : 1, 0, kEnvelopeEditable};
    auto c = std::make_unique<CXBCtrlEnvelopeGraph>();
    c->Create(&p, 0x12400 + (amp ? 2 : 1), 0);
    for (const tagEnvelopeValue& v : values) c->SetEnvelopeValue(&v, false);
    Adopt(std::move(c), true);
  };
  // The levels run from 0 to 198. The bipolar envelope starts and ends at 99, the middle line,
  // while the amplifier's starts and ends at 0 and peaks at 198.
  envelope(20, 38, false, {{0, 99, 0}, {1, 190, 120}, {2, 40, 150}, {3, 140, 120}, {4, 140, 198}, {5, 99, 140}});
  envelope(174, 38, true, {{0, 0, 0}, {1, 198, 60}, {2, 150, 140}, {3, 120, 120}, {4, 120, 198}, {5, 0, 160}});
  Caption(330, 40, 160, "filter envelope (left),", false);
  Caption(330, 54, 160, "amplifier envelope:", false);
  Caption(330, 68, 160, "drag a point, or use", false);
  Caption(330, 82, 160, "the arrows after it", false);

  // ---- filters: the program page's low pass, a band pass, a bypassed one and the four-pole miniature ----
  Caption(512, 12, 200, "Filters", true);
  // The four-pole variant is 40 by 25 instead of 62 by 39, has neither a container nor a
  // point-name image of its own, and repeats its x and y where the larger graph passes 2 and 2.
  auto filter = [&](int x, int y, bool fourPole, int type, int yValue, int xValue, int bypass) {
    tagXBCtrlFilterGraphParam p = CXBCtrlFilterGraph::sm_mInitParam;
    // The other shades derive from this one: replacing the top byte gives 0x100000FF, and masking
    // with 0xFF999999 gives the darker 0xFF000099.
    const uint32_t colour = 0xFF0000FFu;
    p = {x, y, fourPole ? 40 : 62, fourPole ? 25 : 39, back, fourPole ? nullptr : Image("Container_Graph_Small"),
         fourPole ? x : 2, fourPole ? y : 2, type, fourPole ? 11 : 9, fourPole ? nullptr : Image("PointNameFilter"),
         0, 198, colour, (colour & 0x00FFFFFFu) | 0x10000000u, colour, colour, colour & 0xFF999999u, 0xFF000000u,
         1.0f, 10.0f, 0};
    // Held by the base type because the two branches make different classes; the derived pointer
    // converts to the base one.
    std::unique_ptr<CXBCtrlFilterGraph> c =
        fourPole ? std::make_unique<CXBCtrlFilterGraph>() : std::make_unique<CXBCtrlTG01FilterGraph>();
    c->Create(&p, 0x12450, 0);
    c->SetFilterType(type, false);
    tagFilterValue v{0, yValue, xValue, bypass};
    c->SetFilterValue(&v, false);
    // The miniature only displays a curve, so it takes no edits.
    if (fourPole) c->SetReadOnly(true);
    Adopt(std::move(c), true);
  };
  filter(518, 40, false, 0, 160, 110, 0);
  filter(594, 40, false, 2, 140, 90, 0);
  // 99 is the lowest y value GallerySetGraphValueBack lets through, and the final 1 sets bypass.
  filter(670, 40, false, 1, 99, 60, 1);
  filter(748, 46, true, 0, 120, 150, 0);
  Caption(800, 44, 190, "low pass, band pass,", false);
  Caption(800, 58, 190, "bypassed, four-pole mini", false);

  // ---- key tracking: a curve, and the second oscillator's graph veiled in single mode ----
  Caption(16, 130, 200, "Key tracking", true);
  auto keyTrack = [&](int x, int id, int oscMode, std::initializer_list<tagKeyTrkValue> values) {
    // The graph takes its width and height from the image, so a new image resizes the control
    // without a change here.
    CLumBmp* well = Image("Image_KeyTrk");
    tagXBCtrlKeyTrkGraphParam p{x, 150, well->GetWidth(), well->GetHeight(), well->GetHeight(), well,
                                Image("Image_KeyTrk_Key"), 0, 0, 4, 0, 255, 1, 0xFF0000FFu, 0.0f};
    auto c = std::make_unique<CXBCtrlKeyTrkGraph>();
    c->Create(&p, id, 0);
    // Copied by value because the elements of an initializer list are const. The last 0 of each
    // entry is only a filler that oscMode replaces.
    for (tagKeyTrkValue v : values) {
      v.oscMode = oscMode;
      c->SetKeyTrkValue(&v, false);
    }
    Adopt(std::move(c), true);
  };
  keyTrack(20, 0x12502, 1, {{0, 36, -30, 0}, {1, 60, 45, 0}, {2, 84, 70, 0}, {3, 0, 100, 0}});
  keyTrack(164, 0x12503, 0, {{0, 36, 20, 0}, {1, 60, 30, 0}, {2, 96, -40, 0}, {3, 0, 0, 0}});

  // ---- LFOs: a plain triangle, a shaped sine moved by a quarter, a saw at random phase ----
  Caption(16, 244, 200, "LFO waveforms", true);
  auto lfo = [&](int x, int type, int shape, int phase) {
    const tagLumCtrlLFOGraphParam p{x, 266, 142, 77, Image("Container_Graph_LFOwave"), 0, 0, 0,
                                    0x55000000u, 0xDD0000FFu, 0x99222222u};
    auto c = std::make_unique<CLumCtrlLFOGraph>();
    c->Create(&p, 0x12800, 0);
    c->SetLFOType(type);
    c->SetShape(shape);
    // The product is formed before the integer division, so a phase of 18 gives 12600 / 360 = 35;
    // dividing first would give 0.
    c->SetPhase(phase, phase * 700 / 360);
    // Run once after type, shape and phase are all set, so that the waveform is computed from the
    // final values.
    c->Calc(false);
    Adopt(std::move(c), true);
  };
  lfo(20, CLFOWaveformTemplate::kTriangle, 0, 0);
  lfo(170, CLFOWaveformTemplate::kSine, 60, 18);
  lfo(320, CLFOWaveformTemplate::kSaw, 0, CLumCtrlLFOGraph::kRandomPhase);

  // ---- zone bars: a key zone with slopes and two notes playing, one upside down, one disabled ----
  auto zoneBar = [&](int y, int zoneMin, int zoneMax, int slopeMin, int slopeMax, bool enabled) {
    const tagP8CtrlZoneSlopeBarParam p{518, y, 0, 0, 0, 0, Image("ZoneSlopeBarBack"), 0, 0, 0, 0, Image("ZoneBar"),
                                       Image("SlopeBar"), 0xFF003983u, 0xFFDB0330u, 0, 127, 10.0f};
    auto c = std::make_unique<Q95ZoneSlopeBar>();
    c->Create(&p, 0x12900, 0);
    c->SetParamZoneMin(zoneMin, false);
    c->SetParamZoneMax(zoneMax, false);
    c->SetParamSlopeMin(slopeMin, false);
    c->SetParamSlopeMax(slopeMax, false);
    // With the zone 24 to 96, note 60 falls inside and note 110 outside, so the first bar shows
    // both cases.
    c->SetParamNeedleOn(60, false);
    c->SetParamNeedleOn(110, false);
    Adopt(std::move(c), enabled);
  };
  zoneBar(154, 24, 96, 40, 84, true);
  // The minimum, 90, is above the maximum, 30, on purpose: this is the upside-down case.
  zoneBar(174, 90, 30, 0, 127, true);
  zoneBar(194, 24, 96, 40, 84, false);
  Caption(512, 130, 200, "Zone and slope bars", true);
  Caption(660, 160, 200, "zone and slopes, notes lit;", false);
  Caption(660, 174, 200, "upside down; disabled", false);

  // ---- velocity zones: a staircase with cross-fades, and a drum kit's single zone ----
  Caption(16, 362, 200, "Velocity zones", true);
  auto veloZone = [&](int x, int width, int oscMode, std::initializer_list<tagVeloZoneValue> zones) {
    const tagXBCtrlVeloZoneGraphParam p{x, 384, width, 175, 90, Image("Image_VeloZone2"), 0, 0, 8, 0, 127,
                                        0xFF0000FFu, 0.0f};
    auto c = std::make_unique<CXBCtrlVeloZoneGraph>();
    c->Create(&p, 0x12600, 0);
    // Every zone gets the full velocity range 1 to 127 and the graph's oscillator mode, whatever
    // its entry says, so the entries need only describe the steps and cross-fades.
    for (tagVeloZoneValue v : zones) {
      v.velocityHigh = 127;
      v.velocityLow = 1;
      v.oscMode = oscMode;
      c->SetVeloZoneValue(&v, false);
    }
    Adopt(std::move(c), true);
  };
  veloZone(16, 102, 1,
           {{0, 1, 100, 20, 0, 0, 0, {}, 0}, {1, 1, 70, 16, 1, 0, 0, {}, 0}, {2, 1, 40, 10, 2, 0, 0, {}, 0},
            {3, 1, 1, 0, 2, 0, 0, {}, 0}});
  veloZone(126, 90, 2, {{0, 1, 1, 0, 0, 0, 0, {}, 0}});

  // ---- effect routing: sixteen timbres, and a program with its drum track ----
  Caption(256, 362, 200, "Insert effect routing", true);
  auto routing = [&](int y, int width, bool program, std::initializer_list<tagFxRoutingValue> entries) {
    const tagXBCtrlFxRoutingGraphParam p{258, y, width, 90, back, Image(program ? "FxSrc_Prog" : "FxSrc"), 258, y,
                                         program ? -12 : 0};
    auto c = std::make_unique<CXBCtrlFxRoutingGraph>();
    c->Create(&p, 0x12A00, 0);
    // First pass: all sixteen entries get source bus 1 and a common source mode. Each is read
    // before it is written, so the fields not set here keep the control's own values.
    for (int e = 0; e < 16; ++e) {
      tagFxRoutingValue v{};
      c->GetFxRoutingValue(&v, e);
      v.sourceBus = 1;
      v.sourceMode = program ? 1 : -1;
      c->SetFxRoutingValue(&v, false);
    }
    // Second pass: only the index and five fields are taken from a listed entry. The rest of it,
    // such as the runs of -1, has no effect.
    for (const tagFxRoutingValue& v : entries) {
      tagFxRoutingValue merged{};
      c->GetFxRoutingValue(&merged, v.index);
      merged.sourceBus = v.sourceBus;
      merged.slotChain = v.slotChain;
      // A zero here means not given, and leaves the value the control already had.
      merged.slotChainTo = v.slotChainTo ? v.slotChainTo : merged.slotChainTo;
      merged.slotOutputBus = v.slotOutputBus;
      merged.slotEffectType = v.slotEffectType;
      // Applies only to the listed entries, so in the program graph 0, 1 and 3 get it and the
      // other thirteen do not.
      if (program) merged.secondSourceBus = 4;
      c->SetFxRoutingValue(&merged, false);
    }
    Adopt(std::move(c), true);
  };
  routing(384, 700, false,
          {{0, 0, 10, 1, 3, 0, 0, 0, 0, 2, {-1, -1, -1, -1, -1}, -1, -1},
           {1, 0, 20, 1, 3, 0, 0, 0, 0, 3, {-1, -1, -1, -1, -1}, -1, -1},
           {2, 0, 180, 0, 0, 1, 0, 0, 0, 4, {-1, -1, -1, -1, -1}, -1, -1},
           {4, 0, 0, 0, 0, 7, 0, 0, 0, 4, {-1, -1, -1, -1, -1}, -1, -1},
           {6, 0, 0, 0, 0, 0, 0, 0, 0, 5, {-1, -1, -1, -1, -1}, -1, -1},
           {9, 0, 0, 0, 0, 0, 0, 0, 0, 6, {-1, -1, -1, -1, -1}, -1, -1}});
  routing(480, 520, true,
          {{0, 0, 0, 1, 2, 0, 0, 0, 0, 1, {-1, -1, -1, -1, -1}, 1, 4},
           {1, 0, 0, 0, 0, 2, 0, 0, 0, 1, {-1, -1, -1, -1, -1}, 1, 4},
           {3, 0, 0, 0, 0, 3, 0, 0, 0, 1, {-1, -1, -1, -1, -1}, 1, 4}});
  Caption(790, 488, 200, "program and drum track", false);

  // ---- arpeggio: a user pattern, a preset, and the two arpeggiators' assignment ----
  Caption(16, 590, 200, "Arpeggio patterns", true);
  auto pattern = [&](int x, int number, int length) {
    const tagXBCtrlArpPatParam p{x, 612, 0, 0, Image("Image_Arp_Tone"), x, 612};
    auto c = std::make_unique<CXBCtrlArpPat>();
    c->Create(&p, 0x12B00, 0);
    tagArpPatValue v{};
    v.pattern = number;
    v.record[CXBCtrlArpPat::kLengthByte] = uint8_t(length);
    v.record[CXBCtrlArpPat::kStyleByte] = number == 5 ? 0 : 0x10;
    // Every step is filled, also those past the given length; only the length byte tells the graph
    // where the pattern ends.
    for (int s = 0; s < CXBCtrlArpPat::kSteps; ++s) {
      uint8_t* step = v.record + CXBCtrlArpPat::kFirstStep + CXBCtrlArpPat::kStepSize * s;
      step[1] = s % 8 == 0 ? CXBCtrlArpPat::kSquareMark : 0;
      // Each step sets one of twelve bits, moving on by five, and every fourth step adds bit 0.
      // Step 4 gives 20 % 12 = 8, so the value is 0x101 and both bytes stored below are 1.
      const int tones = 1 << (s * 5 % 12) | (s % 4 == 0 ? 1 : 0);
      step[4] = uint8_t(tones >> 8);
      step[5] = uint8_t(tones);
    }
    c->SetArpPatValue(&v, false);
    Adopt(std::move(c), true);
  };
  pattern(20, 5, 32);
  pattern(400, 2, 48);
  Caption(770, 620, 220, "a user pattern of 32 steps;", false);
  Caption(770, 634, 220, "a preset, shown disabled", false);
  Caption(512, 244, 200, "Arpeggiator assign", true);
  {
    const tagXBCtrlArpAssignParam p{518, 268, 0, 0, Image("FxSrc"), 518, 268, {0, 0}};
    auto c = std::make_unique<CXBCtrlArpAssign>();
    c->Create(&p, 0x12C00, 0);
    for (int i = 0; i < 16; ++i) {
      // Indices 0 to 5 get 1, 6 to 10 get 2 and 11 to 15 get 0, which the caption counts from one
      // as timbres 1-6 on A and 7-11 on B.
      tagArpAssignValue v{i, i < 6 ? 1 : i < 11 ? 2 : 0};
      c->SetArpAssignValue(&v, false);
    }
    Adopt(std::move(c), true);
  }
  Caption(518, 318, 300, "timbres 1-6 on A, 7-11 on B", false);
}
