/*
 * Lays the combination edit view over the image: the section itself covers the whole record, while
 * each timbre track covers one slice of it. After Init, bits 8 to 15 of an id decide whether a
 * lookup or a received MIDI value goes to a track or to the section's own table. Reinitialisation
 * runs outward from the tracks to the section and then to the realtime controls.
 */
#include "model/CombiEditSection.h"

#include "model/InitChunks.h"
#include "model/Tables.h"

namespace Q52230 {
namespace {

constexpr int kFirstTimbre = 0x0C00;
constexpr int kLastTimbre = 0x1B00;

}  // namespace

bool CCombiEditSectionImpl::Init(IHostProxy* h, IRTCSectionLink* rtc, CHUNK_REMOTESYNTH* image) {
  if (!image) return false;
  rtcSection = rtc;
  uint8_t* record = image->combiEdit.b;
  const uint8_t* initial = INITCHUNK_COMBI.b;
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) {
    // The same offset is used in the record and in the initial chunk, so a track's data and its
    // initial values stay aligned.
    const uint32_t at = OFS_COMBI_TIMBRE + SIZE_TIMBRE * t;
    tracks[t].Init(h, TABLEDESC_COMBIEDITTRK, eModeCombiEdit, kFirstTimbre + 0x100 * static_cast<int>(t),
                   record + at, SIZE_TIMBRE, initial + at);
  }
  return Base::Init(h, TABLEDESC_COMBIEDIT, eModeCombiEdit, 0, record, SIZE_COMBI, initial);
}

CTrackSectionImpl* CCombiEditSectionImpl::TrackOf(int pid) {
  const int block = pid & 0xFF00;
  if (block < kFirstTimbre || block > kLastTimbre) return nullptr;
  // Id 0x0E05 has block 0x0E00; less 0x0C00 that is 0x0200, so track 2.
  return &tracks[static_cast<unsigned>(block - kFirstTimbre) >> 8];
}

bool CCombiEditSectionImpl::FindSectionByPID(int pid, ISection** found) {
  if (!found) return false;
  CTrackSectionImpl* track = TrackOf(pid);
  *found = track ? static_cast<ISection*>(track) : this;
  return true;
}

void CCombiEditSectionImpl::OnReinitialized(SModeChangeInfo* info) {
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) tracks[t].FireOnSectionReinitialized();
  FireOnSectionReinitialized();
  if (rtcSection) rtcSection->OnReinitialized(info);
}

void CCombiEditSectionImpl::OnRcvMIDIParam(int pid, int value, eChgSource source) {
  if (CTrackSectionImpl* track = TrackOf(pid))
    track->OnRcvMIDIParam(pid, value, source);
  else
    Base::OnRcvMIDIParam(pid, value, source);
}

}  // namespace Q52230
