#include "remote/RemoteMIDIImpl.h"

#include <algorithm>
#include <cstring>

#include "compat/Clock.h"
#include "compat/Thread.h"
#include "compat/toolbox/EventLoop.h"

#include "platform/MidiUtils.h"
#include "remote/RemoteResult.h"
#include "framework/Trace.h"

namespace Q52230 {

namespace {
constexpr unsigned int kSendBlock = 1024;
constexpr unsigned int kUnsolicitedMinHead = 8;
constexpr unsigned int kUnsolicitedMinSize = 16383;
constexpr long kEventUnsolicitedDump = 1;
constexpr uint64_t kDrainPollMicros = 20000;
// The instrument's rest before each request whose answer the progress window follows.
constexpr uint64_t kReceivePauseMicros = 5000;
}  // namespace

IRemoteMIDI* RemoteMIDICreate() { return new CRemoteMIDIImpl(); }

CRemoteMIDIImpl::CRemoteMIDIImpl() : session(0xFF) {
  parentWindow = nullptr;
  session.parentWindow = &parentWindow;
  std::memset(bankSelect, 0xFF, sizeof bankSelect);
  // Created once for the link's life: a caller may still wait on them while a disconnection runs.
  sendRequest.Create();
  sendDone.Create();
  dispatcher = AsyncDispatchCreate();
}

CRemoteMIDIImpl::~CRemoteMIDIImpl() {
  Disconnect();
  delete dispatcher;
  notifier.Stop();
}

// --- Progress window -------------------------------------------------------------------------------

bool CRemoteMIDIImpl::UIActivate() {
  if (!session.progress.UIActivate(parentWindow)) return false;
  if (out) {
    out->ClearPendings();
    const SysEx::ShortMessage allSoundOff = SysEx::AllSoundOff(globalChannel);
    out->SendShort((long long)(MidiUtils::getCurrentTime() * 1000), allSoundOff.bytes, allSoundOff.size);
  }
  return true;
}

void CRemoteMIDIImpl::UIDeactivate() {
  session.progress.EndModal();
  session.progress.ClearCancelled();
}

bool CRemoteMIDIImpl::UIIsActive() const { return const_cast<SXSessionCtx&>(session).progress.IsShown(); }
bool CRemoteMIDIImpl::UIIsAborted() const { return const_cast<SXSessionCtx&>(session).progress.IsCancelled(); }

bool CRemoteMIDIImpl::UIConfigure(const char* text, unsigned int units, unsigned int span, unsigned int base) {
  return session.progress.UIConfigure(text, units, span, base);
}

void CRemoteMIDIImpl::UIProgress(unsigned int total, unsigned int position, const char* text) {
  session.NotifyPosTask(total, position, text);
}

int CRemoteMIDIImpl::UIWait(unsigned int ms) {
  uint32_t flags = session.progress.IsShown() ? kSXProgressRX : 0;
  int r = session.Begin(flags, 1, nullptr, 0, nullptr, 0, 1, SXSig(), SXSig());
  if (r < 0) return r;
  // The wait ends `ms` after the last traffic (see QuietSince), not after this call.
  const uint64_t pause = uint64_t(ms) * 1000;
  const uint64_t until = QuietSince() + pause;
  // The window's loop waits in whole milliseconds and wakes late; it leaves the last one to two to the
  // sender thread, which ends its pauses on time (the caller's own thread may be the host's).
  const uint64_t now = compat::NowMicros();
  if (now + 1000 < until) session.progress.Wait(unsigned((until - now - 1000) / 1000), flags == kSXProgressRX);
  if (!session.progress.IsCancelled()) {
    // Only callers run these waits, one at a time (the session above is theirs).
    if (threadRunning) {
      pauseUntil = until;
      sendRequest.Set();
      sendDone.Wait(XEvent::kInfinite);
    }
    compat::SleepUntilMicros(until);
    lastPauseEnd = std::min(until, compat::NowMicros());
  }
  session.End();
  return 0;
}

// --- State -----------------------------------------------------------------------------------------

bool CRemoteMIDIImpl::GetConnectionState(MIDIDevKey* o, MIDIDevKey* i, DEVICEINQUIRYDATA* d, MODEANDSTATE* s) const {
  if (o) *o = outKey;
  if (i) *i = inKey;
  if (d) *d = inquiry;
  if (s) *s = modeAndState;
  return connected;
}

void CRemoteMIDIImpl::OnModeChanged() { ResetBankSelects(); }
void CRemoteMIDIImpl::OnReinitialized() { ResetBankSelects(); }
unsigned char CRemoteMIDIImpl::GetMode() const { return mode; }

void CRemoteMIDIImpl::SetSound(uint8_t* pair, int bank, unsigned int program) {
  std::lock_guard<std::mutex> hold(soundLock);
  pair[0] = uint8_t(bank);
  pair[1] = uint8_t(program);
}

uint8_t CRemoteMIDIImpl::BankSelect(unsigned int pair, int slot) const {
  std::lock_guard<std::mutex> hold(soundLock);
  return bankSelect[pair][slot];
}

void CRemoteMIDIImpl::SetBankSelect(unsigned int pair, int slot, uint8_t value) {
  std::lock_guard<std::mutex> hold(soundLock);
  bankSelect[pair][slot] = value;
}

void CRemoteMIDIImpl::ResetBankSelects() {
  std::lock_guard<std::mutex> hold(soundLock);
  std::memset(bankSelect, 0xFF, sizeof bankSelect);
}

BnkPgmPair CRemoteMIDIImpl::GetBnkPgmPair() const {
  std::lock_guard<std::mutex> hold(soundLock);
  const uint8_t* pair = nullptr;
  switch (mode) {
    case 2: pair = progSound; break;
    case 0: pair = combiSound; break;
    case 4: pair = songSound; break;
    default: return BnkPgmPair{0, 0};
  }
  return BnkPgmPair{pair[0], pair[1]};
}

int CRemoteMIDIImpl::GetGlobalChannel() const { return globalChannel; }
const MODEANDSTATE* CRemoteMIDIImpl::GetModeAndState() const { return &modeAndState; }
BankMap CRemoteMIDIImpl::GetBankMap() { return BankMap(bankMap.load()); }
void CRemoteMIDIImpl::SetBankMap(BankMap map) { bankMap = map == 1 ? 1u : 0u; }
void CRemoteMIDIImpl::SetGlobalChannel(int channel) { globalChannel = uint8_t(channel); }
int CRemoteMIDIImpl::GetDevType() { return out ? int(outKey.type) : 0; }
void CRemoteMIDIImpl::SetPrgChgToGUI(bool) {}
bool CRemoteMIDIImpl::GetSongRunning() { return songRunning != 0; }

unsigned int CRemoteMIDIImpl::GetSystemVersion() const {
  return SysEx::SystemVersion(inquiry);
}

bool CRemoteMIDIImpl::isMIDIOUTLowSpeed() { return out && out->SpeedTest().IsLowSpeed(); }
SMSDSBankDumpInfo* CRemoteMIDIImpl::GetMSDSBankDumpInfo() { return &bankDumpInfo; }
std::vector<MIDIDevKey>* CRemoteMIDIImpl::GetMIDIInKeyDevArray() { return &inKeys; }
std::vector<MIDIDevKey>* CRemoteMIDIImpl::GetMIDIOutKeyDevArray() { return &outKeys; }

int CRemoteMIDIImpl::SendShortMsg(long long time, const void* data, unsigned int size) {
  if (!connected || !out) return kRemoteFailed;
  return out->SendShort(time, data, size);
}

// --- Sessions --------------------------------------------------------------------------------------

// Every pause the instrument gets counts from the end of the last bytes that went either way, or from the
// end of the pause before it, whichever is later: the editor's own work after a reply (handing it over,
// storing it, waking the caller, starting the next session) then lies inside the gap the instrument sees
// instead of adding to it, and that gap is never shorter than the pauses asked for.
uint64_t CRemoteMIDIImpl::QuietSince() {
  uint64_t since = std::max(lastReceived.load(), lastPauseEnd.load());
  if (CMIDIOut* o = out) since = std::max(since, o->QuietSince());
  return since;
}

// Traffic during a pause does not lengthen it (a steady stream of clock or notes would hold it for ever).
void CRemoteMIDIImpl::PauseAfterQuiet(uint64_t micros) { compat::SleepUntilMicros(QuietSince() + micros); }

void IRemoteMIDI::Pause(unsigned int ms) {
  if (compat::IsEventLoopThread())
    compat::PumpEventsUntil([this] { return UIIsAborted(); }, ms);
  else
    SleepCurrentThread(ms);
}

void CRemoteMIDIImpl::Pause(unsigned int ms) {
  if (!compat::IsEventLoopThread()) {
    SleepCurrentThread(ms);
    return;
  }
  compat::PumpEventsUntil([this] { return session.progress.IsCancelled() || !connected; }, ms);
}

void CRemoteMIDIImpl::Rest(uint64_t micros) {
  if (compat::IsEventLoopThread())
    compat::PumpEventsFor(uint32_t(micros / 1000));
  else
    compat::SleepMicros(micros);
}

int CRemoteMIDIImpl::DoSXSession_No_Connect_lookup(uint32_t flags, uint32_t txTotal, const void* txHead,
                                                   unsigned int txHeadSize, const void* txBody,
                                                   unsigned int txBodySize, uint32_t rxExpected,
                                                   const SXSig& accept, const SXSig& error, unsigned int timeoutMs) {
  int r = session.Begin(flags, txTotal, txHead, txHeadSize, txBody, txBodySize, rxExpected, accept, error);
  if (r < 0) return r;
  const bool withWindow = flags & (kSXProgressTX | kSXProgressRX);
  if ((flags & kSXWaitReply) && timeoutMs == 0) timeoutMs = withWindow ? 5000 : 3000;
  timeoutMs = compat::TimeoutMillis(timeoutMs);
  if (flags & kSXWaitReply) FinishCancelledReceive(timeoutMs);
  sendResult = 0;
  sendRequest.Set();
  if (flags & kSXWaitReply) {
    // Mended: while a caller holds the window up, every wait runs its loop, so cancel works at any stage.
    r = session.progress.Wait(timeoutMs, withWindow || session.progress.IsShown());
    if (r < 0 && txHeadSize >= 10) {
      const uint8_t* h = static_cast<const uint8_t*>(txHead);
      TRACE("RemoteMIDI: SX session failed >> %02X %02X %02X %02X %02X %02X ...\n", h[4], h[5], h[6], h[7],
                  h[8], h[9]);
    }
  }
  const bool cancelled = session.progress.IsCancelled();
  if (cancelled && (flags & kSXWaitReply)) {
    ExpectLateReply(accept, timeoutMs);
    // A stop that came as the reply ended (a host job run in the wait's loop) leaves no reply to wait for:
    // the next request would wait out the whole window for it. A reply ending after this is dropped as late.
    if (session.Replied()) ExpectLateReply(SXSig(), 0);
  }
  if (cancelled) rcv.Abort();
  sendDone.Wait(XEvent::kInfinite);
  // A request cut short gets no answer to wait for.
  if (cancelled && sendResult != 0) ExpectLateReply(SXSig(), 0);
  // Mended: a transmit-only session that could not send reports the failure, not success.
  if (!(flags & kSXWaitReply) && (flags & kSXTransmit) && r == 0) r = sendResult;
  session.End();
  return r;
}

// After a cancel the instrument goes on sending the rest of its dump, which the receiver drops; a request
// sent meanwhile would be answered only after it and time out. So the next request waits for that dump to
// end, or to stall for the session's time-out, and its own time-out counts from then.
void CRemoteMIDIImpl::FinishCancelledReceive(unsigned int stallMs) {
  if (!rcv.Draining() && !LateReplyDue()) return;
  if (session.uiActive) session.progress.NotifyPos(1, 0, "The instrument is finishing the cancelled transfer...");
  TRACE("RemoteMIDI: waiting for the rest of a cancelled dump\n");
  while (LateReplyDue() && !rcv.Draining() && connected) Rest(kDrainPollMicros);
  uint64_t dropped = rcv.Dropped();
  uint64_t lastLife = compat::NowMicros();
  while (rcv.Draining() && connected) {
    Rest(kDrainPollMicros);
    const uint64_t now = compat::NowMicros();
    if (rcv.Dropped() != dropped) {
      dropped = rcv.Dropped();
      lastLife = now;
    } else if (now - lastLife > uint64_t(stallMs) * 1000) {
      break;
    }
  }
}

// A request cancelled before its answer began may still be answered, within its reply window: that
// answer is dropped like the rest of a cancelled dump, and the next request waits for it until then.
void CRemoteMIDIImpl::ExpectLateReply(const SXSig& accept, unsigned int windowMs) {
  std::lock_guard<std::mutex> hold(lateReplyLock);
  lateReply = accept;
  lateReplyUntil = compat::NowMicros() + uint64_t(windowMs) * 1000;
}

bool CRemoteMIDIImpl::LateReplyDue() {
  std::lock_guard<std::mutex> hold(lateReplyLock);
  return !lateReply.Empty() && compat::NowMicros() <= lateReplyUntil;
}

// On the receive thread, for each piece of a message.
void CRemoteMIDIImpl::DropLateReply() {
  std::lock_guard<std::mutex> hold(lateReplyLock);
  if (lateReply.Empty()) return;
  const std::vector<uint8_t>& head = rcv.Head();
  if (compat::NowMicros() > lateReplyUntil) {
    lateReply = SXSig();
  } else if (lateReply.Match(head.data(), unsigned(head.size()))) {
    lateReply = SXSig();
    rcv.Abort();
  }
}

int32_t CRemoteMIDIImpl::ThreadProc() {
  // The sender ends its pauses on time: it takes the processor as it wakes and spins for their last stretch.
  compat::RunAsTimingThread();
  compat::SetPreciseSleeps(compat::kPreciseSleepMarginMicros);
  while (threadRunning) {
    sendRequest.Wait(XEvent::kInfinite);
    if (!threadRunning) break;
    if (const uint64_t until = pauseUntil.exchange(0)) {
      compat::SleepUntilMicros(until);
      sendDone.Set();
      continue;
    }
    const uint32_t flags = session.flags;
    if (flags & kSXProgressRX) PauseAfterQuiet(kReceivePauseMicros);
    if ((flags & kSXTransmit) && out) {
      out->SendLock().Lock();
      int r = HandleSendSysex(session.txHead, session.txHeadSize, session.txBody, session.txBodySize);
      sendResult = r;
      // No reply can follow a message that did not go out: end the wait with the failure, before the
      // instrument can answer the cut message with an error of its own.
      if (session.IsActive() && (!(flags & kSXWaitReply) || r != 0)) session.progress.NotifyEnd(r);
      if (r != 0) {
        const uint8_t eox = 0xF7;
        out->SendLong(&eox, 1);
      }
      out->SendLock().Unlock();
    } else if (flags & kSXTransmit) {
      sendResult = kRemoteFailed;
      if (session.IsActive()) session.progress.NotifyEnd(kRemoteFailed);
    }
    sendDone.Set();
  }
  return 0;
}

int CRemoteMIDIImpl::HandleSendSysex(const unsigned char* head, unsigned int headSize, const unsigned char* body,
                                     unsigned int bodySize) {
  uint8_t buffer[kSendBlock];
  unsigned int fill = 0, sent = 0;
  // A disconnection stops the transfer like a cancel; the waiting caller learns that the link went away.
  auto stopped = [&]() -> int {
    if (stopSending) return kRemoteFailed;
    return session.progress.IsCancelled() ? kRemoteCancelled : 0;
  };
  auto flush = [&]() -> int {
    int r = out->SendLong(buffer, fill);
    if (r != 0) return r;
    sent += fill;
    fill = 0;
    session.NotifyPosTX(sent);
    return 0;
  };
  for (unsigned int at = 0; at < headSize;) {
    unsigned int n = std::min(headSize - at, kSendBlock - fill);
    std::memcpy(buffer + fill, head + at, n);
    fill += n;
    at += n;
    if (fill == kSendBlock) {
      if (int r = stopped()) return r;
      if (int r = flush()) return r;
    }
  }
  if (body) {
    ChunkEncode packer(body, bodySize);
    for (;;) {
      if (int r = stopped()) return r;
      unsigned int n = packer.Read(buffer + fill, kSendBlock - fill);
      fill += n;
      if (fill < kSendBlock) break;
      if (int r = flush()) return r;
    }
    buffer[fill++] = 0xF7;
  }
  if (int r = stopped()) return r;
  if (fill) return flush();
  return 0;
}

// --- Reassembly ------------------------------------------------------------------------------------

void CRemoteMIDIImpl::OnMIDILong(IMIDIIn* from, long long, const void* data, unsigned int size) {
  if (from != in || !data) return;
  lastReceived = compat::NowMicros();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint8_t* end = p + size;
  try {
    while (p < end) {
      // A piece that starts with F0 is a new message: the one before lost its end on the wire.
      if (!rcv.InSysEx() || *p == 0xF0) {
        const uint8_t* f0 = static_cast<const uint8_t*>(std::memchr(p, 0xF0, size_t(end - p)));
        if (!f0) return;
        rcv.End();
        rcv.Begin();
        unsolicitedPosted = false;
        p = f0;
      }
      const uint8_t* f7 = static_cast<const uint8_t*>(std::memchr(p, 0xF7, size_t(end - p)));
      const bool last = f7 != nullptr;
      const uint8_t* pieceEnd = last ? f7 : end;
      rcv.Write(p, unsigned(pieceEnd - p), last);
      DropLateReply();
      // The rest of a message that a cancelled session gave up is dropped, not classified.
      if (!rcv.Aborted()) OnRcvSysEx(last);
      if (last) {
        // A session stopped while this, its reply, was being handled expects it late: it came.
        DropLateReply();
        rcv.End();
        p = f7 + 1;
        continue;
      }
      p = end;
      if (connected && !unsolicitedPosted && !session.IsActive() && !session.progress.IsShown()) {
        unsigned int estimate = 0;
        SXSig head;
        if (rcv.GetEstimation(&estimate, &head) && head.Bytes().size() > kUnsolicitedMinHead &&
            estimate > kUnsolicitedMinSize) {
          unsolicitedPosted = true;
          dispatcher->NotifyEvent(this, kEventUnsolicitedDump, 0, true);
        }
      }
    }
  } catch (...) {
    TRACE("RemoteMIDI: Exception occurred in OnMIDILong\n");
  }
}

void CRemoteMIDIImpl::OnAsyncTimer(long) {}

void CRemoteMIDIImpl::OnAsyncEvent(long event, long) {
  if (event != kEventUnsolicitedDump) return;
  if (session.IsActive() || session.progress.IsShown() || !connected) return;
  unsigned int estimate = 0;
  SXSig head;
  if (!rcv.GetEstimation(&estimate, &head) || head.Bytes().size() <= kUnsolicitedMinHead ||
      estimate <= kUnsolicitedMinSize) {
    return;
  }
  DoSXSession_No_Connect_lookup(kSXWaitReply | kSXProgressRX, 0, nullptr, 0, nullptr, 0, estimate, head, head, 0);
}

}  // namespace Q52230
