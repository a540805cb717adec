#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/Thread.h"
#include "platform/MidiUtils.h"
#include "platform/XThread.h"
#include "tests/support/Wait.h"

namespace {

uint64_t NowMs() { return MidiUtils::getCurrentTime(); }

// Scheduling delay allowed on a heavily loaded machine, in scaled ms (half a second of real time at
// scale 20): late bounds only show that a wait ends, early bounds carry the precision.
constexpr uint64_t kLateMs = 10000;

struct Proc : IXThreadProc {
  std::function<int32_t()> body;
  explicit Proc(std::function<int32_t()> b) : body(std::move(b)) {}
  int32_t ThreadProc() override { return body(); }
};

TEST(XEvent, AutoResetAndNotACounter) {
  XEvent e;
  ASSERT_TRUE(e.Create());
  EXPECT_FALSE(e.Wait(0)) << "a fresh event is not set";
  e.Set();
  e.Set();
  EXPECT_TRUE(e.Wait(0)) << "a set event satisfies one wait";
  EXPECT_FALSE(e.Wait(0)) << "the wait cleared it: two sets are not two wake-ups";
  e.Set();
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
}

TEST(XEvent, TimedWaitExpiresOnTheMonotonicClock) {
  XEvent e;
  ASSERT_TRUE(e.Create());
  // 1700 ms crosses whole seconds from any starting microsecond.
  for (unsigned ms : {500u, 1700u}) {
    uint64_t start = NowMs();
    EXPECT_FALSE(e.Wait(ms));
    uint64_t took = NowMs() - start;
    EXPECT_GE(took, ms) << "returned early for " << ms;
    EXPECT_LT(took, ms + kLateMs) << "returned late for " << ms;
  }
}

TEST(XEvent, InfiniteWaitReturnsWhenAnotherThreadSets) {
  XEvent e;
  ASSERT_TRUE(e.Create());
  uint64_t start = NowMs();
  std::thread setter([&] {
    Q52230::SleepCurrentThread(1000);
    e.Set();
  });
  EXPECT_TRUE(e.Wait(XEvent::kInfinite));
  uint64_t took = NowMs() - start;
  setter.join();
  EXPECT_GE(took, 1000u);
  EXPECT_LT(took, 1000u + kLateMs);
}

TEST(XEvent, DestroyIsHarmlessRepeatedAndOnAFreshEvent) {
  XEvent e;
  e.Destroy();
  ASSERT_TRUE(e.Create());
  ASSERT_TRUE(e.Create()) << "create again re-creates";
  e.Destroy();
  e.Destroy();
}

TEST(SleepCurrentThread, ThreadsEachSleepTheirOwnTimeSideBySide) {
  // Side by side the sleeps take one sleep and whatever lateness a loaded machine adds, bounded as every wait of
  // the tests is; one after another they would take longer than that bound. They start together once every
  // thread waits at the gate, so a thread that starts late counts for nothing.
  constexpr unsigned kSleepers = 64, kSleepMs = 10000;
  static_assert(uint64_t(kSleepers) * kSleepMs > kSleepMs + testsupport::kGenerousMillis);
  std::mutex gateLock;
  std::condition_variable gate;
  unsigned waiting = 0;
  bool open = false;
  std::atomic<uint64_t> slept[kSleepers], ended[kSleepers];
  std::vector<std::thread> sleepers;
  for (unsigned i = 0; i < kSleepers; ++i) {
    sleepers.emplace_back([&, i] {
      {
        std::unique_lock<std::mutex> l(gateLock);
        ++waiting;
        gate.notify_all();
        gate.wait(l, [&] { return open; });
      }
      const uint64_t begin = NowMs();
      EXPECT_FALSE(Q52230::SleepCurrentThread(kSleepMs));
      ended[i] = NowMs();
      slept[i] = ended[i] - begin;
    });
  }
  uint64_t start;
  {
    std::unique_lock<std::mutex> l(gateLock);
    gate.wait(l, [&] { return waiting == kSleepers; });
    start = NowMs();
    open = true;
  }
  gate.notify_all();
  for (std::thread& t : sleepers) t.join();
  uint64_t last = 0;
  for (unsigned i = 0; i < kSleepers; ++i) {
    EXPECT_GE(slept[i], kSleepMs) << "sleeper " << i;
    last = std::max(last, ended[i].load());
  }
  EXPECT_LT(last - start, kSleepMs + testsupport::kGenerousMillis) << "the sleeps ran one after another";
}

// A held test clock moves by the sleep instead of the thread waiting (50 s of scaled time would take 2.5 s).
TEST(SleepCurrentThread, AHeldClockMovesByTheSleepAtOnce) {
  compat::HoldClock(true);
  const uint64_t start = compat::NowMicros();
  EXPECT_FALSE(Q52230::SleepCurrentThread(50000));
  const uint64_t moved = compat::NowMicros() - start;
  compat::HoldClock(false);
  EXPECT_EQ(moved, 50000000u);
}

TEST(XThread, RunJoinsThePreviousThreadFirstAndNamesEachThread) {
  std::atomic<int> running{0}, maxRunning{0}, runs{0};
  std::vector<std::string> names;  // each run's, in turn: the runs never overlap
  Proc proc([&] {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    names.push_back(name);
    int now = ++running;
    maxRunning = std::max(maxRunning.load(), now);
    Q52230::SleepCurrentThread(100);
    --running;
    ++runs;
    return 0;
  });
  XThread t;
  EXPECT_FALSE(t.IsRunning());
  ASSERT_TRUE(t.Run(&proc, "zemra-first"));
  ASSERT_TRUE(t.Run(&proc, "zemra-second"));
  t.Join();
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"zemra-first", "zemra-second"}));
  EXPECT_EQ(maxRunning, 1) << "the second run overlapped the first";
  t.Join();  // no thread attached: nothing happens
}

TEST(XMutex, RecursiveAndTryLockFromAnotherThread) {
  XMutex m;
  ASSERT_TRUE(m.Create());
  ASSERT_TRUE(m.Lock());
  ASSERT_TRUE(m.Lock());
  bool other = true;
  std::thread([&] { other = m.TryLock(); }).join();
  EXPECT_FALSE(other);
  m.Unlock();
  std::thread([&] { other = m.TryLock(); }).join();
  EXPECT_FALSE(other) << "still held once";
  m.Unlock();
  std::thread([&] {
    other = m.TryLock();
    if (other) m.Unlock();
  }).join();
  EXPECT_TRUE(other);
}

TEST(Clock, ScaleChangeKeepsTimeMonotonic) {
  double scale = compat::TimeScale();
  uint64_t before = compat::NowMicros();
  compat::SetTimeScale(1.0);
  uint64_t mid = compat::NowMicros();
  compat::SetTimeScale(scale);
  uint64_t after = compat::NowMicros();
  EXPECT_LE(before, mid);
  EXPECT_LE(mid, after);
}

// The host's audio thread reads the clock for every block: a reading never waits for a thread that changes
// the clock, and readings taken while other threads change the scale over and over never go back.
TEST(Clock, AReadingNeverWaitsForAChangeAndStaysMonotonicThroughChanges) {
  std::future<uint64_t> reading;
  bool returned = false;
  {
    compat::ClockWritersHeld changing;
    reading = std::async(std::launch::async, [] { return compat::NowMicros() + uint64_t(compat::TimeScale()); });
    // A generous limit on the event, not a measurement.
    returned = reading.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  }
  reading.wait();
  EXPECT_TRUE(returned) << "a reading waited while the clock's writers were held";

  const double scale = compat::TimeScale();
  std::atomic<bool> changing{true};
  std::atomic<int> backwards{0};
  auto read = [&] {
    uint64_t last = compat::NowMicros();
    while (changing.load(std::memory_order_relaxed)) {
      const uint64_t now = compat::NowMicros();
      if (now < last) ++backwards;
      last = now;
    }
  };
  std::thread readers[] = {std::thread(read), std::thread(read)};
  for (int i = 0; i < 100000; ++i) compat::SetTimeScale(i % 2 ? 1.0 : 1000.0);
  changing = false;
  for (std::thread& t : readers) t.join();
  compat::SetTimeScale(scale);
  EXPECT_EQ(0, backwards.load()) << "readings went back while the scale changed";
}

// A sleep to a deadline ends once the scaled clock reached it, at real speed or fast, and never waits for a
// deadline already past; a held clock jumps to it. The same with sleeps that end by yielding for the last
// part of the wait (all of it when the margin is longer than the wait).
TEST(Clock, ASleepUntilADeadlineEndsOnceTheClockReachedIt) {
  for (uint64_t margin : {uint64_t(0), uint64_t(200), uint64_t(40000)}) {
    compat::SetPreciseSleeps(margin);
    for (double scale : {1.0, 20.0}) {
      testsupport::ScopedTimeScale scaled(scale);
      const uint64_t deadline = compat::NowMicros() + 30000;
      compat::SleepUntilMicros(deadline);
      const uint64_t woke = compat::NowMicros();
      EXPECT_GE(woke, deadline) << scale << "x, margin " << margin;
      // Returns at once; a second of real time only tells a sleep that never ends (the wait until a past
      // deadline, unsigned, wraps round) from a loaded machine's late turn, which 1 ms at 20x did not.
      compat::SleepUntilMicros(deadline - 20000);
      EXPECT_LT(compat::RealMicros(compat::NowMicros() - woke), 1000000u)
          << scale << "x, margin " << margin << ": a past deadline";
    }
    compat::HoldClock(true);
    const uint64_t held = compat::NowMicros();
    compat::SleepUntilMicros(held + 5000);
    EXPECT_EQ(compat::NowMicros(), held + 5000) << "margin " << margin;
    compat::SleepUntilMicros(held);
    EXPECT_EQ(compat::NowMicros(), held + 5000) << "a held clock never goes back";
    compat::HoldClock(false);
  }
  compat::SetPreciseSleeps(0);
}

// A timing thread runs first in, first out at its priority where the system allows real-time scheduling (as
// root, or with a raised real-time limit) and stays normal where it does not, or for a priority out of range.
// A thread it starts runs normally either way.
TEST(TimingThread, RunsFirstInFirstOutWhereAllowedAndStartsNormalThreads) {
  // The kernel's own record of the calling thread (glibc's may be a cached copy).
  auto policyOf = [](int* priority) {
    sched_param param{};
    sched_getparam(0, &param);
    *priority = param.sched_priority;
    return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
  };
  for (int priority : {compat::kTimingThreadPriority, 0, 100}) {
    std::thread([&] {
      const bool granted = compat::RunAsTimingThread(priority);
      int got = -1;
      const int policy = policyOf(&got);
      if (granted) {
        EXPECT_EQ(priority, compat::kTimingThreadPriority);
        EXPECT_EQ(policy, SCHED_FIFO);
        EXPECT_EQ(got, priority);
      } else {
        EXPECT_EQ(policy, SCHED_OTHER) << "priority " << priority;
      }
      int childPolicy = -1, childPriority = -1;
      std::thread([&] { childPolicy = policyOf(&childPriority); }).join();
      EXPECT_EQ(childPolicy, SCHED_OTHER) << "priority " << priority;
      EXPECT_EQ(childPriority, 0);
    }).join();
  }
}

TEST(Clock, ATimeOutLastsAtLeastItsRealFloorWhileTimeRunsFast) {
  // At real speed a time-out is its own length; sped up, it never ends before min(length, floor) of real
  // time, and never lasts longer in real time than at real speed.
  struct Case {
    double scale;
    uint64_t length, expected;
  } cases[] = {{1, 1000000, 1000000},  {1, 5000000, 5000000},  {20, 1000000, 20000000},
               {20, 3000000, 40000000}, {20, 10000, 200000},    {2000, 3000000, 4000000000u}};
  for (const Case& c : cases) {
    testsupport::ScopedTimeScale scale(c.scale);
    const uint64_t got = compat::TimeoutMicros(c.length);
    EXPECT_NEAR(double(got), double(c.expected), 2.0) << c.scale << "x " << c.length;
    EXPECT_LE(compat::RealMicros(got), c.length + 1);
    EXPECT_GE(compat::RealMicros(got) + 1, std::min(c.length, compat::kTimeoutFloorMicros));
  }
}

TEST(Clock, GenerousTimeOutsLastTheirRealMinimumWhateverTheirLengthAndEndWithTheirScope) {
  // A 1 s reply window lasts 30 s of real time at any speed, a longer time-out keeps its own length.
  struct Case {
    double scale;
    uint64_t length, expected;
  } cases[] = {{1, 1000000, 30000000}, {20, 1000000, 600000000}, {0.25, 10000, 7500000}, {1, 40000000, 40000000}};
  for (const Case& c : cases) {
    testsupport::ScopedTimeScale scale(c.scale);
    const uint64_t usual = compat::TimeoutMicros(c.length);
    {
      testsupport::GenerousTimeouts generous;
      EXPECT_NEAR(double(compat::TimeoutMicros(c.length)), double(c.expected), 2.0) << c.scale << "x " << c.length;
    }
    EXPECT_EQ(compat::TimeoutMicros(c.length), usual) << "back to the usual length";
  }
}

}  // namespace
