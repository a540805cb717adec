// Everything the instrument sends: system-exclusive messages classified and handed to the synth model,
// dumps unpacked as they arrive, and the short messages that tell the current sounds.
#include "remote/RemoteMIDIImpl.h"
#include "remote/RemoteResult.h"
#include "remote/SysExProtocol.h"
#include "framework/Trace.h"

namespace Q52230 {
namespace {

constexpr int kExtraBankCount = 10;  // program banks 6 to 15 behind MSB 79
// Program changes in modes 0 and 1 that work out to a bank of 4 or more are refused in
// OnMIDIShort, so only banks 0 to 3 reach the callback from there.
constexpr int kCombiBankCount = 4;

}  // namespace

using SysEx::RxMessage;
using SysEx::RxStatus;
using SysEx::RxType;

// OnMIDILong calls this for each piece of a message, so the same growing head is classified again
// each time. Dumps are passed on piece by piece to unpack the body and move the progress;
// everything else waits for the piece that ends in F7. Runs on the receive thread, callbacks
// included.
void CRemoteMIDIImpl::OnRcvSysEx(bool last) {
  const std::vector<uint8_t>& head = rcv.Head();
  const unsigned int n = unsigned(head.size());
  const RxMessage m = SysEx::ClassifyFromInstrument(head.data(), n, globalChannel);
  if (m.type == RxType::kDump || m.type == RxType::kCurDump) {
    OnRcvDump(m, last);
    return;
  }
  // Without this a short message arriving in several pieces could be acted on more than once, or
  // on an incomplete head.
  if (!last) return;
  // Read once, so the null test and the call that follows use the same pointer.
  IRemoteMIDICallback* cb = callback;
  int r = 0;
  switch (m.type) {
    case RxType::kIdentityReply:
      // Mended: only an identity exchange that waits may change the identity and the global channel.
      if (!m.ok() || m.channel > 15 || !identityPending) return;
      // Identity and channel are stored before the session is ended, so the caller it wakes finds
      // both in place.
      inquiry = m.inquiry;
      SetGlobalChannel(m.channel);
      session.NotifyEndRX(head.data(), n, 0);
      return;
    case RxType::kMasterVolume:
      // A volume change goes to the callback only; it ends no session and leaves a waiting caller
      // waiting.
      if (m.ok() && cb) cb->OnRcvMasterVolumeChange(this, m.volume);
      return;
    case RxType::kOtherRealtime:
      TRACE("RemoteMIDI: unhandled unversal SysEx (realtime) code=0x%02X length=%u\n", m.subId, n);
      return;
    case RxType::kNone:
      // The trace reads four head bytes, so a shorter message is dropped without one.
      if (n >= 4) {
        TRACE("RemoteMIDI: unhandled SysEx length=%u, %02X %02X %02X %02X\n", n, head[0], head[1], head[2],
                    head[3]);
      }
      return;
    default:
      break;
  }
  // A message of a known type that did not parse is dropped here without ending the session, so a
  // caller waiting for it goes on waiting, up to its time-out.
  if (!m.ok()) return;
  switch (m.type) {
    case RxType::kResultReport:
      TRACE("Rcv: RESULT REPORT - %s (code %u)\n", SysEx::ResultReportText(m.report), unsigned(m.report));
      // The reported result becomes the session's own result, which is how a sender learns whether
      // the instrument accepted a dump or a write.
      r = m.result;
      break;
    case RxType::kModeAndState:
      // The members are updated before the callback runs, so a handler that asks GetMode or
      // GetModeAndState already gets the new state.
      modeAndState = m.modeAndState;
      mode = m.mode;
      if (cb) r = cb->OnRcvModeAndState(this, &modeAndState);
      break;
    case RxType::kParamChange:
      TRACE("Rcv: Parameter Change, mode=%s, p=0x%04X, v=%d\n", formatmode(mode).c_str(), m.paramId, m.value);
      if (cb) r = cb->OnRcvParamChange(this, m.mode, int(m.paramId), m.value);
      break;
    case RxType::kModeChange:
      // OnMIDIShort reads this mode to decide how bank selects and program changes are to be
      // taken.
      mode = m.mode;
      TRACE("Rcv: Mode Change, mode=%s\n", formatmode(mode).c_str());
      if (cb) r = cb->OnRcvModeChange(this, eMode(m.mode));
      break;
    case RxType::kDrumKitParamChange:
      TRACE("Rcv: Drumkit Parameter Change, k=%u, s=%u, p=0x%02X, v=%d\n", m.kit, m.sub, m.parameter, m.value);
      if (cb) r = cb->OnRcvDrumkitParamChange(this, m.kit, m.sub, int(m.parameter), m.value);
      break;
    case RxType::kArpPatternParamChange:
      TRACE("Rcv: Arppat Parameter Change, patno=%u, p=0x%02X, iv=%u, v=%d\n", m.pattern, m.parameter, m.sub,
                  m.value);
      if (cb) r = cb->OnRcvArpPatternParamChange(this, m.pattern, int(m.parameter), m.sub, m.value, m.tag);
      break;
    case RxType::kNotice:
      // Unsolicited: it ends no waiting session, and its handler may run an exchange of its own.
      TRACE("Rcv: Notice %u(%u)\n", unsigned(m.kind), unsigned(m.noticeParameter));
      notifier.Post(m.kind, m.noticeParameter);
      return;
    default:
      return;
  }
  // The session is told last, after the callback has handled the data, and gets the callback's
  // return value as its result. With no callback r is still 0.
  session.NotifyEndRX(head.data(), n, r);
}

// Each piece feeds the decoder and reports progress; the last one also hands the unpacked body to
// the callback and then ends the session with the callback's result.
void CRemoteMIDIImpl::OnRcvDump(const RxMessage& m, bool last) {
  if (!m.ok()) return;
  // The kinds of stored and current dumps are separate sets of constants, so m.kind is compared
  // with a kDump constant only when this is true.
  const bool stored = m.type == RxType::kDump;
  uint32_t estimate = m.estimate;
  if (stored && m.kind == SysEx::kDumpSampleBankList) {
    // The size of a bank list comes from bankDumpInfo and not from the message, so a list that
    // arrives while bankDumpInfo describes something else is ignored, with neither progress nor
    // end reported.
    if (bankDumpInfo.kind != SMSDSBankDumpInfo::kBankList) return;
    estimate = bankDumpInfo.size;
  } else if (stored && m.kind == SysEx::kDumpSampleNames) {
    if (bankDumpInfo.kind != SMSDSBankDumpInfo::kSampleNames) return;
    estimate = bankDumpInfo.size;
  }
  // The presence reply is read raw from its head; every other dump body is unpacked as it arrives.
  if (!(stored && m.kind == SysEx::kDumpSampleBankPresence)) rcv.Estimated(estimate, unsigned(m.headSize), last);
  const std::vector<uint8_t>& head = rcv.Head();
  const unsigned int n = unsigned(head.size());
  session.NotifyPosRX(head.data(), n, rcv.Received());
  if (!last) return;

  IRemoteMIDICallback* cb = callback;
  // A reference into the decoder, not a copy: the body pointer given to the callback points at the
  // decoder's own storage.
  const std::vector<uint8_t>& bodyVector = rcv.Decoder().Body();
  const void* body = bodyVector.data();
  const unsigned int size = unsigned(bodyVector.size());
  int r = 0;
  if (!cb) {
    // With nobody to take the data, the session still ends, with result 0, so its caller does not
    // run into the time-out.
    session.NotifyEndRX(head.data(), n, 0);
    return;
  }
  if (!stored) {
    switch (m.kind) {
      case SysEx::kCurProgram:
        TRACE("Rcv: Current Prog Dump\n");
        r = cb->OnRcvCurProgDump(this, body, size);
        break;
      case SysEx::kCurCombination:
        TRACE("Rcv: Current Combi Dump\n");
        r = cb->OnRcvCurCombiDump(this, body, size);
        break;
      // Any current dump that is neither a program nor a combination is handed on as song timbres.
      default:
        TRACE("Rcv: Current Song Timbre Dump\n");
        r = cb->OnRcvCurSongTimbreDump(this, body, size);
        break;
    }
    session.NotifyEndRX(head.data(), n, r);
    return;
  }
  const int song = int(m.song);
  switch (m.kind) {
    case SysEx::kDumpProgram:
      TRACE("Rcv: 1 Prog Dump\n");
      r = cb->OnRcvProgDump(this, eBankID(m.bank), m.number, body, size);
      break;
    case SysEx::kDumpProgramBank:
      TRACE("Rcv: Prog Bank Dump (%d)\n", m.bank);
      // The number -1 tells the callback that the body holds the whole bank; the combination, drum
      // kit and arpeggio cases below use it the same way.
      r = cb->OnRcvProgDump(this, eBankID(m.bank), -1, body, size);
      break;
    case SysEx::kDumpCombination:
      TRACE("Rcv: Combi Dump, %d:%d\n", m.bank, m.number);
      r = cb->OnRcvCombiDump(this, eBankID(m.bank), m.number, body, size);
      break;
    case SysEx::kDumpCombinationBank:
      TRACE("Rcv: Combi Bank Dump (%d)\n", m.bank);
      r = cb->OnRcvCombiDump(this, eBankID(m.bank), -1, body, size);
      break;
    case SysEx::kDumpSongTimbres:
      TRACE("Rcv: Song Timbre Dump, %d\n", song);
      r = cb->OnRcvSongTimbreDump(this, song, body, size);
      break;
    case SysEx::kDumpGlobal:
      TRACE("Rcv: Global Dump\n");
      r = cb->OnRcvGlobalDump(this, body, size);
      break;
    case SysEx::kDumpDrumKit:
      TRACE("Rcv: Drumkit Dump, %02X:%02X [%d](%d)\n", m.address.bank, m.address.index2, m.number, int(size));
      r = cb->OnRcvDrumkitDump(this, eBankID(m.bank), m.number, body, size);
      break;
    case SysEx::kDumpDrumKitBank:
      TRACE("Rcv: Drumkit Bank Dump, %d\n", m.bank);
      r = cb->OnRcvDrumkitDump(this, eBankID(m.bank), -1, body, size);
      break;
    case SysEx::kDumpSongControl:
      TRACE("Rcv: Song Ctrl Dump, %d\n", song);
      r = cb->OnRcvSongCtrlDump(this, song, body, size);
      break;
    case SysEx::kDumpSongEvents:
      TRACE("Rcv: Song Event Dump, %d\n", song);
      r = cb->OnRcvSongEventDump(this, song, body, size);
      break;
    case SysEx::kDumpSampleBankPresence:
      TRACE("Rcv: Option PCM is exist = %d(%s)\n", int(m.presence),
                  m.presence == SysEx::kSampleBankPresent ? "Exist" : "None");
      // The answer is in m.presence, parsed from the head, so no body is passed.
      r = cb->OnRcvPCMBankExistInfo(this, m.presence, &bankDumpInfo);
      break;
    case SysEx::kDumpSampleBankList:
      TRACE("Rcv: %s Bank List\n", m.multisamples ? "MS" : "DS");
      r = cb->OnRcvPCMBankInfoBankListDump(this, m.multisamples, &bankDumpInfo, body, size);
      break;
    case SysEx::kDumpSampleNames:
      TRACE("Rcv(OptSmplList): 7) %02X %02X %02X %02X .. Bank = %d\n", head[7], head[8], head[9], head[10],
                  m.bank);
      r = cb->OnRcvPCMBankInfoSampleNameListDump(this, m.multisamples, m.bank, &bankDumpInfo, body, size);
      break;
    case SysEx::kDumpArpPattern:
      TRACE("Rcv: Arp Pattern Dump, Pat=%d\n", int(m.pattern));
      r = cb->OnRcvArpPatternDump(this, int(m.pattern), body, size);
      break;
    case SysEx::kDumpAllArpPatterns:
      TRACE("Rcv: ALL Arp Pattern Dump\n");
      r = cb->OnRcvArpPatternDump(this, -1, body, size);
      break;
    default:
      // An unknown kind ends no session, although its progress has been reported above.
      return;
  }
  session.NotifyEndRX(head.data(), n, r);
}

// Turns a stored bank select into a bank number: 0 to 5, 6 to 15, or 16, and `fallback` when it
// names none. `pair` must be below 16: a track in mode 4, otherwise 0. With the extra banks' MSB,
// LSB 3 gives bank 9 and LSB 10 gives the fallback.
int CRemoteMIDIImpl::BankOfPair(unsigned int pair, int fallback) const {
  uint8_t msb, lsb;
  {
    // Both bytes are read under one lock; two BankSelect calls would let a reset fall between them
    // and mix old and new values.
    std::lock_guard<std::mutex> hold(soundLock);
    msb = bankSelect[pair][0];
    lsb = bankSelect[pair][1];
  }
  if (msb == SysEx::kMsbGMDrumBank) return 16;
  // Mended: only LSB 0 to 9 name an extra bank (6 to 15); any other LSB names none.
  if (msb == SysEx::kMsbExtraBanks) return lsb < kExtraBankCount ? lsb + 6 : fallback;
  const uint8_t userMsb = bankMap == 1 ? SysEx::kMsbUserBanksMapped : SysEx::kMsbUserBanks;
  // An LSB not yet received is still 0xFF, so it fails this range test and the one above and
  // yields the fallback.
  if (msb == userMsb && lsb <= 5) return lsb;
  return fallback;
}

void CRemoteMIDIImpl::OnMIDIShort(IMIDIIn* from, long long time, const void* data, unsigned int size) {
  if (from != in || !data || size == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  IRemoteMIDICallback* cb = callback;
  try {
    const uint8_t status = p[0];
    const unsigned int channel = status & 0x0F;
    // Mode and running state are read once, so the whole message is judged by one state even if
    // either changes meanwhile.
    const uint8_t m = mode;
    const bool running = songRunning != 0;
    if (m == 4 && (status == 0xFA || status == 0xFB || status == 0xFC)) {
      // FA (start) and FB (continue) mean running, FC (stop) does not. The callback gets the new
      // state and the one before it.
      const bool now = status != 0xFC;
      songRunning = now;
      if (cb) cb->OnRcvPlayStopContinue(this, status, now, running);
    } else if ((status & 0xF0) == 0xC0 && size >= 2) {
      const uint8_t program = p[1];
      if (m == 4) {
        // No break after a match: several tracks may share a channel, and each has its own bank
        // select. While the song is stopped no track is touched.
        for (int track = 0; running && cb && track < 16; ++track) {
          if (cb->GetCurTimbreMIDICh(this, 4, track) != int(channel)) continue;
          const int bank = BankOfPair(unsigned(track), -1);
          cb->OnRcvTimbreSound(this, 4, track, bank, program);
          TRACE("Rcv: ProgramChange  Track%02d -> %c:%03d\n", track + 1, 'A' + bank, program);
        }
      } else if (m <= 3 && channel == globalChannel) {
        int bank;
        if (m >= 2) {
          // Modes 2 and 3 fall back to bank 0, so the callback is always told; only mode 2 records
          // the sound for GetBnkPgmPair.
          bank = BankOfPair(0, 0);
          if (m == 2) SetSound(progSound, bank, program);
        } else {
          // Mended: without a bank select the bank is A, as in program play; an LSB that names no
          // combination bank is refused rather than handed on.
          const uint8_t lsb = BankSelect(0, 1);
          // Only the LSB counts here. 0xFF (none received) gives bank 0 and LSB 3 gives bank 3,
          // while LSB 4 gives 4 and LSB 9 gives 8, which are both refused below.
          bank = lsb == 0xFF ? 0 : lsb < 8 ? lsb : lsb - 1;
          if (bank >= kCombiBankCount) {
            TRACE("Rcv: ProgramChange to combination bank LSB %u refused\n", unsigned(lsb));
            bank = -1;
          } else if (m == 0) {
            SetSound(combiSound, bank, program);
          }
        }
        if (bank >= 0) {
          if (cb) cb->OnRcvProgramChange(this, eBankID(bank), program);
          TRACE("Rcv: ProgramChange(%u, %u)\n", unsigned(bank), unsigned(program));
        }
      }
    } else if (status == 0xF3 && size >= 2 && m == 4) {
      // F3 is Song Select: the song number is kept as the program, with bank 0.
      SetSound(songSound, 0, p[1]);
      if (cb) cb->OnRcvProgramChange(this, eBankID(0), p[1]);
      TRACE("Rcv: ProgramChange(0, %u)\n", unsigned(p[1]));
    } else if ((status & 0xF0) == 0xB0 && size >= 3 && (p[1] == SysEx::kCtrlBankMsb || p[1] == SysEx::kCtrlBankLsb)) {
      // Slot 0 holds the MSB and slot 1 the LSB, the order BankOfPair reads them in.
      const int slot = p[1] == SysEx::kCtrlBankMsb ? 0 : 1;
      if (m == 4) {
        for (int track = 0; running && cb && track < 16; ++track) {
          if (cb->GetCurTimbreMIDICh(this, 4, track) == int(channel)) SetBankSelect(unsigned(track), slot, p[2]);
        }
      } else if (channel == globalChannel) {
        // Outside mode 4 only pair 0 is used, and track 0 uses the same pair in mode 4.
        // ResetBankSelects, run by OnModeChanged, puts them all back to 0xFF.
        SetBankSelect(0, slot, p[2]);
      }
    }
    // Every short message is passed on raw as well, after any specific callback above, whether or
    // not it was recognised.
    if (cb) cb->OnRcvShortMsg(this, time, data, size, eChgSource(5));
  } catch (...) {
    // An exception from a callback stops here instead of leaving the receive handler. The rest of
    // this message's handling is skipped, but state already stored stays.
    TRACE("RemoteMIDI: Exception occurred in OnMIDIShort\n");
  }
}

}  // namespace Q52230
