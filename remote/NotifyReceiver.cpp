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
  callback = cb;
  wake.Create();
  wake.Reset();
  thread.Run(this);
}

void CNotifyReceiver::Stop() {
  if (!thread.IsRunning()) return;
  callback = nullptr;
  wake.Set();
  thread.Join();
  wake.Destroy();
}

int32_t CNotifyReceiver::ThreadProc() {
  while (callback) {
    wake.Wait(XEvent::kInfinite);
    IRemoteMIDICallback* cb = callback;
    if (!cb) break;
    int32_t type;
    uint8_t param;
    while (ring.Get(&type, &param)) {
      if (type == 0) cb->OnRcvNotifyExPCMBankChanged();
    }
  }
  return 0;
}

}  // namespace Q52230
