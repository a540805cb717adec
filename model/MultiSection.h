#pragma once
// The sound section of Multi mode over the multi (song timbre) edit buffer: built like the
// combination play section under other ids, with sixteen tracks, their extension bytes, and two
// values the editor keeps beside the record: the current track and the tempo.
#include <cstdint>
#include <vector>

#include "model/MultiTrackSection.h"
#include "model/SoundRules.h"
#include "model/TimbreToneAdjustSection.h"

namespace Q52230 {

class CGlobalSectionImpl;

class CMultiSectionImpl : public CSoundSectionRulesT<CMultiSectionImpl> {
  using Base = CSectionImplBaseT<CMultiSectionImpl, ISoundSectionWithFX>;

 public:
  static constexpr SoundIds kIds = {
      .mode = eModeMulti, .ifx = 0x6500, .mfx = 0x6B00, .tfx = 0x6E00, .lfo = {0x0500, 0x0600},
      .commonShift = -0x0103, .arp = {0x0800, 0x0900}, .drum = 0x0A00,
      .slot = {0x6600, 0x6700, 0x6800, 0x6900, 0x6A00, 0x6C00, 0x6D00, 0x6F00},
      .timbre = 0x0B00, .toneAdjust = 0x2B00, .drumChannelConverter = false};
  static constexpr int kExt0 = 0x1B00;
  static constexpr int kCurTrack = 0x3B00;
  static constexpr int kTempo = 0x3B01;

  CMultiSectionImpl();

  // Returns false without an image.
  bool Init(IHostProxy* host, CRTCSectionImpl* rtc, CHUNK_REMOTESYNTH* image, CGlobalSectionImpl* global,
            ISection* progPlay, ISection* progEdit);

  bool FindSectionByPID(int pid, ISection** found) override;
  ISectionList* GetTrack() override { return &tracks; }
  ISectionList* GetTrackExt() { return &exts; }
  ISectionList* GetToneAdjust() { return &toneAdjusts; }

  // Stores a track's sound (stored and notified, never sent); the number is reduced to 0..127 in
  // the caller's record too.
  void PutTrackSound(int track, SSoundIndex& sound);
  // Keeps the stored bank and replaces the program number.
  void PutTrackSound(int track, int number);
  int GetTrackMIDICh(int track);

  std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) override;
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);
  // The current track and the tempo go to the synth model, not out as parameters.
  void SendMIDIParam(const PARAMDESC& d);
  void OnReinitialized(SModeChangeInfo* info);

 private:
  CTimbreListT<CMultiTrackSectionImpl> tracks;
  CTimbreListT<CMultiTrackSectionEXTImpl> exts;
  CTimbreListT<CMultiToneAdjustSectionImpl> toneAdjusts;
  // The editor's own values: tempo (hundredths of a beat per minute, low byte first) and track.
  mutable uint8_t tempo[2] = {12000 & 0xFF, 12000 >> 8};
  mutable uint8_t curTrack = 0;
  uint8_t extBytes[16] = {};
};

}  // namespace Q52230
