/*
 * Two tables drive this page: one places each effect's switch, type and level, the other two
 * arrays tie each effect to its editor slot and type parameter. Type changes are passed to the
 * matching editor, and the chain picture is worked out from the current parameters at each draw,
 * so nothing about it is stored. A change that alters the picture therefore only has to request a
 * refresh. The editors exist once the sub-level tabs have been created.
 */
#include "Source/Common/Layers/program/ProgMasterFXLayer.h"

#include <string>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/framework/EffectPageParts.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "Source/Common/Layers/program/ProgEditLayer.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

namespace {

// One row of the routing: the box with switch and type, then the box with the level knob. A
// levelLabelId of -1 gives the knob's label no id of its own.
struct Effect {
  const char* name;
  int boxX, boxY, onOffId, typeId;
  const char* level;
  int knobBoxX, knobBoxY, levelId, levelLabelId;
};
constexpr Effect kEffectRows[] = {
    {"MFX1", 93, 23, 0x1302, 0x1300, "Return 1", 314, 62, 0x1304, -1},
    {"MFX2", 93, 52, 0x1303, 0x1301, "Return 2", 365, 62, 0x1305, 0x1305 + XESynthLayer::kLabelIdOffset},
    {"TFX", 438, 51, 0x1601, 0x1600, "Master", 659, 33, 0x1602, -1},
};
// The effect editors' slots: master effect 1 and 2, the total effect.
constexpr int kSlots[] = {5, 6, 7};
// Indexed by the same effect number as kSlots and m_pEffects, so the order has to stay master
// effect 1, master effect 2, total effect.
constexpr int kTypeIds[] = {ProgMasterFXLayer::kMFX1TypeId, ProgMasterFXLayer::kMFX2TypeId, ProgMasterFXLayer::kTFXTypeId};

}  // namespace

ProgMasterFXLayer::ProgMasterFXLayer(IRemoteSynth* synth) : TrackShiftedEditTabPageLayer(synth, Q52230::eModeProgPlay) {}

int ProgMasterFXLayer::OnCreate() {
  CreateControls();
  CreateSublevelTab();
  return CTabPageLayer::OnCreate();
}

void ProgMasterFXLayer::CreateControls() {
  const int mode = GetTargetMode();
  PageBox header(this, "Container_Horizontal_1", 9, 5, 0, 0);
  header.Label(5, 5, "MFX & TFX Routing", 150, PageBox::kCategoryLabel);
  PageBox routing(this, "Container_Base", 9, 25, 0, 101);
  for (const Effect& e : kEffectRows) {
    // As wide as the row allows: the longest effect name ("Stereo Vintage/Custom Wah") shows whole.
    effectpage::AddEffectRow(this, e.boxX, e.boxY, e.name, -1, e.onOffId, e.typeId, mode, 9);
    effectpage::AddLevelKnob(this, e.knobBoxX, e.knobBoxY, e.level, e.levelLabelId, e.levelId, mode);
  }
  PageBox(this, "Container_MasterFX_Routing", 49, 17, 0, 0);
}

// The order of these calls is the order of the tabs: chain, the effect editors, then the common
// form. The program overview opens them by index (0 for the chain, 1 to 3 for the effects), so a
// new tab in between would shift its targets.
void ProgMasterFXLayer::CreateSublevelTab() {
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_MasterFX", 130, 76);
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x434, GetTargetMode(), "");
  effectpage::AddEffectEditors(this, kSlots, kTypeIds, kEffects, m_pEffects);
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x433, GetTargetMode(), "");
}

const char* ProgMasterFXLayer::ChainPicture() const {
  const int mode = GetTargetMode();
  return effectpage::ChainPicture(GetParamValue(mode, kMFX1TypeId), GetParamValue(mode, kChainId),
                                  GetParamValue(mode, kChainDirectionId));
}

void ProgMasterFXLayer::OnPostDrawBackground(CLumDrawContext* ctx) { effectpage::DrawChainPicture(ctx, ChainPicture()); }

void ProgMasterFXLayer::TypeChanged(int effect, int typeId) { effectpage::TypeChanged(this, m_pEffects[effect], typeId); }

void ProgMasterFXLayer::OnSectionParamChanged(ISection* section, int paramId) {
  switch (paramId) {
    // Master effect 2 and the total effect have no part in the choice of chain picture, so their
    // types need no refresh here.
    case kMFX2TypeId: TypeChanged(kMFX2, kMFX2TypeId); break;
    case kTFXTypeId: TypeChanged(kTFX, kTFXTypeId); break;
    case kMFX1TypeId:
      TypeChanged(kMFX1, kMFX1TypeId);
      TypeChanged(kMFX2, kMFX2TypeId);  // a double-size master effect 1 empties master effect 2
      RequestRefresh();
      break;
    case kChainId:
    case kChainDirectionId: RequestRefresh(); break;
    default: break;
  }
  TrackShiftedEditTabPageLayer::OnSectionParamChanged(section, paramId);
}

void ProgMasterFXLayer::OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) {
  // A new sound can change all three types without a parameter event for each, so every editor is
  // brought in step before the base class handles the change.
  for (int e = 0; e < kEffects; ++e) TypeChanged(e, kTypeIds[e]);
  RequestRefresh();
  TrackShiftedEditTabPageLayer::OnRemoteSynthCurSoundChanged(synth, sound);
}
