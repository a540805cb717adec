#pragma once
// The sound section of Combination play mode over the combination edit buffer, and the owner of
// everything a combination holds: eight effect slots and sixteen timbres over parts of the same
// record. It routes ids to them, applies the shared effect, chain and setting rules, and passes
// reinitialisations on to every part and to the realtime controls.
#include <vector>

#include "model/CombiTimbreSection.h"
#include "model/SoundRules.h"
#include "model/TimbreToneAdjustSection.h"

namespace Q52230 {

class CCombiPlaySectionImpl : public CSoundSectionRulesT<CCombiPlaySectionImpl> {
  using Base = CSectionImplBaseT<CCombiPlaySectionImpl, ISoundSectionWithFX>;

 public:
  static constexpr SoundIds kIds = {
      .mode = eModeCombiPlay, .ifx = 0x2C00, .mfx = 0x3200, .tfx = 0x3500, .lfo = {0x0600, 0x0700},
      .commonShift = 0, .arp = {0x0900, 0x0A00}, .drum = 0x0B00,
      .slot = {0x2D00, 0x2E00, 0x2F00, 0x3000, 0x3100, 0x3300, 0x3400, 0x3600},
      .timbre = 0x0C00, .toneAdjust = 0x1C00, .drumChannelConverter = true};

  CCombiPlaySectionImpl();

  // Returns false without an image.
  bool Init(IHostProxy* host, CRTCSectionImpl* rtc, ISection* arpPat, ISection* combiEdit, CHUNK_REMOTESYNTH* image,
            ISection* progPlay, ISection* progEdit);

  bool FindSectionByPID(int pid, ISection** found) override;
  ISectionList* GetTrack() override { return &timbres; }
  ISectionList* GetToneAdjust() { return &toneAdjusts; }

  // Clears the solo switch of every timbre.
  void InitSolo();
  void OnReinitialized(SModeChangeInfo* info);
  CCombiTimbreSectionImpl* Timbre(int index) { return index >= 0 && index < 16 ? &timbres[unsigned(index)] : nullptr; }

 private:
  ISection* arpPatSection = nullptr;
  ISection* combiEditSection = nullptr;
  CTimbreListT<CCombiTimbreSectionImpl> timbres;
  CTimbreListT<CCombiToneAdjustSectionImpl> toneAdjusts;
  // The timbres' channel ("Gch"), and the same list with longer captions for the drum track.
  CStringConverterEnumCombiMIDICh channelConverters[3];
};

}  // namespace Q52230
