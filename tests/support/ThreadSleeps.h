#pragma once
// Whether a thread of this process sleeps in the kernel (a wait for work, for one): a test's other thread waits
// for it before it does what should wake that sleep, so the wake is what it proves, not an early arrival.
#include <sys/types.h>

#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline bool ThreadSleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] == 'S';
}

}  // namespace testsupport
