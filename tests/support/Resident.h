#pragma once
// The process's resident memory, as the system counts it.
#include <unistd.h>

#include <cstdio>

namespace testsupport {

inline long ResidentKB() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace testsupport
