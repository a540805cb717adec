// A short-message output opened on a virtual instrument that notes, for each three-byte message it gets, the
// message's second byte and the clock when it arrived.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "remote/MIDIOut.h"
#include "tests/support/HeldClock.h"

namespace testsupport {

class TimedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    device = compat::midi::RegisterVirtualDevice({"Z", "VAEL INC.", "ZEMRA", {"USB-MIDI"}},
                                                 [this](unsigned, const uint8_t* d, size_t n) {
                                                   std::lock_guard<std::mutex> g(lock);
                                                   for (size_t i = 0; i + 2 < n; i += 3)
                                                     got.push_back({d[i + 1], compat::NowMicros()});
                                                 });
    MIDIEndpointRef dst = compat::midi::VirtualDestination(device, 0);
    MIDIDevKey key(eDevType_Zemra, "Z:USB-MIDI", &dst, 4);
    ASSERT_TRUE(out.Open(&key, 4, 1024, 1024));
  }
  void TearDown() override {
    out.Close();
    compat::midi::UnregisterVirtualDevice(device);
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(lock);
    return got.size();
  }
  // In real time: a scaled sleep would move a held clock.
  bool WaitCount(size_t n) {
    return WaitReal([&] { return Count() >= n; });
  }

  struct Got {
    uint8_t tag;
    uint64_t at;
  };
  MIDIDeviceRef device = 0;
  Q52230::CMIDIOut out;
  std::mutex lock;
  std::vector<Got> got;
};

}  // namespace testsupport
