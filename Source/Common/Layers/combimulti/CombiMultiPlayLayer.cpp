/*
 * Builds the overview pages of a combination and of a multi: sixteen track strips, two arpeggiator
 * boxes, an effect box and three sub-level tabs. Free functions do the building for both pages,
 * which differ in a CombiMultiPlaySpec, an id function and the tone adjust class. CreateTracks
 * must come first, since the base class treats container indices 0 to 15 as tracks, and the base
 * OnCreate comes last, when the groups exist. A group carries a tag, from which BackgroundClick
 * and EditPageOfClick work out the edit page that a click opens.
 */
#include "Source/Common/Layers/combimulti/CombiMultiPlayLayer.h"

#include <functional>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/combimulti/CombiMultiToneAdjustTabPageLayer.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "style/PanelStyle.h"

namespace {

enum Tag { kTagTrack = 0, kTagArpA = 1, kTagArpB = 2, kTagFx = 3 };
enum Kind { kProgram, kPan, kVolume, kIfxType, kMfxType, kTfxType, kIfxOn, kMfxOn, kTfxOn };

// The fields give the id bases of arpeggiators A and B, the tab image, the three sub-level forms
// and the mode in which edit pages open. The last form goes to the tone adjust page, which
// CreateSublevelTabs makes for tab 2.
constexpr CombiMultiPlaySpec kCombi = {{0x0900, 0x0A00}, "Tab_Low_Combi_Play", {0x436, 0x438, 0x437}, 1};
constexpr CombiMultiPlaySpec kMulti = {{0x0800, 0x0900}, "Tab_Low_Seq_Play", {0x445, 0x447, 0x446}, 4};

using ParamIdOf = std::function<int(int kind, int index)>;

XEControlCreater CreaterOn(const XEControlContainer* group) {
  XEControlCreater c;
  c.m_pBackImage = group->m_pBackground;
  c.m_iOriginX = group->m_x;
  c.m_iOriginY = group->m_y;
  return c;
}

// Two columns of eight tracks; the multi page frames its current track and registers the groups by block. The
// program field holds the longest name; pan and volume give up bar length for it.
void CreateTracks(CombiMultiLayerBase& page, const ParamIdOf& id) {
  for (int t = 0; t < page.GetNumTracks(); ++t) {
    // Track 10 lands in the second column at x 254 and y 36. The size of 13 by 13 replaces the
    // image's own, so BackgroundClick counts a hit on a track only within that square.
    XEControlContainer* group =
        page.MakeGroup(t < 8 ? 9 : 254, 6 + 15 * (t % 8), "Container_Base", 13, 13, page.IsMulti());
    group->m_iId = kTagTrack;
    if (page.IsMulti()) page.AddTrackShiftList(t / 8, group);
    page.AddContainer(group);
    XEControlCreater c = CreaterOn(group);
    page.AddTrackIndicator(c, group, 1, 1, t, true);
    // These three are bound to the page but not added to the group, which holds the indicator
    // alone. The bars at 138 and 191, each 51 wide, end at 242, just short of the next column 245
    // further right.
    page.AddBound(c.CreateSoundSelector(16, 0, XESoundSelector::kSound, 14, id(kProgram, t), 0), id(kProgram, t));
    page.AddBound(c.CreateHorizontalValueBar(138, 0, 51, 0, 100, 0, id(kPan, t), true), id(kPan, t));
    page.AddBound(c.CreateHorizontalValueBar(191, 0, 51, 0, 100, 0, id(kVolume, t), false), id(kVolume, t));
  }
}

void CreateArpBox(CombiMultiLayerBase& page, const CombiMultiPlaySpec& spec) {
  for (int b = 0; b < 2; ++b) {
    XEControlContainer* group = page.MakeGroup(500, 6 + 60 * b, "Container_ProgPlay_Overview_ARP");
    group->m_iId = kTagArpA + b;
    page.AddContainer(group);
    XEControlCreater c = CreaterOn(group);
    const char* font = "FontGeneva9";
    constexpr unsigned kTitle = panelstyle::ArgbOf(panelstyle::kTextOnPanel);
    CLumControl* title = c.CreateStaticText(4, 1, 40, 13, b == 0 ? "ARP A" : "ARP B", font, kTitle, 0, 1, -1, nullptr);
    group->AddControl(page.AddPlain(title, false));
    // The three rows take consecutive ids: box B of a combination uses 0x0A00 to 0x0A02.
    const int base = spec.arpBase[b];
    const struct { const char* label; int y, kind, id; } rows[] = {
        {"Pat", 17, XESoundSelector::kArpPattern, base},
        {"Res", 30, XESoundSelector::kParameter, base + 1},
        {"Oct", 43, XESoundSelector::kParameter, base + 2}};
    for (const auto& r : rows) {
      page.AddPlain(c.CreateStaticText(4, r.y + 1, 20, 13, r.label, font, kTitle, 0, 1, -1, nullptr), false);
      page.AddBound(c.CreateSoundSelector(24, r.y, r.kind, 15, r.id, 0), r.id);
    }
  }
}

void CreateFxNameBox(CombiMultiLayerBase& page, const ParamIdOf& id) {
  XEControlContainer* group = page.MakeGroup(651, 6, "Container_CombiPlay_FX");
  group->m_iId = kTagFx;
  page.AddContainer(group);
  XEControlCreater c = CreaterOn(group);
  const struct { int y, onKind, typeKind, index; } rows[] = {
      {1, kIfxOn, kIfxType, 0}, {15, kIfxOn, kIfxType, 1}, {29, kIfxOn, kIfxType, 2}, {43, kIfxOn, kIfxType, 3},
      {57, kIfxOn, kIfxType, 4}, {74, kMfxOn, kMfxType, 0}, {88, kMfxOn, kMfxType, 1}, {106, kTfxOn, kTfxType, 0}};
  // The row heights are tied to the limits in EditPageOfClick: moving a row here means changing
  // them too.
  for (const auto& r : rows) {
    const int on = id(r.onKind, r.index), type = id(r.typeKind, r.index);
    page.AddBound(c.CreateSwitch(3, r.y + 1, "Switch_CheckBox_Medium", 2, on, 0), on);
    page.AddBound(c.CreateSoundSelector(14, r.y, XESoundSelector::kEffect, 16, type, 0), type);
  }
}

template <class ToneAdjust>
void CreateSublevelTabs(EditTabPageLayerBase& page, const CombiMultiPlaySpec& spec) {
  // If the tab control cannot be made, the page goes without sub-level pages.
  if (!page.CreateSublevelTab(spec.tabImage, 130, 76)) return;
  for (int tab = 0; tab < 3; ++tab) {
    CTabPageLayer* sub = tab == 2 ? new ToneAdjust(page.GetRemoteSynth(), CTabPageLayer::kDefaultBackground)
                                  : new CTabPageLayer(page.GetRemoteSynth(), CTabPageLayer::kDefaultBackground);
    // The target mode is set before Create, so that it is already in place while the form is
    // built.
    sub->SetTargetMode(page.GetTargetMode());
    sub->Create(UIFormManager::GetInstance() ? UIFormManager::GetInstance()->GetLayerFormInfoById(spec.forms[tab])
                                             : nullptr,
                page.GetParentWindow(), CTabPageLayer::kDefaultBackground);
    page.GetSublevelTab()->AddTabPageLayer(page.GetParentWindow(), sub, page.IsVisible());
  }
}

// A click on the background of an overview group opens its edit page while the instrument is in the page's mode.
int BackgroundClick(CombiMultiLayerBase& page, int x, int y, int playMode, int editMode) {
  // Focus is released before the mode test, so a click drops it even when no page opens.
  page.ReleaseFocus(nullptr);
  Q52230::IRemoteSynth* synth = page.GetRemoteSynth();
  if (!synth || synth->GetMode() != playMode) return 1;
  for (int i = 0; i < page.GetContainerCount(); ++i) {
    const XEControlContainer* g = page.GetContainerByIndex(i);
    // Edges count as inside, and the first group that contains the point decides.
    if (x < g->m_x || x > g->m_x + g->m_width || y < g->m_y || y > g->m_y + g->m_height) continue;
    int target = 0, sub = 0;
    // The height is passed relative to the group's top. An unknown tag ends the search without a
    // page change.
    if (!combimultiplay::EditPageOfClick(g->m_iId, y - g->m_y, &target, &sub)) break;
    if (IEditPageSelector* main = page.GetEditPageSelector())
      main->SelectEditTabPage(target == 0 ? playMode : editMode, target, sub);
    break;
  }
  page.ReleaseFocus(nullptr);
  return 1;
}

// The effect block's ids: insert, master and total effect of the mode.
int PlayParamId(int kind, int index, int trackBase, int fxBase) {
  // With the combination's bases 0x0C00 and 0x2C00, the pan of index 3 is 0x0F01, the five insert
  // types take 0x2C00 to 0x2C04 and their switches 0x2C05 to 0x2C09. The master and total types
  // come out from 0x3200 and at 0x3500, the same ids the master effects page uses.
  switch (kind) {
    case kProgram: return trackBase + 0x100 * index;
    case kPan: return trackBase + 0x100 * index + 1;
    case kVolume: return trackBase + 0x100 * index + 2;
    case kIfxType: return fxBase + index;
    case kMfxType: return fxBase + 0x600 + index;
    case kTfxType: return fxBase + 0x900;
    case kIfxOn: return fxBase + 5 + index;
    case kMfxOn: return fxBase + 0x602 + index;
    case kTfxOn: return fxBase + 0x901;
    default: return -1;
  }
}

}  // namespace

bool combimultiplay::EditPageOfClick(int tag, int dy, int* page, int* subTab) {
  // The outputs are written for known tags only; on false they keep the caller's values.
  switch (tag) {
    case kTagTrack: *page = 0, *subTab = 0; return true;
    case kTagArpA: case kTagArpB: *page = 2, *subTab = tag - kTagArpA; return true;
    case kTagFx:
      // Insert rows are 14 high: dy 15 gives 15 / 14 + 2 = 3, the second insert. Stopping at 68
      // keeps the sub-tab at 6 or less, as 70 would already give 7. The master rows count from 73,
      // so 74 gives sub-tab 1 and 88 gives 2; the gap after either block leads to sub-tab 0, and
      // anything below 104 to 3.
      if (dy <= 68) *page = 6, *subTab = dy / 14 + 2;
      else if (dy <= 72) *page = 6, *subTab = 0;
      else if (dy <= 98) *page = 7, *subTab = (dy - 73) / 14 + 1;
      else if (dy <= 104) *page = 7, *subTab = 0;
      else *page = 7, *subTab = 3;
      return true;
    default: return false;
  }
}

// ---- combination ----------------------------------------------------------------------------------------------

CombiPlayLayer::CombiPlayLayer(IRemoteSynth* synth) : CombiMultiLayerBase(synth, Q52230::eModeCombiPlay, false) {}

int CombiPlayLayer::GetParamId(int kind, int index) { return PlayParamId(kind, index, 0x0C00, 0x2C00); }

int CombiPlayLayer::OnCreate() {
  const ParamIdOf id = [this](int kind, int index) { return GetParamId(kind, index); };
  CreateTracks(*this, id);
  CreateArpBox(*this, kCombi);
  CreateFxNameBox(*this, id);
  CreateSublevelTabs<CCombiToneAdjustTabPageLayer>(*this, kCombi);
  return CombiMultiLayerBase::OnCreate();
}

int CombiPlayLayer::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) {
  return BackgroundClick(*this, x, y, Q52230::eModeCombiPlay, kCombi.editMode);
}

void CombiPlayLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}

// ---- multi ----------------------------------------------------------------------------------------------------

MultiPlayLayer::MultiPlayLayer(IRemoteSynth* synth) : CombiMultiLayerBase(synth, Q52230::eModeMulti, true) {}

// The track base 0x0B00 agrees with GetBaseId in a multi, so a track's program, pan and volume lie
// in the same block of 0x100 ids as the channel that OnMidiIn reads.
int MultiPlayLayer::GetParamId(int kind, int index) const { return PlayParamId(kind, index, 0x0B00, 0x6500); }

int MultiPlayLayer::OnCreate() {
  const ParamIdOf id = [this](int kind, int index) { return GetParamId(kind, index); };
  CreateTracks(*this, id);
  CreateArpBox(*this, kMulti);
  CreateFxNameBox(*this, id);
  CreateSublevelTabs<CSeqToneAdjustTabPageLayer>(*this, kMulti);
  // Activates the group of the multi's current track, one of those CreateTracks has just added.
  return CombiMultiLayerBase::OnCreate();
}

int MultiPlayLayer::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) {
  return BackgroundClick(*this, x, y, Q52230::eModeMulti, kMulti.editMode);
}

void MultiPlayLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}
