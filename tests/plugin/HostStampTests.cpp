// The time the plug-in stamps a host's event with, as the instrument's MIDI link carries it: the block's
// start to the microsecond plus the event's sample offset at the host's rate. A held clock puts the block's
// start where the test wants it, inside a millisecond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/support/HeldClock.h"

namespace {

class HostStamps : public plugintest::ConnectedPlugin {
 protected:
  // The stamp of each note-on the instrument hears, by note number.
  void Listen() {
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      if (m.size() != 3 || (m[0] & 0xF0) != 0x90) return;
      std::lock_guard<std::mutex> hold(lock);
      stamps[m[1]] = compat::midi::DeliveredPacketStamp() / 1000;
    });
  }
  bool Stamp(uint8_t note, uint64_t* stamp) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = stamps.find(note);
    if (it == stamps.end()) return false;
    *stamp = it->second;
    return true;
  }

  std::mutex lock;
  std::map<uint8_t, uint64_t> stamps;
};

TEST_F(HostStamps, AnEventIsStampedAtTheBlocksStartPlusItsOffsetToTheMicrosecond) {
  Listen();
  const struct {
    float rate;
    int32_t frames;
  } cases[] = {
      {44100, 0},    {44100, 1},    {44100, 441},  {44100, 1727},  // 1727: 39160.997 us
      {48000, 48},   {48000, 4095}, {96000, 7},    {22050, 8191},
      {44100, -5},  // a host's negative offset: the block's start
  };
  testsupport::HeldClock held;
  uint8_t note = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames at " << c.rate << " Hz");
    effect->setSampleRate(c.rate);
    // 437 us into a millisecond.
    testsupport::HeldClock::ToWholeMillisecond();
    compat::AdvanceHeldClock(437);
    const uint64_t start = compat::NowMicros();
    host.Process(8192, {{.deltaFrames = c.frames, .flags = 0, .bytes = {0x90, note, 64}}});
    ASSERT_EQ(start, compat::NowMicros()) << "the clock moved while the block ran";
    // The link sends the note when the clock reaches its stamp, and the wire takes its time after that.
    uint64_t stamp = 0;
    ASSERT_TRUE(testsupport::WaitReal([&] {
      compat::AdvanceHeldClock(1000);
      return Stamp(note, &stamp);
    })) << "the instrument heard no note";
    const uint64_t offset = uint64_t(std::max(0, c.frames)) * 1000000 / uint64_t(c.rate);
    EXPECT_EQ(start + offset, stamp) << "off by " << int64_t(stamp - start) - int64_t(offset) << " us";
    ++note;
  }
}

}  // namespace
