#pragma once
// The link's notification thread: a ring of 128 entries that calls the synth model when the user sample
// banks change. The receive thread posts the instrument's notices; the callback runs on this thread, so a
// handler that starts an exchange with the instrument does not block the receive thread it waits on.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/XThread.h"

namespace Q52230 {

class IRemoteMIDICallback;

class CNotificationBuffer {
 public:
  static constexpr int kEntries = 128;
  CNotificationBuffer();
  // False (the entry dropped) when the ring is full: at most kEntries - 1 entries wait.
  bool Put(int32_t type, uint8_t param);
  // True with the first non-empty entry consumed; false (outputs untouched) when none is left.
  bool Get(int32_t* type, uint8_t* param);

 private:
  int32_t types[kEntries];
  uint8_t params[kEntries];
  uint32_t writeIndex = 0;
  uint32_t readIndex = 0;
};

class CNotifyReceiver : public IXThreadProc {
 public:
  void Start(IRemoteMIDICallback* cb);
  void Stop();
  // Any thread: queues a notice and wakes the thread; dropped while stopped.
  void Post(int32_t type, uint8_t param);
  int32_t ThreadProc() override;
  // No notice waits and no handler runs (what a notice set off on this thread has finished).
  bool Idle() const { return unhandled.load() == 0; }

 private:
  bool Take(int32_t* type, uint8_t* param);

  XThread thread;
  XEvent wake;
  std::atomic<IRemoteMIDICallback*> callback{nullptr};
  std::mutex ringLock;  // the receive thread puts, this thread gets
  CNotificationBuffer ring;
  std::atomic<int> unhandled{0};  // queued or being handled
};

}  // namespace Q52230
