#include "compat/Thread.h"

#include <sched.h>

namespace compat {

bool RunAsTimingThread(int priority) {
  sched_param param{};
  param.sched_priority = priority;
  // 0 names the calling thread alone.
  return sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

}  // namespace compat
