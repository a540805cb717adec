/*
 * Holds the state of one exchange at a time, plus the buffer that collects an incoming message. A
 * session's Begin takes the busy mutex, publishes what to send and which replies to expect, and
 * keeps the mutex until End. Meanwhile the Notify calls report sent and received bytes, and a
 * message matching the accept or error signature ends the wait through the progress object. On the
 * receive side, Begin opens a message and Write gathers its head. Estimated then moves everything
 * past the head into the unpacker, later Writes go straight there, and End resets the buffer.
 */
#include "remote/SXSession.h"

#include <algorithm>
#include <cstdarg>

#include "remote/RemoteResult.h"

namespace Q52230 {

namespace {
constexpr unsigned int kSessionUnits = 1024;
constexpr int32_t kInstrumentCodeBit = 0x40000000;
}  // namespace

SXSig::SXSig(unsigned int count, ...) {
  bytes.reserve(count);
  va_list args;
  va_start(args, count);
  // A byte passed through an ellipsis is promoted to int, so it has to be read back as int; the
  // caller must pass exactly count values.
  for (unsigned int i = 0; i < count; ++i) bytes.push_back(uint8_t(va_arg(args, int)));
  va_end(args);
}

SXSig::SXSig(const void* data, unsigned int size) {
  if (data && size) bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

bool SXSig::Match(const void* data, unsigned int size) const {
  // A message shorter than the signature never matches, while bytes beyond the signature are
  // ignored.
  if (bytes.empty() || bytes.size() > size || !data) return false;
  const uint8_t* d = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != 0xFF && bytes[i] != d[i]) return false;
  }
  return true;
}

SXSessionCtx::SXSessionCtx(unsigned char tag) : progress(tag) { busy.Create(); }

int SXSessionCtx::Begin(uint32_t f, uint32_t total, const void* head, unsigned int headSize, const void* body,
                        unsigned int bodySize, uint32_t rxExpected, const SXSig& accept, const SXSig& error) {
  if (!busy.TryLock()) return kRemoteBusy;
  // Covers a TryLock that succeeds while a session is still active; the lock just taken is given
  // back.
  if (active) {
    busy.Unlock();
    return kRemoteBusy;
  }
  if (progress.IsCancelled()) {
    busy.Unlock();
    return kRemoteCancelled;
  }
  progress.MarkPending();
  {
    CLumAutoLock hold(fieldLock);
    flags = f;
    txTotal = total;
    txHead = static_cast<const uint8_t*>(head);
    // Only the pointers are kept, so the caller's head and body must stay valid while the session
    // uses them.
    txHeadSize = head ? headSize : 0;
    txBody = static_cast<const uint8_t*>(body);
    txBodySize = body ? bodySize : 0;
    rx.expected = rxExpected;
    rx.accept = accept;
    rx.error = error;
    owner = pthread_self();
    uiActive = false;
    replied = false;
    // Set last and under the lock, so a Notify call that takes the lock sees the whole record or
    // no session.
    active = true;
  }
  if (!(f & (kSXProgressTX | kSXProgressRX))) return 0;
  uiActive = progress.UIActivate(parentWindow ? *parentWindow : nullptr);
  if (uiActive) {
    bool tx = f & kSXProgressTX, rxShown = f & kSXProgressRX;
    const char* title = tx && rxShown ? "Transferring..." : tx ? "Transmitting..." : "Receiving...";
    progress.UIConfigure(title, kSessionUnits, kSessionUnits, 0);
  }
  return 0;
}

void SXSessionCtx::End() {
  if (!active) return;
  if (uiActive) {
    progress.EndModal();
    progress.ClearCancelled();
  }
  {
    CLumAutoLock hold(fieldLock);
    // Cleared before the mutex is released, so the next Begin cannot find this session still
    // marked active.
    active = false;
    uiActive = false;
    flags = 0;
  }
  busy.Unlock();
}

bool SXSessionCtx::IsActiveElsewhere() const { return active && !pthread_equal(owner, pthread_self()); }

void SXSessionCtx::NotifyPosTX(unsigned int sent) {
  if (!active) return;
  progress.RestartClock();
  if (flags & kSXProgressTX) progress.NotifyPos(txTotal, sent, nullptr);
}

void SXSessionCtx::NotifyPosRX(const void* head, unsigned int size, unsigned int received) {
  CLumAutoLock hold(fieldLock);
  if (!active || !(flags & kSXWaitReply)) return;
  if (!rx.accept.Match(head, size) && !rx.error.Match(head, size)) return;
  progress.RestartClock();
  if (flags & kSXProgressRX) progress.NotifyPos(rx.expected, received, nullptr);
}

void SXSessionCtx::NotifyTraffic() {
  CLumAutoLock hold(fieldLock);
  if (active && (flags & kSXWaitReply)) progress.RestartClock();
}

void SXSessionCtx::NotifyPosTask(unsigned int total, unsigned int position, const char* text) {
  progress.RestartClock();
  progress.NotifyPos(total, position, text);
}

void SXSessionCtx::NotifyEndRX(const void* head, unsigned int size, int code) {
  CLumAutoLock hold(fieldLock);
  if (!active || !(flags & kSXWaitReply)) return;
  if (rx.accept.Match(head, size)) {
    replied = true;
    progress.NotifyEnd(code);
  } else if (rx.error.Match(head, size)) {
    replied = true;
    // An error reply must not end as success: a code without the instrument bit, 0 included,
    // becomes kRemoteFailed.
    progress.NotifyEnd((code & kInstrumentCodeBit) ? code : kRemoteFailed);
  }
}

void SXRcvCtx::reserve(unsigned int headCapacity, unsigned int bodyCapacity) {
  CLumAutoLock hold(lock);
  if (headCapacity == 0) {
    // Swapping with an empty vector releases the memory, which clear would keep.
    std::vector<uint8_t>().swap(head);
  } else {
    head.reserve(headCapacity);
  }
  decoder.reserve(bodyCapacity);
}

void SXRcvCtx::Write(const void* data, unsigned int size, bool last) {
  if (!inSysEx) return;
  if (abort) {
    dropped += size;
    return;
  }
  CLumAutoLock hold(lock);
  if (!decoder.IsActive()) {
    if (head.size() + size > kMaxHead) {
      abort = true;
      return;
    }
    const uint8_t* d = static_cast<const uint8_t*>(data);
    head.insert(head.end(), d, d + size);
  } else {
    // The wire size stands in for the unpacked size, which is about 7 bytes for each 8 received.
    if (decoder.Body().size() + size > kBodyReserve) {
      abort = true;
      return;
    }
    decoder.Write(data, size, last);
  }
  received += size;
}

void SXRcvCtx::Estimated(unsigned int est, unsigned int headLen, bool last) {
  CLumAutoLock hold(lock);
  // The body starts once, and only when at least one byte past the head has arrived.
  if (decoder.IsActive() || abort || head.size() <= headLen) return;
  estimate = est;
  decoder.Begin(std::min(est, kBodyReserve));
  // With 100 bytes gathered and a head of 12, the 88 others are unpacked first, then cut from the
  // head.
  decoder.Write(head.data() + headLen, unsigned(head.size() - headLen), last);
  head.resize(headLen);
}

bool SXRcvCtx::GetEstimation(unsigned int* est, SXSig* sig) {
  CLumAutoLock hold(lock);
  if (!inSysEx || !decoder.IsActive() || abort) return false;
  if (est) *est = estimate;
  if (sig) *sig = SXSig(head.data(), unsigned(head.size()));
  return true;
}

bool SXRcvCtx::End() {
  CLumAutoLock hold(lock);
  head.clear();
  decoder.End();
  received = 0;
  estimate = 0;
  inSysEx = false;
  abort = false;
  return true;
}

}  // namespace Q52230
