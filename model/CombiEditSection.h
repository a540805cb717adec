#pragma once
// The sound section of Combination edit mode: the combination edit buffer seen in mode 1, so that
// every edit made through it is sent as a Combination edit parameter. Its own table holds only the
// name; the sixteen timbres are track sections. It shares nothing with the combination play
// section but the image bytes.
#include <vector>

#include "model/SectionImpl.h"
#include "model/SectionLinks.h"
#include "model/TrackSection.h"

namespace Q52230 {

class CCombiEditSectionImpl : public CSectionImplBaseT<CCombiEditSectionImpl, ISoundSection> {
  using Base = CSectionImplBaseT<CCombiEditSectionImpl, ISoundSection>;

 public:
  // Returns false without an image.
  bool Init(IHostProxy* host, IRTCSectionLink* rtc, CHUNK_REMOTESYNTH* image);

  // Timbre ids (bits 8 to 15 from 0x0C00 to 0x1B00) go to their track, every other id here.
  bool FindSectionByPID(int pid, ISection** found) override;
  ISection* GetIFX1() override { return nullptr; }
  ISection* GetIFX2() override { return nullptr; }
  ISection* GetIFX3() override { return nullptr; }
  ISection* GetIFX4() override { return nullptr; }
  ISection* GetIFX5() override { return nullptr; }
  ISection* GetMFX1() override { return nullptr; }
  ISection* GetMFX2() override { return nullptr; }
  ISection* GetTFX() override { return nullptr; }
  ISection* GetOSC() override { return nullptr; }
  ISectionList* GetTrack() override { return &tracks; }
  int GetOSCMode() override { return -1; }
  using ISection::GetOSCMode;

  void OnReinitialized(SModeChangeInfo* info);
  void OnRcvMIDIParam(int pid, int value, eChgSource source);

 private:
  class CTrackList : public CSectionListImplBaseT<CTrackSectionImpl> {
   public:
    // Built in place and never resized: the sections point into themselves.
    CTrackList() { items = std::vector<CTrackSectionImpl>(NUM_TIMBRES); }
    CTrackSectionImpl& operator[](unsigned index) { return items[index]; }
  };

  // The track of a timbre id, or null.
  CTrackSectionImpl* TrackOf(int pid);

  IRTCSectionLink* rtcSection = nullptr;
  CTrackList tracks;
};

}  // namespace Q52230
