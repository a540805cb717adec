/*
 * Hands notices to a callback on a thread of its own, so a poster does not wait for the handler.
 * Post stores type and parameter in a ring under `ringLock` and sets the event; ThreadProc then
 * drains the ring through Take. A null callback both refuses posts and ends the thread, which is
 * how Stop shuts down.
 */
#include "remote/NotifyReceiver.h"

#include "remote/IRemoteMIDI.h"
#include "framework/Trace.h"

namespace Q52230 {

CNotificationBuffer::CNotificationBuffer() {
  for (int i = 0; i < kEntries; ++i) {
    types[i] = -1;
    params[i] = 0;
  }
}

bool CNotificationBuffer::Put(int32_t type, uint8_t param) {
  const uint32_t next = (writeIndex + 1) % kEntries;
  // Equal indexes mean empty, so one slot stays unused: with 8 entries, 7 notices would fit.
  if (next == readIndex) return false;
  types[writeIndex] = type;
  params[writeIndex] = param;
  writeIndex = next;
  return true;
}

bool CNotificationBuffer::Get(int32_t* type, uint8_t* param) {
  while (readIndex != writeIndex) {
    uint32_t at = readIndex;
    readIndex = (readIndex + 1) % kEntries;
    if (types[at] == -1) continue;
    TRACE("GotNotify%d(%d), Rd=%d, Wr=%d\n", int(types[at]), int(params[at]), int(readIndex),
                int(writeIndex));
    if (type) *type = types[at];
    if (param) *param = params[at];
    types[at] = -1;
    return true;
  }
  return false;
}

void CNotifyReceiver::Start(IRemoteMIDICallback* cb) {
  Stop();
  wake.Create();
  wake.Reset();
  {
    std::lock_guard<std::mutex> guard(ringLock);
    ring = CNotificationBuffer();  // nothing from an earlier connection
    unhandled = 0;
    // Set before the thread runs, since ThreadProc returns at once on null.
    callback = cb;
  }
  thread.Run(this, "zemra-notify");
}

void CNotifyReceiver::Stop() {
  if (!thread.IsRunning()) return;
  {
    // A post that saw the callback has set the event before this; any later one is dropped.
    std::lock_guard<std::mutex> guard(ringLock);
    callback = nullptr;
  }
  wake.Set();
  thread.Join();
  unhandled = 0;  // what was left in the ring is dropped
  wake.Destroy();
}

void CNotifyReceiver::Post(int32_t type, uint8_t param) {
  std::lock_guard<std::mutex> guard(ringLock);
  if (!callback) return;
  if (!ring.Put(type, param)) {
    TRACE("RemoteMIDI: notification ring full, notice %d dropped\n", int(type));
    return;
  }
  // Counted under the lock, before Take can hand the notice out and the thread count it down.
  ++unhandled;
  wake.Set();
}

bool CNotifyReceiver::Take(int32_t* type, uint8_t* param) {
  std::lock_guard<std::mutex> guard(ringLock);
  return ring.Get(type, param);
}

int32_t CNotifyReceiver::ThreadProc() {
  while (callback) {
    wake.Wait(XEvent::kInfinite);
    IRemoteMIDICallback* cb = callback;
    if (!cb) break;
    int32_t type;
    uint8_t param;
    // One wake may stand for several posts. Stop joins this loop, so the callback object must live
    // until Stop returns.
    while (Take(&type, &param)) {
      if (type == 0) cb->OnRcvNotifyExPCMBankChanged();
      --unhandled;
    }
  }
  return 0;
}

}  // namespace Q52230
