/*
 * Wraps recursive POSIX mutexes, so a thread that holds a lock may take it again and must unlock
 * it as many times as it locked it.
 */
#include "framework/LumLock.h"

namespace {

int InitRecursive(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  int rc = pthread_mutex_init(m, &attr);
  // The mutex does not depend on the attribute object once initialised, so it can go at once.
  pthread_mutexattr_destroy(&attr);
  return rc;
}

}  // namespace

CLumCriticalSection::CLumCriticalSection() { InitRecursive(&mutex); }
CLumCriticalSection::~CLumCriticalSection() { pthread_mutex_destroy(&mutex); }
int CLumCriticalSection::Lock() { return pthread_mutex_lock(&mutex); }
int CLumCriticalSection::TryLock() { return pthread_mutex_trylock(&mutex) == 0 ? 1 : 0; }
int CLumCriticalSection::Unlock() { return pthread_mutex_unlock(&mutex); }

bool CLumMutex::Create() { return InitRecursive(&mutex) == 0; }
bool CLumMutex::Destroy() { return pthread_mutex_destroy(&mutex) == 0; }
bool CLumMutex::Lock() { return pthread_mutex_lock(&mutex) == 0; }
bool CLumMutex::Unlock() { return pthread_mutex_unlock(&mutex) == 0; }
