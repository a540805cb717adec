#pragma once
// The link's notification thread: a ring of 128 entries that calls the synth model when the user sample
// banks change. Nothing posts into it today, so it never delivers; it is kept ready for who does.
#include <atomic>
#include <cstdint>

#include "platform/XThread.h"

namespace Q52230 {

class IRemoteMIDICallback;

class CNotificationBuffer {
 public:
  static constexpr int kEntries = 128;
  CNotificationBuffer();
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
  int32_t ThreadProc() override;

 private:
  XThread thread;
  XEvent wake;
  std::atomic<IRemoteMIDICallback*> callback{nullptr};
  CNotificationBuffer ring;
};

}  // namespace Q52230
