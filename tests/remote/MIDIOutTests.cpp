// The short-message send queue: time-stamp order, the full queue, the sender thread's timing, refused and
// failed sends, and the speed test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "platform/MidiUtils.h"
#include "remote/MIDIOut.h"
#include "tests/remote/TimedOutput.h"
#include "tests/support/HeldClock.h"
#include "tests/support/Wait.h"

namespace {

using Q52230::CMIDIOut;
using Q52230::EventQueue;

EventQueue::Event Ev(int64_t time, uint8_t tag) { return {time, {0x90, tag, 0x40, 0}, 3}; }

std::vector<uint8_t> Drain(EventQueue& q) {
  std::vector<uint8_t> tags;
  EventQueue::Event e;
  while (q.pop(&e)) tags.push_back(e.data[1]);
  return tags;
}

TEST(EventQueue, KeepsTimeOrderAndPushOrderForEqualTimes) {
  EventQueue q;
  ASSERT_TRUE(q.commit(8));
  q.push(Ev(500, 1));
  q.push(Ev(100, 2));
  q.push(Ev(100, 3));
  q.push(Ev(300, 4));
  q.push(Ev(100, 5));
  q.push(Ev(-5, 6));
  long long next = 0;
  ASSERT_TRUE(q.peeknext(&next));
  EXPECT_EQ(next, -5);
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{6, 2, 3, 5, 4, 1}));
  EXPECT_FALSE(q.peeknext(&next));
}

TEST(EventQueue, OrderHoldsWhileTheRingWraps) {
  EventQueue q;
  ASSERT_TRUE(q.commit(5));
  for (uint8_t i = 0; i < 4; ++i) q.push(Ev(10 * i, i));
  EventQueue::Event e;
  q.pop(&e);
  q.pop(&e);
  q.pop(&e);  // the oldest left sits in slot 3; new events wrap to slots 4, 0, 1
  q.push(Ev(25, 10));
  q.push(Ev(40, 11));
  q.push(Ev(5, 12));
  q.push(Ev(35, 13));
  EXPECT_TRUE(q.isfull());
  EXPECT_FALSE(q.push(Ev(0, 14)));
  EXPECT_EQ(Drain(q), (std::vector<uint8_t>{12, 10, 3, 13, 11}));
  q.push(Ev(1, 20));
  EXPECT_TRUE(q.clear());
  EXPECT_EQ(Drain(q), std::vector<uint8_t>{});
}

// The queue opened on a virtual instrument whose received bytes are time-stamped.
class SendQueue : public testsupport::TimedOutput {
 protected:
  static long long Now() { return (long long)MidiUtils::getCurrentTime() * 1000; }
};

TEST_F(SendQueue, HoldsFutureMessagesAndSendsInTimeOrder) {
  // The clock moves only as the test says: each message goes out once the clock reaches its stamp, not a
  // microsecond earlier, and without the clock having to move on, however late the sender runs.
  const testsupport::HeldClock clock;
  testsupport::ClockWatch watch;
  const MIDIEndpointRef dst = compat::midi::VirtualDestination(device, 0);
  uint8_t later[] = {0x90, 1, 0x40}, sooner[] = {0x90, 2, 0x40};
  const long long start = (long long)compat::NowMicros();
  ASSERT_EQ(out.SendShort(start + 500000, later, 3), 0);
  ASSERT_EQ(out.SendShort(start + 200000, sooner, 3), 0);
  struct Step {
    uint64_t advance;
    size_t sent;
  } steps[] = {{199999, 0}, {1, 1}, {299999, 1}, {1, 2}};
  for (const Step& step : steps) {
    const size_t before = Count();
    watch.Advance(step.advance);
    // The sender has looked at the clock and waits again, or has sent something.
    ASSERT_TRUE(watch.Looked([&] { return Count() != before; }));
    ASSERT_TRUE(compat::midi::WaitEndpointIdle(dst, testsupport::kGenerousMicros));
    EXPECT_EQ(Count(), step.sent) << "at " << compat::NowMicros() - uint64_t(start) << " us";
  }
  std::lock_guard<std::mutex> g(lock);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].tag, 2);
  EXPECT_EQ(got[0].at, uint64_t(start + 200000));
  EXPECT_EQ(got[1].tag, 1);
  EXPECT_EQ(got[1].at, uint64_t(start + 500000));
}

TEST_F(SendQueue, ReportsQueueFullOnThe1025thEntry) {
  // The sender is kept off the queue by holding its lock, as a system-exclusive transfer does.
  out.SendLock().Lock();
  uint8_t note[] = {0x90, 0, 0x40};
  for (int i = 0; i < 1024; ++i) {
    note[1] = uint8_t(i & 0x7F);
    ASSERT_EQ(out.SendShort(Now(), note, 3), 0) << i;
  }
  EXPECT_EQ(out.SendShort(Now(), note, 3), Q52230::kRemoteQueueFull);
  out.SendLock().Unlock();
  ASSERT_TRUE(WaitCount(1024));
  EXPECT_EQ(out.SendShort(Now(), note, 3), 0);
}

// The audio thread forwards its notes through here: a send never waits for the queue's readers, even one
// holding the queue (here for as long as the sends take, up to a minute), and the notes go out in order.
TEST_F(SendQueue, ASendNeverWaitsForAReaderHoldingTheQueue) {
  std::promise<void> held, release;
  std::atomic<bool> released{false};
  std::thread reader([&] {
    out.Queue().Lock();
    held.set_value();
    release.get_future().wait_for(std::chrono::minutes(1));
    released = true;
    out.Queue().Unlock();
  });
  held.get_future().wait();
  uint8_t note[] = {0x90, 0, 0x40};
  for (int i = 0; i < 1000; ++i) {
    note[1] = uint8_t(i & 0x7F);
    ASSERT_EQ(out.SendShort(Now(), note, 3), 0) << i;
  }
  const bool returnedWhileHeld = !released;
  release.set_value();
  reader.join();
  EXPECT_TRUE(returnedWhileHeld) << "a send waited for the reader";
  ASSERT_TRUE(WaitCount(1000));
  std::lock_guard<std::mutex> g(lock);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].tag, i & 0x7F) << "out of order at " << i;
}

TEST_F(SendQueue, RefusesBadMessagesAndReportsFailedSends) {
  uint8_t five[] = {0x90, 1, 2, 3, 4};
  EXPECT_EQ(out.SendShort(Now(), five, 5), Q52230::kRemoteFailed);
  EXPECT_EQ(out.SendShort(Now(), five, 0), Q52230::kRemoteFailed);
  // With the instrument gone the port refuses the message; the queue counts it instead of losing it quietly.
  compat::midi::UnregisterVirtualDevice(device);
  device = 0;
  EXPECT_EQ(out.SendShort(Now(), five, 3), 0);
  uint64_t end = compat::NowMicros() + 5000000;
  while (out.FailedShortSends() == 0 && compat::NowMicros() < end) compat::SleepMicros(2000);
  EXPECT_EQ(out.FailedShortSends(), 1u);
  EXPECT_EQ(out.SendLong("\xF0\xF7", 2), Q52230::kRemoteFailed);
  out.Close();
  EXPECT_EQ(out.SendShort(Now(), five, 3), Q52230::kRemoteFailed);
  EXPECT_FALSE(out.ClearPendings());
}

TEST_F(SendQueue, ClearPendingsDropsQueuedMessages) {
  // The message is due at once, but the sender is kept off the queue until it is cleared.
  uint8_t note[] = {0x90, 9, 0x40}, later[] = {0x90, 10, 0x40};
  out.SendLock().Lock();
  ASSERT_EQ(out.SendShort(Now(), note, 3), 0);
  EXPECT_TRUE(out.ClearPendings());
  out.SendLock().Unlock();
  // Had the first stayed queued, it would go out before this one.
  ASSERT_EQ(out.SendShort(Now(), later, 3), 0);
  ASSERT_TRUE(WaitCount(1));
  std::lock_guard<std::mutex> g(lock);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].tag, 10);
}

// A short message already due goes out before a system-exclusive message sent after it, however late the
// short-message thread runs (held off here by its lock): a song select reaches the instrument before the
// request to store into the selected song. A message due later waits, and nothing lands inside a message.
TEST(SendOrder, ADueShortMessageGoesBeforeTheSystemExclusiveMessageThatFollowsIt) {
  std::mutex lock;
  std::vector<uint8_t> wire;
  const MIDIDeviceRef device = compat::midi::RegisterVirtualDevice(
      {"Z", "VAEL INC.", "ZEMRA", {"USB-MIDI"}}, [&](unsigned, const uint8_t* d, size_t n) {
        std::lock_guard<std::mutex> g(lock);
        wire.insert(wire.end(), d, d + n);
      });
  MIDIEndpointRef dst = compat::midi::VirtualDestination(device, 0);
  MIDIDevKey key(eDevType_Zemra, "Z:USB-MIDI", &dst, 4);
  CMIDIOut out;
  ASSERT_TRUE(out.Open(&key, 4, 1024, 1024));
  const uint8_t select[] = {0xF3, 1}, later[] = {0xF3, 2};
  const uint8_t head[] = {0xF0, 0x42, 0x30, 0x00}, rest[] = {0x01, 0x15, 0x1A, 0xF7};
  out.SendLock().Lock();
  const long long now = (long long)compat::NowMicros();
  ASSERT_EQ(out.SendShort(now + 60000000, later, 2), 0);
  ASSERT_EQ(out.SendShort(now, select, 2), 0);
  ASSERT_EQ(out.SendLong(head, sizeof head), 0);
  ASSERT_EQ(out.SendShort(now, select, 2), 0);
  ASSERT_EQ(out.SendLong(rest, sizeof rest), 0);
  out.SendLock().Unlock();
  ASSERT_TRUE(testsupport::WaitReal([&] {
    std::lock_guard<std::mutex> g(lock);
    return wire.size() >= 12;
  }));
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(dst, testsupport::kGenerousMicros));
  std::lock_guard<std::mutex> g(lock);
  EXPECT_EQ(wire, (std::vector<uint8_t>{0xF3, 1, 0xF0, 0x42, 0x30, 0x00, 0x01, 0x15, 0x1A, 0xF7, 0xF3, 1}));
  out.Close();
  compat::midi::UnregisterVirtualDevice(device);
}

TEST(MIDISpeedTest, SlowFirstDumpSetsLowSpeedOncePerOpening) {
  // The clock moves only as the test says, so a quick dump stays quick however late this thread runs.
  compat::HoldClock(true);
  Q52230::CMIDISpeedTest t;
  t.BeginTest();
  compat::AdvanceHeldClock(2001000);
  t.EndTest();
  EXPECT_TRUE(t.IsLowSpeed()) << "just over two seconds";
  t.Reset();
  t.BeginTest();
  compat::AdvanceHeldClock(2000000);
  t.EndTest();
  EXPECT_FALSE(t.IsLowSpeed()) << "two seconds exactly";
  t.BeginTest();  // measured once: a second slow dump changes nothing
  compat::AdvanceHeldClock(2500000);
  t.EndTest();
  EXPECT_FALSE(t.IsLowSpeed());
  compat::HoldClock(false);
}

TEST(MIDIOutOpen, RefusesKeysOfOtherKinds) {
  CMIDIOut out;
  MIDIEndpointRef none = 12345;
  MIDIDevKey other(eDevType_None, "x", &none, 4);
  EXPECT_FALSE(out.Open(&other, 4, 1024, 1024));
  EXPECT_FALSE(out.Open(nullptr, 4, 1024, 1024));
  uint8_t note[] = {0x90, 1, 2};
  EXPECT_EQ(out.SendShort(0, note, 3), Q52230::kRemoteFailed);
}

}  // namespace
