/*
 * Binds Multi mode to the song timbre edit buffer and finds the section that answers for a
 * parameter id. Init gives each track, extension and tone adjust its own block of ids and its own
 * bytes, then sets up the section itself. The current track and the tempo live in members instead
 * of the record, so reading, sending and change handling treat them apart. After a mode change the
 * tempo is fetched from the synth before the child sections are told.
 */
#include "model/MultiSection.h"

#include <algorithm>
#include <cstring>

#include "model/GlobalSection.h"
#include "model/InitChunks.h"
#include "model/Tables.h"
#include "model/TrackSection.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

// Hundredths of a beat per minute, so 40.00 to 300.00; the upper limit still fits the two tempo
// bytes.
constexpr int kMinTempo = 4000, kMaxTempo = 30000;

}  // namespace

CMultiSectionImpl::CMultiSectionImpl() = default;

bool CMultiSectionImpl::Init(IHostProxy* h, CRTCSectionImpl* rtc, CHUNK_REMOTESYNTH* image, CGlobalSectionImpl* global,
                             ISection* progPlay, ISection* progEdit) {
  if (!image) return false;
  uint8_t* record = image->seqEdit.b;
  InitRules(h, rtc, global, image, record);
  // The extension bytes are kept in this object, not in the image, so they must be filled from
  // their initial values here.
  std::memcpy(extBytes, INITCHUNK_SEQTRACKEXT, sizeof extBytes);
  const uint8_t* initial = INITCHUNK_SEQTIMBRE.b;
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) {
    const uint32_t at = OFS_COMBI_TIMBRE + SIZE_TIMBRE * t;
    const int index = static_cast<int>(t);
    // Track t gets the ids and bytes t steps further on: track 2 answers from 0x0D00, its
    // extension from 0x1D00 and its tone adjust from 0x2D00.
    tracks[t].Init(h, TABLEDESC_MULTITRK, eModeMulti, kIds.timbre + 0x100 * index, record + at, SIZE_TIMBRE,
                   initial + at, &toneAdjusts[t], progEdit, rtc, this, index);
    toneAdjusts[t].Init(h, TABLEDESC_COMBITRKTADJ, eModeMulti, kIds.toneAdjust + 0x100 * index,
                        record + at + OFS_TIMBRE_TONEADJUST, SIZE_TONEADJUST, nullptr, index, image, this, &tracks[t],
                        progPlay, progEdit);
    exts[t].Init(h, TABLEDESC_MULTITRKEXT, eModeMulti, kExt0 + 0x100 * index, &extBytes[t], 1,
                 &INITCHUNK_SEQTRACKEXT[t], progEdit, rtc, this, index);
  }
  return Base::Init(h, TABLEDESC_MULTI, eModeMulti, 0, record, SIZE_SEQTIMBRE, initial);
}

bool CMultiSectionImpl::FindSectionByPID(int pid, ISection** found) {
  if (!found) return false;
  *found = nullptr;
  // The high byte picks the child: 0x0D05 gives block 0x0D00, 0x200 above the first track, hence
  // track 2. The three ranges adjoin and end at 0x3AFF, so the current track (0x3B00) and tempo
  // fall through to this section.
  const int block = pid & 0xFF00;
  if (IsGlobalId(pid)) *found = GlobalSection();
  else if (CFXSectionImpl* slot = SlotOf(pid)) *found = slot;
  else if (block >= kIds.timbre && block < kIds.timbre + 0x1000) *found = &tracks[unsigned(block - kIds.timbre) >> 8];
  else if (block >= kExt0 && block < kExt0 + 0x1000) *found = &exts[unsigned(block - kExt0) >> 8];
  else if (block >= kIds.toneAdjust && block < kIds.toneAdjust + 0x1000)
    *found = &toneAdjusts[unsigned(block - kIds.toneAdjust) >> 8];
  else *found = this;
  return *found != nullptr;
}

void CMultiSectionImpl::PutTrackSound(int track, SSoundIndex& sound) {
  if (track < 0 || track > 15) return;
  // Bank and program share one value, the program in the low seven bits: bank 2 with number 130
  // becomes program 2 and is stored as 258.
  sound.number %= 128;
  tracks[unsigned(track)].PutParamIEx(kIds.timbre + 0x100 * track, (sound.bank << 7) | sound.number, PUTFLAG_NOTIFY,
                                      eChgEdit);
}

void CMultiSectionImpl::PutTrackSound(int track, int number) {
  if (track < 0 || track > 15) return;
  const int pid = kIds.timbre + 0x100 * track;
  CMultiTrackSectionImpl& section = tracks[unsigned(track)];
  // The mask clears the seven program bits and leaves the bank: a stored 258 with number 5 becomes
  // 256 | 5 = 261.
  const int bank = section.GetParamI_AvoidToCallISectionsPrepareParamDesc(pid) & 0xFF80;
  section.PutParamIEx(pid, bank | (number & 127), PUTFLAG_NOTIFY, eChgEdit);
}

int CMultiSectionImpl::GetTrackMIDICh(int track) {
  if (track < 0 || track > 15) return -1;
  return tracks[unsigned(track)].GetParamI(kIds.timbre + 0x100 * track + timbre::kChannel);
}

std::string CMultiSectionImpl::PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) {
  if (pid != kCurTrack || !(flags & PUTFLAG_SEND)) return Base::PutParamSEx(pid, text, flags, source);
  // Stored with flags 0, without PUTFLAG_SEND, because the dump of the whole record goes out in
  // its place.
  std::string result = Base::PutParamSEx(pid, text, 0, source);
  // Selecting a track on the instrument resets its controls: keep the knob positions.
  RTCSTAT saved{};
  if (rtcSection) rtcSection->SaveStat(&saved);
  if (IRemoteMIDI* link = host ? host->GetRemoteMidi() : nullptr) link->SendCurSongTimbreDump(data, size);
  // Must follow the dump, as the positions are sent again to undo the reset it causes.
  if (rtcSection) rtcSection->RestoreStat(&saved, PUTFLAG_SEND);
  return result;
}

bool CMultiSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!CSoundSectionRulesT::PrepareParamDesc(index, out)) return false;
  // Both rows are pointed at the members, with offset 0 because the table's offset would lead past
  // them.
  if (out->pid == kCurTrack) {
    out->data = &curTrack;
    out->offset = 0;
  } else if (out->pid == kTempo) {
    out->data = tempo;
    out->offset = 0;
  }
  return true;
}

void CMultiSectionImpl::OnParamChanged(int pid, eChgSource source) {
  CSoundSectionRulesT::OnParamChanged(pid, source);
  auto* synth = dynamic_cast<IRemoteSynth*>(host);
  if (!synth) return;
  if (pid == kCurTrack) synth->SetSeqCurTrack(GetParamI(kCurTrack));
  else if (pid == kTempo) synth->SetSeqArpCurTempo(GetParamI(kTempo));
}

// The current track goes to the instrument as the parameter change it reports its own with; the tempo is
// the song's and travels with it.
void CMultiSectionImpl::SendMIDIParam(const PARAMDESC& d) {
  if (d.pid == kCurTrack) {
    if (IRemoteMIDI* link = host ? host->GetRemoteMidi() : nullptr)
      link->SendParamChange(static_cast<unsigned char>(eModeMulti), d.pid, curTrack);
  } else if (d.pid != kTempo) {
    CSoundSectionRulesT::SendMIDIParam(d);
  }
}

void CMultiSectionImpl::OnReinitialized(SModeChangeInfo* info) {
  if (auto* synth = dynamic_cast<IRemoteSynth*>(host)) {
    // Clamped before it is split, low byte first: 12000 is 0x2EE0 and is stored as 0xE0, 0x2E.
    const int t = std::clamp(synth->GetSeqArpCurTempo(), kMinTempo, kMaxTempo);
    tempo[0] = static_cast<uint8_t>(t & 0xFF);
    tempo[1] = static_cast<uint8_t>(t >> 8);
  }
  // The effect types are brought up to date before the slots announce themselves; the section's
  // own listeners hear of the change after the children.
  UpdateFXType();
  for (CFXSectionImpl& slot : slots) slot.OnReinitialized(info);
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) tracks[t].OnReinitialized(info);
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) exts[t].OnReinitialized(info);
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) toneAdjusts[t].FireOnSectionReinitialized();
  FireOnSectionReinitialized();
  if (rtcSection) rtcSection->OnReinitialized(info);
}

}  // namespace Q52230
