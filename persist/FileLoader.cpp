// Loading streams into the model: read into a working copy, send what the instrument must get, then
// put the copy (or the part the type covers) into the image under the image lock.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "compat/Clock.h"
#include "framework/Trace.h"
#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileInStream.h"
#include "persist/FileLoader.h"
#include "persist/LoadErrors.h"
#include "persist/Persist.h"
#include "persist/SafeSave.h"
#include "remote/IRemoteMIDI.h"
#include "remote/RemoteResult.h"

namespace Q52230 {

namespace {

// Goes with number -1 in the dumps that carry a whole memory, and with a real number for a single
// drum kit.
constexpr eBankID kAllBanks = eBankID(-1);
// These constants index the bytes of curState, which hold the current selection of program,
// combination and song.
constexpr int kCurProgBank = 0, kCurProgNumber = 1;
constexpr int kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr int kCurSong = 17, kSongGroupTrack = 18;
constexpr int kFirstUserPattern = 5;
constexpr unsigned int kSendPauseMs = 100;

// What the status line says when a load reached the instrument only in part.
constexpr char kNothingLoaded[] = "The instrument did not take the file: nothing was loaded.";
constexpr char kPartlySent[] =
    "The instrument did not take the whole file: the editor keeps what it had, the instrument may hold part of "
    "the file. Receive from the instrument to see what it holds.";
// A host's chunk has no dialog to say it: the editor keeps its data and sends it at the next connection,
// which brings the instrument back in line with it.
constexpr char kPartlySentFromHost[] =
    "The instrument did not take the whole of the data saved with the song: the editor keeps what it had and "
    "sends it again at the next connection.";
constexpr char kCurrentNotStored[] =
    "The sound reached the instrument's edit buffer but was not written to its memory: the editor and the "
    "instrument both play it as the current sound, their memories keep the sound they had.";
constexpr char kSongNotCurrent[] =
    "The song reached the instrument's memory but not its song edit buffer (is the instrument in Multi "
    "mode?): both the editor and the instrument hold it in memory, their edit buffers keep the song they had.";

class ImageLock {
 public:
  // Locks for the enclosing scope and unlocks on every way out, including an early return or an
  // exception.
  explicit ImageLock(IFileLoadHost& host) : host(host) { host.LockImage(); }
  ~ImageLock() { host.UnlockImage(); }

 private:
  IFileLoadHost& host;
};

// Play and edit forms of a mode share one sound mode; a value that is none of the known modes
// gives 255.
int SoundModeOf(int mode) {
  if (mode == eModeCombiPlay || mode == eModeCombiEdit) return 0;
  if (mode == eModeProgPlay || mode == eModeProgEdit) return 2;
  return mode == eModeMulti ? 4 : 255;
}

// Link and host sends signal failure by a negative value; zero and positive results count as
// accepted.
bool Failed(int32_t result) { return result < 0; }

// The song to select after loading all songs: the current one when the loaded set uses it, else the
// first song in use, else song 0.
int SongToSelect(const CHUNK_REMOTESYNTH& copy, int current) {
  // A zero first trailer byte marks a song in use. The range test comes first, so a current number
  // outside the song array is never used as an index.
  auto used = [&](int s) { return s >= 0 && s < int(NUM_SONGS) && copy.song[s].trailer[0] == 0; };
  if (used(current)) return current;
  // With current song 12 empty and songs 3 and 7 in use, the result is 3.
  for (int s = 0; s < int(NUM_SONGS); ++s)
    if (used(s)) return s;
  return 0;
}

// A .PCG load changes only the banks its flags name, and the edit buffers, current state and mode that the
// loader settles: the rest of the working copy is the image as it was and is not copied back, so that the
// user does not wait for the whole image to be copied twice.
void PutChanged(CHUNK_REMOTESYNTH& image, const CHUNK_REMOTESYNTH& copy, const CDirtyFlagSet& changed) {
  // The loops below index the flag arrays with the model's bank counts, so the sizes must agree;
  // the build stops if one side is changed alone.
  static_assert(CDirtyFlagSet().programDirty.size() == NUM_PROGBANKS &&
                CDirtyFlagSet().combinationDirty.size() == NUM_COMBIBANKS);
  for (size_t bank = 0; bank < NUM_PROGBANKS; ++bank)
    if (changed.programDirty[bank]) std::memcpy(image.prog[bank], copy.prog[bank], SIZE_PROGBANK);
  for (size_t bank = 0; bank < NUM_COMBIBANKS; ++bank)
    if (changed.combinationDirty[bank]) std::memcpy(image.combi[bank], copy.combi[bank], SIZE_COMBIBANK);
  if (changed.drumKitDirty) std::memcpy(image.drumkit, copy.drumkit, sizeof image.drumkit);
  if (changed.arpPatternDirty) std::memcpy(image.arppattern, copy.arppattern, sizeof image.arppattern);
  if (changed.globalDirty) image.global = copy.global;
  // The edit buffers, state and mode have no flag tested here: they are copied each time, because
  // the loader may have adjusted them in the copy.
  image.progEdit = copy.progEdit;
  image.combiEdit = copy.combiEdit;
  image.seqEdit = copy.seqEdit;
  image.curState = copy.curState;
  image.mode = copy.mode;
}

}  // namespace

bool IFileLoadHost::OpenProgressWindow() { return Link()->UIActivate(); }

// Sends one song slot, whether in use or empty, and returns the link's result. The pause follows a
// failed send too, so a repair sent afterwards is also spaced out.
int32_t CFileLoader::SendSong(int song, const CHUNK_SONG& record) {
  IRemoteMIDI* link = host.Link();
  const void* control = host.SongControl();
  int32_t r;
  if (record.trailer[0] != 0) {
    // An empty song: the one-byte control dump deletes it; one the instrument lacks is already gone.
    r = link->SendSongControlDump(song, control, 1);
    if (r == kRemoteNotExist) r = kRemoteOK;
  } else {
    // A song in use goes out with the host's control block and the fixed MINIMUM_SEQEVENT as its
    // event data, since the record brings none of its own to this call.
    r = link->SendSongSetDump(song, &record, SIZE_SONG, control, SIZE_SEQCTRL, MINIMUM_SEQEVENT,
                              sizeof MINIMUM_SEQEVENT, false);
  }
  link->Pause(kSendPauseMs);
  return r;
}

// Returns how many songs the instrument accepted, counted from song 000. `selected` is only ever
// cleared here, so the caller must set it to true beforehand.
int CFileLoader::SendAllSongs(const CHUNK_REMOTESYNTH& copy, int currentSong, bool& selected) {
  IRemoteMIDI* link = host.Link();
  // Remembered so that the window is closed below only when this call reported opening it.
  const bool opened = host.OpenProgressWindow();
  int sent = 0;
  for (; sent < int(NUM_SONGS); ++sent) {
    // Each song fills its own slice of the bar.
    link->UIConfigure("All SEQ Transmitting...", NUM_SONGS, 1, unsigned(sent));
    char text[16];
    std::snprintf(text, sizeof text, "SEQ %03d", sent);
    link->UIProgress(1, 0, text);
    // On a break `sent` is both the number of the song that failed and the count of those accepted
    // before it: a failure at song 005 means songs 000 to 004 went through.
    if (Failed(SendSong(sent, copy.song[sent]))) break;
  }
  if (opened) link->UIDeactivate();  // also forgets a cancel, so that the repair below can go out
  char sentence[240];
  if (sent < int(NUM_SONGS)) {
    // The song in flight may have arrived in part: it gets back what the editor holds for it.
    const bool repaired = !Failed(SendSong(sent, host.Image()->song[sent]));
    if (sent == 0)
      std::snprintf(sentence, sizeof sentence, "Loading the songs stopped before the first song: nothing was loaded.");
    else
      std::snprintf(sentence, sizeof sentence,
                    "Loading the songs stopped at song %03d: songs 000 to %03d were loaded, the others are as before.",
                    sent, sent - 1);
    std::string text = sentence;
    // The extra sentence appears only when the repair failed as well, as the slot's content on the
    // instrument is then unknown.
    if (!repaired) {
      std::snprintf(sentence, sizeof sentence, " Song %03d may differ on the instrument.", sent);
      text += sentence;
    }
    host.Report(text);
    // The caller copies just this many songs into the image, which keeps it in step with the
    // instrument.
    return sent;
  }
  // Song select, not a program change: in Program mode a program change would change the program.
  const int song = SongToSelect(copy, currentSong);
  link->Pause(kSendPauseMs);
  int32_t r = link->SendSongSelect(uint8_t(song));
  link->Pause(kSendPauseMs);
  // The store request acts on the instrument's song edit buffer, so it goes out only once the song
  // select was accepted.
  if (!Failed(r)) r = link->SendCurSongTimbreStoreReq();
  if (Failed(r)) {
    selected = false;
    std::snprintf(sentence, sizeof sentence,
                  "The songs were loaded, but the instrument did not take song %03d into its song edit buffer "
                  "(is it in Multi mode?).",
                  song);
    host.Report(sentence);
  }
  // The count is full even when the selection failed, because the songs themselves were stored;
  // `selected` carries that failure separately.
  return int(NUM_SONGS);
}

// Last step of the whole-image loads, run after any send succeeded. A null `changed` replaces the
// entire image; otherwise PutChanged copies the flagged banks and the settled state.
void CFileLoader::Commit(CHUNK_REMOTESYNTH& copy, const PERSISTPARAMS& params, bool loadOnly,
                         const CDirtyFlagSet* changed) {
  int mode;
  {
    ImageLock lock(host);
    CHUNK_REMOTESYNTH& image = *host.Image();
    if (changed) PutChanged(image, copy, *changed);
    else image = copy;
    // A load does not leave the editor in an edit mode: a saved edit mode becomes the play mode of
    // the same kind.
    if (image.mode == eModeProgEdit) image.mode = eModeProgPlay;
    if (image.mode == eModeCombiEdit) image.mode = eModeCombiPlay;
    // Read under the lock for the calls below, which run after it is released.
    mode = image.mode;
  }
  host.SetModes(mode, SoundModeOf(mode));
  host.ApplyAll();
  if (mode != eModeMulti) host.RestoreRealtimeState(params.rtc);
  // When nothing was sent, the realtime state is also left pending with the host. Offline in
  // Program mode both calls happen: the state is restored here and kept for later.
  if (!host.Connected() || loadOnly) host.SetPendingRealtimeState(params.rtc);
}

// A whole-image send that stopped part way: the image keeps what it had, the instrument may hold part of
// the file, and the user is told so.
int CFileLoader::PartlySent(bool fromHost) {
  // A user's load gets a message that advises receiving from the instrument; a host's load instead
  // marks a recall as pending, so that the editor's data is sent later.
  if (!fromHost) return Reported(kPartlySent);
  host.SetRecallPending();
  return Reported(kPartlySentFromHost);
}

// Carries out the load that p.type names. The usual order is send, then copy into the image under
// the lock, then notify the host, so a refused send returns before the image changes. Returns 1
// when all of it was applied and 0 otherwise; the cases that stop half way explain what they keep.
int CFileLoader::Apply(CHUNK_REMOTESYNTH& copy, PERSISTPARAMS& p, const CDirtyFlagSet& changes, bool loadOnly,
                       bool fromHost) {
  const bool send = host.Connected() && !loadOnly;
  IRemoteMIDI* link = host.Link();
  CHUNK_REMOTESYNTH& image = *host.Image();
  // Points into the live image, not the copy: a load of a single program or combination lands in
  // the slot the editor has selected now, whatever selection the file carried.
  uint8_t* cur = image.curState.b;
  // Reads from the image, so it must run after the new banks are copied in, and inside the same
  // lock.
  auto reloadProgramEdit = [&] { host.LoadProgram(&image.progEdit, image, cur[kCurProgBank], cur[kCurProgNumber] & 0x7F); };
  // The masks keep the indexes within banks 0 to 3 and numbers 0 to 127: a number byte of 0x85
  // selects 5.
  auto currentCombi = [&]() -> CHUNK_COMBI& { return image.combi[cur[kCurCombiBank] & 3][cur[kCurCombiNumber] & 0x7F]; };

  switch (p.type) {
    case FTYPE_ALL:
    case FTYPE_PCG_EXPORT:
    case FTYPE_PCG_R17: {
      // A mode byte above the last known mode is replaced before anything is sent or committed.
      if (copy.mode > eModeMulti) copy.mode = eModeCombiPlay;
      uint8_t* c = copy.curState.b;
      // Must come before the LoadProgram call below, which uses this bank to fill the program edit
      // buffer.
      if (!host.IsEnableProgramBank(c[kCurProgBank])) c[kCurProgBank] = 0;
      if (p.type != FTYPE_ALL) {
        // A .PCG file has no edit buffers: they take the copy's current sounds.
        host.LoadProgram(&copy.progEdit, copy, c[kCurProgBank], c[kCurProgNumber] & 0x7F);
        copy.combiEdit = copy.combi[c[kCurCombiBank] & 3][c[kCurCombiNumber] & 0x7F];
      }
      if (send && Failed(host.SendAllByDirtyFlags(&copy, changes))) return PartlySent(fromHost);
      // A complete file replaces the whole image; the .PCG types pass their flags so that only the
      // banks they brought are copied.
      Commit(copy, p, loadOnly, p.type == FTYPE_ALL ? nullptr : &changes);
      return 1;
    }
    case FTYPE_SELECTEDBANKS:
    case FTYPE_VSTBANK: {
      if (copy.mode > eModeMulti) copy.mode = eModeCombiPlay;
      uint8_t* c = copy.curState.b;
      // `send` is not enough here: nothing goes out while the host is still initializing, even on
      // a live connection.
      if (host.Connected() && !host.Initializing()) {
        if (!host.IsEnableProgramBank(c[kCurProgBank])) c[kCurProgBank] = 0;
        if (!loadOnly && Failed(host.SendAllBySetup(&copy))) return PartlySent(fromHost);
      } else if (c[kCurProgBank] > eBankGD) {
        c[kCurProgBank] = 0;
      }
      Commit(copy, p, loadOnly);
      return 1;
    }
    case FTYPE_ALLPROGRAMS:
      // Several banks travel in one call, so a failure is reported as a partial send; the
      // single-bank cases below report that nothing was loaded.
      if (send && Failed(link->SendProgDump(kAllBanks, -1, copy.prog, sizeof copy.prog, true))) return Reported(kPartlySent);
      {
        ImageLock lock(host);
        std::memcpy(image.prog, copy.prog, sizeof image.prog);
        reloadProgramEdit();
      }
      // Packed as mode << 16 | bank << 8 | number: mode 2 with 0xFF for both bank and number, as
      // no single bank or slot is meant.
      host.PostBankList(0x2FFFF);
      host.PostCurSound();
      return 1;
    case FTYPE_ALLCOMBIS:
      if (send && Failed(link->SendCombiDump(kAllBanks, -1, copy.combi, sizeof copy.combi, true))) return Reported(kPartlySent);
      {
        ImageLock lock(host);
        std::memcpy(image.combi, copy.combi, sizeof image.combi);
        // The edit buffer follows the bank memory just replaced, so the current combination is the
        // loaded one.
        image.combiEdit = currentCombi();
      }
      host.PostBankList(0x0FFFF);
      host.PostCurSound();
      return 1;
    case FTYPE_ALLMULTIS: {
      // A load that sends nothing counts as complete: these starting values lead straight to
      // copying all songs.
      int loaded = int(NUM_SONGS);
      bool selected = true;
      if (send) {
        loaded = SendAllSongs(copy, cur[kCurSong], selected);
        // No song was accepted: SendAllSongs has already reported it, and the image is left
        // untouched.
        if (loaded == 0) return 0;
      }
      const bool whole = loaded == int(NUM_SONGS);
      int track = -1;
      {
        ImageLock lock(host);
        // Copies the accepted songs from the front of the array: with loaded at 5, songs 0 to 4
        // are replaced and the rest keep their data.
        std::memcpy(image.song, copy.song, size_t(loaded) * SIZE_SONG);
        // A load that stopped part way selected no song on the instrument: both edit buffers stay.
        if (whole) {
          const CHUNK_SONG& current = image.song[cur[kCurSong] & 0x7F];
          image.seqEdit = current.timbre;
          // The low four bits of the second trailer byte hold the track, 0 to 15; it is kept for
          // the host call made after the lock is released.
          track = current.trailer[1] & 0x0F;
        }
      }
      if (whole) host.SetMultiTrack(track);
      host.MultiReloaded();
      host.PostBankList(0x4FFFF);
      host.PostCurSound();
      // A stopped load or a refused selection gives 0 although songs may have been copied, so
      // LoadStream does not pass its flags on.
      return whole && selected ? 1 : 0;
    }
    case FTYPE_PROGBANK:
      if (send && Failed(link->SendProgDump(eBankID(p.index), -1, copy.prog[p.index], SIZE_PROGBANK, true))) return Reported(kNothingLoaded);
      {
        ImageLock lock(host);
        std::memcpy(image.prog[p.index], copy.prog[p.index], SIZE_PROGBANK);
        // The program edit buffer changes only when the loaded bank is the one being played;
        // otherwise the current sound stays.
        if (p.index == cur[kCurProgBank]) reloadProgramEdit();
      }
      // For bank 3 this gives 0x203FF: mode 2, bank 3, and 0xFF in place of a program number.
      host.PostBankList(long(0x20000 + (p.index << 8) + 0xFF));
      host.PostCurSound();
      return 1;
    case FTYPE_COMBIBANK:
      if (send && Failed(link->SendCombiDump(eBankID(p.index), -1, copy.combi[p.index], SIZE_COMBIBANK, true))) return Reported(kNothingLoaded);
      {
        ImageLock lock(host);
        std::memcpy(image.combi[p.index], copy.combi[p.index], SIZE_COMBIBANK);
        // As with programs, loading a bank other than the current one leaves the edit buffer
        // alone.
        if (p.index == cur[kCurCombiBank]) image.combiEdit = currentCombi();
      }
      host.PostBankList(long((p.index << 8) + 0xFF));
      host.PostCurSound();
      return 1;
    case FTYPE_PROGRAM:
    case FTYPE_VSTPROGRAM: {
      const int bank = cur[kCurProgBank], number = cur[kCurProgNumber] & 0x7F;
      // A preset bank cannot be written: the program goes to the edit buffer only.
      const bool stored = bank < int(NUM_PROGBANKS);
      if (send) {
        // The edit buffer first: the write request that follows the slot's dump writes the edit buffer.
        if (Failed(link->SendCurProgDump(copy.progEdit.b, SIZE_PROG))) return Reported(kNothingLoaded);
        // By now the instrument's edit buffer holds the new program. If its memory refuses it, the
        // image takes the program into progEdit only and keeps the old slot, so both sides still
        // match.
        if (stored && Failed(link->SendProgDump(eBankID(bank), number, copy.progEdit.b, SIZE_PROG, !fromHost))) {
          {
            ImageLock lock(host);
            image.progEdit = copy.progEdit;
          }
          host.ProgramReloaded();
          host.PostCurSound();
          return Reported(kCurrentNotStored);
        }
      }
      {
        ImageLock lock(host);
        // Slot and edit buffer change under one lock, so a reader holding the lock sees them
        // agree.
        if (stored) image.prog[bank][number] = copy.progEdit;
        image.progEdit = copy.progEdit;
      }
      host.ProgramReloaded();
      host.PostBankList(long(eModeProgPlay << 16 | bank << 8 | number));
      host.PostCurSound();
      return 1;
    }
    case FTYPE_COMBI:
    case FTYPE_VSTCOMBI: {
      // The mask limits the bank to 0 to 3, so the slot always lies in the combination array and
      // no edit-buffer-only case is needed as for programs.
      const int bank = cur[kCurCombiBank] & 3, number = cur[kCurCombiNumber] & 0x7F;
      if (send) {
        if (Failed(link->SendCurCombiDump(copy.combiEdit.b, SIZE_COMBI))) return Reported(kNothingLoaded);
        // Same arrangement as for a program: after a refused write the image follows the
        // instrument's edit buffer while its stored combination stays.
        if (Failed(link->SendCombiDump(eBankID(bank), number, copy.combiEdit.b, SIZE_COMBI, !fromHost))) {
          {
            ImageLock lock(host);
            image.combiEdit = copy.combiEdit;
          }
          host.CombinationReloaded();
          host.PostCurSound();
          return Reported(kCurrentNotStored);
        }
      }
      {
        ImageLock lock(host);
        image.combi[bank][number] = copy.combiEdit;
        image.combiEdit = copy.combiEdit;
      }
      host.CombinationReloaded();
      host.PostBankList(long(eModeCombiPlay << 16 | bank << 8 | number));
      host.PostCurSound();
      return 1;
    }
    case FTYPE_MULTI:
    case FTYPE_VSTMULTI: {
      const int song = cur[kCurSong] & 0x7F;
      // The song number comes from the editor's current state, but the track comes from the loaded
      // copy.
      const int track = copy.curState.b[kSongGroupTrack] & 0x0F;
      const CHUNK_SONG before = image.song[song];
      // The record starts as the song already in the slot, so only its timbres and track byte
      // change; the remaining trailer bytes, including the one that marks it in use, are kept.
      CHUNK_SONG record = before;
      record.timbre = copy.seqEdit;
      record.trailer[1] = uint8_t(track);
      {
        ImageLock lock(host);
        image.song[song] = record;
      }
      if (send) {
        if (Failed(link->SendSongSetDump(song, &record, SIZE_SONG, host.SongControl(), SIZE_SEQCTRL,
                                         MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false))) {
          ImageLock lock(host);
          image.song[song] = before;
          return Reported(kNothingLoaded);
        }
        link->Pause(kSendPauseMs);
        // The store request stores the instrument's song edit buffer: it must hold the loaded song first.
        int32_t r = link->SendCurSongTimbreDump(copy.seqEdit.b, SIZE_SEQTIMBRE);
        // Skipped when the timbre dump failed, since the request would otherwise store whatever
        // song the edit buffer still holds.
        if (!Failed(r)) r = link->SendCurSongTimbreStoreReq();
        if (Failed(r)) {
          host.Report(kSongNotCurrent);
          return 0;  // the song record is in both memories; the edit buffers keep what they had
        }
      }
      {
        ImageLock lock(host);
        // Changed only after the instrument has taken the same timbres, so a refusal above leaves
        // the editor's buffer as it was.
        image.seqEdit = copy.seqEdit;
      }
      host.SetMultiTrack(track);
      host.MultiReloaded();
      host.PostCurSound();
      return 1;
    }
    case FTYPE_ALLDRUMKITS:
      if (send && Failed(link->SendDrumkitDump(kAllBanks, -1, copy.drumkit, sizeof copy.drumkit, true))) return Reported(kPartlySent);
      {
        ImageLock lock(host);
        std::memcpy(image.drumkit, copy.drumkit, sizeof image.drumkit);
      }
      host.DrumKitsReloaded();
      return 1;
    case FTYPE_ALLARPPATTERNS:
      if (send && Failed(link->SendArpPatternDump(-1, copy.arppattern, sizeof copy.arppattern, true))) return Reported(kPartlySent);
      {
        ImageLock lock(host);
        std::memcpy(image.arppattern, copy.arppattern, sizeof image.arppattern);
      }
      host.ArpPatternsReloaded();
      return 1;
    case FTYPE_DRUMKIT:
      // One kit is addressed by its number alone, with the all-banks value in place of a bank.
      if (send && Failed(link->SendDrumkitDump(kAllBanks, int(p.index), copy.drumkit[p.index].b, SIZE_DRUMKIT, true))) return Reported(kNothingLoaded);
      {
        ImageLock lock(host);
        image.drumkit[p.index] = copy.drumkit[p.index];
      }
      host.DrumKitsReloaded();
      return 1;
    case FTYPE_ARPPATTERN: {
      // The array begins at the first user pattern: index 5 is element 0 and index 7 is element 2.
      // The send uses the same shifted number.
      const uint32_t pattern = p.index - kFirstUserPattern;
      if (send && Failed(link->SendArpPatternDump(int(pattern), copy.arppattern[pattern].b, SIZE_ARPPATTERN, true))) return Reported(kNothingLoaded);
      {
        ImageLock lock(host);
        image.arppattern[pattern] = copy.arppattern[pattern];
      }
      host.ArpPatternsReloaded();
      return 1;
    }
    // A type that has no case here returns 0 without a message, a send or a change to the image.
    default:
      return 0;
  }
}

CFileLoader::~CFileLoader() = default;

// Fills a working copy from the stream and hands it to Apply, which decides what to send and what
// to keep. An exception from the reader passes through before the image or `dirty` is touched.
int CFileLoader::LoadStream(std::istream& in, unsigned int index, bool loadOnly, bool fromHost, CDirtyFlagSet& dirty) {
  TRACE("LoadStream() : m_connected = %d, index = %d, bLoadOnly = %d\n", int(host.Connected()), int(index), int(loadOnly));
  const std::streampos start = in.tellg();
  // The end is measured by seeking there and back, so the stream must be seekable; reading then
  // starts where the caller left it.
  in.seekg(0, std::ios::end);
  const std::streampos end = in.tellg();
  in.seekg(start);
  // Fewer than 5 bytes counts as an empty stream: success, with nothing read, sent or changed.
  if (end < 5) return 1;

  std::unique_ptr<CHUNK_REMOTESYNTH> copy;
  // The exchange returns the old value, so of two overlapping loads only the first gets `kept` and
  // may touch the shared workingCopy; the second allocates its own.
  const bool kept = !workingCopyInUse.exchange(true);
  if (kept) copy = std::move(workingCopy);
  // Given back however the load ends: a reader may throw.
  struct GiveBack {
    CFileLoader& loader;
    std::unique_ptr<CHUNK_REMOTESYNTH>& copy;
    const bool kept;
    // Runs before `copy` is destroyed, as giveBack is declared after it. The pointer goes back
    // before the flag is cleared: the other order would let a new load take workingCopy while it
    // is still being written.
    ~GiveBack() {
      if (!kept) return;
      loader.workingCopy = std::move(copy);
      loader.workingCopyInUse = false;
    }
  } giveBack{*this, copy, kept};
  {
    ImageLock lock(host);
    // Starts from the current image, so whatever the file does not cover keeps its present value
    // when the whole copy is committed.
    if (copy) *copy = *host.Image();
    else copy = std::make_unique<CHUNK_REMOTESYNTH>(*host.Image());
  }
  PERSISTPARAMS params{};
  params.index = index;
  params.image = copy.get();
  // Filled before the read, so params.rtc starts from the state in use now.
  host.SaveRealtimeState(params.rtc);
  CDirtyFlagSet changes;
  PersistLoadStream(in, &params, changes);
  if (fromHost && changes.isDirty()) TRACE("LoadStream ****Dirty****\n");
  const int result = Apply(*copy, params, changes, loadOnly, fromHost);
  // Flags are merged with those the caller already has, and only after a full success.
  if (result == 1) {
    dirty.programDirty |= changes.programDirty;
    dirty.combinationDirty |= changes.combinationDirty;
    dirty.sequenceDirty |= changes.sequenceDirty;
    dirty.drumKitDirty |= changes.drumKitDirty;
    dirty.globalDirty |= changes.globalDirty;
    dirty.arpPatternDirty |= changes.arpPatternDirty;
    dirty.currentDirty |= changes.currentDirty;
  }
  return result;
}

bool CFileLoader::LoadStreamFromHost(std::istream& in, bool isProgramChunk, bool onlyWhenChanged) {
  CDirtyFlagSet dirty;
  try {
    if (LoadStream(in, 0, false, true, dirty) != 1) return false;
  } catch (const std::exception& e) {
    TRACE("LoadStreamFromHost: %s\n", e.what());
    return false;
  }
  // A program chunk never asks for a recall here, even when the instrument is offline.
  if (isProgramChunk) return true;
  // With a ready connection the data already went out during the load, so no later recall is
  // needed.
  if (host.Connected() && !host.Initializing()) return true;
  // The caller can ask to skip the recall when the chunk raised no dirty flag, that is, when there
  // is nothing new to send.
  if (onlyWhenChanged && !dirty.isDirty()) return true;
  host.SetRecallPending();
  return true;
}

// Writes straight from the live image without a working copy, which is why the lock stays held
// while the stream is produced.
int CFileLoader::SaveStream(std::ostream& out, FTYPE type, unsigned int index) {
  PERSISTPARAMS params{};
  params.type = type;
  params.index = index;
  params.image = host.Image();
  host.BuildFilter(params.filter);
  host.SaveRealtimeState(params.rtc);
  // The stream records an edit mode as such; the image keeps its own mode byte.
  ImageLock lock(host);
  const uint8_t mode = params.image->mode;
  params.image->mode = uint8_t(host.VirtualMode());
  const int result = PersistSaveStream(out, &params);
  params.image->mode = mode;
  return result;
}

int CFileLoader::LoadFile(const char* path, unsigned int index) {
  // The path and size are examined before the stream is opened, so that the user gets a specific
  // sentence; an empty text means no problem was found.
  std::string problem = OpenFailureText(path);
  if (problem.empty()) problem = SizeFailureText(path);
  if (!problem.empty()) throw fileioerror(problem);
  CFileInStream in(path);
  if (!in) throw fileioerror("The file \u201C" + std::string(path) + "\u201D could not be opened: " + std::strerror(errno) + ".");
  CDirtyFlagSet dirty;
  try {
    return LoadStream(in, index, false, false, dirty);
  } catch (const std::exception& e) {
    // Any reader exception becomes one fileioerror: a sentence for the user, built from the path,
    // the stream and the cause, plus the original text as detail.
    throw fileioerror(ReadFailureText(path, in, e), e.what());
  }
}

int CFileLoader::SaveFile(const char* path, FTYPE type, unsigned int index) {
  // The data is built in memory first, so a type that cannot be saved fails before the target file
  // is touched.
  std::ostringstream out(std::ios::binary);
  if (!SaveStream(out, type, index)) return Reported("The data could not be put into a file of that type.");
  std::string why;
  if (!SaveFileWhole(path ? path : "", out.str(), why)) return Reported(why.c_str());
  return 1;
}

// Loads with loadOnly set, so Apply sends nothing. A null path or a file that does not open
// returns false before the model changes.
bool CFileLoader::AutoLoadData(const char* path) {
  CFileInStream in(path);
  if (!in) return false;
  CDirtyFlagSet dirty;
  int result = 0;
  try {
    result = LoadStream(in, 0, true, false, dirty);
  } catch (const std::exception& e) {
    TRACE("AutoLoadData: %s\n", e.what());
    return false;
  }
  // A file under 5 bytes also gives 1, so it too leads to the reset below.
  if (result != 1) return false;
  int track;
  {
    ImageLock lock(host);
    CHUNK_REMOTESYNTH& image = *host.Image();
    // Replaces the selection the file brought: everything is zeroed, and the edit buffers are then
    // refilled from the first program, combination and song to agree with it.
    image.curState = CHUNK_CURSTATE{};
    image.mode = eModeProgPlay;
    image.progEdit = image.prog[0][0];
    image.combiEdit = image.combi[0][0];
    image.seqEdit = image.song[0].timbre;
    track = image.song[0].trailer[1] & 0x0F;
  }
  host.SetMultiTrack(track);
  // The 2 is what SoundModeOf gives for Program Play.
  host.SetModes(eModeProgPlay, 2);
  // The load may already have applied its own selection; this second call makes the sections show
  // the reset one.
  host.ApplyAll();
  return true;
}

}  // namespace Q52230
