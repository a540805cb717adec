#pragma once
// The base of the combination and multi pages: sixteen tracks (timbres of a combination, tracks of a multi)
// with their parameter base ids, the track indicators that flash on note-ons of their MIDI channel, track
// selection by a click on an indicator (which makes the track the instrument's current track in a multi),
// the active track group following the multi's current track, and one refresh hook, UpdateControlStatus,
// that every event able to change the controls' availability ends in. A logic class per page kind holds the
// page; two thin leaves fix the mode, the track-select flag and the id mapping (the utility menus are
// listed with every page's in PageMenus.cpp).
#include <list>
#include <vector>

#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "framework/Parameter.h"

class CTRZCtrlFlash;
class Q95ZoneSlopeBar;
class XEControlCreater;

class CombiMultiLayerBase : public EditTabPageLayerBase, public IMIDIReceiver {
 public:
  static constexpr int kNumTracks = 16;
  static constexpr int kCurTrackParam = 0x3B00;  // the multi's current track, 0-15
  static constexpr int kChannelSubId = 4;        // a track's MIDI channel; 16 is "Global Ch" in a combination

  CombiMultiLayerBase(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);

  int GetNumTracks() const;
  int GetBaseId(int track) const;
  void AddTrackShiftList(int block, XEControlContainer* group);
  // The multi's current track becomes the active group; nothing on combination pages nor on a page kept off
  // the current track.
  void UpdateControlTrack();
  virtual void UpdateControlStatus() {}
  const std::vector<CTRZCtrlFlash*>& GetTrackIndicators() const { return m_indicators; }

  // IMIDIReceiver: flashes the indicators of the tracks a note-on plays.
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;

  void OnShowing() override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnRemoteSynthConnectionStateChanged(IRemoteSynth* synth, bool connected, bool reported) override;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  void OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;
  int OnCreate() override;
  int OnDestroy() override;

  bool IsMulti() const { return GetTargetMode() == Q52230::eModeMulti; }
  // A bound control added to the page: listener, shown, linked in the page's mode and synchronised.
  CLumControl* AddBound(CLumControl* control, int paramId);
  // An unbound control added to the page and shown, with the page as listener when `listen`.
  CLumControl* AddPlain(CLumControl* control, bool listen = true);
  // A group at (x, y) sized from its image (or the size given), drawn by the page.
  XEControlContainer* MakeGroup(int x, int y, const char* image, int width = 0, int height = 0,
                                bool activeFrame = false);
  // The track's indicator in the group: listened to, shown, appended to the indicator list.
  CTRZCtrlFlash* AddTrackIndicator(XEControlCreater& creater, XEControlContainer* group, int x, int y, int track,
                                   bool small);
  // A zone bar on the images "ZoneSlopeBarBack<suffix>", "ZoneBar<suffix>" and "SlopeBar<suffix>" (as wide as
  // the keyboard picture under it), range `minimum` to 127, added to the page with the page as listener.
  Q95ZoneSlopeBar* AddZoneBar(const XEControlCreater& creater, int x, int y, int id, int width, int height,
                              const char* suffix, int minimum);
  // A zone field's text as a value: a number from 1 to 127, else what the parameter's converter reads in it
  // (a note name).
  int ZoneTextValue(int paramId, const char* text) const;
  // A zone of two limits keeps its bottom at or below its top: the value a limit asked for may take.
  static int KeepZoneOrder(bool bottom, int value, int otherLimit);
  // A zone bar without slopes shows a limit: the slope handle sits on the zone handle.
  static void ShowZoneLimit(Q95ZoneSlopeBar* bar, bool bottom, int value);
  // A named image at its own size into the page's background.
  static void DrawImageAt(CLumDrawContext* ctx, const char* image, int x, int y);

 protected:
  // The multi section, a sink of which a multi page stays so that it hears the current track.
  void JoinMultiSection();
  void LeaveMultiSection();
  // The page neither follows the multi's current track nor takes its notice: every notice that would have
  // moved the active group only refreshes the controls' states (set by a leaf's constructor).
  void KeepOffCurrentTrack() { m_bFollowsTrack = false; }

 private:
  bool m_bTrackSelect;
  bool m_bFollowsTrack = true;
  std::vector<CTRZCtrlFlash*> m_indicators;
  std::vector<XEControlContainer*> m_trackGroups[2];
  ISection* m_pMultiSection = nullptr;
};
