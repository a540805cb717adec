// Every request, dump, write, store and change the link sends to the instrument, with the loops over
// banks and songs, their pauses and the write and store follow-ups.
#include <cstring>

#include "platform/MidiUtils.h"
#include "remote/RemoteMIDIImpl.h"
#include "remote/RemoteResult.h"
#include "remote/SysExProtocol.h"
#include "framework/Trace.h"

namespace Q52230 {

using namespace SysEx;

namespace {
constexpr uint32_t kResultReplySize = 10;
constexpr uint32_t kRequestTotal = 12;
constexpr uint32_t kStoreTotal = 10;
// The cast drops the fraction, so a clock reading of 1.2345 gives 1234.
long long NowStamp() { return (long long)(MidiUtils::getCurrentTime() * 1000); }
}  // namespace

// Builds a reply signature from the header for the present globalChannel followed by the given
// bytes. Callers build it anew for each session, so after a channel change the next request and
// the replies it waits for agree on the new channel.
SXSig CRemoteMIDIImpl::H(std::initializer_list<uint8_t> tail) const {
  Message header = Header(globalChannel);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), tail);
  return SXSig(bytes.data(), unsigned(bytes.size()));
}

// The SysEx requests here go out through this call, which answers kRemoteFailed before a session
// starts when the link is not connected. Methods that test connected themselves do it to leave
// before a loop, or to put that failure ahead of their other checks.
int CRemoteMIDIImpl::Session(uint32_t flags, uint32_t total, const Message& head, const void* body,
                             unsigned int bodySize, uint32_t expected, const SXSig& accept, const SXSig& error,
                             unsigned int timeoutMs) {
  if (!connected) return kRemoteFailed;
  return DoSXSession_No_Connect_lookup(flags, total, head.data(), unsigned(head.size()), body, bodySize, expected,
                                       accept, error, timeoutMs);
}

// A message or dump the instrument answers with a result report.
int CRemoteMIDIImpl::ResultSession(uint32_t flags, uint32_t total, const Message& head, const void* body,
                                   unsigned int bodySize, uint32_t expected, unsigned int timeoutMs) {
  // The two signatures differ by one byte: the accept one has 00 after the report's function byte,
  // the error one stops at the function byte. A report with a nonzero code therefore cannot fit
  // the accept signature.
  return Session(flags, total, head, body, bodySize, expected, H({kFnResultReport, 0x00}), H({kFnResultReport}),
                 timeoutMs);
}

// --- Requests --------------------------------------------------------------------------------------

int CRemoteMIDIImpl::SendModeAndStateReq() {
  return Session(5, 8, ModeAndStateRequest(globalChannel), nullptr, 0, 13, H({kFnModeAndState}), SXSig(), 0);
}

int CRemoteMIDIImpl::SendCurProgDumpReq() {
  TRACE("Cur Prog Dump Req\n");
  return Session(5, 9, CurDumpRequest(globalChannel, kCurProgram), nullptr, 0, CurDumpEstimate(kCurProgram),
                 H({kFnCurDump, 0xFF}), H({kFnResultReport}), 0);
}

// The negative arguments widen the request. A negative bank asks for each user bank in turn and
// ignores number; a valid bank with a negative number asks for that whole bank; otherwise a single
// program is requested.
int CRemoteMIDIImpl::SendProgDumpReq(eBankID bank, int number) {
  if (!connected) return kRemoteFailed;
  auto bankRequest = [&](int b) {
    return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpProgramBank, SoundAddress(b, 0)), nullptr, 0,
                   DumpEstimate(kDumpProgramBank), H({kFnDump, 0xFF}), H({kFnResultReport}), 0);
  };
  if (bank < 0) {
    TRACE("ALLProg\n");
    int r = 0;
    // The condition on r ends the loop at the first failure and keeps that code as the result. If
    // bank 2 is refused, banks 0 and 1 have been requested and bank 3 is not tried.
    for (int b = 0; b < kUserProgramBanks && r >= 0; ++b) r = bankRequest(b);
    return r;
  }
  if (number < 0) return bankRequest(bank);
  return Session(5, kRequestTotal, DumpRequest(globalChannel, kDumpProgram, SoundAddress(bank, number)), nullptr, 0,
                 DumpEstimate(kDumpProgram), H({kFnDump, 0xFF}), H({kFnResultReport}), 0);
}

int CRemoteMIDIImpl::SendCurCombiDumpReq() {
  TRACE("Send: Cur Combi Request\n");
  return Session(5, 9, CurDumpRequest(globalChannel, kCurCombination), nullptr, 0,
                 CurDumpEstimate(kCurCombination), H({kFnCurDump, kCurCombination}), H({kFnResultReport}), 0);
}

// Follows the same rules as SendProgDumpReq for negative bank and number, but the loop covers the
// four combination banks 0 to 3, the range SendProgramChange accepts in the Combi modes.
int CRemoteMIDIImpl::SendCombiDumpReq(eBankID bank, int number) {
  if (!connected) return kRemoteFailed;
  auto bankRequest = [&](int b) {
    TRACE("Send: Combi bank Request (0x%02X)\n", unsigned(b));
    return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpCombinationBank, SoundAddress(b, 0)), nullptr,
                   0, DumpEstimate(kDumpCombinationBank), H({kFnDump, kDumpCombinationBank}), H({kFnResultReport}),
                   0);
  };
  if (bank < 0) {
    TRACE("Send: ALLCombi Request\n");
    int r = 0;
    for (int b = 0; b < 4 && r >= 0; ++b) r = bankRequest(b);
    return r;
  }
  if (number < 0) return bankRequest(bank);
  TRACE("Send: Combi Request (0x%02X:%d)\n", unsigned(bank), number);
  return Session(5, kRequestTotal, DumpRequest(globalChannel, kDumpCombination, SoundAddress(bank, number)), nullptr,
                 0, DumpEstimate(kDumpCombination), H({kFnDump, kDumpCombination}), H({kFnResultReport}), 0);
}

int CRemoteMIDIImpl::SendCurSongTimbreDumpReq() {
  return Session(5, 9, CurDumpRequest(globalChannel, kCurSongTimbres), nullptr, 0,
                 CurDumpEstimate(kCurSongTimbres), H({kFnCurDump, kCurSongTimbres}), H({kFnResultReport}), 0);
}

// A single song returns its result unchanged, kRemoteNotExist included. A negative song walks
// through all kSongCount songs, where missing ones are expected and do not stop the loop.
int CRemoteMIDIImpl::SendSongTimbreDumpReq(int song) {
  if (!connected) return kRemoteFailed;
  auto request = [&](int s) {
    return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpSongTimbres, SongAddress(uint32_t(s))),
                   nullptr, 0, DumpEstimate(kDumpSongTimbres), H({kFnDump, kDumpSongTimbres}),
                   H({kFnResultReport}), 0);
  };
  if (song >= 0) return request(song);
  TRACE("ALL SongTimbre Dump Req\n");
  int r = 0;
  for (int s = 0; s < int(kSongCount); ++s) {
    r = request(s);
    // An empty song slot is skipped, while a timeout, a cancel or another refusal ends the walk
    // with its own code.
    if (r < 0 && r != kRemoteNotExist) return r;
  }
  // r holds the result of the last song alone, so kRemoteNotExist here means just that the last
  // slot was empty, and the walk as a whole succeeded.
  return r == kRemoteNotExist ? 0 : r;
}

int CRemoteMIDIImpl::SendSongTimbreCtrlDumpReq(int song) {
  if (song >= 0) {
    int r = SendSongTimbreDumpReq(song);
    if (r < 0) return r;
    // Spaces the two requests for one song by 50. The pause is reached only after the timbre dump
    // succeeded, since a failure has returned already and the control dump is then not requested.
    Pause(50);
    return SendSongControlDumpReq(song);
  }
  int r = 0;
  for (int s = 0; s < int(kSongCount); ++s) {
    r = SendSongTimbreDumpReq(s);
    if (r == kRemoteNotExist || r < 0) continue;
    r = SendSongControlDumpReq(s);
    if (r < 0) break;
  }
  return r == kRemoteNotExist ? 0 : r;
}

// A kRemoteWrongLength refusal counts as success for this call, and other results pass through
// unchanged. The pause follows a failed send as well, so the caller regains control only after it.
int CRemoteMIDIImpl::SendSongDeleteDump(int song, const void* data) {
  int r = SendSongControlDump(song, data, 1);
  Pause(100);
  return r == kRemoteWrongLength ? 0 : r;
}

int CRemoteMIDIImpl::SendGlobalDumpReq() {
  return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpGlobal), nullptr, 0, DumpEstimate(kDumpGlobal),
                 H({kFnDump, kDumpGlobal}), H({kFnResultReport}), 0);
}

int CRemoteMIDIImpl::SendDrumkitDumpReq(eBankID bank, int kit) {
  // There are whole-bank dumps for banks 0 and 1 only. For a higher bank nothing is sent and the
  // result is 1, which is positive, so callers testing for r < 0 do not see a failure. This comes
  // before the connection test and holds offline too.
  if (kit < 0 && bank > 1) return 1;
  if (!connected) return kRemoteFailed;
  if (kit >= 0) {
    return Session(5, kRequestTotal, DumpRequest(globalChannel, kDumpDrumKit, DrumKitAddress(bank, kit)), nullptr, 0,
                   DumpEstimate(kDumpDrumKit), H({kFnDump, kDumpDrumKit}), H({kFnResultReport}), 0);
  }
  // Takes the instrument's bank code, not an eBankID, so a caller with a bank must convert it
  // through DrumKitBankCode first. The loop below already has codes.
  auto bankRequest = [&](uint8_t code) {
    return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpDrumKitBank, {code, 0, 0}), nullptr, 0,
                   DumpEstimate(kDumpDrumKitBank, code), H({kFnDump, kDumpDrumKitBank}), H({kFnResultReport}), 0);
  };
  if (bank >= 0) return bankRequest(DrumKitBankCode(bank));
  TRACE("ALLDrumKit\n");
  int r = 0;
  for (uint8_t code : {kKitCodeBank0, kKitCodeBank1}) {
    r = bankRequest(code);
    if (r < 0) return r;
    // Runs after each successful bank, the last included, so whatever the caller sends next is
    // spaced from the second dump too.
    Pause(50);
  }
  return r;
}

// A negative pattern asks for all patterns with one message, so unlike the program and combination
// requests there is no loop and no partial result.
int CRemoteMIDIImpl::SendArpPatternDumpReq(int pattern) {
  if (pattern >= 0) {
    TRACE("ArpPattern #%d\n", pattern);
    return Session(5, kRequestTotal, DumpRequest(globalChannel, kDumpArpPattern, ArpPatternAddress(uint32_t(pattern))),
                   nullptr, 0, DumpEstimate(kDumpArpPattern), H({kFnDump, kDumpArpPattern}), H({kFnResultReport}),
                   0);
  }
  TRACE("ALLArpPattern\n");
  return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpAllArpPatterns), nullptr, 0,
                 DumpEstimate(kDumpAllArpPatterns), H({kFnDump, kDumpAllArpPatterns}), H({kFnResultReport}), 0);
}

int CRemoteMIDIImpl::SendSongControlDumpReq(int song) {
  // A negative song does not mean all songs here. Nothing is sent and the result is 1, which does
  // not count as a failure.
  if (song < 0) return 1;
  return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpSongControl, SongAddress(uint32_t(song))), nullptr,
                 0, DumpEstimate(kDumpSongControl), H({kFnDump, kDumpSongControl}), H({kFnResultReport}), 0);
}

int CRemoteMIDIImpl::SendSongEventDumpReq(int song) {
  if (song < 0) return 1;
  return Session(5, kRequestTotal, DumpRequest(globalChannel, kDumpSongEvents, SongAddress(uint32_t(song))), nullptr,
                 0, DumpEstimate(kDumpSongEvents), H({kFnDump, kDumpSongEvents}), H({kFnResultReport}), 0);
}

// Passes no error signature and sets its own limit of 1000 ms, where the other dump requests above
// pass 0.
int CRemoteMIDIImpl::SendLocalBankExistReq() {
  return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpSampleBankPresence), nullptr, 0,
                 kSampleBankPresenceEstimate, H({kFnDump, kDumpSampleBankPresence}), SXSig(), 1000);
}

// The caller supplies the expected reply size, since it is not taken from DumpEstimate. size must
// not be negative: the cast would turn -1 into 4294967295.
int CRemoteMIDIImpl::SendLocalBankInfoReq(bool multisamples, int size) {
  return Session(13, kRequestTotal, DumpRequest(globalChannel, kDumpSampleBankList, SampleBankAddress(multisamples, 0)),
                 nullptr, 0, uint32_t(size), H({kFnDump, kDumpSampleBankList}), SXSig(), 1000);
}

// Waits up to 10000 ms, ten times as long as the two sample bank requests before it. size follows
// the same rule as in SendLocalBankInfoReq.
int CRemoteMIDIImpl::SendLocalSampleInfoReq(bool multisamples, int bank, int size) {
  return Session(13, kRequestTotal,
                 DumpRequest(globalChannel, kDumpSampleNames, SampleBankAddress(multisamples, uint32_t(bank))),
                 nullptr, 0, uint32_t(size), H({kFnDump, kDumpSampleNames}), SXSig(), 10000);
}

// --- Writes and stores -----------------------------------------------------------------------------

int CRemoteMIDIImpl::SendProgWriteReq(eBankID bank, int number) {
  TRACE("Send: Program Write Req ibnk=%d,isnd=%d\n", int(bank), number);
  return ResultSession(5, kRequestTotal, WriteRequest(globalChannel, kWriteProgram, bank, number), nullptr, 0,
                       kResultReplySize, 2000);
}

int CRemoteMIDIImpl::SendCombiWriteReq(eBankID bank, int number) {
  TRACE("Send: Combi Write Req ibnk=%d,isnd=%d\n", int(bank), number);
  return ResultSession(5, kRequestTotal, WriteRequest(globalChannel, kWriteCombination, bank, number), nullptr, 0,
                       kResultReplySize, 0);
}

// A negative bank stores the user banks one after another, each with its own result report and a
// limit of 3000 ms.
int CRemoteMIDIImpl::SendProgBankStoreReq(eBankID bank) {
  TRACE("Send: Program Bank Store Req ibnk=%d\n", int(bank));
  auto store = [&](int b) {
    return ResultSession(5, kStoreTotal, StoreRequest(globalChannel, kStoreProgramBank, uint8_t(b)), nullptr, 0,
                         kResultReplySize, 3000);
  };
  if (bank >= 0) return store(bank);
  if (!connected) return kRemoteFailed;
  int r = 0;
  for (int b = 0; b < kUserProgramBanks && r >= 0; ++b) {
    TRACE("Send Store All BankProg: Bank Prog Store, %d\n", b);
    r = store(b);
  }
  return r;
}

int CRemoteMIDIImpl::SendCombiBankStoreReq(eBankID bank) {
  TRACE("Send: Combi Bank Store Req ibnk=%d\n", int(bank));
  auto store = [&](int b) {
    return ResultSession(5, kStoreTotal, StoreRequest(globalChannel, kStoreCombinationBank, uint8_t(b)), nullptr, 0,
                         kResultReplySize, 3000);
  };
  if (bank >= 0) return store(bank);
  if (!connected) return kRemoteFailed;
  int r = 0;
  // Stops at the first failure without undoing anything: if bank 2 fails, banks 0 and 1 are
  // already stored and bank 3 is not tried.
  for (int b = 0; b < 4 && r >= 0; ++b) {
    TRACE("Send Store ALL BankCombi: Bank Combi Store, %d\n", b);
    r = store(b);
  }
  return r;
}

int CRemoteMIDIImpl::SendCurSongTimbreStoreReq() {
  TRACE("Send: Current Song Timbre Store Req\n");
  return ResultSession(5, kStoreTotal, StoreRequest(globalChannel, kStoreSongTimbres), nullptr, 0, kResultReplySize,
                       0);
}

int CRemoteMIDIImpl::SendDrumKitStoreBankReq() {
  TRACE("Send: DrumKit Store Bank Req\n");
  return ResultSession(5, kStoreTotal, StoreRequest(globalChannel, kStoreDrumKits), nullptr, 0, kResultReplySize,
                       3000);
}

int CRemoteMIDIImpl::SendArpPatStoreBankReq() {
  TRACE("Send: Arp Pat Store Bank Req\n");
  return ResultSession(5, kStoreTotal, StoreRequest(globalChannel, kStoreArpPatterns), nullptr, 0, kResultReplySize,
                       3000);
}

// --- Changes ---------------------------------------------------------------------------------------

int CRemoteMIDIImpl::SendMasterVolumeChange(unsigned int level) {
  Message m = MasterVolume(globalChannel, level);
  return Session(kSXTransmit, 8, m, nullptr, 0, 0, SXSig(), SXSig(), 0);
}

int CRemoteMIDIImpl::SendGMSystemOn() { return Session(kSXTransmit, 6, GMSystemOn(), nullptr, 0, 0, SXSig(), SXSig(), 0); }

int CRemoteMIDIImpl::SendModeChange(unsigned char newMode) {
  TRACE("Send: Mode Change, %s\n", formatmode(newMode).c_str());
  if (!connected) return kRemoteFailed;
  // Set before the session starts, so the mode checks in SendProgramChange and the drum-kit and
  // pattern edits go by the requested mode from here on. Offline, mode stays as it was.
  mode = newMode;
  return ResultSession(5, 9, ModeChange(globalChannel, newMode), nullptr, 0, kResultReplySize, 5000);
}

int CRemoteMIDIImpl::SendParamChange(unsigned char paramMode, int id, int value) {
  return Session(kSXTransmit, 18, ParamChange(globalChannel, paramMode, uint32_t(id), value), nullptr, 0, 1, SXSig(),
                 SXSig(), 0);
}

// The instrument takes drum-kit and pattern edits in Global mode only (8 and 9 are the model's own
// addresses of the same data). In any other mode the change is refused as "wrong mode" rather than
// reported as sent, so that the edit is never lost silently.
int CRemoteMIDIImpl::SendDrumkitParamChange(unsigned int kit, unsigned int sub, int parameter, int value) {
  // Tested before the mode, so an offline link reports kRemoteFailed in any mode and
  // kRemoteWrongMode implies a connection.
  if (!connected) return kRemoteFailed;
  if (mode != 6 && mode != 8) return kRemoteWrongMode;
  return Session(kSXTransmit, 18, DrumKitParamChange(globalChannel, kit, sub, uint32_t(parameter), value), nullptr, 0,
                 0, SXSig(), SXSig(), 0);
}

int CRemoteMIDIImpl::SendArpPatternParamChange(unsigned int pattern, int parameter, unsigned int sub, int value,
                                               int tag) {
  if (!connected) return kRemoteFailed;
  if (mode != 6 && mode != 9) return kRemoteWrongMode;
  return Session(kSXTransmit, 20,
                 ArpPatternParamChange(globalChannel, uint8_t(tag), pattern, uint32_t(parameter), sub, value),
                 nullptr, 0, 0, SXSig(), SXSig(), 0);
}

// Goes out as a short message directly through out, without a session or a reply, so it needs the
// output as well as the connection.
int CRemoteMIDIImpl::SendSongSelect(unsigned char song) {
  if (!connected || !out) return kRemoteFailed;
  ShortMessage m = SongSelect(song);
  return out->SendShort(NowStamp(), m.bytes, m.size);
}

// Selects a sound in the way the present mode requires and then records it. In Multi mode number
// is a song; in the Combi and Program modes it becomes bank select and program change. Modes above
// 4, Global among them, are refused.
int CRemoteMIDIImpl::SendProgramChange(eBankID bank, unsigned int number) {
  TRACE("RemoteMIDI: SendProgramChange(%u,%u)\n", unsigned(bank), number);
  const uint8_t m = mode;
  if (m > 4) return kRemoteFailed;
  if (m == 4) {
    int r = 0;
    // Offline, r stays 0 and the song is still recorded. When connected, a failed send returns
    // before SetSound, so the record keeps the previous song.
    if (connected) {
      r = SendSongSelect(uint8_t(number));
      if (r < 0) return r;
    }
    SetSound(songSound, 0, number);
    return r;
  }
  const uint8_t userMsb = bankMap ? kMsbUserBanksMapped : kMsbUserBanks;
  uint8_t msb, lsb;
  // Both Combi modes, 0 and 1, have four banks. Other values are refused before anything is sent.
  if (m <= 1) {
    if (bank < 0 || bank > 3) return kRemoteFailed;
    msb = userMsb;
    lsb = uint8_t(bank);
  } else if (bank >= 0 && bank <= 5) {
    msb = userMsb;
    lsb = uint8_t(bank);
  } else if (bank >= 6 && bank <= 15) {
    msb = kMsbExtraBanks;
    // Banks 6 to 15 count from LSB 0 under their own MSB: GM, bank 6, gets 0 and g(2), bank 8,
    // gets 2.
    lsb = uint8_t(bank - 6);
  } else if (bank == 16) {
    msb = kMsbGMDrumBank;
    lsb = 0;
  } else {
    return kRemoteFailed;
  }
  int r = 0;
  if (connected && out) {
    // One stamp serves the whole series, so its messages carry the same time and only their order
    // counts. Bank select must precede the program change, because a receiver applies the bank
    // only when the program change arrives.
    const long long stamp = NowStamp();
    for (const ShortMessage& s : BankSelectProgramChange(globalChannel, msb, lsb, uint8_t(number))) {
      r = out->SendShort(stamp, s.bytes, s.size);
      if (r < 0) return r;
    }
  }
  // Only the play modes 0 and 2 record the sound; the edit modes 1 and 3 send the change without
  // recording it. Offline, nothing was sent, but the record is still updated and the result is 0.
  if (m == 0) SetSound(combiSound, bank, number);
  if (m == 2) SetSound(progSound, bank, number);
  return r;
}

}  // namespace Q52230
