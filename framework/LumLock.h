#pragma once
// The recursive locks of the GUI framework and everything built on it.
#include <pthread.h>

// Lock/Unlock return 0 on success; TryLock returns 1 when it took the lock.
class CLumCriticalSection {
 public:
  CLumCriticalSection();
  virtual ~CLumCriticalSection();
  CLumCriticalSection(const CLumCriticalSection&) = delete;
  CLumCriticalSection& operator=(const CLumCriticalSection&) = delete;

  int Lock();
  int TryLock();
  int Unlock();

 private:
  pthread_mutex_t mutex{};
};

// Same lock with an explicit Create/Destroy; the owner calls Destroy before deleting it.
class CLumMutex {
 public:
  CLumMutex() = default;
  virtual ~CLumMutex() = default;
  CLumMutex(const CLumMutex&) = delete;
  CLumMutex& operator=(const CLumMutex&) = delete;

  bool Create();
  bool Destroy();
  bool Lock();
  bool Unlock();

 private:
  pthread_mutex_t mutex{};
};

// Holds a CLumCriticalSection for a scope, released on every way out.
class CLumAutoLock {
 public:
  explicit CLumAutoLock(CLumCriticalSection& cs) : lock(cs) { lock.Lock(); }
  ~CLumAutoLock() { lock.Unlock(); }
  CLumAutoLock(const CLumAutoLock&) = delete;
  CLumAutoLock& operator=(const CLumAutoLock&) = delete;

 private:
  CLumCriticalSection& lock;
};

// The same for a lock that may be absent (null: nothing to hold), as where an object is guarded by
// the lock of whoever owns it, if anyone.
class CLumOptionalAutoLock {
 public:
  explicit CLumOptionalAutoLock(CLumCriticalSection* cs) : lock(cs) {
    if (lock) lock->Lock();
  }
  ~CLumOptionalAutoLock() {
    if (lock) lock->Unlock();
  }
  CLumOptionalAutoLock(const CLumOptionalAutoLock&) = delete;
  CLumOptionalAutoLock& operator=(const CLumOptionalAutoLock&) = delete;

 private:
  CLumCriticalSection* lock;
};
