// Dumps the editor sends: one record, one bank or all of them, each answered by a result report, with the
// write and store requests that can follow. A sender never reads past the caller's buffer: a buffer
// smaller than the dump it asks for is refused before anything is sent.
#include "remote/RemoteMIDIImpl.h"
#include "remote/RemoteResult.h"
#include "remote/SysExProtocol.h"
#include "framework/Trace.h"

namespace Q52230 {

using namespace SysEx;

namespace {
constexpr uint32_t kResultReplySize = 10;
// The distance between songs in the buffer SendSongSetDump takes. It is not the size of a timbre
// dump, which is kSongTimbresSize.
constexpr unsigned int kSongRecordSize = 2632;
// Any value but 0 in this byte marks the song as empty.
constexpr unsigned int kSongEmptyByte = 2628;
constexpr unsigned int kSongNibbleByte = 2629;
constexpr unsigned int kSongTempoOffset = 792;
constexpr unsigned int kControlTempoOffset = 4;
// The highest byte written is the second tempo byte, at 4 + 1 = 5, so the control record needs at
// least 6.
constexpr unsigned int kControlBytesWritten = 6;
// 120.00 beats per minute as tempo x 100, low byte first as the song record holds it.
constexpr uint8_t kNewSongTempo[2] = {0xE0, 0x2E};
constexpr int kCombinationBanks = 4;

const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }
}  // namespace

// The dumps of the current program, combination and song timbres carry no address: the head holds
// just the channel and the kind, so there is no bank or number to check.
int CRemoteMIDIImpl::SendCurProgDump(const void* data, unsigned int size) {
  TRACE("Send: Current Prog Dump\n");
  return ResultSession(LowSpeedFlags(), CurDumpEstimate(kCurProgram), CurDumpHead(globalChannel, kCurProgram), data,
                       size, 8, 0);
}

int CRemoteMIDIImpl::SendCurCombiDump(const void* data, unsigned int size) {
  TRACE("Send: Current Combi Dump\n");
  return ResultSession(LowSpeedFlags(), CurDumpEstimate(kCurCombination), CurDumpHead(globalChannel, kCurCombination),
                       data, size, kResultReplySize, 0);
}

int CRemoteMIDIImpl::SendCurSongTimbreDump(const void* data, unsigned int size) {
  return ResultSession(5, CurDumpEstimate(kCurSongTimbres), CurDumpHead(globalChannel, kCurSongTimbres), data, size,
                       kResultReplySize, 0);
}

// A negative bank sends all user banks, a negative number sends one whole bank, and otherwise one
// program goes out: (-1, any), (1, -1) and (1, 5). Only a negative result counts as a failure.
// With `write`, a store or write request follows each dump that did not fail.
int CRemoteMIDIImpl::SendProgDump(eBankID bank, int number, const void* data, unsigned int size, bool write) {
  TRACE("Send: Prog Dump, %d:%d\n", int(bank), number);
  auto bankDump = [&](int b, const void* body, unsigned int bodySize) {
    return ResultSession(7, DumpEstimate(kDumpProgramBank),
                         DumpHead(globalChannel, kDumpProgramBank, SoundAddress(ProgramDumpBankCode(b), 0)), body,
                         bodySize, kResultReplySize, 0);
  };
  if (bank < 0) {
    TRACE("ALLProg Dump\n");
    if (!connected) return kRemoteFailed;
    // Checked for all banks before the first one goes out, so a short buffer does not leave the
    // instrument with only some of them replaced.
    if (!data || size < kUserProgramBanks * kProgramBankSize) return kRemoteFailed;
    int r = 0;
    for (int b = 0; b < kUserProgramBanks; ++b) {
      TRACE("Send ALL BankProg: Bank Prog Dump, %d\n", b);
      r = bankDump(b, Bytes(data) + size_t(b) * kProgramBankSize, kProgramBankSize);
      // The first failure ends the run. Banks before it stay sent, and stored too if `write` is
      // set.
      if (r < 0) return r;
      if (write) {
        Pause(100);
        r = SendProgBankStoreReq(eBankID(b));
        if (r < 0) return r;
      }
      Pause(50);
    }
    // The result of the last bank's final step: its store request with `write`, otherwise its
    // dump.
    return r;
  }
  // A bank without a dump code is turned away before anything is sent, with the code a cancel also
  // gives. The test has to follow the all-banks branch, whose negative bank is valid.
  if (ProgramDumpBankCode(bank) < 0) return kRemoteCancelled;
  if (number < 0) {
    TRACE("Send: 1 Bank Prog Dump, %d:%d\n", int(bank), number);
    int r = bankDump(bank, data, size);
    if (write && r >= 0) {
      Pause(100);
      return SendProgBankStoreReq(bank);
    }
    return r;
  }
  if (!connected) return kRemoteFailed;
  if (!data || size < kProgramSize) return kRemoteFailed;
  // Exactly one program's bytes are sent, even from a larger buffer; the bank form above passes on
  // the caller's size.
  int r = ResultSession(LowSpeedFlags(), DumpEstimate(kDumpProgram),
                        DumpHead(globalChannel, kDumpProgram, SoundAddress(ProgramDumpBankCode(bank), number)), data,
                        kProgramSize, kResultReplySize, 0);
  if (write && r >= 0) {
    Pause(100);
    return SendProgWriteReq(bank, number);
  }
  return r;
}

// Chooses between all banks, one bank and one combination as SendProgDump does, with the same rule
// that only negative results are failures.
int CRemoteMIDIImpl::SendCombiDump(eBankID bank, int number, const void* data, unsigned int size, bool write) {
  TRACE("Send: Combi Dump, %d:%d\n", int(bank), number);
  auto bankDump = [&](int b, const void* body, unsigned int bodySize) {
    return ResultSession(7, DumpEstimate(kDumpCombinationBank),
                         DumpHead(globalChannel, kDumpCombinationBank, {CombinationBankDumpCode(b), 0, 0}), body,
                         bodySize, kResultReplySize, 0);
  };
  if (bank < 0) {
    TRACE("ALLCombi Send\n");
    if (!connected) return kRemoteFailed;
    // The buffer must hold the four banks one after another; bank 2, for example, starts at 2 *
    // kCombinationBankSize.
    if (!data || size < kCombinationBanks * kCombinationBankSize) return kRemoteFailed;
    int r = 0;
    for (int b = 0; b < kCombinationBanks; ++b) {
      r = bankDump(b, Bytes(data) + size_t(b) * kCombinationBankSize, kCombinationBankSize);
      if (r < 0) return r;
      if (write) {
        Pause(100);
        r = SendCombiBankStoreReq(eBankID(b));
        if (r < 0) return r;
      }
      Pause(50);
    }
    return r;
  }
  if (number < 0) {
    TRACE("Send: 1 Bank Combi Dump, %d:%d\n", int(bank), number);
    int r = bankDump(bank, data, size);
    if (write && r >= 0) {
      Pause(100);
      return SendCombiBankStoreReq(bank);
    }
    return r;
  }
  TRACE("Send: 1 Combi Dump, %d:%d\n", int(bank), number);
  int r = ResultSession(LowSpeedFlags(), DumpEstimate(kDumpCombination),
                        DumpHead(globalChannel, kDumpCombination, SoundAddress(bank, number)), data, size,
                        kResultReplySize, 0);
  if (write && r >= 0) {
    Pause(100);
    // The write request gets the low seven bits of the number, the range of a MIDI data byte.
    return SendCombiWriteReq(bank, number & 0x7F);
  }
  return r;
}

int CRemoteMIDIImpl::SendSongTimbreDump(int song, const void* data, unsigned int size) {
  auto dump = [&](int s, const void* body, unsigned int bodySize) {
    return ResultSession(LowSpeedFlags(), DumpEstimate(kDumpSongTimbres),
                         DumpHead(globalChannel, kDumpSongTimbres, SongAddress(uint32_t(s))), body, bodySize,
                         kResultReplySize, 0);
  };
  // One song goes out with the caller's size; the checks below concern only the run over all
  // songs.
  if (song >= 0) return dump(song, data, size);
  if (!connected) return kRemoteFailed;
  if (!data || size < kSongCount * kSongTimbresSize) return kRemoteFailed;
  int r = 0;
  for (int s = 0; s < int(kSongCount); ++s) {
    // Here the timbre dumps lie packed, kSongTimbresSize apart. SendSongSetDump steps through
    // whole song records instead, so the two buffers are not interchangeable.
    r = dump(s, Bytes(data) + size_t(s) * kSongTimbresSize, kSongTimbresSize);
    if (r < 0) return r;
    Pause(50);
  }
  return r;
}

int CRemoteMIDIImpl::SendSongControlDump(int song, const void* data, unsigned int size) {
  // There is no form for all songs. The 1 says nothing was sent, but it is not negative, so a
  // caller that tests only for r < 0 does not see a failure.
  if (song < 0) return 1;
  return ResultSession(LowSpeedFlags(), kSongControlEstimate,
                       DumpHead(globalChannel, kDumpSongControl, SongAddress(uint32_t(song))), data, size,
                       kResultReplySize, 0);
}

int CRemoteMIDIImpl::SendSongEventDump(int song, const void* data, unsigned int size) {
  // As with the control dump, a negative song returns 1 and sends nothing.
  if (song < 0) return 1;
  return ResultSession(LowSpeedFlags(), kSongEventsEstimate,
                       DumpHead(globalChannel, kDumpSongEvents, SongAddress(uint32_t(song))), data, size,
                       kResultReplySize, 0);
}

// The control dump of a stored song: its tempo and nibble come from the song record; an empty song is
// sent as a one-byte control dump, which makes the instrument delete it.
int CRemoteMIDIImpl::SendSongControlRecord(int song, uint8_t* control, unsigned int controlSize,
                                           const uint8_t* record) {
  // Tested before the control record is filled in, so an empty song leaves the caller's bytes as
  // they were.
  if (record[kSongEmptyByte] != 0) return SendSongControlDump(song, control, 1);
  control[kControlTempoOffset] = record[kSongTempoOffset];
  control[kControlTempoOffset + 1] = record[kSongTempoOffset + 1];
  // Only the low four bits are kept: 0x14 in the record becomes 0x04 in the control dump.
  control[1] = record[kSongNibbleByte] & 0x0F;
  return SendSongControlDump(song, control, controlSize);
}

int CRemoteMIDIImpl::SendSongSetDump(int song, const void* timbres, unsigned int timbresSize, const void* control,
                                     unsigned int controlSize, const void* events, unsigned int eventsSize,
                                     bool initialise) {
  // Only a single song can be initialised; for all songs this returns 0 without sending or
  // changing anything.
  if (initialise && song < 0) return 0;
  if (!connected) return kRemoteFailed;
  // The operation fills bytes 1, 4 and 5 of the caller's control record; nothing is written outside it.
  if (!control || controlSize < kControlBytesWritten || !timbres) return kRemoteFailed;
  // The const is cast away because bytes are written: the control record takes the tempo and
  // nibble of each song that is not empty, and the timbres take the new tempo when `initialise` is
  // set. The caller must therefore pass writable memory.
  uint8_t* ctrl = static_cast<uint8_t*>(const_cast<void*>(control));
  uint8_t* record = static_cast<uint8_t*>(const_cast<void*>(timbres));
  int r;
  if (song < 0) {
    if (timbresSize < kSongCount * kSongRecordSize) return kRemoteFailed;
    r = 0;
    for (int s = 0; s < int(kSongCount); ++s) {
      const uint8_t* songRecord = record + size_t(s) * kSongRecordSize;
      r = SendSongControlRecord(s, ctrl, controlSize, songRecord);
      // A song the instrument reports as absent is passed over, with its timbres and events. The
      // result goes back to 0 so that, if this is the last song, the whole run does not end as a
      // failure.
      if (r == kRemoteNotExist) {
        r = 0;
        continue;
      }
      if (r < 0) return r;
      Pause(100);
      // Mended: a song the one-byte control dump just deleted gets no timbres or events, which would
      // bring it back on the instrument.
      if (songRecord[kSongEmptyByte] != 0) continue;
      // Control, then timbres, then events: each step is sent only after the one before it did not
      // fail.
      r = SendSongTimbreDump(s, songRecord, kSongTimbresSize);
      if (r < 0) return r;
      Pause(100);
      r = SendSongEventDump(s, events, eventsSize);
      if (r < 0) return r;
      Pause(100);
    }
    return r;
  }
  unsigned int timbreBytes = timbresSize;
  if (initialise) {
    // The two tempo bytes sit at 792 and 793, so at least 794 bytes must be there before they are
    // written.
    if (timbresSize < kSongTempoOffset + 2) return kRemoteFailed;
    // The tempo goes into both records so that the control and timbre dumps agree. The bytes 0xE0,
    // 0x2E read as 0x2EE0, which is 12000 or 120.00.
    record[kSongTempoOffset] = kNewSongTempo[0];
    record[kSongTempoOffset + 1] = kNewSongTempo[1];
    ctrl[kControlTempoOffset] = kNewSongTempo[0];
    ctrl[kControlTempoOffset + 1] = kNewSongTempo[1];
    ctrl[1] = 0;
    r = SendSongControlDump(song, ctrl, controlSize);
  } else {
    // The song record's two trailing bytes say whether it is empty and carry the control nibble.
    if (timbresSize < kSongNibbleByte + 1) return kRemoteFailed;
    // What goes out is the timbre part of the record, whatever size the caller gave; the
    // initialise form sends timbresSize bytes.
    timbreBytes = kSongTimbresSize;
    r = SendSongControlRecord(song, ctrl, controlSize, record);
    // Unlike the run over all songs, a request for one song hands this code back to the caller.
    if (r == kRemoteNotExist) return r;
  }
  if (r < 0) return r;
  Pause(100);
  r = SendSongTimbreDump(song, timbres, timbreBytes);
  if (r < 0) return r;
  Pause(100);
  return SendSongEventDump(song, events, eventsSize);
}

int CRemoteMIDIImpl::SendGlobalDump(const void* data, unsigned int size) {
  TRACE("Send: Global Dump\n");
  // `out` is tested as well because the speed test belongs to the output and is used before the
  // session starts.
  if (!connected || !out) return kRemoteFailed;
  out->SpeedTest().BeginTest();
  int r = ResultSession(15, DumpEstimate(kDumpGlobal), DumpHead(globalChannel, kDumpGlobal), data, size,
                        kResultReplySize, 0);
  // Ends the test whatever the session returned. A return placed between the two calls would leave
  // it running.
  out->SpeedTest().EndTest();
  return r;
}

// The kit is looked at first: 0 or above sends that one kit. Otherwise a negative bank sends both
// banks, bank 0 or 1 sends that bank, and a higher bank returns 1 with nothing sent or stored.
int CRemoteMIDIImpl::SendDrumkitDump(eBankID bank, int kit, const void* data, unsigned int size, bool store) {
  TRACE("Send: Drumkit Dump, %d\n", kit);
  auto bankDump = [&](uint8_t code, const void* body, unsigned int bodySize) {
    return ResultSession(7, DumpEstimate(kDumpDrumKitBank, code), DumpHead(globalChannel, kDumpDrumKitBank, {code, 0, 0}),
                         body, bodySize, kResultReplySize, 0);
  };
  int r;
  if (kit >= 0) {
    r = ResultSession(LowSpeedFlags(), DumpEstimate(kDumpDrumKit),
                      DumpHead(globalChannel, kDumpDrumKit, DrumKitAddress(bank, kit)), data, size, kResultReplySize,
                      0);
  } else if (bank < 0) {
    TRACE("ALL DrumKit Dump\n");
    if (!connected) return kRemoteFailed;
    if (!data || size < kDrumKitBank0Size + kDrumKitBank1Size) return kRemoteFailed;
    r = bankDump(kKitCodeBank0, data, kDrumKitBank0Size);
    // The two banks have different sizes, so the second starts at kDrumKitBank0Size and not at a
    // multiple of a common size. It goes out only if the first did not fail.
    if (r >= 0) r = bankDump(kKitCodeBank1, Bytes(data) + kDrumKitBank0Size, kDrumKitBank1Size);
  } else if (bank <= 1) {
    r = bankDump(DrumKitBankCode(bank), data, size);
  } else {
    return 1;
  }
  if (store && r >= 0) {
    Pause(100);
    // The request names no bank or kit, so one follows whichever form was sent, where programs get
    // one for each bank.
    return SendDrumKitStoreBankReq();
  }
  return r;
}

int CRemoteMIDIImpl::SendArpPatternDump(int pattern, const void* data, unsigned int size, bool store) {
  TRACE("Send: ArpPattern Dump, %d\n", pattern);
  // Both signatures begin with the result report. The accepting one also asks for a 0x00 after it;
  // the error one leaves that byte open.
  const SXSig accept = H({kFnResultReport, 0x00}), error = H({kFnResultReport});
  int r;
  // A negative pattern sends the whole set, under a head without an address and with a longer
  // time-out, 5000 against 2000.
  if (pattern >= 0) {
    r = Session(5, DumpEstimate(kDumpArpPattern),
                DumpHead(globalChannel, kDumpArpPattern, ArpPatternAddress(uint32_t(pattern))), data, size, 8, accept,
                error, 2000);
  } else {
    r = Session(7, DumpEstimate(kDumpAllArpPatterns), DumpHead(globalChannel, kDumpAllArpPatterns), data, size, 8,
                accept, error, 5000);
  }
  if (store && r >= 0) {
    Pause(100);
    return SendArpPatStoreBankReq();
  }
  return r;
}

}  // namespace Q52230
