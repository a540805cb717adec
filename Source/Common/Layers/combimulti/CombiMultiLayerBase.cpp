/*
 * Serves the pages that show the sixteen tracks of a combination or a multi: maps tracks to
 * parameter ids, flashes indicators on played notes, turns a click on an indicator into a track
 * choice and offers the helpers that derived pages build with. A track number is also a position
 * in the indicator list, in the registered blocks and among the page's containers, so a page must
 * add these in track order. A derived page builds its controls first and then calls OnCreate here,
 * which joins the multi section and activates the current track's group.
 */
#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "model/StringConverter.h"
#include "framework/ResourceManager.h"

using Q52230::ISection;
using Q52230::ISoundSection;

CombiMultiLayerBase::CombiMultiLayerBase(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : EditTabPageLayerBase(synth, mode), m_bTrackSelect(trackSelect) {}

int CombiMultiLayerBase::GetNumTracks() const {
  const int m = GetTargetMode();
  return m == 0 || m == 1 || m == 4 ? kNumTracks : 0;
}

int CombiMultiLayerBase::GetBaseId(int track) const {
  // One block of 0x100 ids per track: track 3 starts at 0xF00 in a combination and at 0xE00 in a
  // multi. The 0 for other modes is not a track's base.
  switch (GetTargetMode()) {
    case 0: case 1: return (track + 12) << 8;
    case 4: return (track + 11) << 8;
    default: return 0;
  }
}

void CombiMultiLayerBase::AddTrackShiftList(int block, XEControlContainer* group) {
  if (block == 0 || block == 1) m_trackGroups[block].push_back(group);
}

void CombiMultiLayerBase::UpdateControlTrack() {
  if (!IsMulti() || !m_bFollowsTrack) return;
  // The track number is used directly as a container index, which holds as long as the track
  // groups are the first containers added to the page.
  SetActiveContainerIndex(GetParamValue(Q52230::eModeMulti, kCurTrackParam));
}

// ---- MIDI activity ------------------------------------------------------------------------------------------

void CombiMultiLayerBase::OnMidiIn(unsigned char status, unsigned char, unsigned char velocity) {
  // The on-screen wheels pass their controllers and bends here too: only a played note lights a track.
  if ((status & 0xF0) != 0x90 || velocity == 0) return;
  if (!IsVisible() || !m_pSynth) return;
  const int soundMode = m_pSynth->GetSoundMode();
  if (soundMode == 2) return;
  const int mode = m_pSynth->GetMode();
  // Both combination modes read the edit buffer of mode 0; a mode other than 0, 1 or 4 lights
  // nothing.
  const int sectionMode = mode == 0 || mode == 1 ? 0 : mode == 4 ? 4 : -1;
  if (sectionMode < 0) return;
  ISoundSection* sound = m_pSynth->GetEditBuffer(sectionMode);
  if (!sound) return;
  const int channel = status & 0x0F;
  for (size_t t = 0; t < m_indicators.size(); ++t) {
    // The list position stands for the track, so indicator 2 of a combination reads its channel at
    // 0xE04. A track whose section is not found is passed over.
    const int id = GetBaseId(int(t)) + kChannelSubId;
    ISection* section = nullptr;
    if (!sound->FindSectionByPID(id, &section) || !section) continue;
    const int trackChannel = section->GetParamI(id);
    // Channel 16 lies outside the 0 to 15 of a status byte and makes a combination track light on
    // a note of whatever channel. Status 0x92 is channel 2: tracks set to 2 light, and so do
    // combination tracks set to 16.
    const bool plays = soundMode == 0 ? trackChannel == channel || trackChannel == 16
                       : soundMode == 4 ? trackChannel == channel
                                        : false;
    if (plays) m_indicators[t]->SetIntValue(m_indicators[t]->GetMaxIntValue(), true);
  }
}

// ---- track selection ----------------------------------------------------------------------------------------

int CombiMultiLayerBase::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  // The exact type is compared, so a control of a class derived from CTRZCtrlFlash selects no
  // track.
  if (control && typeid(*control) == typeid(CTRZCtrlFlash)) {
    int found = -1;
    if (m_bTrackSelect) {
      for (int b = 0; b < 2 && found < 0; ++b)
        for (size_t p = 0; p < m_trackGroups[b].size(); ++p)
          if (m_trackGroups[b][p]->FindControl(control) != -1) {
            // A block holds eight groups: position 3 in block 1 is track 11.
            found = b * 8 + int(p);
            break;
          }
    } else {
      for (int i = 0; i < GetContainerCount(); ++i)
        if (GetContainerByIndex(i)->FindControl(control) != -1) {
          found = i;
          break;
        }
    }
    // A click that hits no group leaves the selection alone. In a multi the choice is also written
    // to the current track parameter.
    if (found >= 0) {
      SetActiveContainerIndex(found);
      if (IsMulti()) PutParamValue(Q52230::eModeMulti, kCurTrackParam, found);
    }
  }
  return EditTabPageLayerBase::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

// ---- events -------------------------------------------------------------------------------------------------

void CombiMultiLayerBase::OnShowing() { UpdateControlStatus(); }

void CombiMultiLayerBase::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  UpdateControlStatus();
}

void CombiMultiLayerBase::OnSectionParamChanged(ISection* section, int paramId) {
  XERemoteSynthEventHandler::OnSectionParamChanged(section, paramId);
  if (paramId == kCurTrackParam && m_bFollowsTrack) UpdateControlTrack();
  else UpdateControlStatus();
}

void CombiMultiLayerBase::OnRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) {
  // The active group is moved first, so that UpdateControlStatus already sees the new track.
  UpdateControlTrack();
  UpdateControlStatus();
}

void CombiMultiLayerBase::OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) {
  UpdateControlTrack();
  UpdateControlStatus();
  XERemoteSynthEventHandler::OnRemoteSynthCurSoundChanged(synth, sound);
}

void CombiMultiLayerBase::OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                       const Q52230::SSoundIndex& sound) {
  UpdateControlTrack();
  UpdateControlStatus();
  EditTabPageLayerBase::OnRemoteSynthBankListChanged(synth, mode, sound);
}

void CombiMultiLayerBase::JoinMultiSection() {
  // Does nothing while already joined, so that one link is matched by one unlink in
  // LeaveMultiSection.
  if (!IsMulti() || m_pMultiSection) return;
  m_pMultiSection = GetParamSection(Q52230::eModeMulti, kCurTrackParam);
  LinkWithParameter(m_pMultiSection);
}

void CombiMultiLayerBase::LeaveMultiSection() {
  if (m_pMultiSection) UnlinkWithParameter(m_pMultiSection);
  m_pMultiSection = nullptr;
}

int CombiMultiLayerBase::OnCreate() {
  JoinMultiSection();
  UpdateControlTrack();
  return CTabPageLayer::OnCreate();
}

int CombiMultiLayerBase::OnDestroy() {
  LeaveMultiSection();
  // These lists hold bare pointers and delete nothing. Emptying them keeps a late note from
  // reaching an old indicator and lets a page that is built again start at track 0, since
  // AddTrackIndicator appends.
  m_indicators.clear();
  m_trackGroups[0].clear();
  m_trackGroups[1].clear();
  return CTabPageLayer::OnDestroy();
}

// ---- building -----------------------------------------------------------------------------------------------

CLumControl* CombiMultiLayerBase::AddPlain(CLumControl* control, bool listen) {
  AddControl(control, false);
  if (listen) control->m_pListener = this;
  control->Show(false);
  return control;
}

CLumControl* CombiMultiLayerBase::AddBound(CLumControl* control, int paramId) {
  AddPlain(control);
  LinkControlWithParam(control, GetTargetMode(), paramId);
  XESynthLayer::SynchronizeControlWithParam(control, true);
  return control;
}

XEControlContainer* CombiMultiLayerBase::MakeGroup(int x, int y, const char* image, int width, int height,
                                                   bool activeFrame) {
  auto* group = new XEControlContainer(activeFrame);
  ResourceManager* r = ResourceManager::GetInstance();
  group->m_pBackground = r ? r->LoadImage(image) : nullptr;
  group->m_pOwner = this;
  group->m_x = x;
  group->m_y = y;
  // A given size above 0 wins over the image's; with neither, the side becomes 0. The group is not
  // yet one of the page's containers: the caller adds it.
  group->m_width = width > 0 ? width : group->m_pBackground ? group->m_pBackground->GetWidth() : 0;
  group->m_height = height > 0 ? height : group->m_pBackground ? group->m_pBackground->GetHeight() : 0;
  return group;
}

CTRZCtrlFlash* CombiMultiLayerBase::AddTrackIndicator(XEControlCreater& creater, XEControlContainer* group, int x,
                                                      int y, int track, bool small) {
  CTRZCtrlFlash* indicator = creater.CreateMIDIIndicator(x, y, track, -1, small);
  AddPlain(indicator);
  group->AddControl(indicator);
  m_indicators.push_back(indicator);
  return indicator;
}

Q95ZoneSlopeBar* CombiMultiLayerBase::AddZoneBar(const XEControlCreater& c, int x, int y, int id, int width,
                                                 int height, const char* suffix, int minimum) {
  const std::string s = suffix;
  tagP8CtrlZoneSlopeBarParam p = c.ZoneSlopeBarParam(x, y, width);
  p.backImage = XEControlCreater::Image("ZoneSlopeBarBack" + s);
  p.zoneBarImage = XEControlCreater::Image("ZoneBar" + s);
  p.slopeBarImage = XEControlCreater::Image("SlopeBar" + s);
  p.height = p.barHeight = height;
  p.minimum = minimum;
  auto* bar = new Q95ZoneSlopeBar();
  // Without the back or the zone image Create is skipped, yet the bar is still added and returned;
  // a lacking slope image does not prevent creation.
  if (p.backImage && p.zoneBarImage) bar->Create(&p, id, 0);
  bar->SetDisabledAlpha(XEControlCreater::kDisabledAlpha);
  bar->SetMouseDownCursorId(10);
  AddPlain(bar);
  return bar;
}

int CombiMultiLayerBase::ZoneTextValue(int paramId, const char* text) const {
  // atoi gives 0 for text that does not start with a number, so "C4" goes on to the converter
  // while "64" is taken as it is. Without a converter a number such as 200 is returned unchanged.
  const int n = text ? std::atoi(text) : 0;
  PARAMDESC desc;
  if ((n < 1 || n > 127) && text && GetParamDesc(&desc, GetTargetMode(), paramId) && desc.converter)
    return desc.converter->Parse(text);
  return n;
}

int CombiMultiLayerBase::KeepZoneOrder(bool bottom, int value, int otherLimit) {
  // The limit being moved stops at the other one, which stays put: a bottom of 70 under a top of
  // 60 becomes 60, and a top of 40 over a bottom of 50 becomes 50.
  return bottom ? std::min(value, otherLimit) : std::max(value, otherLimit);
}

void CombiMultiLayerBase::ShowZoneLimit(Q95ZoneSlopeBar* bar, bool bottom, int value) {
  if (!bar) return;
  if (bottom) {
    bar->SetParamSlopeMin(value, true);
    bar->SetParamZoneMin(value, true);
  } else {
    bar->SetParamSlopeMax(value, true);
    bar->SetParamZoneMax(value, true);
  }
}

void CombiMultiLayerBase::DrawImageAt(CLumDrawContext* ctx, const char* image, int x, int y) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* bmp = r ? r->LoadImage(image) : nullptr;
  if (ctx && bmp) ctx->CopyBmp(x, y, bmp->GetWidth(), bmp->GetHeight(), bmp, 0, 0);
}

// ---- utility menu -------------------------------------------------------------------------------------------
