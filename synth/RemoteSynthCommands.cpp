// The command dispatch, the status texts the pages show, and the transfer and write commands:
// programs, combinations and songs, the global data, drum kits and arpeggio patterns to and from
// the instrument.
#include "synth/RemoteSynthCommands.h"

#include <cstring>
#include <vector>

#include "framework/Trace.h"
#include "model/RTCSection.h"
#include "model/XEUtils.h"
#include "platform/XThread.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

// Exec turns a command code and up to four integers into one method call; the return value says
// whether it worked, and an optional status carries the detail. The transfers send records
// straight from the image or ask the instrument for them, and a negative bank or number widens one
// record to a bank or to everything. Where a dump would disturb the realtime state, SavedRTC holds
// it meanwhile. WriteCurrent changes the stored copy in the image only once the instrument has
// accepted the store request, so a failed write leaves that copy alone.
const char SZMSG_SENDALL_USUAL[] = "Transmitting...";
const char SZMSG_RCVALL_USUAL[] = "Receiving...";

CRemoteSynthCommands::ProgressScope::ProgressScope(CRemoteSynthImpl& model)
    : link(*model.link), opened(model.OpenProgressWindow()) {}

// The link's results are signed and negative on failure; Write hands them on as unsigned, so
// 0x80000004 here was a negative int32_t there. A code without a case gets the bare "Error".
const char* CommandStatusText(uint32_t status) {
  switch (status) {
    case 0xC0000004u: return "Error!\nMode is Wrong";
    case 0xC0000002u: return "Error!\nWrite Protected.";
    case RSCMD_STATUS_PRESETDATA: return "Error!\nPreset data.";
    case 0x80000004u: return "Error!\nTimeOut";
    default: return "Error";
  }
}

namespace {

constexpr int kLastUserProgBank = int(NUM_PROGBANKS) - 1;
constexpr int kLastCombiBank = int(NUM_COMBIBANKS) - 1;
constexpr int kLastKit = int(NUM_DRUMKITS) - 1;
constexpr int kPresetPatterns = int(NUM_PRESET_ARPPATTERNS);
// Pattern numbers count the presets first and the user patterns after them, so number
// kPresetPatterns is arppattern[0] and this is the last user pattern.
constexpr int kLastPattern = kPresetPatterns + int(NUM_ARPPATTERNS) - 1;

bool IsProgramKind(int kind) { return kind == eModeProgPlay || kind == eModeProgEdit; }
bool IsCombiKind(int kind) { return kind == eModeCombiPlay || kind == eModeCombiEdit; }
// Checks the upper end only: 128 fails, but -1 passes, because a negative number means "all" to
// the transfers. Code that needs one particular record must test the sign itself.
bool IsNumber(int n) { return n <= 127; }
// Callers may pass a null status when they want only the return value.
void Write(uint32_t* status, int32_t result) {
  if (status) *status = uint32_t(result);
}

// Keeps the realtime-control state across a current dump and restores it on every way out.
template <typename RTC>
class SavedRTC {
 public:
  explicit SavedRTC(RTC& rtc) : rtc(rtc) {}
  // Covers the early returns. It does nothing when Save was never called or Restore has already
  // run, since `saved` is then false.
  ~SavedRTC() { Restore(); }
  SavedRTC(const SavedRTC&) = delete;
  SavedRTC& operator=(const SavedRTC&) = delete;
  // Must come before the dump it protects against; until it has run, Restore has no effect.
  void Save() {
    rtc.SaveStat(&stat);
    saved = true;
  }
  // Works once per Save, whatever the mask. Restore(0) therefore also stops the destructor from
  // restoring the full state later.
  void Restore(unsigned mask = 0xFF) {
    if (saved) rtc.RestoreStat(&stat, mask);
    saved = false;
  }

 private:
  RTC& rtc;
  RTCSTAT stat{};
  bool saved = false;
};

}  // namespace

void CRemoteSynthCommands::Caption(const std::string& caption, const char* text) {
  m.link->UIConfigure(caption.c_str(), 1000, 1000, 0);
  m.link->UIProgress(200, 200, text);
}

void CRemoteSynthCommands::Sleep(unsigned ms) { m.Pause(ms); }

// The parameter packs the kind, bank and number of what was written: program bank 2, number 5 is
// 0x20205, combination bank 1, number 3 is 0x103, and song 7 is 0x40007.
void CRemoteSynthCommands::BankListChanged(long param) { m.Post(RSEVENT_BANKLIST, param); }

// A new command object serves each call, so nothing is carried in it from one command to the next.
bool CRemoteSynthImpl::ExecCommand(int command, int a1, int a2, int a3, int a4, uint32_t* status) {
  return CRemoteSynthCommands(*this).Exec(command, a1, a2, a3, a4, status);
}

// Commands that are not handed `status` leave it untouched, and so does an unknown code; a caller
// that reads it should set it beforehand.
bool CRemoteSynthCommands::Exec(int command, int a1, int a2, int a3, int a4, uint32_t* status) {
  switch (command) {
    case RSCMD_SENDALL: {
      const int32_t result = m.HandleSendAll(*m.GetRawChunkPtr(), SZMSG_SENDALL_USUAL, true, false);
      // Any result of zero or more is reported as kRemoteOK, so the status holds either that or an
      // error code.
      Write(status, result >= 0 ? kRemoteOK : result);
      return result >= 0;
    }
    case RSCMD_RECEIVEALL: {
      // The receive call wants somewhere to put its step; the value is not used here.
      int step = 0;
      const int32_t result = m.HandleReceiveAll(SZMSG_RCVALL_USUAL, &step, false);
      Write(status, result >= 0 ? kRemoteOK : result);
      return result >= 0;
    }
    case RSCMD_TRANSMITSOUNDS: return TransmitSounds(a1, a2, a3, a4, status);
    case RSCMD_RECEIVESOUNDS: return ReceiveSounds(a1, a2, a3, a4, status);
    case RSCMD_WRITECURRENT: return WriteCurrent(a1, a2, a3, status);
    case RSCMD_COPYOSC: return CopyOsc(a1, a2, a3, a4);
    case RSCMD_SWAPOSC: return SwapOsc();
    case RSCMD_COPYEG: return CopyEG(a1, a2, a3, a4);
    case RSCMD_COPYLFO: return CopyLFO(a1, a2, a3, a4);
    case RSCMD_SWAPLFO_OSC1: return SwapLFO(0);
    case RSCMD_SWAPLFO_OSC2: return SwapLFO(1);
    case RSCMD_COPYARP: return CopyArp(a1, a2, a3, a4);
    case RSCMD_COPYDRUMTRACK: return CopyDrumTrack(a1, a2, a3, a4);
    case RSCMD_COPYTONEADJUST: return CopyToneAdjust(a1, a2, a3, a4);
    case RSCMD_COPYIFX: return CopyIFX(a1, a2, a3, a4);
    case RSCMD_SWAPIFX: return SwapIFX(a1, a2);
    case RSCMD_COPYMFX: return CopyMFX(a1, a2, a3, a4);
    case RSCMD_SWAPMFX: return SwapMFX(a1, a2);
    case RSCMD_COPYFROMCOMBI: return CopyFromCombi(a1, a2, a3);
    case RSCMD_RESETTONEADJUST: return ResetToneAdjust(a1);
    case RSCMD_INITCOMBI: return InitCombi();
    case RSCMD_COPYFROMPROG: return CopyFromProgram(a1, a2, a3, a4);
    case RSCMD_NEWSONG: return NewSong(a3, a4, status);
    case RSCMD_DELETESONG: return DeleteSong();
    case RSCMD_COPYFROMSONG: return CopyFromSong(a1);
    case RSCMD_GMINIT: return GMInitialise();
    case RSCMD_TRANSMITGLOBAL: return m.link->SendGlobalDump(m.image->global.b, SIZE_GLOBAL) >= 0;
    case RSCMD_RECEIVEGLOBAL: return m.link->SendGlobalDumpReq() >= 0;
    case RSCMD_COPYSCALE: return CopyScale(a1, a2, a3);
    case RSCMD_RESETCCASSIGN: return ResetCCAssign(a1);
    // The three codes share one method, which gets the code again to tell them apart. The pattern
    // and step codes below work the same way.
    case RSCMD_WRITEDRUMKITS:
    case RSCMD_TRANSMITDRUMKITS:
    case RSCMD_RECEIVEDRUMKITS: return DrumKits(command, a1, a2, status);
    case RSCMD_COPYDRUMKIT: return CopyDrumKit(a1);
    case RSCMD_COPYKEYSETUP: return CopyKeySetup(a1, a2, a3);
    case RSCMD_SWAPKEYSETUP: return SwapKeySetup(a1, a2);
    case RSCMD_WRITEARPPATTERNS:
    case RSCMD_TRANSMITARPPATTERNS:
    case RSCMD_RECEIVEARPPATTERNS: return ArpPatterns(command, a1, status);
    case RSCMD_COPYARPPATTERN: return CopyArpPattern(a1);
    case RSCMD_INITSTEPS:
    case RSCMD_COPYSTEPS:
    case RSCMD_DELETESTEP:
    case RSCMD_INSERTSTEP:
    case RSCMD_ROTATESTEPS: return EditSteps(command, a1, a2, a3);
    case RSCMD_SAVEDEFAULT: return m.setup.PersistSave();
    case RSCMD_RESTOREDATA: return true;
    case RSCMD_SYNCSAMPLENAMES: return m.HandleReceivePCMSampleNames();
    case RSCMD_SAVEMACROPRESETS: return m.SaveHiLevelPresets();
    default:
      TRACE("RemoteSynth: command not implemented, code=%d\n", command);
      return false;
  }
}

// ---- Code 3: programs, combinations and songs to the instrument ---------------------------------------------

bool CRemoteSynthCommands::TransmitSounds(int kind, int bank, int number, int flags, uint32_t* status) {
  // The window spans the whole call, including the restoring of the realtime state in the methods
  // below.
  ProgressScope window(m);
  if (kind < 0 || kind > eModeMulti) {
    Write(status, int32_t(RSCMD_STATUS_WRONGKIND));
    return false;
  }
  if (IsProgramKind(kind)) return TransmitPrograms(bank, number, flags, status);
  if (IsCombiKind(kind)) return TransmitCombis(bank, number, flags, status);
  // Whatever in the range is neither a program nor a combination kind is treated as a song, and
  // songs have no bank.
  return TransmitSongs(number, flags, status);
}

// One record goes out when both bank and number are given, otherwise whole banks. The single
// record is sent with store off, because the callers follow it with a write request of their own.
int32_t CRemoteSynthCommands::SendStoredSounds(bool programs, int bank, int number, bool store) {
  if (bank >= 0 && number >= 0) {
    return programs ? m.link->SendProgDump(eBankID(bank), number, m.image->prog[bank][number].b, SIZE_PROG, false)
                    : m.link->SendCombiDump(eBankID(bank), number, m.image->combi[bank][number].b, SIZE_COMBI, false);
  }
  // Bank 2 with number -1 sends bank 2 alone. Bank -1 sends every bank from 0 to the last,
  // whatever the number.
  const int first = bank < 0 ? 0 : bank, last = bank >= 0 ? bank : programs ? kLastUserProgBank : kLastCombiBank;
  int32_t result = kRemoteOK;
  for (int b = first; b <= last; ++b) {
    const eBankID id = eBankID(b);
    if (programs) {
      Caption("PROGRAM " + XEUtils::GetProgramBankString(id) + " " + SZMSG_SENDALL_USUAL, "PROGRAM BANK");
      // A bank's records lie one after another, so the address of the first and the bank's size
      // cover them all.
      result = m.link->SendProgDump(id, -1, m.image->prog[b][0].b, SIZE_PROGBANK, store);
    } else {
      Caption("COMBI " + XEUtils::GetCombiBankString(id) + " " + SZMSG_SENDALL_USUAL, "COMBI BANK");
      result = m.link->SendCombiDump(id, -1, m.image->combi[b][0].b, SIZE_COMBIBANK, store);
    }
  }
  return result;
}

bool CRemoteSynthCommands::TransmitPrograms(int bank, int number, int flags, uint32_t* status) {
  // Negative values pass, as they ask for whole banks. The sign is tested again before a single
  // record is stored.
  if ((flags & RSXFER_STORED) && (bank > kLastUserProgBank || !IsNumber(number))) return false;
  // True only for one definite location. With a negative bank or number the store flag goes along
  // with the bank dumps instead.
  const bool storeOne = (flags & RSXFER_STORE) && bank >= 0 && number >= 0;
  // A number past the bank is refused like every argument out of range, without a status: it is no preset.
  if (storeOne && !IsNumber(number)) return false;
  // The preset banks are read-only: nothing is stored there, in the image or on the instrument.
  if (storeOne && bank > kLastUserProgBank) {
    Write(status, int32_t(RSCMD_STATUS_PRESETDATA));
    return false;
  }
  // Taken before anything is sent, because finish puts it back on each way out from here on.
  uint8_t kept[CRemoteSynthImpl::kSavedToneAdjustSize];
  m.SaveToneAdjustParams(kept);
  SavedRTC rtc(m.rtc);
  int32_t result = kRemoteOK;
  // Every return below goes through this, so that the realtime state, the tone adjust values and
  // the status are dealt with in that order. After a transfer of stored programs only, Save has
  // not run and the realtime restore does nothing.
  const auto finish = [&] {
    rtc.Restore();
    m.RestoreToneAdjustParamsForProgDump(kept, true, true);
    Write(status, result);
    return result >= 0;
  };
  if (flags & RSXFER_STORED) {
    result = SendStoredSounds(true, bank, number, (flags & RSXFER_STORE) != 0);
    if (result < 0) return finish();
  }
  if (flags & RSXFER_CURRENT) {
    Caption(std::string("Current Program ") + SZMSG_SENDALL_USUAL, " ");
    rtc.Save();
    result = m.link->SendCurProgDump(m.image->progEdit.b, SIZE_PROG);
    if (result < 0) return finish();
  }
  if (storeOne) {
    m.SetProgramToStorage(eBankID(bank), number, &m.image->progEdit);
    // The request carries only a bank and a number, no sound data: the instrument stores what its
    // own edit buffer holds. The current dump above is what makes that match the copy just put
    // into the image.
    result = m.link->SendProgWriteReq(eBankID(bank), number);
  }
  return finish();
}

bool CRemoteSynthCommands::TransmitCombis(int bank, int number, int flags, uint32_t* status) {
  if ((flags & RSXFER_STORED) && (bank > kLastCombiBank || !IsNumber(number))) return false;
  const bool storeOne = (flags & RSXFER_STORE) && bank >= 0 && number >= 0;
  // Combinations have no preset case, so a bank past the last is refused as out of range, without
  // a status.
  if (storeOne && (bank > kLastCombiBank || !IsNumber(number))) return false;
  SavedRTC rtc(m.rtc);
  int32_t result = kRemoteOK;
  if (flags & RSXFER_STORED) result = SendStoredSounds(false, bank, number, (flags & RSXFER_STORE) != 0);
  // Each step runs only when the one before it succeeded, so a failed send leaves the stored
  // combination in the image unchanged.
  if (result >= 0 && (flags & RSXFER_CURRENT)) {
    Caption(std::string("Current Combi ") + SZMSG_SENDALL_USUAL, " ");
    rtc.Save();
    result = m.link->SendCurCombiDump(m.image->combiEdit.b, SIZE_COMBI);
  }
  if (result >= 0 && storeOne) {
    m.image->combi[bank][number] = m.image->combiEdit;
    result = m.link->SendCombiWriteReq(eBankID(bank), number);
  }
  rtc.Restore();
  Write(status, result);
  return result >= 0;
}

bool CRemoteSynthCommands::TransmitSongs(int number, int flags, uint32_t* status) {
  if ((flags & RSXFER_STORED) && !IsNumber(number)) return false;
  SavedRTC rtc(m.rtc);
  int32_t result = kRemoteOK;
  if (flags & RSXFER_STORED) {
    // Stored songs are sent from the song records, so the edit buffer and the current track are
    // first folded into the current song's record. Otherwise the transfer would carry that song
    // without its latest edits.
    std::memcpy(CurrentSongRecord(), m.image->seqEdit.b, SIZE_SEQTIMBRE);
    m.SetSeqCurTrack(CurTrack());
    if (number < 0) {
      Caption(std::string("All SEQ ") + SZMSG_SENDALL_USUAL, "SEQ");
      // The song records are contiguous, so one dump covers them all. The control block and a
      // minimal event block go with it, as they do for a single song.
      result = m.link->SendSongSetDump(-1, m.image->song, NUM_SONGS * SIZE_SONG, m.songControl.b, SIZE_SEQCTRL,
                                       MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false);
    } else {
      rtc.Save();
      Caption(SZMSG_SENDALL_USUAL, "SEQ");
      result = m.link->SendSongSetDump(number, m.image->song[number].timbre.b, SIZE_SONG, m.songControl.b,
                                       SIZE_SEQCTRL, MINIMUM_SEQEVENT, sizeof MINIMUM_SEQEVENT, false);
    }
  }
  if (result >= 0 && (flags & RSXFER_CURRENT)) result = m.link->SendCurSongTimbreDump(m.image->seqEdit.b, SIZE_SEQTIMBRE);
  if (result >= 0 && (flags & RSXFER_STORE)) {
    // Leaves the instrument time to take in the dump before it is asked to store it.
    Sleep(100);
    result = m.link->SendCurSongTimbreStoreReq();
  }
  rtc.Restore();
  Write(status, result);
  return result >= 0;
}

// ---- Code 4: from the instrument ---------------------------------------------------------------------------

bool CRemoteSynthCommands::ReceiveSounds(int kind, int bank, int number, int flags, uint32_t* status) {
  // This method only sends requests; the receive handlers write what comes back into the image.
  ProgressScope window(m);
  if (kind < 0 || kind > eModeMulti) {
    Write(status, int32_t(RSCMD_STATUS_WRONGKIND));
    return false;
  }
  int32_t result = kRemoteOK;
  if (IsProgramKind(kind) || IsCombiKind(kind)) {
    const bool programs = IsProgramKind(kind);
    const int lastBank = programs ? kLastUserProgBank : kLastCombiBank;
    if (flags & RSXFER_STORED) {
      if (bank > lastBank || !IsNumber(number)) return false;
      // Either value being negative asks for whole banks: bank 1 with number -1 requests bank 1,
      // while bank -1 with number 5 requests every bank and ignores the 5.
      if (bank < 0 || number < 0) {
        const int first = bank < 0 ? 0 : bank, last = bank < 0 ? lastBank : bank;
        for (int b = first; b <= last; ++b) {
          if (programs) {
            Caption("PROGRAM " + XEUtils::GetProgramBankString(eBankID(b)) + " " + SZMSG_RCVALL_USUAL, "PROGRAM BANK");
            result = m.link->SendProgDumpReq(eBankID(b), -1);
          } else {
            Caption("COMBI " + XEUtils::GetCombiBankString(eBankID(b)) + " " + SZMSG_RCVALL_USUAL, "COMBI BANK");
            result = m.link->SendCombiDumpReq(eBankID(b), -1);
          }
        }
      } else {
        result = programs ? m.link->SendProgDumpReq(eBankID(bank), number)
                          : m.link->SendCombiDumpReq(eBankID(bank), number);
      }
      if (result < 0) return false;
      // Separates the stored transfer from the request for the edit buffer that may follow.
      Sleep(100);
    }
    if (flags & RSXFER_CURRENT) result = programs ? m.link->SendCurProgDumpReq() : m.link->SendCurCombiDumpReq();
    Write(status, result);
    return result >= 0;
  }

  if (flags & RSXFER_STORED) {
    if (!IsNumber(number)) return false;
    // The songs are marked empty before the instrument sends those it holds; when the transfer
    // fails, every song that did not arrive gets its mark and name back.
    const int first = number < 0 ? 0 : number, last = number < 0 ? int(NUM_SONGS) - 1 : number;
    // The copy has to be made before the marks are cleared. It holds only the requested range, so
    // for song 12 alone before[0] is song 12, which is why s - first is the index below.
    std::vector<CHUNK_SONG> before(m.image->song + first, m.image->song + last + 1);
    m.ClearMultiEmptyStat(number);
    if (number < 0) {
      Caption(std::string("SEQ ") + SZMSG_RCVALL_USUAL, "SEQ");
    } else {
      Caption(std::string("1 SEQ ") + SZMSG_RCVALL_USUAL, "SEQ");
    }
    result = m.link->SendSongTimbreCtrlDumpReq(number);
    if (result < 0) {
      for (int s = first; s <= last; ++s) {
        CHUNK_SONG& song = m.image->song[s];
        // A zero here means the song arrived before the failure, and it keeps its new contents.
        if (song.trailer[0] == 0) continue;
        song.trailer[0] = before[s - first].trailer[0];
        std::memcpy(song.timbre.b, before[s - first].timbre.b, SIZE_NAME);
      }
      return false;
    }
    Sleep(100);
  }
  if (flags & RSXFER_CURRENT) result = m.link->SendCurSongTimbreDumpReq();
  Write(status, result);
  return result >= 0;
}

// ---- Code 5: the edit buffer into a memory location ------------------------------------------------------------

namespace {
// Byte 639 of a sound record: bit 0 the drum track's trigger mode (0 start immediately), bit 4 its switch.
constexpr unsigned kOfsDrumTrackMode = 639;
}  // namespace

// Needs one definite location: unlike the transfers it has no "all", so negative values are
// refused, without a status. Programs are written in two passes, combinations and songs in one.
bool CRemoteSynthCommands::WriteCurrent(int kind, int bank, int number, uint32_t* status) {
  // A kind that names no sound writes nothing: that is a failure, not a success with status 0.
  if (kind < 0 || kind > eModeMulti) {
    Write(status, int32_t(RSCMD_STATUS_WRONGKIND));
    return false;
  }
  // A drum track that starts at once would start playing as soon as the sound is written: off.
  const auto drumTrackRule = [&](ISection& section, const uint8_t* record, int switchId) {
    if ((record[kOfsDrumTrackMode] & 1) == 0) section.PutParamIEx(switchId, 0, PUTFLAG_DEFAULT, eChgEdit);
  };
  int32_t result = kRemoteOK;
  if (IsProgramKind(kind)) {
    if (bank < 0 || bank > kLastUserProgBank || number < 0 || number > 127) return false;
    // Name and category are set aside because the edit buffer is asked back from the instrument
    // after the first write; they are put into it again before the second.
    const std::string name = m.progPlay.GetParamS(int(0xFFFF0000u));
    const int category = m.progPlay.GetParamI(0);
    SavedRTC rtc(m.rtc);
    rtc.Save();
    drumTrackRule(m.progPlay, m.image->progEdit.b, 0x0B0A);
    const auto fail = [&] {
      Write(status, result);
      return false;
    };
    // The first request stores the instrument's edit buffer as it stands there. That buffer is
    // then fetched, given the name and category, sent back and stored by the second request.
    if ((result = m.link->SendProgWriteReq(eBankID(bank), number)) < 0) return fail();
    m.link->SendCurProgDumpReq();
    m.progPlay.PutParamSEx(int(0xFFFF0000u), name.c_str(), 0, eChgEdit);
    m.progPlay.PutParamIEx(0, category, 0, eChgEdit);
    if ((result = m.link->SendCurProgDump(m.image->progEdit.b, SIZE_PROG)) < 0) return fail();
    // The empty mask closes the saved state without putting it back. Left open, the destructor
    // would restore all of it after the ResetStat below. The failure returns before this point do
    // get the full restore.
    rtc.Restore(0);
    if ((result = m.link->SendProgWriteReq(eBankID(bank), number)) < 0) return fail();
    m.link->SendCurProgDumpReq();
    // Reached only after the second write was accepted, so the image never shows a program the
    // instrument refused.
    m.SetProgramToStorage(eBankID(bank), number, &m.image->progEdit);
    m.rtc.ResetStat(1);
    m.progPlay.InitToneAdjust();
    BankListChanged(0x20000L | (long(bank) << 8) | number);
    Write(status, result);
    return true;
  }
  if (IsCombiKind(kind)) {
    if (bank < 0 || bank > kLastCombiBank || number < 0 || number > 127) return false;
    drumTrackRule(m.combiPlay, m.image->combiEdit.b, 0x0B0A);
    // Sent first because the write request names only the location; the instrument stores what its
    // edit buffer holds.
    m.link->SendCurCombiDump(m.image->combiEdit.b, SIZE_COMBI);
    result = m.link->SendCombiWriteReq(eBankID(bank), number);
    Write(status, result);
    if (result < 0) return false;
    m.link->SendCurCombiDumpReq();
    m.image->combi[bank][number] = m.image->combiEdit;
    m.rtc.ResetStat(1);
    BankListChanged((long(bank) << 8) | number);
    return true;
  }
  // Songs form a single bank, so anything but bank 0 is an error.
  if (bank != 0 || number < 0 || number > 127) return false;
  TRACE("RemoteSynth: writing MULTI(%u), \"%s\"\n", unsigned(number), m.multi.GetParamS(int(0xFFFF0000u)).c_str());
  drumTrackRule(m.multi, m.image->seqEdit.b, 0x0A0A);
  result = m.link->SendCurSongTimbreDump(m.image->seqEdit.b, SIZE_SEQTIMBRE);
  // The store request names no song. `number` picks only the record in the image and the event
  // below, so it has to be the instrument's current song for the two to agree.
  if (result >= 0) result = m.link->SendCurSongTimbreStoreReq();
  Write(status, result);
  if (result < 0) return false;
  // Only the timbre part is replaced; the record's trailer stays as it was.
  std::memcpy(m.image->song[number].timbre.b, m.image->seqEdit.b, SIZE_SEQTIMBRE);
  m.rtc.ResetStat(1);
  BankListChanged(0x40000L | number);
  m.multi.FireOnSectionReinitialized();
  return true;
}

// ---- Codes 32 to 34 and 38 to 40: drum kits and arpeggio patterns ----------------------------------------------

bool CRemoteSynthCommands::DrumKits(int command, int kit, int flags, uint32_t* status) {
  // A negative kit means all kits, while one past the last is refused without a status.
  if (kit > kLastKit) return false;
  const eBankID all = eBankID(-1);
  int32_t result = kRemoteOK;
  if (command == RSCMD_RECEIVEDRUMKITS) {
    if (kit < 0) {
      // Only the transfer of all kits shows the progress window; a single kit is requested without
      // it.
      ProgressScope window(m);
      Caption(std::string("All Drumkit ") + SZMSG_RCVALL_USUAL, "DRUMKIT");
      result = m.link->SendDrumkitDumpReq(all, -1);
    } else {
      result = m.link->SendDrumkitDumpReq(all, kit);
    }
    Write(status, result);
    return result >= 0;
  }
  // Only the transmit command passes the store flag with the dump. The write command sends its
  // dump with store off and asks for the store separately at the end.
  const bool store = command == RSCMD_TRANSMITDRUMKITS && (flags & RSXFER_STORE) != 0;
  if (kit < 0) result = m.link->SendDrumkitDump(all, -1, m.image->drumkit[0].b, NUM_DRUMKITS * SIZE_DRUMKIT, store);
  else result = m.link->SendDrumkitDump(all, kit, m.image->drumkit[kit].b, SIZE_DRUMKIT, store);
  if (command == RSCMD_TRANSMITDRUMKITS) {
    Write(status, result);
    return result >= 0;
  }
  // Only RSCMD_WRITEDRUMKITS gets this far. It must not ask for the store after a failed dump, and
  // it reports through the return value alone.
  if (result < 0) return false;
  return m.link->SendDrumKitStoreBankReq() >= 0;
}

// Takes pattern numbers with the presets counted first; a negative number means all user patterns.
bool CRemoteSynthCommands::ArpPatterns(int command, int pattern, uint32_t* status) {
  if (pattern > kLastPattern) return false;
  // Presets are refused in both directions, receiving included. Negative numbers pass this test
  // and reach the "all" branches.
  if (pattern >= 0 && pattern < kPresetPatterns) {
    Write(status, int32_t(RSCMD_STATUS_PRESETDATA));
    return false;
  }
  int32_t result = kRemoteOK;
  if (command == RSCMD_RECEIVEARPPATTERNS) {
    if (pattern < 0) {
      ProgressScope window(m);
      Caption(std::string("All Arpeggio Pattern ") + SZMSG_RCVALL_USUAL, "ARP Pattern");
      result = m.link->SendArpPatternDumpReq(-1);
    } else {
      // The link counts user patterns from 0, so the presets are taken off the number.
      result = m.link->SendArpPatternDumpReq(pattern - kPresetPatterns);
    }
    Write(status, result);
    return result >= 0;
  }
  // Write and transmit send the same dump, with store on in both cases; for all patterns, only
  // transmit also fills in the status.
  if (pattern < 0) {
    result = m.link->SendArpPatternDump(-1, m.image->arppattern[0].b, NUM_ARPPATTERNS * SIZE_ARPPATTERN, true);
    if (command == RSCMD_TRANSMITARPPATTERNS) Write(status, result);
    return result >= 0;
  }
  const int user = pattern - kPresetPatterns;
  result = m.link->SendArpPatternDump(user, m.image->arppattern[user].b, SIZE_ARPPATTERN, true);
  Write(status, result);
  return result >= 0;
}

}  // namespace Q52230
