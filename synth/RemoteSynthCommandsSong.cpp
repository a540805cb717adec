// The song commands of Multi mode: a combination into the current song, a new song, deleting the
// current song, another song into it, and the General MIDI set-up.
#include <cstring>

#include "model/InitChunks.h"
#include "synth/RemoteSynthCommands.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// Carries out the song commands by changing the song records and the song edit buffer in the image
// and sending them to the instrument. The current song's number comes from the current-state
// bytes, and a record's trailer tells whether it is in use (byte 0 is 0) and which track it
// selects (byte 1). Where a command both selects a song and sends the edit buffer, the select goes
// first, with a pause between. The copies reinitialise the multi section only after their sends
// succeed.
constexpr int kMultiCurTrack = 0x3B00;
constexpr unsigned kNewSongNameSize = 8;

// The first bytes of the two master effects a General MIDI song starts with; the rest are 0.
constexpr uint8_t GM_MFX_STREREO_CHORUS_INITDATA[16] = {0xC8, 0x00, 0x00, 0x32, 0x09, 0xE0, 0x01, 0x00,
                                                        0xF0, 0xF9, 0xB0, 0xC0, 0xCC, 0x4C, 0x0A, 0x00};
constexpr uint8_t GM_MFX_REV_SHALL_INITDATA[9] = {0x48, 0x00, 0x00, 0x59, 0x02, 0xA0, 0x90, 0x19, 0x06};

// The multi section's settings for General MIDI, in the order they go out.
constexpr struct {
  int id, value;
} kGMSettings[] = {
    {0x6B00, 29}, {0x6B01, 85}, {0x6B02, 1}, {0x6B03, 1}, {0x6B04, 127},
    {0x6B05, 50}, {0x6B07, 0},  {0x6B08, 127}, {0x6E02, 127},
};

// Chosen at compile time by whether the section type has GetCurTrack. It has to be a template:
// outside one, a `requires` naming a missing member is an error rather than false.
template <typename M>
int TrackOf(M& multi) {
  if constexpr (requires { multi.GetCurTrack(); }) return multi.GetCurTrack();
  else return multi.GetParamI(kMultiCurTrack);
}

template <typename M>
void PutTrack(M& multi, int track) {
  if constexpr (requires { multi.SetCurTrack(track); }) multi.SetCurTrack(track);
  else multi.PutParamIEx(kMultiCurTrack, track, PUTFLAG_DEFAULT, eChgEdit);
}

// Track t's extension switch follows the timbre's byte 27 bit 7; sections without track extensions
// have nothing to follow.
template <typename M>
void PutTrackExtSwitches(M& multi, const uint8_t* source) {
  if constexpr (requires { multi.GetTrackExt(); }) {
    ISectionList* exts = multi.GetTrackExt();
    // A null list ends the loop at once. The parameter id holds 27 + t in its second byte, so
    // track 2 uses 29 << 8, or 0x1D00.
    for (unsigned t = 0; exts && t < 16; ++t)
      if (ISection* ext = exts->GetAt(t)) ext->PutParamI(int((27 + t) << 8), source[OFS_COMBI_TIMBRE + SIZE_TIMBRE * t + 27] >> 7);
  } else {
    (void)multi;
    (void)source;
  }
}

}  // namespace

// The mask keeps the track within 0 to 15, here and when it is set.
int CRemoteSynthCommands::CurTrack() { return TrackOf(m.multi) & 15; }
void CRemoteSynthCommands::SetCurTrack(int track) { PutTrack(m.multi, track & 15); }

bool CRemoteSynthCommands::CopyFromCombi(int bank, int number, int withEffects) {
  const uint8_t* src = CombiSource(bank, number);
  if (!src) return false;
  uint8_t* edit = m.image->seqEdit.b;
  // Built apart from the edit buffer, since the song's own name and, if wanted, its effects must
  // be taken from that buffer before it is overwritten.
  CHUNK_SEQTIMBRE scratch;
  std::memcpy(scratch.b, src, SIZE_SEQTIMBRE);
  std::memcpy(scratch.b, edit, SIZE_NAME);
  // Without bit 0 of withEffects the song keeps its own effect bytes.
  if (!(withEffects & 1)) std::memcpy(scratch.b + OFS_FX_FIRST, edit + OFS_FX_FIRST, OFS_FXLFO_END - OFS_FX_FIRST);
  for (unsigned t = 0; t < 16; ++t) {
    uint8_t* timbre = scratch.b + OFS_COMBI_TIMBRE + SIZE_TIMBRE * t;
    // A low five-bit value of 16 is replaced by the one in the song control. With 3 there, 0xF0
    // becomes 0xE3; if bit 7 of byte 27 is set, the next line clears the top three bits and leaves
    // 0x03.
    if ((timbre[2] & 0x1F) == 16) timbre[2] = uint8_t((timbre[2] & 0xE0) | (m.songControl.b[OFS_CTRL_TRACKCH] & 0x1F));
    if (timbre[27] & 0x80) timbre[2] &= 0x1F;
  }
  std::memcpy(edit, scratch.b, SIZE_SEQTIMBRE);
  // The tempo as stored in the bank, also when the source is the combination being edited.
  const uint8_t* storedTempo = m.image->combi[bank][number].b + OFS_PROG_TEMPO;
  std::memcpy(edit + OFS_PROG_TEMPO, storedTempo, 2);
  // The tempo is held in both the edit buffer and the song control, so both get the same two
  // bytes. This must precede the sends below.
  std::memcpy(m.songControl.b + OFS_CTRL_TEMPO, storedTempo, 2);
  const uint8_t song = CurState()[OFS_CUR_SONGNUMBER] & 127;
  if (SendCurrentSongSet() < 0 || m.link->SendSongSelect(song) < 0) return false;
  Sleep(100);
  if (m.link->SendCurSongTimbreDump(edit, SIZE_SEQTIMBRE) < 0) return false;
  // Old and new mode are both Multi: the section reloads without a change of mode.
  SModeChangeInfo info{eModeMulti, eModeMulti};
  m.multi.OnReinitialized(&info);
  PutTrackExtSwitches(m.multi, src);
  Sleep(100);
  return true;
}

// The flags choose the stages, which run in a fixed order: initialise and send the record, select
// the song, request the store. A failure in either of the first two ends the command. An
// out-of-range song returns before `status` is written.
bool CRemoteSynthCommands::NewSong(int song, int flags, uint32_t* status) {
  ProgressScope window(m);
  if (song < 0 || song > int(NUM_SONGS) - 1) return false;
  int32_t result = kRemoteOK;
  const auto end = [&] {
    if (status) *status = uint32_t(result);
    return result >= 0;
  };
  if (flags & RSXFER_STORED) {
    m.SetSeqCurTrack(CurTrack());
    Caption(SZMSG_SENDALL_USUAL, "SEQ");
    CHUNK_SONG& record = m.image->song[song];
    record.timbre = INITCHUNK_SEQTIMBRE;
    record.trailer[1] = 0;
    // Exactly eight characters without a terminator; the rest of the name stays as in the initial
    // chunk.
    std::memcpy(record.timbre.b, "NEW SONG", kNewSongNameSize);
    result = m.link->SendSongSetDump(song, record.timbre.b, SIZE_SEQTIMBRE, m.songControl.b, SIZE_SEQCTRL,
                                     MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, true);
    if (result < 0) {
      // The send failed: the new name is blanked again and the song is not marked as in use.
      std::memset(record.timbre.b, ' ', kNewSongNameSize);
      return end();
    }
    // In use from now on, so that it can be selected at once.
    m.SetMultiEmptyStat(song);
  }
  if (flags & RSXFER_CURRENT) {
    if ((result = m.link->SendSongSelect(uint8_t(song))) < 0) return end();
    Sleep(500);
  }
  // The request carries no song number, so it depends on which song is selected by now.
  if (flags & RSXFER_STORE) result = m.link->SendCurSongTimbreStoreReq();
  return end();
}

bool CRemoteSynthCommands::DeleteSong() {
  unsigned inUse = 0;
  for (const CHUNK_SONG& s : m.image->song) inUse += s.trailer[0] == 0;
  if (inUse == 0) return false;
  const int song = CurState()[OFS_CUR_SONGNUMBER] & 127;
  // One byte longer than the name and zeroed, so the copy is always terminated. It is taken before
  // the send so that a failed delete can give the song its name again.
  char name[SIZE_NAME + 1] = {};
  std::memcpy(name, m.image->song[song].timbre.b, SIZE_NAME);
  if (m.link->SendSongDeleteDump(song, m.songControl.b) < 0) {
    m.RenameMultiName(song, name);
    return false;
  }
  Sleep(350);
  // Gone on the instrument, so gone here too, also when it was the only song in use.
  m.ClearMultiEmptyStat(song);
  // Comes after the song is marked empty, so that whoever rereads the list finds it gone.
  BankListChanged(0x400FFL);
  return true;
}

bool CRemoteSynthCommands::CopyFromSong(int from) {
  const int song = CurState()[OFS_CUR_SONGNUMBER] & 127;
  // The source must be another song and in use.
  if (from == song || from < 0 || from > int(NUM_SONGS) - 1 || m.image->song[from].trailer[0] != 0) return false;
  CHUNK_SONG& record = m.image->song[song];
  // The trailer is copied too, so the current song becomes one in use and takes over the source's
  // track, selected below.
  record = m.image->song[from];
  m.image->seqEdit = record.timbre;
  if (m.link->SendSongSetDump(song, record.timbre.b, SIZE_SONG, m.songControl.b, SIZE_SEQCTRL, MINIMUM_SEQEVENT,
                              sizeof MINIMUM_SEQEVENT, false) < 0)
    return false;
  if (m.link->SendSongSelect(uint8_t(song)) < 0) return false;
  Sleep(100);
  if (m.link->SendCurSongTimbreDump(m.image->seqEdit.b, SIZE_SEQTIMBRE) < 0) return false;
  SetCurTrack(record.trailer[1] & 15);
  SModeChangeInfo info{eModeMulti, eModeMulti};
  m.multi.OnReinitialized(&info);
  Sleep(100);
  return true;
}

bool CRemoteSynthCommands::GMInitialise() {
  if (m.link->SendGMSystemOn() < 0) return false;
  for (const auto& s : kGMSettings) m.multi.PutParamIEx(s.id, s.value, PUTFLAG_DEFAULT, eChgEdit);
  Sleep(600);
  if (m.link->SendCurSongTimbreDumpReq() < 0) return false;
  // Gives the requested dump time to arrive before the effects are written; one landing later
  // would replace them.
  Sleep(1000);
  uint8_t* edit = m.image->seqEdit.b;
  // Clears the whole 64-byte effect block first: the chorus data fills 16 bytes and the reverb
  // data 9, leaving 48 and 55 zeros.
  std::memset(edit + OFS_MFX1, 0, 64);
  std::memcpy(edit + OFS_MFX1, GM_MFX_STREREO_CHORUS_INITDATA, sizeof GM_MFX_STREREO_CHORUS_INITDATA);
  std::memset(edit + OFS_MFX2, 0, 64);
  std::memcpy(edit + OFS_MFX2, GM_MFX_REV_SHALL_INITDATA, sizeof GM_MFX_REV_SHALL_INITDATA);
  const int song = CurState()[OFS_CUR_SONGNUMBER] & 127;
  CHUNK_SONG& record = m.image->song[song];
  // Copied only after both effects are in place, so the song's record and the edit buffer go out
  // alike.
  record.timbre = m.image->seqEdit;
  SetCurTrack(record.trailer[1] & 15);
  m.link->SendSongTimbreDump(song, record.timbre.b, SIZE_SEQTIMBRE);
  return m.link->SendCurSongTimbreDump(edit, SIZE_SEQTIMBRE) >= 0;
}

}  // namespace Q52230
