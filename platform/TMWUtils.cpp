/*
 * Wraps system error codes, pthread mutexes and conditions, and string conversion for the platform
 * code. The exception types build their text from a status or a failed expression, while the lock
 * wrappers report results by return value and do not throw. A scoped lock remembers whether it got
 * the mutex.
 */
#include "platform/TMWUtils.h"

#include <cerrno>
#include <vector>

TMWException::TMWException(const char* what, const char* message) {
  if (what) whatText = what;
  if (message) errorMessage = message;
}

// The status is cut to 32 bits, so 4294956466 in a 64-bit long reads as -10830.
TMWMacOSException::TMWMacOSException(long status, const char* message)
    : TMWException(("MacOS Error ID=" + std::to_string(int32_t(status))).c_str(), message), status(int32_t(status)) {}

TMWNullException::TMWNullException(const char* expression, const char* message)
    : TMWException((std::string(expression ? expression : "") + " is NULL").c_str(), message) {}

TMWIfNotException::TMWIfNotException(const char* condition, const char* message)
    : TMWException(std::string("(").append(condition ? condition : "").append(") is not").c_str(), message) {}

TMWMutex::TMWMutex(int kind_) : kind(kind_) {
  if (kind == 3) {
    pthread_mutex_init(&mutex, nullptr);
    return;
  }
  static const int types[] = {PTHREAD_MUTEX_NORMAL, PTHREAD_MUTEX_ERRORCHECK, PTHREAD_MUTEX_RECURSIVE};
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  // Kinds outside 0 to 3 fall back to a normal mutex; 3 took the default attributes above.
  pthread_mutexattr_settype(&attr, types[(kind >= 0 && kind <= 2) ? kind : 0]);
  pthread_mutex_init(&mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

TMWMutex::~TMWMutex() { pthread_mutex_destroy(&mutex); }

// EDEADLK is what an error-checking mutex returns to a thread that already holds it.
bool TMWMutex::Lock() { return pthread_mutex_lock(&mutex) != EDEADLK; }
bool TMWMutex::Trylock() { return pthread_mutex_trylock(&mutex) != EBUSY; }
int TMWMutex::Unlock() { return pthread_mutex_unlock(&mutex); }

TMWCondition::TMWCondition() { pthread_cond_init(&cond, nullptr); }
TMWCondition::~TMWCondition() { pthread_cond_destroy(&cond); }
int TMWCondition::Signal() { return pthread_cond_signal(&cond); }
int TMWCondition::Broadcast() { return pthread_cond_broadcast(&cond); }
// The caller must hold the mutex and test its condition again afterwards, as waits can wake
// without a signal.
int TMWCondition::Wait(TMWMutex& m) { return pthread_cond_wait(&cond, m.Native()); }

TMWStMutexLock::TMWStMutexLock(TMWMutex& m, bool tryOnly) : mutex(m), locked(tryOnly ? m.Trylock() : m.Lock()) {}

TMWStMutexLock::~TMWStMutexLock() {
  if (locked) mutex.Unlock();
}

namespace CFStringRefUtils {

bool convertCFStringRefToBasicString(CFStringRef text, CFStringEncoding encoding, std::string& out) {
  if (!text) return false;
  // Sized for the worst case of the encoding, plus the closing zero. On failure `out` keeps its
  // old value.
  std::vector<char> buffer(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), encoding)) + 1);
  if (!CFStringGetCString(text, buffer.data(), CFIndex(buffer.size()), encoding)) return false;
  out = buffer.data();
  return true;
}

}  // namespace CFStringRefUtils
