#pragma once
// Thin wrappers over POSIX threads for the MIDI side: a thread running an IXThreadProc,
// an auto-reset event with a timed wait, and a recursive mutex.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

class IXThreadProc {
 public:
  virtual ~IXThreadProc() = default;
  virtual int32_t ThreadProc() = 0;
};

class XThread {
 public:
  XThread() = default;
  ~XThread() { Join(); }
  XThread(const XThread&) = delete;
  XThread& operator=(const XThread&) = delete;

  // Joins a thread still attached, then starts `proc` on a new one named `name` (its role, at most 15
  // bytes: a host's crash report and a thread list tell the threads apart by it); true when it started.
  bool Run(IXThreadProc* proc, const char* name);
  void Join();
  bool IsRunning() const { return handle != 0; }

 private:
  static void* Entry(void* self);
  pthread_t handle = 0;
  IXThreadProc* proc = nullptr;
  const char* name = nullptr;
};

// Auto-reset event. Deadlines are taken on the monotonic (scaled) clock, never the wall clock,
// so a clock change cannot stretch or cut a time-out. Set takes no lock (a futex word): the audio thread
// wakes the threads behind it through here and must never wait for one of them.
class XEvent {
 public:
  static constexpr unsigned int kInfinite = 0xFFFFFFFFu;

  XEvent() = default;
  ~XEvent() { Destroy(); }
  XEvent(const XEvent&) = delete;
  XEvent& operator=(const XEvent&) = delete;

  bool Create() { return true; }
  void Destroy() {}
  bool Set();
  bool Reset();
  // True when the event was set (and clears it); false once timeoutMs has passed.
  bool Wait(unsigned int timeoutMs);
  // The same to the microsecond of scaled time (compat/Clock.h), for a thread that keeps appointments.
  bool WaitMicros(uint64_t timeoutMicros);

 private:
  // Sleeps while the word is still 0, until `deadline` (monotonic) when given; false once it has passed.
  bool Sleep(const timespec* deadline);

  std::atomic<uint32_t> signalled{0};
  std::atomic<uint32_t> sleepers{0};
};

class XMutex {
 public:
  XMutex() = default;
  ~XMutex();
  XMutex(const XMutex&) = delete;
  XMutex& operator=(const XMutex&) = delete;

  bool Create();
  bool Lock();
  bool TryLock();
  bool Unlock();

 private:
  pthread_mutex_t mutex{};
  int32_t created = 0;
};

namespace Q52230 {
// Sleeps `ms` of scaled time; returns false once the time has passed.
bool SleepCurrentThread(unsigned int ms);
}  // namespace Q52230
