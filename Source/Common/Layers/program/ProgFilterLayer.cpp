/*
 * Connects four filter response graphs and two envelope graphs with the program's parameters, in
 * both directions. A changed parameter goes through UpdateControls, which picks the updater for
 * its routing, type or graph point; a dragged point comes back through OnLumCtrlPtrValueChanged,
 * which writes cutoff and resonance. A graph index of 2 * oscillator + filter, both counted from
 * 0, links the parameter ids, the graph array and the control ids, so all three must keep the same
 * order. Availability depends on the oscillator mode and on each oscillator's routing, and
 * UpdateControlStatus applies them in that order.
 */
#include "Source/Common/Layers/program/ProgFilterLayer.h"

#include <algorithm>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/graphs/EnvelopeGraphManager.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "style/PanelStyle.h"

namespace {

constexpr int kGraphCount = 4;
constexpr uint32_t kColourA = panelstyle::ArgbOf(panelstyle::kGraphCurve),
                   kColourB = panelstyle::ArgbOf(panelstyle::kGraphCurveGreen);
constexpr int kRoutingImageX[2] = {166, 566}, kRoutingImageY = 5;

// The filter's parameter base of graph index 0-3: 0x0800, 0x0900, 0x1800, 0x1900.
int FilterBase(int graph) { return 0x0800 + 0x100 * (graph % 2) + 0x1000 * (graph / 2); }

}  // namespace

ProgFilterLayer::ProgFilterLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

// Each id is a fixed step above the filter's base: graph 2, filter A of oscillator 2, has its
// cutoff at 0x1800 + 6 = 0x1806.
int ProgFilterLayer::CutoffId(int graph) { return FilterBase(graph) + 6; }
int ProgFilterLayer::ResonanceId(int graph) { return FilterBase(graph) + 7; }
int ProgFilterLayer::BypassId(int graph) { return FilterBase(graph) + 1; }

int ProgFilterLayer::OnCreate() {
  CreateControls();
  // GetCurEditOSC relies on this order: the first four forms belong to oscillator 1, the last four
  // to oscillator 2.
  CreateSublevelTabOfForms("Tab_Low_Prog_Filter", 130, 76, "",
                           {{0x41A, -1}, {0x41B, -1}, {0x41C, -1}, {0x41D, -1}, {0x41E, -1}, {0x41F, -1}, {0x420, -1},
                            {0x421, -1}});
  SynchronizeAllControlWithParam(nullptr, true);
  // The filter graphs are added without a parameter of their own, so they get their first values
  // here rather than from the synchronisation above.
  UpdateControls(-1);
  return ProgEditLayer::OnCreate();
}

void ProgFilterLayer::CreateControls() {
  CLumBmp* header = XEControlCreater::Image("Container_Horizontal_1");
  CLumBmp* base = XEControlCreater::Image("Container_Base");
  // The fallback sizes keep the layout usable when a picture is missing: a width of 798 gives a
  // half of 399, which puts oscillator 2's column at x = 9 + 400 = 409.
  const int hh = header ? header->GetHeight() : 20, half = (base ? base->GetWidth() : 798) / 2;
  const int mode = GetTargetMode();
  for (int osc = 0; osc < 2; ++osc) {
    const int x = 9 + osc * (1 + half), off = osc * kOsc2;
    PageBox head(this, "Container_Horizontal_1", x, 5, 160, hh);
    head.Label(5, 5, osc ? "Filter2" : "Filter1", 100, PageBox::kCategoryLabel);
    PageBox routing(this, "Container_Base", x, hh + 5, 160, 21);
    routing.Label(10, 4, "Routing", 40, PageBox::kValueLabel);
    routing.Add(routing.factory.CreateDropdownList(54, 4, 4, kRoutingId + off), mode, kRoutingId + off);
    PageBox eg(this, "Container_Base", x, hh + 27, 160, 79);
    CreateFilterEGControl(osc, 12, 7, eg.factory);
    // The right-hand box is one pixel narrower than the left: 236 against 237 with a half of 399.
    PageBox filters(this, "Container_Base", 170 + osc * (1 + half), 5, half - 161 - (osc ? 1 : 2), 121);
    CreateFilterControls(osc, 118, 11, 58, filters.factory);
    filters.Label(10, 11, "Filter A", 40, PageBox::kValueLabel);
    filters.Label(10, 69, "Filter B", 40, PageBox::kValueLabel);
    filters.Add(filters.factory.CreateDropdownList(52, 11, 7, kTypeAId + off), mode, kTypeAId + off);
    filters.Add(filters.factory.CreateDropdownList(52, 69, 7, kTypeBId + off), mode, kTypeBId + off);
  }
}

void ProgFilterLayer::CreateFilterEGControl(int osc, int x, int y, const XEControlCreater& creater) {
  m_iLastEGOsc = osc;
  CXBCtrlEnvelopeGraph* graph = creater.CreateEnvelopeGraph(x, y, 1, kEGGraphId + osc);
  if (!graph) return;
  AddControl(graph, false);
  graph->Show(false);
  graph->m_pListener = this;
  const int b = osc ? 0x1A00 : 0x0A00;
  // Levels lie at even offsets and times at odd ones, and -1 fills a place that has no parameter.
  // For oscillator 2 the third entries are level 0x1A04 and time 0x1A03.
  const int levels[6] = {b, b + 2, b + 4, b + 6, -1, b + 8};
  const int times[6] = {-1, b + 1, b + 3, b + 5, -1, b + 7};
  AddGraphManager(kGraphEnvelope, new EnvelopeGraphManager(this, graph, levels, times));
}

void ProgFilterLayer::CreateFilterControls(int osc, int x, int y, int yStep, const XEControlCreater& creater) {
  for (int f = 0; f < 2; ++f) {
    CXBCtrlTG01FilterGraph* graph =
        creater.CreateTG01FilterGraph(x, y + f * yStep, f ? kColourB : kColourA, kFilterGraphId + 2 * osc + f);
    if (!graph) continue;
    AddControl(graph, false);
    graph->Show(false);
    graph->m_pListener = this;
    // A graph that could not be made leaves its slot null, which the updaters and the drag handler
    // allow for.
    m_pFilterGraphs[2 * osc + f] = graph;
  }
}

// ---- parameters to the code-made controls --------------------------------------------------------------

void ProgFilterLayer::UpdateControls(int id) {
  // -1 stands for all parameters and is used after creation or a wholesale change. An id that
  // matches nothing below has no effect, so any changed parameter can be passed in.
  if (id == -1) {
    UpdateRouting(kRoutingId);
    UpdateRouting(kRoutingId + kOsc2);
    for (int g = 0; g < kGraphCount; ++g) {
      UpdateFilterType(FilterBase(g));
      UpdateFreqReso(g);
    }
    return;
  }
  if (id == kRoutingId || id == kRoutingId + kOsc2) return UpdateRouting(id);
  for (int g = 0; g < kGraphCount; ++g) {
    if (id == FilterBase(g)) return UpdateFilterType(id);
    if (id == BypassId(g) || id == CutoffId(g) || id == ResonanceId(g)) return UpdateFreqReso(g);
  }
}

void ProgFilterLayer::Enable(int id, bool on) {
  if (CLumControl* c = GetControlById(id, 0)) on ? c->Enable(true) : c->Disable(true);
}

// Filter B is in use when the oscillator plays and its routing is serial or parallel.
void ProgFilterLayer::UpdateRouting(int id) {
  if (id != kRoutingId && id != kRoutingId + kOsc2) return;
  const bool osc2 = id != kRoutingId;
  // Oscillator 1 counts as playing in every mode; oscillator 2 only in the double modes.
  const bool active = !osc2 || UsesOsc2(GetOSCMode());
  const int routing = GetParamValue(GetTargetMode(), id);
  const bool filterB = active && (routing == 1 || routing == 2);
  Enable(kTypeBId + (osc2 ? kOsc2 : 0), filterB);
  // Graphs 1 and 3 are the B filters. Routing 0 or 3 disables both the type list and the graph of
  // that oscillator's filter B.
  Enable(kFilterGraphId + (osc2 ? 3 : 1), filterB);
  RedrawRoutingGraph(osc2);
}

void ProgFilterLayer::UpdateFilterType(int id) {
  for (int g = 0; g < kGraphCount; ++g)
    if (id == FilterBase(g) && m_pFilterGraphs[g]) m_pFilterGraphs[g]->SetFilterType(GetParamValue(GetTargetMode(), id), true);
}

void ProgFilterLayer::UpdateFreqReso(int g) {
  if (g < 0 || g >= kGraphCount || !m_pFilterGraphs[g]) return;
  const int mode = GetTargetMode();
  // The graph's scale differs from the parameters': cutoff 40 and resonance 10 become an across
  // value of 80 and a height of 109. OnLumCtrlPtrValueChanged does the reverse, so the two must
  // change together.
  const tagFilterValue v{0, GetParamValue(mode, ResonanceId(g)) + kResonanceFloor, GetParamValue(mode, CutoffId(g)) * 2,
                         GetParamValue(mode, BypassId(g))};
  m_pFilterGraphs[g]->SetFilterValue(0, &v, true);
}

// ---- controls to parameters ----------------------------------------------------------------------------

void ProgFilterLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  ProgEditLayer::OnLumCtrlIntValueChanged(control, value);
  // UpdateRouting reads the stored parameter and not `value`, so it has to follow the base's
  // handling.
  if (control->m_iId == kRoutingId || control->m_iId == kRoutingId + kOsc2) UpdateRouting(control->m_iId);
}

// The point's across value is twice the cutoff, its height the resonance over a floor of 99.
void ProgFilterLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  const int g = control->m_iId - kFilterGraphId;
  // The envelope graphs' ids lie just below the filter graphs' and give -2 and -1 here, so their
  // changes go on to the base.
  if (g < 0 || g >= kGraphCount || !value || control != m_pFilterGraphs[g]) {
    ProgEditLayer::OnLumCtrlPtrValueChanged(control, value);
    return;
  }
  auto* v = static_cast<tagFilterValue*>(value);
  const int mode = GetTargetMode();
  // Halving drops the odd step: an across value of 101 stores cutoff 50, which UpdateFreqReso
  // would draw at 100.
  PutParamValue(mode, CutoffId(g), v->xValue / 2);
  // Raising the height to the floor before subtracting keeps the resonance from going negative: a
  // height of 80 becomes 99 and stores 0. The caller's own value is changed, and it is what the
  // graph is given below.
  v->yValue = std::max(v->yValue, kResonanceFloor);
  PutParamValue(mode, ResonanceId(g), v->yValue - kResonanceFloor);
  // A drag sets only cutoff and resonance, so the bypass state is taken from its parameter.
  v->bypass = GetParamValue(mode, BypassId(g));
  m_pFilterGraphs[g]->SetFilterValue(v->index, v, true);
}

// ---- notifications -------------------------------------------------------------------------------------

void ProgFilterLayer::OnSectionParamChanged(ISection* section, int paramId) {
  UpdateControls(paramId);
  ProgEditLayer::OnSectionParamChanged(section, paramId);
  // The value is read back from the store, so ordering the keys works on what is really held. A
  // corrected key is written again, and the notice for that write finds the triple in order.
  if (section)
    ApplyKeyValueChange({{0x0B00, 0x0B01, 0x0B02}, {0x1B00, 0x1B01, 0x1B02}}, paramId,
                        GetParamValue(GetTargetMode(), paramId));
}

void ProgFilterLayer::OnSectionReinitialized(ISection* section) {
  UpdateControls(-1);
  ProgEditLayer::OnSectionReinitialized(section);
}

void ProgFilterLayer::OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                   const Q52230::SSoundIndex& sound) {
  // Bank lists of other modes do not touch this page's parameters.
  if (mode == GetTargetMode()) UpdateControls(-1);
  ProgEditLayer::OnRemoteSynthBankListChanged(synth, mode, sound);
}

// ---- drawing -------------------------------------------------------------------------------------------

void ProgFilterLayer::DrawRouting(CLumDrawContext* ctx, bool osc2) {
  CLumBmp* image = XEControlCreater::Image("Image_FilterRouting");
  if (!ctx || !image) return;
  // The picture holds four frames stacked from the top, one per routing value. At a height of 400,
  // routing 2 is copied from y = 200.
  const int frameHeight = image->GetHeight() / 4;
  const int routing = GetParamValue(GetTargetMode(), kRoutingId + (osc2 ? kOsc2 : 0));
  if (routing < 0 || routing > 3) return;
  // Only oscillator 2's picture can fade, following its routing list; oscillator 1's is drawn at
  // full strength.
  CLumControl* list = osc2 ? GetControlById(kRoutingId + kOsc2, 0) : nullptr;
  const float alpha = list && !list->IsEnabled() ? 0.3f : 1.0f;
  ctx->CopyBmpAlpha(kRoutingImageX[osc2], kRoutingImageY, image->GetWidth(), frameHeight, image, alpha, 0,
                    routing * frameHeight);
}

void ProgFilterLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  DrawRouting(ctx, false);
  DrawRouting(ctx, true);
}

// The routing picture lies over the filter box: the box and its controls are drawn again around it.
void ProgFilterLayer::RedrawRoutingGraph(bool) {
  if (IsVisible() && IsCreated()) RequestRefresh();
}

void ProgFilterLayer::UpdateControlStatus() {
  UpdateRouting(kRoutingId);
  if (GetControlById(kRoutingId + kOsc2, 0)) {
    const bool dbl = UsesOsc2(GetOSCMode());
    for (int id : {kEGGraphId + 1, kRoutingId + kOsc2, kTypeAId + kOsc2, kTypeBId + kOsc2, kFilterGraphId + 2,
                   kFilterGraphId + 3})
      Enable(id, dbl);
  }
  // This must come after the loop, which enables filter B of oscillator 2 by oscillator mode
  // alone. In double mode with routing 0 the loop turns it on and this call turns it off again.
  UpdateRouting(kRoutingId + kOsc2);
}

int ProgFilterLayer::GetCurEditOSC() {
  if (!m_pSublevelTab) return 1;
  return GetActiveSublevelTabIndex() > 3 ? 2 : 1;
}
