/*
 * Builds the page of master effects 1 and 2 and the total effect and keeps it current. The code
 * addresses parameters by Index, and a leaf's GetParamId turns the index into the id of its mode,
 * so the combination and the multi share the rest. OnCreate lays out the switches, knobs and
 * sub-level tabs, and the tabs fill m_pEffects with the editors. Later notices of a changed type
 * or sound go through TypeChanged to those editors, while the chain picture is worked out anew
 * from the parameters whenever the background is drawn.
 */
#include "Source/Common/Layers/combimulti/CombiMultiMasterFXLayer.h"

#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/framework/EffectPageParts.h"
#include "Source/Common/Layers/framework/PageBox.h"

namespace {

// The combination's ids; a multi's are 0x3900 further (0x6Bnn for 0x32nn, 0x6Enn for 0x35nn).
constexpr int kCombiIds[] = {0x3200, 0x3201, 0x3500, 0x3202, 0x3203, 0x3501, 0x3204, 0x3205, 0x3502, 0x3206, 0x3207};
constexpr int kMultiOffset = 0x3900;
constexpr int kSlots[] = {5, 6, 7};  // the editors' slots: master effects 1 and 2, the total effect

// The table follows the order of enum Index, so kMaster (8) gives 0x3502, or 0x6E02 with the
// multi's offset. The two label indices lie past the eleven entries and resolve through one
// recursive call; any other index gives -1.
int ParamIdOf(int index, int offset) {
  constexpr int n = int(sizeof kCombiIds / sizeof kCombiIds[0]);
  if (index >= 0 && index < n) return kCombiIds[index] + offset;
  // The labels that stand for master effect 2's switch and return 2.
  if (index == CombiMultiMasterFXLayer::kMFX2Label || index == CombiMultiMasterFXLayer::kReturn2Label)
    return ParamIdOf(index == CombiMultiMasterFXLayer::kMFX2Label ? CombiMultiMasterFXLayer::kMFX2On
                                                                  : CombiMultiMasterFXLayer::kReturn2,
                     offset) +
           XESynthLayer::kLabelIdOffset;
  return -1;
}

}  // namespace

CombiMultiMasterFXLayer::CombiMultiMasterFXLayer(IRemoteSynth* synth, Q52230::eMode mode)
    : EditTabPageLayerBase(synth, mode) {}

int CombiMultiMasterFXLayer::OnCreate() {
  CreateControls();
  CreateSublevelTab();
  return CTabPageLayer::OnCreate();
}

void CombiMultiMasterFXLayer::CreateControls() {
  const int mode = GetTargetMode();
  PageBox header(this, "Container_Horizontal_1", 9, 5, 0, 0);
  header.Label(5, 5, "MFX & TFX Routing", 150, PageBox::kCategoryLabel);
  PageBox(this, "Container_Base", 9, 25, 0, 101);
  // Where the routing picture's lines end, as on the program's page.
  const struct { const char* name; int x, y, label, onOff, type; } rows[] = {
      {"MFX1", 93, 23, -1, kMFX1On, kMFX1Type},
      {"MFX2", 93, 52, GetParamId(kMFX2Label), kMFX2On, kMFX2Type},
      {"TFX", 438, 51, -1, kTFXOn, kTFXType}};
  for (const auto& r : rows)
    effectpage::AddEffectRow(this, r.x, r.y, r.name, r.label, GetParamId(r.onOff), GetParamId(r.type), mode, 9);
  const struct { const char* name; int x, y, label, level; } knobs[] = {
      {"Return 1", 314, 62, -1, kReturn1}, {"Return 2", 365, 62, GetParamId(kReturn2Label), kReturn2},
      {"Master", 659, 33, -1, kMaster}};
  for (const auto& k : knobs) effectpage::AddLevelKnob(this, k.x, k.y, k.name, k.label, GetParamId(k.level), mode);
  PageBox(this, "Container_MasterFX_Routing", 49, 17, 0, 0);
}

void CombiMultiMasterFXLayer::CreateSublevelTab() {
  const bool multi = GetTargetMode() == Q52230::eModeMulti;
  // The qualifier is needed because this class's own CreateSublevelTab hides the base's version
  // with arguments.
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_MasterFX", 130, 76);
  CreateAndAddSublevelTab(multi ? 0x453 : 0x444);
  const int types[kEffects] = {GetParamId(kMFX1Type), GetParamId(kMFX2Type), GetParamId(kTFXType)};
  // The editors are added between the two form pages. The types must keep the order of the effects
  // enum, since TypeChanged later picks an editor by that number.
  effectpage::AddEffectEditors(this, kSlots, types, kEffects, m_pEffects);
  CreateAndAddSublevelTab(multi ? 0x452 : 0x443);
}

void CombiMultiMasterFXLayer::CreateAndAddSublevelTab(int formId) {
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), formId, GetTargetMode(), "");
}

const char* CombiMultiMasterFXLayer::ChainPicture() const {
  const int mode = GetTargetMode();
  return effectpage::ChainPicture(GetParamValue(mode, GetParamId(kMFX1Type)), GetParamValue(mode, GetParamId(kChain)),
                                  GetParamValue(mode, GetParamId(kDirection)));
}

void CombiMultiMasterFXLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  effectpage::DrawChainPicture(ctx, ChainPicture());
}

void CombiMultiMasterFXLayer::TypeChanged(int effect) {
  // Adding the effect number to kMFX1Type works because the three type indices come first in Index
  // and in the order of the effects: kTFX (2) gives kTFXType.
  effectpage::TypeChanged(this, m_pEffects[effect], GetParamId(kMFX1Type + effect));
}

void CombiMultiMasterFXLayer::OnSectionParamChanged(ISection* section, int paramId) {
  if (paramId == GetParamId(kMFX1Type)) {
    TypeChanged(kMFX1);
    TypeChanged(kMFX2);  // a double-size master effect 1 empties master effect 2
    // The chain picture depends on master effect 1's type, the chain and the direction, so a
    // change of these asks for a redraw; the other two types do not enter into it.
    RequestRefresh();
  } else if (paramId == GetParamId(kMFX2Type)) {
    TypeChanged(kMFX2);
  } else if (paramId == GetParamId(kTFXType)) {
    TypeChanged(kTFX);
  } else if (paramId == GetParamId(kChain) || paramId == GetParamId(kDirection)) {
    RequestRefresh();
  }
  XERemoteSynthEventHandler::OnSectionParamChanged(section, paramId);
}

void CombiMultiMasterFXLayer::OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) {
  // A new sound can bring other types for the three effects at once, so the editors are updated
  // together.
  for (int e = 0; e < kEffects; ++e) TypeChanged(e);
  RequestRefresh();
  XERemoteSynthEventHandler::OnRemoteSynthCurSoundChanged(synth, sound);
}

CombiMasterFXLayer::CombiMasterFXLayer(IRemoteSynth* synth) : CombiMultiMasterFXLayer(synth, Q52230::eModeCombiPlay) {}
int CombiMasterFXLayer::GetParamId(int index) const { return ParamIdOf(index, 0); }

MultiMasterFXLayer::MultiMasterFXLayer(IRemoteSynth* synth) : CombiMultiMasterFXLayer(synth, Q52230::eModeMulti) {}
int MultiMasterFXLayer::GetParamId(int index) const { return ParamIdOf(index, kMultiOffset); }
