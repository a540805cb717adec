#pragma once
// The MIDI output to the instrument behind a queue of short messages ordered by time stamp, sent by a thread
// of its own when their time has come; system-exclusive blocks go straight to the port under `sendLock`.
#include <atomic>
#include <cstdint>
#include <memory>

#include "framework/LumLock.h"
#include "platform/LockFreeRing.h"
#include "platform/MIDIPorts.h"
#include "platform/XThread.h"
#include "remote/RemoteResult.h"

namespace Q52230 {

// Any thread pushes without a lock (the audio thread among them) into a lock-free inbox; the reading side
// moves it into the time-ordered ring under the queue's lock, which only readers take.
class EventQueue : public CLumCriticalSection {
 public:
  struct Event {
    int64_t time;  // microseconds on the process clock (compat::NowMicros), due once it has reached them
    uint8_t data[4];
    uint32_t size;
  };

  EventQueue() = default;
  ~EventQueue() override;

  // Only while nobody pushes (before the output opens).
  bool commit(int capacity);
  void decommit();
  bool clear();
  bool isfull();
  // Never waits; false when `capacity` events are queued already. Read back in ascending time, equal times
  // in push order.
  bool push(const Event& event);
  bool pop(Event* event);
  bool peeknext(long long* time);

 private:
  // With the lock held: moves what was pushed into the ring.
  void Gather();
  // With the lock held: what the inbox holds is dropped; how many.
  uint32_t DropInbox();

  std::unique_ptr<LockFreeRing<Event>> inbox;
  // In the inbox and the ring together, against the capacity.
  std::atomic<uint32_t> queued{0};
  std::atomic<uint32_t> limit{0};
  Event* events = nullptr;
  uint32_t capacity = 0;
  uint32_t count = 0;
  uint32_t writeIndex = 0;
  uint32_t readIndex = 0;
};

// Measures, once per opening, how long the first global dump takes to send.
class CMIDISpeedTest {
 public:
  void Reset() { *this = CMIDISpeedTest(); }
  void BeginTest();
  void EndTest();
  bool IsLowSpeed() const { return lowSpeed != 0; }

 private:
  int32_t start = 0;
  int32_t end = 0;
  int32_t lap = 0;
  int32_t done = 0;
  int32_t lowSpeed = 0;
  int32_t running = 0;
};

class CMIDIOut : public IXThreadProc {
 public:
  CMIDIOut();
  ~CMIDIOut() override;
  CMIDIOut(const CMIDIOut&) = delete;
  CMIDIOut& operator=(const CMIDIOut&) = delete;

  bool Open(const MIDIDevKey* key, int a, int b, int queueSize);
  bool Close();
  // kRemoteFailed when closed or the message is empty or longer than 4 bytes; kRemoteQueueFull when full.
  int32_t SendShort(long long time, const void* data, unsigned int size);
  // A block that begins a system-exclusive message goes after the short messages already due.
  int32_t SendLong(const void* data, unsigned int size);
  bool ClearPendings();
  int32_t ThreadProc() override;

  // Held by the system-exclusive sender for a whole transfer, so no short message lands inside it.
  XMutex& SendLock() { return sendLock; }
  CMIDISpeedTest& SpeedTest() { return speedTest; }
  // Its lock is the readers' alone: a sender never takes it.
  EventQueue& Queue() { return queue; }
  // Short messages that the port refused; each is also traced.
  uint32_t FailedShortSends() const { return failedShortSends.load(); }
  // Scaled time (compat/Clock.h) when the last bytes went out, or now while due short messages wait in the
  // queue: the instrument's quiet time counts from here.
  uint64_t QuietSince();

 private:
  // With `sendLock` held: sends the first queued short message if it is due; false when none is.
  bool SendDueShort();

  eDevType devType = eDevType_None;
  IMIDIOut* coreOut = nullptr;
  IMIDIOut* out = nullptr;
  EventQueue queue;
  XMutex sendLock;
  XEvent wake;
  XThread thread;
  std::atomic<int32_t> open{0};
  CMIDISpeedTest speedTest;
  std::atomic<uint32_t> failedShortSends{0};
  std::atomic<uint64_t> lastSent{0};
};

}  // namespace Q52230
