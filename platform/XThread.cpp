#include "platform/XThread.h"

#include "compat/Clock.h"
#include "compat/Thread.h"

void* XThread::Entry(void* self) {
  auto* t = static_cast<XThread*>(self);
  compat::NameThisThread(t->name);
  intptr_t result = t->proc->ThreadProc();
  return reinterpret_cast<void*>(result);
}

bool XThread::Run(IXThreadProc* threadProc, const char* threadName) {
  Join();
  if (!threadProc) return false;
  proc = threadProc;
  name = threadName;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &XThread::Entry, this) != 0) return false;
  handle = thread;
  return true;
}

void XThread::Join() {
  if (handle == 0) return;
  pthread_join(handle, nullptr);
  handle = 0;
}

bool XEvent::Set() {
  signalled.store(1);
  // Against Sleep's count and the kernel's look at the word: either this sees a sleeper, or the sleeper's
  // futex finds the word set and does not sleep.
  if (sleepers.load() != 0) compat::WakeWordSleepers(signalled);
  return true;
}

bool XEvent::Reset() {
  signalled.store(0);
  return true;
}

bool XEvent::Sleep(const timespec* deadline) {
  sleepers.fetch_add(1);
  const bool inTime = compat::SleepWhileWordIs(signalled, 0, deadline);
  sleepers.fetch_sub(1);
  return inTime;
}

bool XEvent::Wait(unsigned int timeoutMs) {
  if (timeoutMs != kInfinite) return WaitMicros(uint64_t(timeoutMs) * 1000u);
  while (signalled.exchange(0) == 0) Sleep(nullptr);
  return true;
}

bool XEvent::WaitMicros(uint64_t timeoutMicros) {
  if (signalled.exchange(0) != 0) return true;
  if (timeoutMicros == 0) return false;
  const timespec deadline = compat::RealDeadline(timeoutMicros);
  for (;;) {
    const bool inTime = Sleep(&deadline);
    if (signalled.exchange(0) != 0) return true;
    if (!inTime) return false;
  }
}

XMutex::~XMutex() {
  if (created) pthread_mutex_destroy(&mutex);
}

bool XMutex::Create() {
  if (created) pthread_mutex_destroy(&mutex);
  created = 0;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  created = pthread_mutex_init(&mutex, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  return created != 0;
}

bool XMutex::Lock() { return pthread_mutex_lock(&mutex) == 0; }
bool XMutex::TryLock() { return pthread_mutex_trylock(&mutex) == 0; }
bool XMutex::Unlock() { return pthread_mutex_unlock(&mutex) == 0; }

namespace Q52230 {

bool SleepCurrentThread(unsigned int ms) {
  // One event that nobody sets; a function-local static is created once even when threads race here.
  struct SleepEvent {
    XEvent event;
    SleepEvent() { event.Create(); }
  };
  static SleepEvent sleeper;
  // The time passes through the process clock's sleep, so that a test clock that is held moves by it at once
  // rather than standing still under a waiting thread; the event gives the result all the same.
  compat::SleepMicros(uint64_t(ms) * 1000u);
  return sleeper.event.Wait(0);
}

}  // namespace Q52230
