#include "platform/XThread.h"

#include <cerrno>

#include "compat/Clock.h"

namespace {

void* threadentry(void* proc) {
  intptr_t result = static_cast<IXThreadProc*>(proc)->ThreadProc();
  return reinterpret_cast<void*>(result);
}

}  // namespace

bool XThread::Run(IXThreadProc* proc) {
  Join();
  if (!proc) return false;
  pthread_t thread;
  if (pthread_create(&thread, nullptr, threadentry, proc) != 0) return false;
  handle = thread;
  return true;
}

void XThread::Join() {
  if (handle == 0) return;
  pthread_join(handle, nullptr);
  handle = 0;
}

bool XEvent::Create() {
  Destroy();
  if (pthread_mutex_init(&mutex, nullptr) != 0) return false;
  mutexCreated = 1;
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  int rc = pthread_cond_init(&cond, &attr);
  pthread_condattr_destroy(&attr);
  if (rc != 0) return false;
  condCreated = 1;
  return true;
}

void XEvent::Destroy() {
  if (condCreated) pthread_cond_destroy(&cond);
  if (mutexCreated) pthread_mutex_destroy(&mutex);
  condCreated = 0;
  mutexCreated = 0;
}

bool XEvent::Set() {
  pthread_mutex_lock(&mutex);
  signalled = 1;
  pthread_cond_signal(&cond);
  pthread_mutex_unlock(&mutex);
  return true;
}

bool XEvent::Reset() {
  pthread_mutex_lock(&mutex);
  signalled = 0;
  pthread_mutex_unlock(&mutex);
  return true;
}

bool XEvent::Wait(unsigned int timeoutMs) {
  if (timeoutMs != kInfinite) return WaitMicros(uint64_t(timeoutMs) * 1000u);
  pthread_mutex_lock(&mutex);
  while (!signalled) pthread_cond_wait(&cond, &mutex);
  signalled = 0;
  pthread_mutex_unlock(&mutex);
  return true;
}

bool XEvent::WaitMicros(uint64_t timeoutMicros) {
  pthread_mutex_lock(&mutex);
  if (!signalled && timeoutMicros > 0) {
    timespec deadline = compat::RealDeadline(timeoutMicros);
    while (!signalled) {
      if (pthread_cond_timedwait(&cond, &mutex, &deadline) == ETIMEDOUT) break;
    }
  }
  bool was = signalled != 0;
  signalled = 0;
  pthread_mutex_unlock(&mutex);
  return was;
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
