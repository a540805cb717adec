// The sound-edit utilities: copies from any stored sound (or the one being edited) into the edit
// buffer of the current sound mode, swaps inside it, initialisations; each sends the edited buffer
// as a whole current dump and then tells the sections over it.
#include <algorithm>
#include <cstring>

#include "framework/Trace.h"
#include "model/InitChunks.h"
#include "synth/RemoteSynthCommands.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// Turns the unpacked arguments of an edit command into byte moves on the model's image. A command
// typically checks its ranges, resolves a source record, changes one of the three edit buffers in
// place and ends in SendEdited, which dumps that buffer and refreshes the sections. The source
// lookups return the edit buffer itself when the requested sound is the current one, so unsaved
// edits are copied and source and destination may be the same memory. Records are raw bytes
// addressed by offset, so the tables below must agree with the record layout. A send that fails
// does not undo the change in the image.
constexpr int kKindProgram = 0, kKindCombi = 1, kKindSong = 2;
constexpr int kLastProgBank = eBankGD;  // 0..5 user, 6..16 preset
// Both ends are inclusive. An effect whose type lies in this range occupies its own slot and the
// one after it, which the swap and copy checks below depend on.
constexpr uint8_t kFirstWideFX = 172, kLastWideFX = 193;

bool InRange(int v, int first, int last) { return v >= first && v <= last; }
void NotImplemented(int code) { TRACE("RemoteSynth: command not implemented, code=%d\n", code); }
bool IsWide(const uint8_t* fx) { return fx[OFS_FXSET_TYPE] >= kFirstWideFX && fx[OFS_FXSET_TYPE] <= kLastWideFX; }
// The mask keeps the index within the sixteen timbres: 15 is the last one and 16 wraps to 0.
uint8_t* Timbre(uint8_t* record, int t) { return record + OFS_COMBI_TIMBRE + SIZE_TIMBRE * unsigned(t & 15); }

// Effect slots as the records lay them out: five insert effects of 76 bytes, then the master and
// total effects, which are shorter.
constexpr uint32_t kFXOffset[8] = {24, 100, 176, 252, 328, OFS_MFX1, OFS_MFX2, OFS_TFX};
// Each length is the distance to the next offset, so a move of this size stops at the slot
// boundary: 404 + 68 = 472, 472 + 72 = 544 and 544 + 72 = 616, where the effect LFOs begin.
constexpr uint32_t kFXLength[8] = {76, 76, 76, 76, 76, SIZE_MFX1, SIZE_MFX2, SIZE_TFX};

// Envelopes of code 8 and LFOs of code 9, by argument.
constexpr uint32_t kEGOffset[5] = {OFS_PROG_PITCHEG, 1272, 1344, 1712, 1784};
// The values index kEGLength, so their order must match it. Entries 1 and 2 of the tables belong
// to the first oscillator, 3 and 4 to the second: 1272 = 1004 + 268 and 1712 = 1444 + 268.
enum EGKind { kPitchEG, kFilterEG, kAmpEG };
constexpr EGKind kEGKind[5] = {kPitchEG, kFilterEG, kAmpEG, kFilterEG, kAmpEG};
constexpr uint32_t kEGLength[3] = {28, 36, 36};
constexpr uint32_t kLFOOffset[5] = {1100, 1128, 1540, 1568, OFS_PROG_COMMONLFO};
// The first four entries of kLFOOffset are LFO 1 and 2 of oscillator 1, then of oscillator 2.
// CopyLFO relies on this order when it splits the index with / 2 and % 2.
constexpr int kCommonLFO = 4;
constexpr uint32_t kOscLFOLength = 28, kCommonLFOLength = 24;
constexpr uint32_t kOscOfsFilterEG = 268, kOscOfsAmpEG = 340;

// Oscillator 0 starts at 1004 and oscillator 1 at 1004 + 440 = 1444, directly behind it.
uint32_t OscBase(int index) { return OFS_PROG_OSC1 + SIZE_PROG_PCMOSC * unsigned(index); }

// Copies the bytes into a separate object, so a converter can write into the edit buffer even when
// the source lies in that same buffer. T must expose its bytes as an array named b.
template <typename T>
T Read(const uint8_t* at) {
  T out;
  std::memcpy(out.b, at, sizeof out.b);
  return out;
}

}  // namespace

// Sixteen entries of four bytes. ResetToneAdjust loads the whole table when its argument is 1.
const uint8_t CHUNK_TONEADJUST::init_toneadjust[64] = {
    0x30, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x3A, 0x00, 0x00, 0x00,
    0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
    0x34, 0x00, 0x0C, 0x00, 0xB4, 0x00, 0x07, 0x00, 0x33, 0x00, 0x00, 0x00, 0xB3, 0x00, 0x0A, 0x00,
    0x35, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x28, 0x00, 0x03, 0x00, 0x0A, 0x00};

// Clears bytes 0, 4, up to 60. The switch and value bytes of the entries keep their contents.
void CHUNK_TONEADJUST::AssignAllOff() {
  for (unsigned i = 0; i < 16; ++i) b[4 * i] = 0;
}

// Clears both value bytes of every entry, 2 and 3 up to 62 and 63. Assigns and switches stay, so a
// copied block can keep its assignments while its values return to zero.
void CHUNK_TONEADJUST::ValueAllOff() {
  for (unsigned i = 0; i < 16; ++i) b[4 * i + 2] = b[4 * i + 3] = 0;
}

// ---- Shared pieces -------------------------------------------------------------------------------------

uint8_t* CRemoteSynthCommands::CurState() { return m.image->curState.b; }

// Gives the buffer a command writes to. Other modes yield null, which callers must test before
// adding an offset.
uint8_t* CRemoteSynthCommands::EditBuffer(int soundMode) {
  switch (soundMode) {
    case eModeProgPlay: return m.image->progEdit.b;
    case eModeCombiPlay: return m.image->combiEdit.b;
    case eModeMulti: return m.image->seqEdit.b;
    default: return nullptr;
  }
}

// The current program comes from the edit buffer whatever mode the editor is in. Other programs
// come from storage, which may have none to give, so callers must handle null as well as
// out-of-range arguments.
const uint8_t* CRemoteSynthCommands::ProgramSource(int bank, int number) {
  if (!InRange(bank, 0, kLastProgBank) || !InRange(number, 0, 127)) return nullptr;
  if (bank == CurState()[OFS_CUR_PROGBANK] && number == CurState()[OFS_CUR_PROGNUMBER]) return m.image->progEdit.b;
  const CHUNK_PROG* stored = m.GetProgramFromStorage(eBankID(bank), number);
  return stored ? stored->b : nullptr;
}

const uint8_t* CRemoteSynthCommands::CombiSource(int bank, int number) {
  if (!InRange(bank, 0, int(NUM_COMBIBANKS) - 1) || !InRange(number, 0, 127)) return nullptr;
  if (bank == CurState()[OFS_CUR_COMBIBANK] && number == CurState()[OFS_CUR_COMBINUMBER]) return m.image->combiEdit.b;
  return m.image->combi[bank][number].b;
}

const uint8_t* CRemoteSynthCommands::SongSource(int number, bool refuseEmpty) {
  if (!InRange(number, 0, int(NUM_SONGS) - 1)) return nullptr;
  // A nonzero first trailer byte makes the song count as empty here. The test comes before the
  // current-song case, so the current song is refused too when its stored record carries the mark.
  if (refuseEmpty && m.image->song[number].trailer[0] != 0) return nullptr;
  if (number == (CurState()[OFS_CUR_SONGNUMBER] & 127)) return m.image->seqEdit.b;
  return m.image->song[number].timbre.b;
}

// The bank is ignored for songs, and the last argument matters only for them. Copying effects
// passes false and so accepts an empty song; the arpeggiator, drum-track and tone-adjust copies
// pass true.
const uint8_t* CRemoteSynthCommands::SoundSource(int kind, int bank, int number, bool refuseEmptySong) {
  switch (kind) {
    case kKindProgram: return ProgramSource(bank, number);
    case kKindCombi: return CombiSource(bank, number);
    case kKindSong: return SongSource(number, refuseEmptySong);
    default: return nullptr;
  }
}

uint8_t* CRemoteSynthCommands::CurrentSongRecord() {
  return m.image->song[CurState()[OFS_CUR_SONGNUMBER] & 127].timbre.b;
}

// The edit buffer becomes the current song's timbre part, and the song goes out as a song set.
int32_t CRemoteSynthCommands::SendCurrentSongSet() {
  const int song = CurState()[OFS_CUR_SONGNUMBER] & 127;
  // Only the timbre part is overwritten; the trailer behind it keeps its stored contents. Edits
  // not yet in the song record would be missing from the dump without this step.
  std::memcpy(CurrentSongRecord(), m.image->seqEdit.b, SIZE_SEQTIMBRE);
  // The whole record: the link reads the in-use mark and the control nibble behind the timbres.
  return m.link->SendSongSetDump(song, CurrentSongRecord(), SIZE_SONG, m.songControl.b, SIZE_SEQCTRL,
                                 MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false);
}

void CRemoteSynthCommands::ReinitEdited(int soundMode) {
  // The same mode is given twice, because the data changed but the mode did not.
  SModeChangeInfo info{uint8_t(soundMode), uint8_t(soundMode)};
  switch (soundMode) {
    case eModeProgPlay:
      m.progPlay.OnReinitialized(&info);
      m.progEdit.OnReinitialized(&info);
      break;
    case eModeCombiPlay: m.combiPlay.OnReinitialized(&info); break;
    case eModeMulti: m.multi.OnReinitialized(&info); break;
    default: break;
  }
}

namespace {
template <typename S>
void UpdateFXTypeOf(S& section) {
  // The check happens at compile time: for a section class without this method the call
  // disappears, so SendEdited can treat the three sections alike.
  if constexpr (requires { section.UpdateFXType(); }) section.UpdateFXType();
}
}  // namespace

// Sends first and refreshes after. A failed send while connected returns before the sections are
// told. A failed send while offline, with kSendOfflineTolerant set, still refreshes them but
// returns false, so false does not prove that the display is unchanged.
bool CRemoteSynthCommands::SendEdited(unsigned flags, int soundMode) {
  const int mode = soundMode < 0 ? m.GetSoundMode() : soundMode;
  int32_t result = kRemoteFailed;
  switch (mode) {
    case eModeProgPlay: result = m.link->SendCurProgDump(m.image->progEdit.b, SIZE_PROG); break;
    case eModeCombiPlay: result = m.link->SendCurCombiDump(m.image->combiEdit.b, SIZE_COMBI); break;
    case eModeMulti: result = m.link->SendCurSongTimbreDump(m.image->seqEdit.b, SIZE_SEQTIMBRE); break;
    default: return false;
  }
  // Offline, an edit is still shown in the editor when the command allows it.
  if (result < 0 && !((flags & kSendOfflineTolerant) && !m.GetConnected())) return false;
  // Effect types are updated before the sections are reinitialised over the same buffer.
  if (flags & kSendFXTypes) {
    if (mode == eModeProgPlay) UpdateFXTypeOf(m.progPlay);
    else if (mode == eModeCombiPlay) UpdateFXTypeOf(m.combiPlay);
    else UpdateFXTypeOf(m.multi);
  }
  ReinitEdited(mode);
  if (result < 0) return false;
  // The pause follows a successful dump only, and delays the return to the caller.
  Sleep(100);
  return true;
}

// ---- Oscillators, envelopes, LFOs ------------------------------------------------------------------------

bool CRemoteSynthCommands::CopyOsc(int bank, int number, int from, int to) {
  if (!InRange(from, 0, 1) || !InRange(to, 0, 1)) return false;
  const uint8_t* src = ProgramSource(bank, number);
  if (!src) return false;
  uint8_t* dst = m.image->progEdit.b;
  // The source can be this very buffer, and with equal indices the very same bytes, which memmove
  // permits and memcpy does not.
  std::memmove(dst + OscBase(to), src + OscBase(from), SIZE_PROG_PCMOSC);
  // The picture byte lies outside the oscillator block, at 934 for the first oscillator and 935
  // for the second, so it has to be moved separately.
  dst[OFS_PROG_PICTURE + unsigned(to)] = src[OFS_PROG_PICTURE + unsigned(from)];
  // The mode is passed explicitly because the destination is the program buffer, whatever the
  // current sound mode is.
  return SendEdited(kSendPlain, eModeProgPlay);
}

bool CRemoteSynthCommands::SwapOsc() {
  // Other oscillator modes are refused before anything is moved.
  const int oscMode = m.image->progEdit.GetOSCMode();
  if (oscMode != 1 && oscMode != 3) return false;
  uint8_t* p = m.image->progEdit.b;
  std::swap_ranges(p + OscBase(0), p + OscBase(0) + SIZE_PROG_PCMOSC, p + OscBase(1));
  std::swap(p[OFS_PROG_PICTURE], p[OFS_PROG_PICTURE + 1]);
  return SendEdited(kSendPlain, eModeProgPlay);
}

// Envelopes of the same kind are copied byte for byte. Different kinds have different layouts, 28
// bytes for pitch against 36 for the others, and go through the destination's converter. For
// example, from 0 to 3 reads the pitch envelope at 936 and calls SetFilterEG on the second
// oscillator, at 1444.
bool CRemoteSynthCommands::CopyEG(int bank, int number, int from, int to) {
  if (!InRange(from, 0, 4) || !InRange(to, 0, 4)) return false;
  const uint8_t* src = ProgramSource(bank, number);
  if (!src) return false;
  uint8_t* dst = m.image->progEdit.b;
  const EGKind fromKind = kEGKind[from], toKind = kEGKind[to];
  const uint8_t* s = src + kEGOffset[from];
  if (fromKind == toKind) {
    std::memmove(dst + kEGOffset[to], s, kEGLength[toKind]);
  } else if (toKind == kPitchEG) {
    auto* common = reinterpret_cast<CHUNK_PCMOSCCOMMON*>(dst + OFS_PROG_OSCCOMMON);
    if (fromKind == kFilterEG) common->SetPitchEG(Read<CHUNK_FILTEREG>(s));
    else common->SetPitchEG(Read<CHUNK_AMPEG>(s));
  } else {
    // Destinations 1 and 2 belong to the first oscillator, 3 and 4 to the second. Destination 0
    // was handled above.
    auto* osc = reinterpret_cast<CHUNK_SINGLEPCMOSC*>(dst + OscBase(to <= 2 ? 0 : 1));
    if (toKind == kFilterEG) {
      if (fromKind == kPitchEG) osc->SetFilterEG(Read<CHUNK_PITCHEG>(s));
      else osc->SetFilterEG(Read<CHUNK_AMPEG>(s));
    } else {
      if (fromKind == kPitchEG) osc->SetAmpEG(Read<CHUNK_PITCHEG>(s));
      else osc->SetAmpEG(Read<CHUNK_FILTEREG>(s));
    }
  }
  return SendEdited(kSendPlain, eModeProgPlay);
}

bool CRemoteSynthCommands::CopyLFO(int bank, int number, int from, int to) {
  if (!InRange(from, 0, 4) || !InRange(to, 0, 4)) return false;
  const uint8_t* src = ProgramSource(bank, number);
  if (!src) return false;
  uint8_t* dst = m.image->progEdit.b;
  const uint8_t* s = src + kLFOOffset[from];
  // True when both ends are the common LFO or neither is, so the two layouts match and a plain
  // copy is enough. Otherwise one side has 24 bytes and the other 28, and a converter is needed.
  if ((from == kCommonLFO) == (to == kCommonLFO)) {
    std::memmove(dst + kLFOOffset[to], s, to == kCommonLFO ? kCommonLFOLength : kOscLFOLength);
  } else if (to == kCommonLFO) {
    reinterpret_cast<CHUNK_PCMOSCCOMMON*>(dst + OFS_PROG_OSCCOMMON)->SetCommonLFO(Read<CHUNK_LFO>(s));
  } else {
    // For to = 3, 3 / 2 selects the second oscillator and the odd remainder selects its LFO 2.
    auto* osc = reinterpret_cast<CHUNK_SINGLEPCMOSC*>(dst + OscBase(to / 2));
    if (to % 2 == 0) osc->SetLFO1(Read<CHUNK_COMMONLFO>(s));
    else osc->SetLFO2(Read<CHUNK_COMMONLFO>(s));
  }
  return SendEdited(kSendPlain, eModeProgPlay);
}

bool CRemoteSynthCommands::SwapLFO(int osc) {
  // Expects osc 0 or 1, giving 1100 or 1540. LFO 2 follows LFO 1 directly, 28 bytes on, so one
  // pointer serves both ranges.
  uint8_t* lfo1 = m.image->progEdit.b + kLFOOffset[2 * osc];
  std::swap_ranges(lfo1, lfo1 + kOscLFOLength, lfo1 + kOscLFOLength);
  return SendEdited(kSendPlain, eModeProgPlay);
}

// ---- Arpeggiator, drum track, tone adjust ----------------------------------------------------------------

bool CRemoteSynthCommands::CopyArp(int kind, int bank, int number, int which) {
  const int s = (which >> 8) & 0xFF, d = which & 0xFF;
  if (!InRange(kind, 0, 2) || bank < 0 || !InRange(number, 0, 127) || d > 4) return false;
  const uint8_t* src = SoundSource(kind, bank, number, true);
  if (!src) return false;
  const int mode = m.GetSoundMode();
  const bool tempoZero = src[OFS_PROG_TEMPO] == 0 && src[OFS_PROG_TEMPO + 1] == 0;
  if (kind == kKindProgram && tempoZero) {
    NotImplemented(RSCMD_COPYARP);
    return false;
  }
  uint8_t* dst = EditBuffer(mode);
  if (kind != kKindProgram && (s >= 2 || tempoZero)) {
    // A program cannot receive the whole range: the bytes from 812 on, arpeggiator B in a
    // combination or song, hold the drum program in a program record.
    if (mode != eModeCombiPlay && mode != eModeMulti) {
      NotImplemented(RSCMD_COPYARP);
      return false;
    }
    std::memmove(dst + OFS_PROG_TEMPO, src + OFS_PROG_TEMPO, OFS_ARP_END - OFS_PROG_TEMPO);
    return SendEdited();
  }
  // A program has just one arpeggiator, so s matters only for the other kinds.
  const uint8_t* arp = src + (kind != kKindProgram && s == 1 ? OFS_ARP_B : OFS_ARP_A);
  if (mode == eModeProgPlay) {
    // A program destination also takes the tempo and the four value bytes, and its arpeggiator
    // goes to A whatever d says.
    std::memmove(dst + OFS_PROG_TEMPO, src + OFS_PROG_TEMPO, 2);
    std::memmove(dst + OFS_ARP_VALUES, src + OFS_ARP_VALUES, 4);
    std::memmove(dst + OFS_ARP_A, arp, SIZE_ARP);
  } else if (mode == eModeCombiPlay || mode == eModeMulti) {
    // Here the tempo and values of the destination stay. A d of 0 means A; 1 to 4 all mean B.
    std::memmove(dst + (d == 0 ? OFS_ARP_A : OFS_ARP_B), arp, SIZE_ARP);
  } else {
    NotImplemented(RSCMD_COPYARP);
    return false;
  }
  return SendEdited();
}

bool CRemoteSynthCommands::CopyDrumTrack(int kind, int bank, int number, int withProgram) {
  if (!InRange(kind, 0, 2) || bank < 0 || !InRange(number, 0, 127)) return false;
  if ((kind == kKindProgram && bank > kLastProgBank) || (kind == kKindCombi && bank >= int(NUM_COMBIBANKS)))
    return false;
  const int mode = m.GetSoundMode();
  const uint8_t* cur = CurState();
  const bool current = (mode == eModeProgPlay && kind == kKindProgram && bank == cur[OFS_CUR_PROGBANK] &&
                        number == cur[OFS_CUR_PROGNUMBER]) ||
                       (mode == eModeCombiPlay && kind == kKindCombi && bank == cur[OFS_CUR_COMBIBANK] &&
                        number == cur[OFS_CUR_COMBINUMBER]) ||
                       (mode == eModeMulti && kind == kKindSong && number == (cur[OFS_CUR_SONGNUMBER] & 127));
  // Copying the sound being edited onto itself counts as success and sends nothing.
  if (current) return true;
  const uint8_t* src = SoundSource(kind, bank, number, true);
  uint8_t* dst = EditBuffer(mode);
  if (!src || !dst) return false;
  std::memmove(dst + OFS_DRUMTRACK, src + OFS_DRUMTRACK, SIZE_DRUMTRACK);
  if (mode == eModeProgPlay && withProgram) {
    if (kind != kKindProgram) return false;
    // These 24 bytes at 812 are the drum program only in program records. In a combination the
    // same offset is arpeggiator B, hence the test of the source kind.
    std::memmove(dst + OFS_PROG_DRUMPROG, src + OFS_PROG_DRUMPROG, SIZE_PROG_DRUMPROG);
  }
  return SendEdited();
}

namespace {
// The block that codes 14 and 20 change: the program's own, or that of the current timbre or track.
uint8_t* ToneAdjustDestination(CRemoteSynthImpl& model, int mode, uint8_t* edit) {
  ISoundSection* section = model.GetEditBuffer(mode);
  if (!edit || !section) return nullptr;
  if (mode == eModeProgPlay) return edit + OFS_PROG_TONEADJUST;
  // The current timbre or track is read from the section as a parameter, with a different number
  // for combinations than for songs. The mask keeps it within the record's sixteen entries.
  const int timbre = section->GetParamI(mode == eModeCombiPlay ? 0x111 : 0x0E) & 15;
  return Timbre(edit, timbre) + OFS_TIMBRE_TONEADJUST;
}
}  // namespace

bool CRemoteSynthCommands::CopyToneAdjust(int kind, int bankNumber, int timbre, int clear) {
  // The bank is in the high byte and the number in the low one: 0x0203 is bank 2, number 3. The
  // masks limit both to 0 to 127.
  const int bank = (bankNumber >> 8) & 0x7F, number = bankNumber & 0x7F;
  if (!InRange(kind, 0, 2)) return false;
  const int mode = m.GetSoundMode();
  const uint8_t* src = nullptr;
  if (kind == kKindProgram) {
    if (bank > kLastProgBank) return false;
    if (mode == eModeProgPlay && bank == CurState()[OFS_CUR_PROGBANK] && number == CurState()[OFS_CUR_PROGNUMBER])
      return true;
    // Takes the stored program, not the edit buffer that ProgramSource would give for the current
    // one. In program mode the current program has already returned above.
    const CHUNK_PROG* stored = m.GetProgramFromStorage(eBankID(bank), number);
    if (!stored) return false;
    src = stored->b + OFS_PROG_TONEADJUST;
  } else {
    const uint8_t* record = SoundSource(kind, bank, number, true);
    if (!record) return false;
    src = Timbre(const_cast<uint8_t*>(record), timbre) + OFS_TIMBRE_TONEADJUST;
  }
  uint8_t* dst = ToneAdjustDestination(m, mode, EditBuffer(mode));
  if (!dst) return false;
  std::memmove(dst, src, sizeof(CHUNK_TONEADJUST));
  // Runs after the copy, so assigns and switches come from the source and the values become zero.
  if (clear & 0x7F) reinterpret_cast<CHUNK_TONEADJUST*>(dst)->ValueAllOff();
  // In song mode the whole song goes out first, with the new block already in the edit buffer, and
  // then the timbre dump follows. If the song set fails, the dump is not sent.
  if (mode == eModeMulti && SendCurrentSongSet() < 0) return false;
  return SendEdited();
}

bool CRemoteSynthCommands::ResetToneAdjust(int how) {
  if (!InRange(how, 0, 1)) return false;
  const int mode = m.GetSoundMode();
  auto* block = reinterpret_cast<CHUNK_TONEADJUST*>(ToneAdjustDestination(m, mode, EditBuffer(mode)));
  if (!block) return false;
  // With 0 the assigns and values are cleared while the switch bytes stay; with 1 the whole block
  // is replaced by the initial table.
  if (how == 0) {
    block->AssignAllOff();
    block->ValueAllOff();
  } else {
    std::memcpy(block->b, CHUNK_TONEADJUST::init_toneadjust, sizeof block->b);
  }
  return SendEdited();
}

// ---- Effects ------------------------------------------------------------------------------------------

bool CRemoteSynthCommands::CopyIFX(int kind, int bank, int number, int slots) {
  // The source slot counts from 1, with 0 meaning all five, while the destination counts from 0.
  // So 0x0203 copies the second slot, at 100, to the fourth, at 252.
  const int s = (slots >> 8) & 0xFF, d = slots & 0xFF;
  if (!InRange(kind, 0, 2) || bank < 0 || !InRange(number, 0, 127) || s > 5 || d > 4) return false;
  const uint8_t* src = SoundSource(kind, bank, number, false);
  uint8_t* dst = EditBuffer(m.GetSoundMode());
  if (!src || !dst) return false;
  if (s == 0) std::memmove(dst + kFXOffset[0], src + kFXOffset[0], 5 * SIZE_FXSET);
  else std::memmove(dst + kFXOffset[d], src + kFXOffset[s - 1], SIZE_FXSET);
  return SendEdited(kSendFXTypes | kSendOfflineTolerant);
}

bool CRemoteSynthCommands::SwapIFX(int a, int b) {
  // Equal slots, or one above 4, succeed without a change or a send. Negative slots fail below.
  if (a == b || a > 4 || b > 4) return true;
  uint8_t* dst = EditBuffer(m.GetSoundMode());
  if (!dst || a < 0 || b < 0) return false;
  uint8_t* A = dst + kFXOffset[a];
  uint8_t* B = dst + kFXOffset[b];
  // A wide effect takes the slot after it too: it may not land in the last slot or behind another.
  if ((IsWide(A) && b == 4) || (IsWide(B) && a == 4)) return false;
  // The neighbour test also stops a wide effect from trading places with the slot it covers: with
  // a wide effect in slot 0, swapping 0 and 1 fails because slot 0 stands before slot 1.
  if ((a >= 1 && IsWide(dst + kFXOffset[a - 1])) || (b >= 1 && IsWide(dst + kFXOffset[b - 1]))) return false;
  std::swap_ranges(A, A + SIZE_FXSET, B);
  return SendEdited(kSendOfflineTolerant);
}

// A master or total effect slot is shorter than an insert effect record: a single copy moves what
// both slots hold, never into the next slot or the effect LFOs.
bool CRemoteSynthCommands::CopyMFX(int kind, int bank, int number, int slots) {
  const int s = (slots >> 8) & 0xFF, d = slots & 0xFF;
  if (!InRange(kind, 0, 2) || bank < 0 || !InRange(number, 0, 127) || s > 8 || d > 2) return false;
  const uint8_t* src = SoundSource(kind, bank, number, false);
  uint8_t* dst = EditBuffer(m.GetSoundMode());
  if (!src || !dst) return false;
  if (s == 0) {
    // Moves both master effects and the total effect at once, 616 - 404 = 212 bytes, and ignores
    // d.
    std::memmove(dst + OFS_MFX1, src + OFS_MFX1, OFS_FX_END - OFS_MFX1);
  } else {
    // The source may be any of the eight slots, counted from 1, and the destination is one of the
    // last three. Copying the first insert effect to the first master slot moves 68 of its 76
    // bytes.
    const unsigned from = unsigned(s - 1), to = unsigned(eFX_MFX1 + d);
    // A wide effect needs the following slot as well, so it is accepted only in the first master
    // slot.
    if (IsWide(src + kFXOffset[from]) && d != 0) return false;
    std::memmove(dst + kFXOffset[to], src + kFXOffset[from], std::min(kFXLength[from], kFXLength[to]));
  }
  return SendEdited();
}

bool CRemoteSynthCommands::SwapMFX(int a, int b) {
  if (!InRange(a, 0, 2) || !InRange(b, 0, 2)) return false;
  const int mode = m.GetSoundMode();
  uint8_t* dst = EditBuffer(mode);
  if (!dst) return false;
  uint8_t* A = dst + kFXOffset[eFX_MFX1 + a];
  uint8_t* B = dst + kFXOffset[eFX_MFX1 + b];
  // A wide first master effect covers the second slot, so exchanging the second and third would
  // disturb it even though it is not itself being swapped.
  if (IsWide(dst + OFS_MFX1) && a != 0 && b != 0) return false;
  if (IsWide(A) || IsWide(B)) return false;
  // The exchange runs from the start of each slot up to and including its type byte; bytes behind
  // that stay where they are.
  std::swap_ranges(A, A + OFS_FXSET_TYPE + 1, B);
  if (!SendEdited()) return false;
  if (mode == eModeCombiPlay) {
    SModeChangeInfo info{eModeCombiPlay, eModeCombiPlay};
    // SendEdited refreshes only the play section for combinations, so the edit section is told
    // here.
    m.combiEdit.OnReinitialized(&info);
  }
  return true;
}

// ---- Combinations and timbres -----------------------------------------------------------------------------

bool CRemoteSynthCommands::InitCombi() {
  const uint8_t bank = CurState()[OFS_CUR_COMBIBANK], number = CurState()[OFS_CUR_COMBINUMBER];
  uint8_t* edit = m.image->combiEdit.b;
  std::memcpy(edit, INITCHUNK_COMBI.b, SIZE_COMBI);
  // Writes the bank letter and a three-digit number over bytes 10 to 13 of the initial record:
  // bank 1, number 7 gives B007.
  edit[10] = uint8_t('A' + bank);
  edit[11] = uint8_t('0' + number / 100 % 10);
  edit[12] = uint8_t('0' + number / 10 % 10);
  edit[13] = uint8_t('0' + number % 10);
  if (m.link->SendCurCombiDump(edit, SIZE_COMBI) < 0) return false;
  SModeChangeInfo info{eModeCombiPlay, eModeCombiPlay};
  m.combiPlay.OnReinitialized(&info);
  m.rtc.ResetStat(1);
  const SSoundIndex sound = m.GetCurSound(false);
  // The index is packed with the bank above the low byte, so bank 1, number 7 is passed as 0x0107.
  BankListChanged((long(sound.bank) << 8) | sound.number);
  Sleep(100);
  return true;
}

// Places a program in timbre t of the combination or song, and optionally brings its effects, drum
// track and arpeggiator. Most arguments pack two values: parts has effects low and drum track
// high, timbres has t low and the drum timbre k high, and arp has the choice of B low and the
// enable high.
bool CRemoteSynthCommands::CopyFromProgram(int program, int parts, int timbres, int arp) {
  const int bank = (program >> 8) & 0xFF, number = program & 0xFF;
  const bool withFX = (parts & 0xFF) != 0, withDrum = ((parts >> 8) & 0xFF) != 0;
  const bool withArp = ((arp >> 8) & 0xFF) != 0, intoB = (arp & 0xFF) != 0;
  const int t = timbres & 15, k = (timbres >> 8) & 15;
  const int mode = m.GetMode();
  const bool song = mode == eModeMulti;
  if (mode != eModeCombiPlay && mode != eModeCombiEdit && !song) return false;
  const uint8_t* p = ProgramSource(bank, number);
  if (!p) return false;
  uint8_t* d = song ? m.image->seqEdit.b : m.image->combiEdit.b;
  uint8_t* timbre = Timbre(d, t);
  timbre[0] = uint8_t(number);
  timbre[1] = uint8_t(bank);
  if (withFX) {
    // The eight effect slots as they are laid out; the effect LFOs stay.
    std::memmove(d + OFS_FX_FIRST, p + OFS_FX_FIRST, OFS_FX_END - OFS_FX_FIRST);
    // The low five bits take the program's bus plus one, while the top three bits of the timbre's
    // byte are kept.
    timbre[22] = uint8_t((timbre[22] & 0xE0) | ((p[OFS_PROG_BUS] + 1) & 0x1F));
  }
  if (withDrum) {
    std::memmove(d + OFS_DRUMTRACK, p + OFS_DRUMTRACK, SIZE_DRUMTRACK);
    uint8_t* drum = Timbre(d, k);
    // Bytes 645 and 646 lie inside the twelve-byte drum-track block, so they must be set after the
    // block is copied or the copy would overwrite them. The first takes the low five bits of
    // timbre k's byte 2.
    d[645] = drum[2] & 0x1F;
    if (song) d[646] = 16;
    // The drum timbre is filled from the program's drum block at 812 to 835. If k equals t, these
    // writes replace the number and bank set above.
    drum[0] = p[830];
    drum[1] = p[831];
    drum[22] = p[827];
    std::memmove(drum + 17, p + 822, 4);
    drum[21] = p[826];
  }
  if (withArp) {
    std::memmove(d + OFS_ARP_VALUES, p + OFS_ARP_VALUES, 4);
    std::memmove(d + (intoB ? OFS_ARP_B : OFS_ARP_A), p + OFS_ARP_A, SIZE_ARP);
    // Bits 5 and 6 select the arpeggiator for the timbre, 1 for A and 2 for B, and the other bits
    // survive. Choosing B sets 0x40.
    timbre[28] = uint8_t((timbre[28] & 0x9F) | ((intoB ? 2 : 1) << 5));
  }
  // The drum track and arpeggiator bring the program's tempo with them. A song also keeps a tempo
  // in its control block, so that copy is updated before the song set carries both out.
  if (withDrum || withArp) {
    std::memmove(d + OFS_PROG_TEMPO, p + OFS_PROG_TEMPO, 2);
    if (song) {
      std::memcpy(m.songControl.b + OFS_CTRL_TEMPO, p + OFS_PROG_TEMPO, 2);
      if (SendCurrentSongSet() < 0) return false;
    }
  }
  if (song) {
    // For a song the order is the song set if the tempo changed, then the selection, a pause, and
    // the timbre dump. A failure at one step skips the rest.
    if (m.link->SendSongSelect(uint8_t(CurState()[OFS_CUR_SONGNUMBER] & 127)) < 0) return false;
    Sleep(100);
  }
  return SendEdited();
}

}  // namespace Q52230
