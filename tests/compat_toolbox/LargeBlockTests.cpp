// Large objects: value-initialised, on a huge-page boundary with huge pages offered, and given back whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "compat/LargeBlock.h"
#include "tests/support/Resident.h"

namespace {

using testsupport::ResidentKB;

struct Big {
  uint8_t bytes[5 << 20];
  int marked = 7;
};

// The "THPeligible" line of the mapping that holds `address`, or -1 when the kernel does not say.
int HugePagesEligible(const void* address) {
  std::ifstream maps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(maps, line);) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
      inside = at >= from && at < to;
    } else if (inside && line.rfind("THPeligible:", 0) == 0) {
      return std::stoi(line.substr(12));
    }
  }
  return -1;
}

bool HugePagesOnRequest() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return text.find("[madvise]") != std::string::npos || text.find("[always]") != std::string::npos;
}

TEST(LargeBlock, AnObjectStartsAsValueInitialisedOnAHugePageAndGoesBackWhenFreed) {
  for (int round = 0; round < 2; ++round) {
    const long before = ResidentKB();
    {
      compat::LargePtr<Big> big = compat::MakeLarge<Big>();
      EXPECT_EQ(reinterpret_cast<uintptr_t>(big.get()) % (2u << 20), 0u) << "huge-page aligned";
      EXPECT_EQ(big->marked, 7) << "initialisers run";
      for (size_t i = 0; i < sizeof big->bytes; i += 4093) ASSERT_EQ(big->bytes[i], 0) << i;
      if (HugePagesOnRequest()) {
        EXPECT_EQ(HugePagesEligible(big.get()), 1) << "huge pages offered";
      }
      for (uint8_t& b : big->bytes) b = 0x5A;
      EXPECT_GT(ResidentKB(), before + 4000) << "5 MB written";
    }
    // A sanitizer keeps up to an eighth of it as its shadow; a block left in a heap keeps all of it.
    EXPECT_LT(ResidentKB(), before + 1500) << "freed, round " << round;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker does not read mappings of our own: a block's pointers into the heap must still count.
TEST(LargeBlock, WhatABlockPointsToIsNotALeak) {
  struct Holder {
    std::vector<uint8_t> bytes;
    uint8_t room[3 << 20];
  };
  compat::LargePtr<Holder> holder = compat::MakeLarge<Holder>();
  holder->bytes.assign(4096, 1);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif

}  // namespace
