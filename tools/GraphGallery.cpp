// The graphs in the gallery: envelopes, filters, key tracking, zone bars and LFOs in the right column,
// velocity zones, effect routing and arpeggio displays along the bottom.
#include <algorithm>
#include <memory>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"
#include "tools/ControlGallery.h"

namespace {

CLumBmp* Image(const char* name) { return ResourceManager::GetInstance()->LoadImage(name); }

const int32_t kEnvelopeEditable[6] = {1, 1, 1, 1, 0, 1};

}  // namespace

bool GallerySetGraphValueBack(CLumControl* c, void* value) {
  if (auto* env = dynamic_cast<CXBCtrlEnvelopeGraph*>(c)) {
    env->SetEnvelopeValue(static_cast<tagEnvelopeValue*>(value), true);
    return true;
  }
  if (auto* filter = dynamic_cast<CXBCtrlFilterGraph*>(c)) {
    // The page keeps the resonance at 0 or above.
    tagFilterValue v = *static_cast<tagFilterValue*>(value);
    tagFilterValue old{};
    filter->GetFilterValue(&old, v.index);
    v.yValue = std::max(v.yValue, 99);
    v.bypass = old.bypass;
    filter->SetFilterValue(&v, true);
    return true;
  }
  return false;
}

void ControlGallery::AddGraphGroups(std::vector<tagLumRect>& groups) {
  groups.insert(groups.end(), {{768, 8, 1232, 118},
                               {768, 126, 1232, 206},
                               {768, 214, 1232, 320},
                               {768, 328, 1232, 442},
                               {8, 450, 240, 670},
                               {248, 450, 1232, 670},
                               {8, 678, 1232, 892}});
}

void ControlGallery::AddGraphs(CLumBmp* back) {
  // ---- envelopes: a bipolar filter envelope and the amplifier's ----
  Caption(776, 12, 200, "Envelopes", true);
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
  envelope(780, 38, false, {{0, 99, 0}, {1, 190, 120}, {2, 40, 150}, {3, 140, 120}, {4, 140, 198}, {5, 99, 140}});
  envelope(934, 38, true, {{0, 0, 0}, {1, 198, 60}, {2, 150, 140}, {3, 120, 120}, {4, 120, 198}, {5, 0, 160}});
  Caption(1090, 40, 130, "filter envelope (left),", false);
  Caption(1090, 54, 130, "amplifier envelope:", false);
  Caption(1090, 68, 130, "drag a point, or use", false);
  Caption(1090, 82, 130, "the arrows after it", false);

  // ---- filters: the program page's low pass, a band pass, a bypassed one and the four-pole miniature ----
  Caption(776, 130, 200, "Filters", true);
  auto filter = [&](int x, int y, bool fourPole, int type, int yValue, int xValue, int bypass) {
    tagXBCtrlFilterGraphParam p = CXBCtrlFilterGraph::sm_mInitParam;
    const uint32_t colour = 0xFF0000FFu;
    p = {x, y, fourPole ? 40 : 62, fourPole ? 25 : 39, back, fourPole ? nullptr : Image("Container_Graph_Small"),
         fourPole ? x : 2, fourPole ? y : 2, type, fourPole ? 11 : 9, fourPole ? nullptr : Image("PointNameFilter"),
         0, 198, colour, (colour & 0x00FFFFFFu) | 0x10000000u, colour, colour, colour & 0xFF999999u, 0xFF000000u,
         1.0f, 10.0f, 0};
    std::unique_ptr<CXBCtrlFilterGraph> c =
        fourPole ? std::make_unique<CXBCtrlFilterGraph>() : std::make_unique<CXBCtrlTG01FilterGraph>();
    c->Create(&p, 0x12450, 0);
    c->SetFilterType(type, false);
    tagFilterValue v{0, yValue, xValue, bypass};
    c->SetFilterValue(&v, false);
    if (fourPole) c->SetReadOnly(true);
    Adopt(std::move(c), true);
  };
  filter(782, 154, false, 0, 160, 110, 0);
  filter(858, 154, false, 2, 140, 90, 0);
  filter(934, 154, false, 1, 99, 60, 1);
  filter(1012, 160, true, 0, 120, 150, 0);
  Caption(1066, 152, 160, "low pass, band pass,", false);
  Caption(1066, 166, 160, "bypassed, four-pole mini", false);

  // ---- key tracking: a curve, and the second oscillator's graph veiled in single mode ----
  Caption(776, 218, 200, "Key tracking", true);
  auto keyTrack = [&](int x, int id, int oscMode, std::initializer_list<tagKeyTrkValue> values) {
    CLumBmp* well = Image("Image_KeyTrk");
    tagXBCtrlKeyTrkGraphParam p{x, 238, well->GetWidth(), well->GetHeight(), well->GetHeight(), well,
                                Image("Image_KeyTrk_Key"), 0, 0, 4, 0, 255, 1, 0xFF0000FFu, 0.0f};
    auto c = std::make_unique<CXBCtrlKeyTrkGraph>();
    c->Create(&p, id, 0);
    for (tagKeyTrkValue v : values) {
      v.oscMode = oscMode;
      c->SetKeyTrkValue(&v, false);
    }
    Adopt(std::move(c), true);
  };
  keyTrack(780, 0x12502, 1, {{0, 36, -30, 0}, {1, 60, 45, 0}, {2, 84, 70, 0}, {3, 0, 100, 0}});
  keyTrack(924, 0x12503, 0, {{0, 36, 20, 0}, {1, 60, 30, 0}, {2, 96, -40, 0}, {3, 0, 0, 0}});

  // ---- LFOs: a plain triangle, a shaped sine moved by a quarter, a saw at random phase ----
  Caption(776, 332, 200, "LFO waveforms", true);
  auto lfo = [&](int x, int type, int shape, int phase) {
    const tagLumCtrlLFOGraphParam p{x, 356, 142, 77, Image("Container_Graph_LFOwave"), 0, 0, 0,
                                    0x55000000u, 0xDD0000FFu, 0x99222222u};
    auto c = std::make_unique<CLumCtrlLFOGraph>();
    c->Create(&p, 0x12800, 0);
    c->SetLFOType(type);
    c->SetShape(shape);
    c->SetPhase(phase, phase * 700 / 360);
    c->Calc(false);
    Adopt(std::move(c), true);
  };
  lfo(780, CLFOWaveformTemplate::kTriangle, 0, 0);
  lfo(930, CLFOWaveformTemplate::kSine, 60, 18);
  lfo(1080, CLFOWaveformTemplate::kSaw, 0, CLumCtrlLFOGraph::kRandomPhase);
}
