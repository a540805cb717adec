/*
 * Builds the per-timbre page of a combination or a multi: OnCreate lays out the scale row, adds
 * the form tabs and then runs the base class's OnCreate. The leaves hand their mode to the
 * constructor and supply the scale's parameter ids through GetParamId. In a multi some tabs use a
 * page class that shows itself again when the sequencer state changes.
 */
#include "Source/Common/Layers/combimulti/CombiMultiTrackParamLayer.h"

#include "Source/Common/Layers/framework/PageBox.h"

namespace {

// Indexed by tab number, so both arrays need kTabs entries.
constexpr int kCombiForms[] = {0x43D, 0x43E, 0x43F, 0x440};
constexpr int kMultiForms[] = {0x44C, 0x44D, 0x44E, 0x44F};

}  // namespace

CombiMultiTrackParamLayer::CombiMultiTrackParamLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : CombiMultiLayerBase(synth, mode, trackSelect) {}

int CombiMultiTrackParamLayer::OnCreate() {
  CreateOtherSectionControls();
  CreateSublevelTab();
  return CombiMultiLayerBase::OnCreate();
}

void CombiMultiTrackParamLayer::CreateOtherSectionControls() {
  const int mode = GetTargetMode();
  PageBox header(this, "Container_Horizontal_1", 9, 5, 0, 0);
  header.Label(5, 5, "Scale", 50, PageBox::kCategoryLabel);
  PageBox scale(this, "Container_Base", 9, header.box->m_height + 5, 0, 34);
  // Each list starts where its label ends: Key at 258 with width 30 puts its list at 288. A wider
  // label needs its list moved too.
  const struct { const char* name; int labelX, labelWidth, listX, style, index; } rows[] = {
      {"Type", 8, 40, 48, 0, 0}, {"Key", 258, 30, 288, 7, 1}, {"Random", 372, 46, 418, 7, 2}};  // "Random" needs 46
  for (const auto& r : rows) {
    scale.Add(scale.factory.CreateLabel(r.labelX, 9, r.name, r.labelWidth, 13, PageBox::kValueLabel, 0, 1, -1, nullptr));
    scale.Add(scale.factory.CreateDropdownList(r.listX, 9, r.style, GetParamId(r.index)), mode, GetParamId(r.index));
  }
}

void CombiMultiTrackParamLayer::CreateSublevelTab() {
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_Combi_TimbreParam", 63, 76);
  for (int tab = 0; tab < kTabs; ++tab) {
    // The pitch tab holds nothing the sequencer changes.
    CTabPageLayer* page = IsMulti() && tab != 1 ? new CMultiTrackParamTabPageLayer(m_pSynth, "")
                                                : new CTabPageLayer(m_pSynth, "");
    // For example, multi tab 0 is the sequencer-aware page with form 0x44C, and multi tab 1 a
    // plain page with 0x44D.
    AddSublevelFormPage(page, (IsMulti() ? kMultiForms : kCombiForms)[tab], GetTargetMode(), "Background_SubTab_Middle");
  }
}

CombiTimbreParamLayer::CombiTimbreParamLayer(IRemoteSynth* synth)
    : CombiMultiTrackParamLayer(synth, Q52230::eModeCombiPlay, false) {}

// The ids run from 0x0103 to 0x0105, in the order of the index field in the scale rows.
int CombiTimbreParamLayer::GetParamId(int index) const { return index >= 0 && index < 3 ? 0x0103 + index : -1; }

MultiTimbreParamLayer::MultiTimbreParamLayer(IRemoteSynth* synth)
    : CombiMultiTrackParamLayer(synth, Q52230::eModeMulti, true) {}

int MultiTimbreParamLayer::GetParamId(int index) const { return index >= 0 && index < 3 ? index : -1; }

CMultiTrackParamTabPageLayer::CMultiTrackParamTabPageLayer(IRemoteSynth* synth, const std::string& caption)
    : CTabPageLayer(synth, caption) {}

// Show re-synchronises every bound control with its parameter before it shows the page.
void CMultiTrackParamTabPageLayer::OnIdleRemoteSynthSeqStateChanged(IRemoteSynth*, bool) { Show(true); }
