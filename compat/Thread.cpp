#include "compat/Thread.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace compat {

bool RunAsTimingThread(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // 0 names the calling thread alone.
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

void NameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word is 32 bits");

bool SleepWhileWordIs(std::atomic<uint32_t>& word, uint32_t value, const timespec* deadline) {
  // An absolute deadline on the monotonic clock: a wake-up that comes early does not lengthen the wait.
  const long rc = syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_BITSET_PRIVATE, value, deadline,
                          nullptr, FUTEX_BITSET_MATCH_ANY);
  return rc == 0 || errno != ETIMEDOUT;
}

void WakeWordSleepers(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace compat
