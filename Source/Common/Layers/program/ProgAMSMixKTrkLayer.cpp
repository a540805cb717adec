/*
 * Shows the type of four AMS mixers twice, as dropdowns and pictures on the page itself and as
 * group titles on its sub-level tabs. The page refreshes a picture when a control or a section
 * parameter changes, while the tabs refresh their titles from the idle notifications. Both sides
 * read the type back from the parameter, and both use the order of kTypeIds to tell which ids are
 * mixer types.
 */
#include "Source/Common/Layers/program/ProgAMSMixKTrkLayer.h"

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "framework/CLumBmp.h"

namespace {

// The order of these forms is the tab order, and GetCurEditOSC turns the tab index back into an
// oscillator by it.
constexpr int kMixerForms[] = {0x427, 0x428};
constexpr int kKeyTrackForm = 0x429;
constexpr int kMixerTypes = 7;

// Which of the four mixers a type id is; -1 for another id.
int MixerOf(int id) {
  // The result doubles as the offset of the mixer's picture from kPictureId: 0x2000 gives 2, so
  // its picture is 0x10842.
  for (int m = 0; m < 4; ++m)
    if (ProgAMSMixKTrkLayer::kTypeIds[m] == id) return m;
  return -1;
}

}  // namespace

ProgAMSMixKTrkLayer::ProgAMSMixKTrkLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

int ProgAMSMixKTrkLayer::OnCreate() {
  CraeteControls();
  EditTabPageLayerBase::CreateSublevelTab("Tab_Low_Prog_AMS", 130, 76);
  // The titles follow the types from the start: a gate title shown over a mixer of another type misleads.
  for (int form : kMixerForms)
    if (auto* tab = static_cast<CProgAMSMixerTabPageLayer*>(
            AddSublevelFormPage(new CProgAMSMixerTabPageLayer(m_pSynth, ""), form, GetTargetMode(), "")))
      tab->UpdateAMSMixerTypeAll();
  AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), kKeyTrackForm, GetTargetMode(), "");
  UpdateControlStatus();
  return ProgEditLayer::OnCreate();
}

void ProgAMSMixKTrkLayer::CraeteControls() {
  CLumBmp* header = XEControlCreater::Image("Container_Horizontal_1");
  const int w = header ? header->GetWidth() : 798, h = header ? header->GetHeight() : 20;
  const int mode = GetTargetMode();
  for (int osc = 0; osc < 2; ++osc) {
    // The odd pixels go to the second oscillator so that both halves fill the width. With w = 798
    // the first box runs from 9 to 406 and the second from 409 to 807; in the second, the mixers
    // are 198 and 199 wide.
    const int c = 9 + osc * (w / 2 + 1), hw = w / 2 - 2 + osc;
    PageBox head(this, "Container_Horizontal_1", c, 5, hw, h);
    head.Label(5, 5, osc ? "OSC2" : "OSC1", 80, PageBox::kCategoryLabel);
    for (int m = 0; m < 2; ++m) {
      const int x = m ? c + (hw + 1) / 2 : c, width = (hw + 1) / 2 - 1 + (m ? osc : 0);
      PageBox mixer(this, "Container_Base", x, 25, width, 101);
      mixer.Label(10, 4, m ? "AMS Mixer2" : "AMS Mixer1", 75, PageBox::kParamLabel);
      const int typeId = kTypeIds[2 * osc + m];
      mixer.Add(mixer.factory.CreateDropdownList(90, 4, 5, typeId), mode, typeId);
      // The picture shows the type only: it is not bound and tells no one of presses.
      mixer.Add(mixer.factory.CreateSwitch(28, 22, "Image_AMSMixerType", kMixerTypes, kPictureId + 2 * osc + m, 0));
    }
  }
}

void ProgAMSMixKTrkLayer::UpdateMixerType(int id) {
  const int m = MixerOf(id);
  // Callers pass whatever id has changed, so an id that is no mixer type ends here.
  if (m < 0) return;
  if (CLumControl* picture = GetControlById(kPictureId + m, 0)) picture->SetIntValue(GetParamValue(GetTargetMode(), id), true);
}

void ProgAMSMixKTrkLayer::UpdateControlStatus() {
  const bool dbl = UsesOsc2(GetOSCMode());
  for (int m : {2, 3})
    if (CLumControl* picture = GetControlById(kPictureId + m, 0)) dbl ? picture->Enable(true) : picture->Disable(true);
  for (int id : kTypeIds) UpdateMixerType(id);
}

void ProgAMSMixKTrkLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // The picture is set from the parameter and not from `value`, so the base handler has to run
  // first.
  ProgEditLayer::OnLumCtrlIntValueChanged(control, value);
  UpdateMixerType(control->m_iId);
}

void ProgAMSMixKTrkLayer::OnSectionParamChanged(ISection* section, int paramId) {
  UpdateMixerType(paramId);
  ProgEditLayer::OnSectionParamChanged(section, paramId);
  if (section)
    ApplyKeyValueChange({{0x1200, 0x1201, 0x1202}, {0x2200, 0x2201, 0x2202}}, paramId,
                        GetParamValue(GetTargetMode(), paramId));
}

int ProgAMSMixKTrkLayer::GetCurEditOSC() {
  const int tab = GetActiveSublevelTabIndex();
  // The third tab holds the key tracks, which belong to neither oscillator, and gives 0.
  return tab == 0 ? 1 : tab == 1 ? 2 : 0;
}

// ---- the mixers' tab pages ---------------------------------------------------------------------------------

const char* CProgAMSMixerTabPageLayer::TitleOfType(int type) {
  // Indexed by eAMSMixerType, so the two orders must stay the same.
  static const char* const kTitles[kMixerTypes] = {"A + B", "Amt A x B", "Offset", "Smoothing", "Shape", "Quantize",
                                                   "Gate Output"};
  return type >= 0 && type < kMixerTypes ? kTitles[type] : "";
}

// `index` is the type id's high byte + 0x4F: the title carries the type's label id, the gate group's title
// that id + kFormSecondTitle.
void CProgAMSMixerTabPageLayer::UpdateAMSMixerType(int index, int type) {
  // For type id 0x1000 the index is 0x5F, the title's id 0x18F00 and the gate title's 0x1018F00. A
  // title that is not on this tab is simply not found, which lets UpdateAMSMixerTypeAll run all
  // four ids on either tab.
  if (auto* title = dynamic_cast<XEStaticText*>(GetControlById((index + 0x130) * 256, 0)))
    title->SetPtrValue(const_cast<char*>(TitleOfType(type)), true);
  CLumControl* gate = GetControlById((index + 0x10130) * 256, 0);
  if (!gate) return;
  // The group's box goes with its title: an empty box says nothing.
  const tagLumRect& t = gate->GetRect();
  for (CLumControl* c : GetControls()) {
    const tagLumRect& r = c->GetRect();
    // The box has no id to look up, so it is found by position: a bitmap whose rectangle encloses
    // the gate title, equal edges included.
    if (c == gate || !dynamic_cast<XEStaticBmp*>(c) || r.left > t.left || r.top > t.top || r.right < t.right ||
        r.bottom < t.bottom)
      continue;
    type == kGateControl ? c->Show(true) : c->Hide(true);
  }
  type == kGateControl ? gate->Show(true) : gate->Hide(true);
}

void CProgAMSMixerTabPageLayer::UpdateAMSMixerTypeAll() {
  for (int id : {0x1000, 0x2000, 0x1100, 0x2100}) UpdateAMSMixerType((id >> 8) + 0x4F, GetParamValue(GetTargetMode(), id));
}

void CProgAMSMixerTabPageLayer::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  // This notice names no parameter, so all the types are read again.
  UpdateAMSMixerTypeAll();
}

void CProgAMSMixerTabPageLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  CTabPageLayer::OnIdleSectionParamChanged(section, paramId);
  if (MixerOf(paramId) >= 0) UpdateAMSMixerType((paramId >> 8) + 0x4F, GetParamValue(GetTargetMode(), paramId));
}
