// What the instrument sends, as the link hands it over on the MIDI receive thread: dumps land in the
// image only after their size and every index were checked (a refused dump changes nothing), changes
// go to the section of their mode, and every sink hears of it on the main thread.
#include <algorithm>
#include <cstring>

#include "framework/Trace.h"
#include "model/TableData.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

// Each handler here follows the same path: test whether the message may act now, check indexes and
// size, write the image, reinitialise the sections that show the changed part, then post an event.
// Handlers that touch the image or a section hold imageLock while they do. Dumps of the sound
// being edited pass CurrentDumpsIgnored, while dumps of stored records ask only
// Restore().DumpsHeldOff(). Program and mode changes differ during an audition: they post a
// request to abort it and leave the image alone. A song that may not be selected yet is kept in
// pendingSong until its control dump arrives.
constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr unsigned kCurSongBank = 16, kCurSongNumber = 17;
constexpr unsigned kSwitchEntries = 32, kToneAdjustEntries = 8;
// A song control dump: byte 1 bits 0-3 the song's current track, bytes 4-5 its tempo.
constexpr unsigned kCtrlTrack = 1, kCtrlTempo = 4, kCtrlMinimum = 6;

bool InRange(int value, int first, int last) { return value >= first && value <= last; }

}  // namespace

// Returns the failure code itself, so a handler can log and leave in one statement; it has to run
// before the handler's memcpy.
int CRemoteSynthImpl::RefuseSize(const char* what, unsigned expected, unsigned size) {
  TRACE("RemoteSynth: %s size incorrect, expected=%u actual=%u\n", what, expected, size);
  return kRemoteFailed;
}

// Holding any one of the three conditions is enough. Handlers answer kRemoteOK when this is true,
// and they ask before checking the size, so an ignored dump is not reported as a failure even when
// it is short.
bool CRemoteSynthImpl::CurrentDumpsIgnored() const { return GetAuditionState() || dumpGuard > 0 || Restore().DumpsHeldOff(); }

// A nesting counter, not a flag: two calls with true need two with false before dumps and program
// changes are taken again, so every caller must pair its calls.
void CRemoteSynthImpl::SetDumpProgramChangeProtect(bool on) {
  const int count = on ? ++dumpGuard : --dumpGuard;
  TRACE("SetDumpProgramProgramChangeProtect(%s) %d\n", on ? "true" : "false", count);
}

// ---- Short messages and selections ---------------------------------------------------------------------

int CRemoteSynthImpl::OnRcvShortMsg(IRemoteMIDI*, long long time, const void* data, unsigned int size,
                                    eChgSource source) {
  if (!connected) return kRemoteFailed;
  if (dumpGuard > 0) return kRemoteOK;
  if (!data || size == 0 || size > 3) return kRemoteFailed;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Masking off the low four bits accepts a control change on any channel, 0xB3 as well as 0xB0.
  // Only this part needs imageLock; the sinks below are called after it is released.
  if ((bytes[0] & 0xF0) == 0xB0 && size == 3) {
    CLumAutoLock imageGuard(imageLock);
    rtc.OnRcvMIDICC(bytes[0], bytes[1], bytes[2], source);
  }
  // The member is read once into a local, so the pointer that is tested is the one that is called.
  if (IRTMIDISink* sink = rtMIDISink) sink->OnRTMIDIIn(time, data, size);
  FireOnRemoteSynthMIDIIn(data, size);
  return kRemoteOK;
}

// There is no range check here: the caller must pass a valid song index. Whatever the edit buffer
// held is overwritten, but the song's trailer, which holds its track, is not copied.
void CRemoteSynthImpl::LoadSongIntoEdit(int song) {
  std::memcpy(image->seqEdit.b, image->song[song].timbre.b, SIZE_SEQTIMBRE);
}

// Runs in three stages: divert to an abort during an audition, change the image under the lock
// through TakeProgramChange, then tell the link and the sinks. A refused change returns before
// anything is posted.
int CRemoteSynthImpl::OnRcvProgramChange(IRemoteMIDI*, eBankID bank, unsigned int number) {
  if (GetAuditionState()) {
    // Bit 16 marks a request that carries a sound, with the bank in bits 8-15 and the number in
    // bits 0-7: bank 1, number 5 gives 0x10105. OnRcvModeChange posts the same event without that
    // bit.
    Post(RSEVENT_ABORTAUDITION, 0x10000L | (long(bank & 0xFF) << 8) | long(number & 0xFF));
    return kRemoteOK;
  }
  if (dumpGuard > 0) return kRemoteOK;
  {
    CLumAutoLock imageGuard(imageLock);
    const int result = TakeProgramChange(bank, number);
    if (result != kRemoteOK) return result;
  }
  if (soundMode == eModeMulti) link->OnReinitialized();
  Post(RSEVENT_CURSOUND, (long(bank & 0xFF) << 8) | long(number & 0xFF));
  return kRemoteOK;
}

// The image's part of a program change: the current sound, its edit buffer and the sections over it.
int CRemoteSynthImpl::TakeProgramChange(eBankID bank, unsigned int number) {
  // The caller must hold imageLock. Each case checks its arguments before the first write, so a
  // refusal leaves the current sound as it was.
  uint8_t* state = CurState();
  switch (soundMode) {
    case eModeProgPlay: {
      if (number > 127 || !IsEnableProgramChangeBank(eModeProgPlay, bank)) return kRemoteFailed;
      state[kCurProgBank] = uint8_t(bank);
      state[kCurProgNumber] = uint8_t(number);
      progStorages.Select(unsigned(bank), number);  // the macro knobs compute from the program as stored
      // The edit buffer has to be filled before the sections are reinitialised below, since they
      // are views of it.
      LoadProgramFromStorage(&image->progEdit, GetProgramFromStorage(bank, int(number)));
      progPlay.InitSolo();
      progPlay.OnReinitialized(nullptr);
      progEdit.OnReinitialized(nullptr);
      progPlay.InitToneAdjust();
      break;
    }
    case eModeMulti: {
      if (number > 127) return kRemoteFailed;
      // The song cannot be selected yet, so its number is remembered and the change refused.
      // OnRcvSongCtrlDump repeats the change when that song's control dump lands.
      if (!IsEnableProgramChangeProgram(eModeMulti, int(number))) {
        pendingSong = int(number);
        return kRemoteFailed;
      }
      state[kCurSongBank] = 0;
      const int current = state[kCurSongNumber] & 127;
      // Selecting the song that is already current skips this block, so its edit buffer is not
      // reloaded. On a real change the current track goes into the old song's trailer first,
      // because SetCurTrack below replaces it.
      if (int(number) != current) {
        image->song[current].trailer[1] = uint8_t(multi.GetCurTrack() & 15);
        state[kCurSongNumber] = uint8_t(number);
        LoadSongIntoEdit(int(number));
      }
      multi.SetCurTrack(image->song[number].trailer[1] & 15);
      multi.OnReinitialized(nullptr);
      break;
    }
    case eModeCombiPlay: {
      if (!InRange(bank, 0, int(NUM_COMBIBANKS) - 1) || number > 127) return kRemoteFailed;
      state[kCurCombiBank] = uint8_t(bank);
      state[kCurCombiNumber] = uint8_t(number);
      image->combiEdit = image->combi[bank][number];
      combiPlay.InitSolo();
      combiPlay.OnReinitialized(nullptr);
      combiEdit.OnReinitialized(nullptr);
      break;
    }
    default:
      break;
  }
  // Reached only when the change was accepted, since the refusals above return early.
  rtc.ResetStat(1);
  arpPatterns.APATUpdateSel();
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvModeChange(IRemoteMIDI*, eMode mode) {
  if (GetAuditionState()) {
    Post(RSEVENT_ABORTAUDITION, long(mode & 0xFF));
    return kRemoteOK;
  }
  // A mode outside the handled set is ignored and still answered with kRemoteOK, so it does not
  // count as a failure.
  if (!InRange(mode, eModeCombiPlay, eModeMulti) && mode != eModeGlobal) return kRemoteOK;
  {
    CLumAutoLock imageGuard(imageLock);
    TakeModeChange(mode);
  }
  Post(RSEVENT_MODE, long(mode));
  link->OnModeChanged();
  return kRemoteOK;
}

void CRemoteSynthImpl::TakeModeChange(eMode mode) {
  // The old mode must be read before SetModeByte replaces it, because the sections receive both in
  // info.
  const uint8_t old = uint8_t(GetMode());
  SetModeByte(uint8_t(mode));
  SModeChangeInfo info{old, uint8_t(mode)};
  // Global is a page over a sound mode, so virtualMode and soundMode keep their last values there.
  // The edit modes fold into their play modes: eModeCombiEdit leaves soundMode at eModeCombiPlay,
  // and TakeProgramChange switches on that.
  if (mode != eModeGlobal) {
    virtualMode = uint8_t(mode);
    soundMode = uint8_t(mode == eModeCombiEdit ? eModeCombiPlay : mode == eModeProgEdit ? eModeProgPlay : mode);
  }
  switch (mode) {
    case eModeCombiPlay: combiPlay.OnReinitialized(&info); break;
    case eModeCombiEdit: combiEdit.OnReinitialized(&info); break;
    case eModeProgPlay: progPlay.OnReinitialized(&info); break;
    case eModeProgEdit: progEdit.OnReinitialized(&info); break;
    case eModeMulti: multi.OnReinitialized(&info); break;
    default:
      global.OnReinitialized(&info);
      drumKits.FireOnSectionReinitialized();
      break;
  }
  arpPatterns.APATUpdateSel();
  // Writes parameter 22 back with its own value, so only the notification matters.
  arpPatterns.PutParamIEx(22, arpPatterns.GetParamI(22), PUTFLAG_NOTIFY, eChgEdit);
}

// ---- Parameter changes -------------------------------------------------------------------------------

int CRemoteSynthImpl::OnRcvParamChange(IRemoteMIDI*, unsigned char mode, int pid, int value) {
  CLumAutoLock imageGuard(imageLock);
  switch (mode) {
    case eModeCombiPlay: combiPlay.OnRcvMIDIParam(pid, value, eChgReceived); break;
    case eModeCombiEdit: combiEdit.OnRcvMIDIParam(pid, value, eChgReceived); break;
    case eModeProgPlay: progPlay.OnRcvMIDIParam(pid, value, eChgReceived); break;
    case eModeProgEdit: progEdit.OnRcvMIDIParam(pid, value, eChgReceived); break;
    case eModeMulti: multi.OnRcvMIDIParam(pid, value, eChgReceived); break;
    case eModeGlobal:
      global.OnRcvMIDIParam(pid, value, eChgReceived);
      if (pid == 0x7300) arpPatterns.APATUpdateSel();
      break;
    default: break;
  }
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvDrumkitParamChange(IRemoteMIDI*, unsigned int kit, unsigned int key, int parameter,
                                              int value) {
  if (kit >= NUM_DRUMKITS || key > 127) return kRemoteFailed;
  CLumAutoLock imageGuard(imageLock);
  // The key goes into the bits above the low byte of the parameter id: key 60, parameter 5 gives
  // 60 * 256 + 5 = 15365.
  drumKits.OnRcvMIDIGlobalArrayParam(int(key << 8) + parameter, kit, value, eChgReceived);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvArpPatternParamChange(IRemoteMIDI*, unsigned int pattern, int parameter,
                                                 unsigned int step, int value, int) {
  if (pattern >= NUM_ARPPATTERNS || step > 255) return kRemoteFailed;
  int pid = parameter;
  // Parameters 5 to 21 exist once per step, so the step goes above the low byte: step 3, parameter
  // 7 gives 775. For other parameters the step is ignored and the id passes through unchanged.
  if (parameter == 5) pid = int(step << 8) | 5;
  else if (InRange(parameter, 6, 21)) pid = int(step << 8) + parameter;
  CLumAutoLock imageGuard(imageLock);
  // The section counts the presets first, while the instrument's pattern number starts after them,
  // hence the offset.
  arpPatterns.OnRcvMIDIGlobalArrayParam(pid, pattern + NUM_PRESET_ARPPATTERNS, value, eChgReceived);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvTimbreSound(IRemoteMIDI*, int mode, int track, int bank, int number) {
  if (mode != eModeMulti) return kRemoteOK;
  if (!InRange(track, 0, 15) || !InRange(number, 0, 127)) return kRemoteFailed;
  CLumAutoLock imageGuard(imageLock);
  // A negative bank means that the message carries only a number, which selects the other
  // PutTrackSound overload.
  if (bank < 0) {
    multi.PutTrackSound(track, number);
  } else {
    SSoundIndex sound{uint8_t(bank), uint8_t(number)};
    multi.PutTrackSound(track, sound);
  }
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvMasterVolumeChange(IRemoteMIDI*, unsigned int volume) {
  masterVolume = std::min(volume, kMaxMasterVolume);
  Post(RSEVENT_MASTERVOLUME, long(masterVolume.load()));
  CLumAutoLock imageGuard(imageLock);
  rtc.OnRcvMasterVolume(volume);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvPlayStopContinue(IRemoteMIDI*, int, bool running, bool previouslyRunning) {
  // Repeated reports of the same state post nothing; sinks hear only of a start or a stop.
  if (running != previouslyRunning) Post(RSEVENT_SEQSTATE, running);
  return kRemoteOK;
}

// ---- Dumps -------------------------------------------------------------------------------------------

void CRemoteSynthImpl::SaveToneAdjustParams(uint8_t* saved) const {
  std::memcpy(saved, image->progEdit.b + OFS_PROG_TONEADJUST, kSavedToneAdjustSize);
}

// The tone-adjust block: 8 knob entries of 4 bytes (assign, spare, 16-bit value), then 8 switch
// entries of 4 bytes (assign, switch, 16-bit value). An entry still assigned to the same parameter
// keeps the editor's value.
void CRemoteSynthImpl::RestoreToneAdjustParamsForProgDump(const uint8_t* saved, bool restore, bool send) {
  // Points into the edit buffer, so the restored values land there directly. For i = 2 the knob
  // entry starts at byte 8 with its value at 10-11, and the switch entry starts at 32 + 8 = 40
  // with its switch at 41.
  uint8_t* now = image->progEdit.b + OFS_PROG_TONEADJUST;
  for (unsigned i = 0; i < kToneAdjustEntries && restore; ++i) {
    const unsigned knob = 4 * i, sw = kSwitchEntries + 4 * i;
    // The assignments are compared because a value means something only for its own parameter;
    // after a new assignment the dump's value stands. For a switch entry only the switch byte is
    // kept, not its 16-bit value.
    if (now[knob] == saved[knob]) std::memcpy(now + knob + 2, saved + knob + 2, 2);
    if (now[sw] == saved[sw]) now[sw + 1] = saved[sw + 1];
  }
  // Independent of restore: it sends what the buffer holds now, whether or not editor values were
  // put back. Ids step by 3 from 257 for the switches and by 2 from 281 for the knobs.
  for (unsigned i = 0; i < kToneAdjustEntries && send; ++i) {
    progPlay.PutParamIEx(257 + 3 * int(i), now[kSwitchEntries + 4 * i + 1] != 0, PUTFLAG_SEND, eChgEdit);
    progPlay.PutParamIEx(281 + 2 * int(i), progPlay.GetParamI(281 + 2 * int(i)), PUTFLAG_SEND, eChgEdit);
  }
}

int CRemoteSynthImpl::OnRcvCurProgDump(IRemoteMIDI*, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (CurrentDumpsIgnored()) return kRemoteOK;
  if (size < SIZE_PROG) return RefuseSize("PROG", SIZE_PROG, size);
  uint8_t saved[kSavedToneAdjustSize];
  // The order matters: save the editor's tone-adjust block, copy the whole program over it, merge
  // the block back, and only then let the sections reread the buffer.
  SaveToneAdjustParams(saved);
  std::memcpy(image->progEdit.b, data, SIZE_PROG);
  // A receive-all takes the instrument's memory as it is, tone-adjust values included.
  RestoreToneAdjustParamsForProgDump(saved, !receivingAll, false);
  SModeChangeInfo info{eModeProgPlay, eModeProgPlay};
  progPlay.OnReinitialized(&info);
  progEdit.OnReinitialized(&info);
  arpPatterns.APATUpdateSel();
  return kRemoteOK;
}

// Shared by program and combi dumps. A negative bank means all banks, a negative number one whole
// bank, otherwise one record. With count 4, bank 2 and number 5 it skips 2 * bankSize + 5 *
// recordSize bytes and expects one recordSize.
int CRemoteSynthImpl::LandSoundDump(const char* what, uint8_t* first, unsigned count, unsigned recordSize,
                                     long modeBits, int bank, int number, const void* data, unsigned size) {
  CLumAutoLock imageGuard(imageLock);
  if (Restore().DumpsHeldOff()) return kRemoteOK;
  const unsigned bankSize = NUM_PER_BANK * recordSize;
  uint8_t* to = first;
  unsigned expected = count * bankSize;
  // The low 16 bits tell the sinks what changed, 0xFF standing for all. Bank 2, number 5 gives
  // 0x0205, the whole of bank 2 gives 0x02FF and everything gives 0xFFFF; modeBits then adds the
  // kind, so that program posts 0x20205.
  long banks = 0xFFFF;
  if (bank >= 0) {
    if (bank >= int(count) || number > 127) return kRemoteFailed;
    to += size_t(bank) * bankSize;
    expected = bankSize;
    banks = (long(bank) << 8) | 0xFF;
    if (number >= 0) {
      to += size_t(number) * recordSize;
      expected = recordSize;
      banks = (long(bank) << 8) | number;
    }
  }
  // A longer dump is accepted, and only the expected bytes are copied, so trailing data cannot run
  // into the next record.
  if (size < expected) return RefuseSize(what, expected, size);
  std::memcpy(to, data, expected);
  Post(RSEVENT_BANKLIST, modeBits | banks);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvProgDump(IRemoteMIDI*, eBankID bank, int number, const void* data, unsigned int size) {
  return LandSoundDump("PROG", image->prog[0][0].b, NUM_PROGBANKS, SIZE_PROG, 0x20000L, bank, number, data, size);
}

int CRemoteSynthImpl::OnRcvCurCombiDump(IRemoteMIDI*, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (CurrentDumpsIgnored()) return kRemoteOK;
  if (size < SIZE_COMBI) return RefuseSize("COMBI", SIZE_COMBI, size);
  // Unlike a program dump, nothing of the edited combi is kept: the dump replaces the whole
  // buffer.
  std::memcpy(image->combiEdit.b, data, SIZE_COMBI);
  combiPlay.InitSolo();
  combiPlay.OnReinitialized(nullptr);
  combiEdit.OnReinitialized(nullptr);
  arpPatterns.APATUpdateSel();
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvCombiDump(IRemoteMIDI*, eBankID bank, int number, const void* data, unsigned int size) {
  return LandSoundDump("COMBI", image->combi[0][0].b, NUM_COMBIBANKS, SIZE_COMBI, 0, bank, number, data, size);
}

int CRemoteSynthImpl::OnRcvCurSongTimbreDump(IRemoteMIDI*, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (CurrentDumpsIgnored()) return kRemoteOK;
  if (size < SIZE_SEQTIMBRE) return RefuseSize("SONG TIMBRE", SIZE_SEQTIMBRE, size);
  std::memcpy(image->seqEdit.b, data, SIZE_SEQTIMBRE);
  // The dump overwrote the tempo field as well, so the multi's current tempo is written back
  // before the section rereads the buffer.
  TableData::PutU16L(&image->seqEdit, OFS_PROG_TEMPO, uint16_t(multi.GetCurTempo()));
  multi.OnReinitialized(nullptr);
  const SSoundIndex sound = GetCurSound(true);
  Post(RSEVENT_CURSOUND, (long(sound.bank) << 8) | sound.number);
  arpPatterns.APATUpdateSel();
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvSongTimbreDump(IRemoteMIDI*, int song, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (Restore().DumpsHeldOff()) return kRemoteOK;
  // A negative song means all songs, sent as full records with their trailers. A single song
  // carries only the timbre part, so its trailer stays as it was.
  if (song < 0) {
    const unsigned all = NUM_SONGS * SIZE_SONG;
    if (size < all) return RefuseSize("SONG TIMBRE", all, size);
    std::memcpy(image->song, data, all);
    Post(RSEVENT_BANKLIST, 0x4FFFFL);
    return kRemoteOK;
  }
  if (song >= int(NUM_SONGS)) return kRemoteFailed;
  if (size < SIZE_SEQTIMBRE) {
    TRACE("RemoteSynth: SONG %d TIMBRE size incorrect, expected=%u actual=%u\n", song, SIZE_SEQTIMBRE, size);
    return kRemoteFailed;
  }
  std::memcpy(image->song[song].timbre.b, data, SIZE_SEQTIMBRE);
  SetMultiEmptyStat(song);
  Post(RSEVENT_BANKLIST, 0x40000L | song);
  TRACE("RemoteSynth: OnRcvSongTimbreDump(), pv=%08X cv=%08X\n", SIZE_SEQTIMBRE, size);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvSongCtrlDump(IRemoteMIDI* from, int song, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (Restore().DumpsHeldOff()) return kRemoteOK;
  if (!InRange(song, 0, int(NUM_SONGS) - 1)) return kRemoteFailed;
  // Six bytes are needed because the tempo's second byte is at index 5; anything beyond is
  // ignored.
  if (size < kCtrlMinimum) return RefuseSize("SONG CONTROL", kCtrlMinimum, size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  image->song[song].trailer[1] = bytes[kCtrlTrack] & 15;
  std::memcpy(image->song[song].timbre.b + OFS_PROG_TEMPO, bytes + kCtrlTempo, 2);
  if (song == (CurState()[kCurSongNumber] & 127)) {
    // The tempo is sent low byte first, in 1/100 BPM: bytes 0xE0 0x2E make 0x2EE0 = 12000, which
    // is 120.00 BPM. Only the current song changes the multi as well; other songs are just stored.
    multi.SetCurTempo(bytes[kCtrlTempo] | (bytes[kCtrlTempo + 1] << 8));
    multi.SetCurTrack(bytes[kCtrlTrack] & 15);
  } else if (song == pendingSong) {
    // The program change takes imageLock again while this handler holds it, so the lock must stay
    // reentrant. The track and tempo were stored above first, because selecting the song reads
    // them back.
    OnRcvProgramChange(from, eBankA, unsigned(song));
    pendingSong = -1;
  }
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvGlobalDump(IRemoteMIDI*, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (Restore().DumpsHeldOff()) return kRemoteOK;
  if (size < SIZE_GLOBAL) return RefuseSize("GLOBAL", SIZE_GLOBAL, size);
  std::memcpy(image->global.b, data, SIZE_GLOBAL);
  global.OnReinitialized(nullptr);
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvDrumkitDump(IRemoteMIDI*, eBankID bank, int kit, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (Restore().DumpsHeldOff()) return kRemoteOK;
  unsigned first = 0, count = NUM_DRUMKITS;
  // A bank without a kit takes that whole bank. With a negative bank neither branch applies, so
  // the defaults stand and all kits are expected.
  if (bank >= 0 && kit < 0) {
    if (bank > 1) return kRemoteFailed;
    first = bank == 0 ? 0 : SysEx::kKitsInBank0;
    count = bank == 0 ? SysEx::kKitsInBank0 : SysEx::kKitsInBank1;
  } else if (bank >= 0) {
    const int inBank = bank == 0 ? int(SysEx::kKitsInBank0) : int(SysEx::kKitsInBank1);
    if (bank > 1 || !InRange(kit, 0, inBank - 1)) return kRemoteFailed;
    // Turns bank and kit into an index in the single kit array: bank 0 maps straight through, and
    // bank 1, kit 3 gives 16 + 16 + 3 = 35.
    first = unsigned(bank == 0 ? kit : 16 * bank + 16 + kit);
    count = 1;
  }
  const unsigned expected = count * SIZE_DRUMKIT;
  if (size < expected) return RefuseSize("DRUMKIT", expected, size);
  std::memcpy(image->drumkit[first].b, data, expected);
  drumKits.FireOnSectionReinitialized();
  return kRemoteOK;
}

int CRemoteSynthImpl::OnRcvArpPatternDump(IRemoteMIDI*, int pattern, const void* data, unsigned int size) {
  CLumAutoLock imageGuard(imageLock);
  if (Restore().DumpsHeldOff()) return kRemoteOK;
  if (pattern >= int(NUM_ARPPATTERNS)) return kRemoteFailed;
  // A negative pattern means all of them, landing from index 0. The upper bound was checked above,
  // so the index used below is in range.
  const unsigned expected = pattern < 0 ? NUM_ARPPATTERNS * SIZE_ARPPATTERN : SIZE_ARPPATTERN;
  if (size < expected) return RefuseSize("ARPPATTERN", expected, size);
  std::memcpy(image->arppattern[pattern < 0 ? 0 : pattern].b, data, expected);
  arpPatterns.APATUpdateSel();
  return kRemoteOK;
}

}  // namespace Q52230
