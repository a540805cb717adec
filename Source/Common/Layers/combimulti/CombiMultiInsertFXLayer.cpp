/*
 * Builds the insert effect page in two steps, first the routing diagram with a row per slot, then
 * the sub-level tabs, and keeps the effect editors in step with the synth. Ids are offsets from
 * the type base that the leaf's GetParamId returns, so both modes share the building code. A
 * changed type parameter or a new current sound is passed on to the editors in m_pEffects. The
 * routing tab works apart from this: it holds sixteen flags that the bus lists point to, and
 * recomputes them from the timbres' programs on the synth's notifications.
 */
#include "Source/Common/Layers/combimulti/CombiMultiInsertFXLayer.h"

#include <string>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/framework/EffectPageParts.h"
#include "Source/Common/Layers/graphs/FxRoutingGraphManager.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "model/XEUtils.h"

namespace {

// Fills the places of the graph manager's lists for which this page has no parameter.
constexpr int N = -1;
constexpr int kMultiOffset = 0x3900;  // a multi's effect ids: 0x65nn for the combination's 0x2Cnn
constexpr int kCombiRoutingGraphId = 0x14831, kMultiRoutingGraphId = 0x14832;
constexpr int kDrumKitPatch = 0x3D;  // a timbre's patch of insert effect 1; effects 2 to 5 follow

// Gives 1 for a drum mode and 0 otherwise; the caller stores it as a bool flag.
int DrumMode(int programMode) { return programMode == 2 || programMode == 3; }

}  // namespace

CombiMultiInsertFXLayerBase::CombiMultiInsertFXLayerBase(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : CombiMultiLayerBase(synth, mode, trackSelect) {}

int CombiMultiInsertFXLayerBase::OnCreate() {
  CreateSetupControls();
  CreateSublevelTab();
  return CombiMultiLayerBase::OnCreate();
}

void CombiMultiInsertFXLayerBase::CreateSetupControls() {
  const int mode = GetTargetMode(), type = GetParamId(kTypeBase), onOff = GetParamId(kOnOffBase);
  PageBox header(this, "Container_Horizontal_1", 9, 5, 0, 0);
  header.Label(5, 5, "IFX Routing", 100, PageBox::kCategoryLabel);
  PageBox routing(this, "Container_Base", 9, 25, 0, 101);
  const int graphId = IsMulti() ? kMultiRoutingGraphId : kCombiRoutingGraphId;
  auto* graph = routing.Add(routing.factory.CreateFxRoutingGraph(50, 2, 695, 1, graphId), mode, graphId);
  // The slots' rows stand in the band between the graph's inputs and its chains.
  if (graph) routing.Add(graph->SplitOffOutputs());
  // The id lists are offsets from the type base. For a combination the types are 0x2C00 to 0x2C04,
  // the outputs 0x2C0F to 0x2C13, chain 0x2C28 to 0x2C2B and chainTo 0x2C2C to 0x2C2E. The last
  // two have four and three entries, hence the bounds inside the loop. Without a graph no manager
  // is made, but the slot rows below still are.
  if (graph) {
    // The diagram's lists, in the manager's order; the effects' outputs are their "Bus" ids.
    int types[kSlots], on[kSlots], outputs[kSlots], chain[4], chainTo[3], buses[16], kitBus[kSlots][16];
    for (int n = 0; n < kSlots; ++n) {
      types[n] = type + n;
      on[n] = onOff + n;
      outputs[n] = type + 0x0F + n;
      if (n < 4) chain[n] = type + 0x28 + n;
      if (n < 3) chainTo[n] = type + 0x2C + n;
    }
    for (int t = 0; t < kNumTracks; ++t) {
      buses[t] = GetBaseId(t) | CCombiTrackRoutingPageLayer::kBusSelect;
      // Effect n + 1 uses offset 0x3D + n, so the fifth uses 0x41. Joining with | instead of +
      // relies on the timbre's base having those low bits clear.
      for (int n = 0; n < kSlots; ++n) kitBus[n][t] = GetBaseId(t) | (kDrumKitPatch + n);
    }
    const int kitRouting[] = {N, N}, sourceMode[] = {N}, secondSource[] = {N};
    const int* kit[kSlots] = {kitBus[0], kitBus[1], kitBus[2], kitBus[3], kitBus[4]};
    AddGraphManager(kGraphFxRouting, new FxRoutingGraphManager(this, graph, types, on, chainTo, chain, outputs,
                                                               kitRouting, buses, sourceMode, kit, secondSource));
  }
  for (int n = 0; n < kSlots; ++n) {
    const std::string name = "IFX" + std::to_string(n + 1);
    // Rows are 18 pixels apart, from y 27 for IFX1 to y 99 for IFX5. The label's id is the
    // switch's id plus kLabelIdOffset, which keeps the two controls apart in lookups by id.
    effectpage::AddEffectRow(this, 414, 27 + 18 * n, name.c_str(), onOff + n + kLabelIdOffset, onOff + n, type + n,
                             mode, 9);
  }
  // Comes after the graph and the rows, since they must exist to receive their values.
  SynchronizeAllControlWithParam(nullptr, true);
}

void CombiMultiInsertFXLayerBase::CreateSublevelTab() {
  // The qualified name is needed because this method hides the base class's method of the same
  // name.
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_InsertFX", 130, 76);
  const int mode = GetTargetMode();
  AddSublevelFormPage(new CCombiTrackRoutingPageLayer(m_pSynth, ""), IsMulti() ? 0x450 : 0x441, mode, "");
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), IsMulti() ? 0x451 : 0x442, mode, "");
  const int slots[kSlots] = {0, 1, 2, 3, 4};
  int types[kSlots];
  for (int n = 0; n < kSlots; ++n) types[n] = GetParamId(kTypeBase) + n;
  // Until this call the entries of m_pEffects are null, which is why the handlers below test them
  // before use.
  effectpage::AddEffectEditors(this, slots, types, kSlots, m_pEffects);
}

void CombiMultiInsertFXLayerBase::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // Calls XESynthLayer directly, passing over any handling in the classes between.
  XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}

void CombiMultiInsertFXLayerBase::OnSectionParamChanged(ISection* section, int paramId) {
  // The distance from the type base is the slot: 0x2C03 in a combination gives n = 3, so the
  // editors of slots 3 and 4 both reread their types. Slot 4 has no successor. Other parameters
  // fall outside 0 to 4 and go straight to the base class.
  const int n = paramId - GetParamId(kTypeBase);
  if (n >= 0 && n < kSlots && section) {
    if (m_pEffects[n]) m_pEffects[n]->OnEffectTypeChanged(section->GetParamI_AvoidToCallISectionsPrepareParamDesc(paramId));
    // A double-size type in slot n empties slot n + 1.
    if (n + 1 < kSlots && m_pEffects[n + 1])
      m_pEffects[n + 1]->OnEffectTypeChanged(section->GetParamI_AvoidToCallISectionsPrepareParamDesc(paramId + 1));
    RequestRefresh();
  }
  CombiMultiLayerBase::OnSectionParamChanged(section, paramId);
}

void CombiMultiInsertFXLayerBase::OnSectionReinitialized(ISection* section) {
  RequestRefresh();
  XERemoteSynthEventHandler::OnSectionReinitialized(section);
}

void CombiMultiInsertFXLayerBase::OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) {
  // A new sound can change the five types at once, so the editors are updated here without waiting
  // for single parameter changes.
  for (int n = 0; n < kSlots; ++n) effectpage::TypeChanged(this, m_pEffects[n], GetParamId(kTypeBase) + n);
  CombiMultiLayerBase::OnRemoteSynthCurSoundChanged(synth, sound);
}

// ---- leaves ---------------------------------------------------------------------------------------------------

CombiInsertFXLayer::CombiInsertFXLayer(IRemoteSynth* synth)
    : CombiMultiInsertFXLayerBase(synth, Q52230::eModeCombiPlay, false) {}

int CombiInsertFXLayer::GetParamId(int index) const {
  switch (index) {
    case kTypeBase: return 0x2C00;
    case kOnOffBase: return 0x2C05;
    case kTrackBase: return 0x0C00;
    default: return -1;
  }
}

MultiInsertFXLayer::MultiInsertFXLayer(IRemoteSynth* synth)
    : CombiMultiInsertFXLayerBase(synth, Q52230::eModeMulti, true) {}

// The effect ids are the combination's moved by kMultiOffset, 0x6500 and 0x6505. The track base
// does not follow that shift and has its own value.
int MultiInsertFXLayer::GetParamId(int index) const {
  switch (index) {
    case kTypeBase: return 0x2C00 + kMultiOffset;
    case kOnOffBase: return 0x2C05 + kMultiOffset;
    case kTrackBase: return 0x0B00;
    default: return -1;
  }
}

// ---- routing tab ----------------------------------------------------------------------------------------------

CCombiTrackRoutingPageLayer::CCombiTrackRoutingPageLayer(IRemoteSynth* synth, const std::string& caption)
    : CTabPageLayer(synth, caption) {
  // The drum kit's bus counts as available until the first update has looked at the programs.
  m_abEnable.fill(true);
}

// Track 0 starts at 0x0C00 in a combination and at 0x0B00 in a multi, with 0x100 per track, so
// track 15 ends up at 0x1B00 or 0x1A00. Other modes give -1, which callers must check before using
// it as an id.
int CCombiTrackRoutingPageLayer::TrackBase(int track) const {
  switch (GetTargetMode()) {
    case Q52230::eModeCombiPlay: return (track + 12) << 8;
    case Q52230::eModeMulti: return (track + 11) << 8;
    default: return -1;
  }
}

void CCombiTrackRoutingPageLayer::OnRefresh() {
  XESynthLayer::OnRefresh();
  InitBusSelectDropdownList();
}

void CCombiTrackRoutingPageLayer::InitBusSelectDropdownList() {
  for (int t = 0; t < int(m_abEnable.size()); ++t) {
    auto* list = dynamic_cast<XEDropdownList*>(GetControlById(TrackBase(t) | kBusSelect, 0));
    // The list is given the address of its flag with a length of 1, so the flag governs item 0
    // alone and must outlive the list. Refreshes repeat, hence the test that a list already has
    // its flag. The Bus Select list of t = 2 in a combination has id 0x0E39.
    if (list && !list->HasEnableList()) list->SetEnableParameterList(&m_abEnable[size_t(t)], 1);
  }
  UpdateBusSelectDropdownList();
}

// A timbre's program of a drum mode (2 or 3) may feed the drum kit's own bus; a timbre whose program cannot be
// read keeps it.
void CCombiTrackRoutingPageLayer::UpdateBusSelectDropdownList() {
  // Starting from true means that the early return and the skipped timbres below leave the bus on
  // offer.
  m_abEnable.fill(true);
  Q52230::ISoundSection* sound = m_pSynth ? m_pSynth->GetEditBuffer(GetTargetMode()) : nullptr;
  if (!sound) return;
  for (int t = 0; t < int(m_abEnable.size()); ++t) {
    const int base = TrackBase(t);
    ISection* section = nullptr;
    if (base < 0 || !sound->FindSectionByPID(base, &section) || !section) continue;
    Q52230::eBankID bank;
    int program = 0;
    // The parameter at the timbre's base holds bank and program in one integer, which is split
    // here.
    if (!XEUtils::Int2BankProg(section->GetParamI(base), &bank, &program, Q52230::eModeProgPlay)) continue;
    m_abEnable[size_t(t)] = DrumMode(m_pSynth->GetProgramMode(bank, program));
  }
}

void CCombiTrackRoutingPageLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  CTabPageLayer::OnIdleSectionParamChanged(section, paramId);
  // Runs after any parameter change, without filtering by id, so a new program for a timbre is
  // picked up here.
  UpdateBusSelectDropdownList();
}

void CCombiTrackRoutingPageLayer::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  UpdateBusSelectDropdownList();
}

void CCombiTrackRoutingPageLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  XESynthLayer::OnIdleRemoteSynthAuditionStateChanged(synth, running);
  UpdateBusSelectDropdownList();
}

void CCombiTrackRoutingPageLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                                   const Q52230::SSoundIndex& sound) {
  XESynthLayer::OnIdleRemoteSynthBankListChanged(synth, mode, sound);
  UpdateBusSelectDropdownList();
}

void CCombiTrackRoutingPageLayer::OnIdleRemoteSynthProgramModeChanged(IRemoteSynth*, int) {
  // A program's mode can change while the timbre still names the same program, so this event needs
  // its own update.
  UpdateBusSelectDropdownList();
}

void CCombiTrackRoutingPageLayer::OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) {
  UpdateBusSelectDropdownList();
}
