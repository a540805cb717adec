/*
 * Builds the play view of a combination and ties its parts together. Init sets up the shared
 * rules, then a timbre and a tone adjust per index over nested slices of one record, and last the
 * section's own table. Lookups choose a part by id block, and a reinitialisation visits the effect
 * slots, timbres, tone adjusts, the section and the realtime controls in that order.
 */
#include "model/CombiPlaySection.h"

#include "model/InitChunks.h"
#include "model/Tables.h"
#include "model/TrackSection.h"

namespace Q52230 {

CCombiPlaySectionImpl::CCombiPlaySectionImpl() = default;

bool CCombiPlaySectionImpl::Init(IHostProxy* h, CRTCSectionImpl* rtc, ISection* arpPat, ISection* combiEdit,
                                 CHUNK_REMOTESYNTH* image, ISection* progPlay, ISection* progEdit) {
  if (!image) return false;
  arpPatSection = arpPat;
  combiEditSection = combiEdit;
  const char* captions[3] = {"Gch", "Global Ch", "Global Channel"};
  for (int i = 0; i < 3; ++i) channelConverters[i].Init(captions[i]);
  uint8_t* record = image->combiEdit.b;
  InitRules(h, rtc, rtc ? rtc->GetGlobalSection() : nullptr, image, record);
  const uint8_t* initial = INITCHUNK_COMBI.b;
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) {
    const uint32_t at = OFS_COMBI_TIMBRE + SIZE_TIMBRE * t;
    // The timbre and its tone adjust receive each other's address. The tone adjust is not
    // initialised yet here, but it is a member, so its address is already final.
    timbres[t].Init(h, TABLEDESC_COMBIPLAYTRK, eModeCombiPlay, kIds.timbre + 0x100 * int(t), record + at, SIZE_TIMBRE,
                    initial + at, &toneAdjusts[t], progEdit, rtc, this, int(t), &channelConverters[0]);
    toneAdjusts[t].Init(h, TABLEDESC_COMBITRKTADJ, eModeCombiPlay, kIds.toneAdjust + 0x100 * int(t),
                        record + at + OFS_TIMBRE_TONEADJUST, SIZE_TONEADJUST, nullptr, int(t), image, this, &timbres[t],
                        progPlay, progEdit);
  }
  return Base::Init(h, TABLEDESC_COMBIPLAY, eModeCombiPlay, 0, record, SIZE_COMBI, initial);
}

bool CCombiPlaySectionImpl::FindSectionByPID(int pid, ISection** found) {
  if (!found) return false;
  *found = nullptr;
  const int block = pid & 0xFF00;
  if (IsGlobalId(pid)) *found = GlobalSection();
  else if (CFXSectionImpl* slot = SlotOf(pid)) *found = slot;
  else if (block >= kIds.timbre && block < kIds.timbre + 0x1000) *found = &timbres[unsigned(block - kIds.timbre) >> 8];
  else if (block >= kIds.toneAdjust && block < kIds.toneAdjust + 0x1000)
    *found = &toneAdjusts[unsigned(block - kIds.toneAdjust) >> 8];
  else *found = this;
  // Only a global id without a global section ends up null.
  return *found != nullptr;
}

void CCombiPlaySectionImpl::InitSolo() {
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) timbres[t].ClearSolo();
}

void CCombiPlaySectionImpl::OnReinitialized(SModeChangeInfo* info) {
  // Effect types are brought up to date before the slots are told to reinitialise.
  UpdateFXType();
  for (CFXSectionImpl& slot : slots) slot.OnReinitialized(info);
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) timbres[t].OnReinitialized(info);
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) toneAdjusts[t].FireOnSectionReinitialized();
  FireOnSectionReinitialized();
  if (rtcSection) rtcSection->OnReinitialized(info);
}

}  // namespace Q52230
