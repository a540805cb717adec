#pragma once
// The small utility library: an exception family for platform and device code, a mutex of a chosen
// kind with scoped lock helpers, a condition variable and one string conversion.
#include <pthread.h>

#include <exception>
#include <string>

#include "compat/CoreFoundation.h"

class TMWException : public std::exception {
 public:
  TMWException() : whatText("TMWException") {}
  TMWException(const char* what, const char* message);
  ~TMWException() override = default;
  const char* what() const noexcept override { return whatText.c_str(); }
  void getErrorMessage(std::string& out) const { out = errorMessage; }

 protected:
  std::string whatText;
  std::string errorMessage;
};

class TMWMacOSException : public TMWException {
 public:
  TMWMacOSException(long status, const char* message);
  int32_t getStatus() const { return status; }

 private:
  int32_t status;
};

class TMWNullException : public TMWException {
 public:
  TMWNullException(const char* expression, const char* message);
};

class TMWIfNotException : public TMWException {
 public:
  TMWIfNotException(const char* condition, const char* message);
};

// Kinds: 0 plain, 1 error-checking, 2 recursive, 3 platform default; anything else is plain.
class TMWMutex {
 public:
  explicit TMWMutex(int kind);
  ~TMWMutex();
  TMWMutex(const TMWMutex&) = delete;
  TMWMutex& operator=(const TMWMutex&) = delete;

  bool Lock();     // false only when the caller would dead-lock
  bool Trylock();  // false only when another thread holds it
  int Unlock();
  pthread_mutex_t* Native() { return &mutex; }

 private:
  pthread_mutex_t mutex{};
  int kind;
};

class TMWCondition {
 public:
  TMWCondition();
  ~TMWCondition();
  TMWCondition(const TMWCondition&) = delete;
  TMWCondition& operator=(const TMWCondition&) = delete;

  int Signal();
  int Broadcast();
  int Wait(TMWMutex& m);

 private:
  pthread_cond_t cond{};
};

class TMWStMutexLock {
 public:
  TMWStMutexLock(TMWMutex& m, bool tryOnly = false);
  ~TMWStMutexLock();
  TMWStMutexLock(const TMWStMutexLock&) = delete;
  TMWStMutexLock& operator=(const TMWStMutexLock&) = delete;
  bool IsLocked() const { return locked; }

 private:
  TMWMutex& mutex;
  bool locked;
};

class TMWStMutexTrylock : public TMWStMutexLock {
 public:
  explicit TMWStMutexTrylock(TMWMutex& m) : TMWStMutexLock(m, true) {}
};

// Releases a held mutex for the length of a scope.
class TMWStMutexUnlock {
 public:
  explicit TMWStMutexUnlock(TMWMutex& m) : mutex(m) { mutex.Unlock(); }
  ~TMWStMutexUnlock() { mutex.Lock(); }
  TMWStMutexUnlock(const TMWStMutexUnlock&) = delete;
  TMWStMutexUnlock& operator=(const TMWStMutexUnlock&) = delete;

 private:
  TMWMutex& mutex;
};

namespace CFStringRefUtils {
// False (and `out` untouched) when the text has no form in `encoding`.
bool convertCFStringRefToBasicString(CFStringRef text, CFStringEncoding encoding, std::string& out);
}  // namespace CFStringRefUtils

#define TMW_THROW_IF_NULL(p) \
  do {                       \
    if (!(p)) throw TMWNullException(#p, nullptr); \
  } while (0)
#define TMW_THROW_IF_NOT(c) \
  do {                      \
    if (!(c)) throw TMWIfNotException(#c, nullptr); \
  } while (0)
#define TMW_THROW_IF_OSERR(status)                                  \
  do {                                                               \
    long tmw_status_ = (status);                                     \
    if (tmw_status_ != 0) throw TMWMacOSException(tmw_status_, nullptr); \
  } while (0)
