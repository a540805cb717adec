/*
 * Shows the program's five insert effect slots as a routing diagram with a row of controls per
 * slot, the oscillators' send levels beside it, and tabs that edit each slot's effect. The page
 * works on the program play mode, but the sends and the oscillator mode belong to the program edit
 * mode, so both are read here. OnCreate builds diagram, sends and tabs before the base's OnCreate.
 * Afterwards a changed effect type is passed to the editor of its slot, while UpdateControlStatus
 * decides which sends can be used.
 */
#include "Source/Common/Layers/program/ProgInsertFXLayer.h"

#include <string>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/framework/EffectPageParts.h"
#include "Source/Common/Layers/graphs/FxRoutingGraphManager.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "Source/Common/Layers/program/ProgEditLayer.h"

namespace {

constexpr int kProgEdit = Q52230::eModeProgEdit;
constexpr int N = -1;
// The routing diagram's lists, in the manager's order.
constexpr int kTypes[] = {0x0D00, 0x0D01, 0x0D02, 0x0D03, 0x0D04};
constexpr int kOnOff[] = {0x0D05, 0x0D06, 0x0D07, 0x0D08, 0x0D09};
constexpr int kChainTo[] = {0x0D2C, 0x0D2D, 0x0D2E};
constexpr int kChain[] = {0x0D28, 0x0D29, 0x0D2A, 0x0D2B};
constexpr int kOutputs[] = {0x0D0F, 0x0D10, 0x0D11, 0x0D12, 0x0D13};
constexpr int kKitRouting[] = {5, N};
constexpr int kSourceBus[] = {3, N};
constexpr int kSourceMode[] = {0};
// These first ids are too large for an int; without the cast the braces would reject them as a
// narrowing conversion.
constexpr int kKitBus[5][3] = {{int(0xFFFF0003), 0x0C10, N}, {int(0xFFFF0004), 0x0C11, N},
                               {int(0xFFFF0005), 0x0C12, N}, {int(0xFFFF0006), 0x0C13, N},
                               {int(0xFFFF0007), 0x0C14, N}};
constexpr int kSecondSourceBus[] = {0x0C0B};

// This is the same test as ProgEditLayer::UsesOsc2, and the two must agree.
bool DoubleMode(int oscMode) { return oscMode == 1 || oscMode == 3; }

}  // namespace

ProgInsertFXLayer::ProgInsertFXLayer(IRemoteSynth* synth, bool withSends)
    : TrackShiftedEditTabPageLayer(synth, Q52230::eModeProgPlay), m_bWithSends(withSends) {}

int ProgInsertFXLayer::OnCreate() {
  CreateIFXControls();
  CreateBusControls();
  CreateSublevelTab();
  return CTabPageLayer::OnCreate();
}

void ProgInsertFXLayer::CreateIFXControls() {
  const int mode = GetTargetMode();
  PageBox header(this, "Container_Horizontal_1", 9, 5, 518, 0);
  header.Label(5, 5, "IFX Routing", 100, PageBox::kCategoryLabel);
  PageBox routing(this, "Container_Base", 9, 25, 518, 101);
  for (int k = 0; k < kSlots; ++k) {
    const std::string name = "IFX" + std::to_string(k + 1);
    // Slot ids follow one another, so k added to the first id finds the slot's switch and type.
    // The rows are 18 apart, from y = 27 to y = 99.
    effectpage::AddEffectRow(this, 164, 27 + 18 * k, name.c_str(), kOnOffId + k + kLabelIdOffset, kOnOffId + k,
                             kTypeId + k, mode, 9);
  }
  auto* graph = routing.Add(routing.factory.CreateFxRoutingGraph(25, 2, 470, 0, kRoutingGraphId));
  if (!graph) return;
  graph->m_pListener = this;
  // The slots' rows stand in the band between the graph's inputs and its chains.
  routing.Add(graph->SplitOffOutputs());
  // This array of pointers lives only for the call, while the lists it points to are static.
  const int* kitBus[5] = {kKitBus[0], kKitBus[1], kKitBus[2], kKitBus[3], kKitBus[4]};
  AddGraphManager(kGraphFxRouting, new FxRoutingGraphManager(this, graph, kTypes, kOnOff, kChainTo, kChain, kOutputs,
                                                             kKitRouting, kSourceBus, kSourceMode, kitBus,
                                                             kSecondSourceBus));
  SynchronizeAllControlWithParam(nullptr, true);
}

void ProgInsertFXLayer::CreateBusControls() {
  PageBox header(this, "Container_Horizontal_1", 529, 5, 278, 0);
  header.Label(5, 5, "OSC MFX Send", 100, PageBox::kCategoryLabel);
  PageBox sends(this, "Container_Base", 529, 25, 278, 101);
  // Without sends the titled box stays empty, and UpdateControlStatus has nothing to set.
  if (!m_bWithSends) return;
  sends.Label(40, 7, "Send to MFX1", 80, PageBox::kValueLabel);
  sends.Label(150, 7, "Send to MFX2", 80, PageBox::kValueLabel);
  sends.Label(10, 20, "OSC1", 28, PageBox::kValueLabel);
  sends.Label(10, 38, "OSC2", 28, PageBox::kValueLabel);
  for (int i = 0; i < 4; ++i) {
    // kSendIds must hold oscillator 1's two sends before oscillator 2's. For i = 2 the bar lands
    // at (40, 38), in the OSC2 row under MFX1.
    const int pid = kSendIds[i];
    sends.Add(sends.factory.CreateHorizontalValueBar(i % 2 ? 150 : 40, i < 2 ? 20 : 38, 0, 100, 0, pid, false),
              kProgEdit, pid);
  }
  sends.Add(sends.factory.CreateCheckBox(10, 79, kUseDrumKitId, 0), GetTargetMode(), kUseDrumKitId);
  sends.Label(28, 79, "Use DrumKit Setting", 120, PageBox::kValueLabel);
}

void ProgInsertFXLayer::CreateSublevelTab() {
  // The method of the same name here hides the base's, so the call has to be qualified.
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_InsertFX", 130, 76);
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x431, GetTargetMode(), "");
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x432, GetTargetMode(), "");
  const int slots[kSlots] = {0, 1, 2, 3, 4};
  effectpage::AddEffectEditors(this, slots, kTypes, kSlots, m_pEffects);
  // Editors start with type -1; OnSectionParamChanged and OnRemoteSynthCurSoundChanged pass them
  // the stored types.
  for (EffectEditLayer* editor : m_pEffects) editor->OnEffectTypeChanged(-1);
}

void ProgInsertFXLayer::OnShowing() { UpdateControlStatus(); }

void ProgInsertFXLayer::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  UpdateControlStatus();
}

void ProgInsertFXLayer::Enable(int id, bool on) {
  if (CLumControl* c = GetControlById(id, 0)) on ? c->Enable(true) : c->Disable(true);
}

// The sends apply while the program plays through L/R or no bus, and not while a drum kit's own bus
// setting rules; oscillator 2's exist only in double mode.
void ProgInsertFXLayer::UpdateControlStatus() {
  if (!m_bWithSends) return;
  const int bus = GetParamValue(GetTargetMode(), kBusSelectId);
  const int oscMode = GetParamValue(kProgEdit, kOscModeId);
  bool usable = bus == 0 || bus == 6;
  // Modes 2 and 3 are the drum modes. With bus 0 and mode 3, the kit setting at 1 disables all
  // four sends, and at 0 all four are usable.
  if (GetParamValue(GetTargetMode(), kUseDrumKitId) == 1 && (oscMode == 2 || oscMode == 3)) usable = false;
  Enable(kSendIds[0], usable);
  Enable(kSendIds[1], usable);
  // Oscillator 2's sends need the first condition as well: with bus 0 and mode 0 only the first
  // two are enabled.
  usable = usable && DoubleMode(oscMode);
  Enable(kSendIds[2], usable);
  Enable(kSendIds[3], usable);
}

void ProgInsertFXLayer::OnSectionParamChanged(ISection* section, int paramId) {
  // Bus, drum kit setting and oscillator mode each affect the sends, so the check runs for every
  // parameter rather than testing ids.
  UpdateControlStatus();
  const int k = paramId - kTypeId;
  // Ids outside the five type parameters give a k outside the range and leave the editors alone.
  if (k >= 0 && k < kSlots && section) {
    if (m_pEffects[k]) m_pEffects[k]->OnEffectTypeChanged(section->GetParamI(paramId));
    // A double-size type in slot k empties slot k + 1.
    if (k + 1 < kSlots && m_pEffects[k + 1]) m_pEffects[k + 1]->OnEffectTypeChanged(section->GetParamI(paramId + 1));
    RequestRefresh();
  }
  TrackShiftedEditTabPageLayer::OnSectionParamChanged(section, paramId);
}

void ProgInsertFXLayer::OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) {
  // A new sound can change every slot's type at once, so all editors are told, each from its own
  // type parameter.
  for (int k = 0; k < kSlots; ++k)
    if (m_pEffects[k]) m_pEffects[k]->OnEffectTypeChanged(GetParamValue(GetTargetMode(), kTypeId + k));
  TrackShiftedEditTabPageLayer::OnRemoteSynthCurSoundChanged(synth, sound);
}
