/*
 * Checks how a dispatcher carries events and timer calls to handlers on the thread that runs the
 * main event loop. An event raised on that thread reaches its handler inside NotifyEvent; one
 * raised on a worker, or forced, waits until the loop is pumped. The worker tests therefore raise
 * events, join the thread and only then pump until a recording handler holds what they expect. The
 * main event queue is shared by the process, so the fixture empties it after each test.
 */
#include "platform/AsyncDispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "compat/Clock.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"

namespace {

// Keeps its lists without a lock, since delivery is expected on the thread that pumps the loop. It
// must be constructed on that thread: main is captured then, and an event arriving on another one
// sets offThread.
struct Recorder : IAsyncDispatchHandler {
  std::vector<std::pair<long, long>> events;
  std::vector<long> timers;
  std::vector<uint64_t> timerTimes;
  bool offThread = false;
  std::thread::id main = std::this_thread::get_id();
  void OnAsyncTimer(long id) override {
    timers.push_back(id);
    timerTimes.push_back(compat::NowMicros());
  }
  void OnAsyncEvent(long event, long param) override {
    events.emplace_back(event, param);
    if (std::this_thread::get_id() != main) offThread = true;
  }
};

class AsyncDispatch : public testing::Test {
 protected:
  void SetUp() override { dispatch.reset(AsyncDispatchCreate()); }
  // The dispatcher is still alive here, as the fixture's member is destroyed after TearDown; what
  // stays queued would otherwise be taken by the next test's loop.
  void TearDown() override { FlushEventQueue(GetMainEventQueue()); }
  std::unique_ptr<IAsyncDispatch> dispatch;
};

}  // namespace

TEST_F(AsyncDispatch, OnTheOwnerThreadDeliversAtOnceUnlessForcedAsync) {
  Recorder r;
  dispatch->NotifyEvent(&r, 1, 7, false);
  ASSERT_EQ(r.events.size(), 1u) << "delivered before NotifyEvent returned";
  EXPECT_EQ(r.events[0], std::make_pair(1L, 7L));

  dispatch->NotifyEvent(&r, 2, 8, true);
  EXPECT_EQ(r.events.size(), 1u) << "forced: not before a later turn of the loop";
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return r.events.size() == 2; }, 10000));
  EXPECT_EQ(r.events[1], std::make_pair(2L, 8L));
}

TEST_F(AsyncDispatch, WorkerEventsArriveInOrderOnTheOwnerThread) {
  Recorder r;
  std::thread worker([&] {
    for (long i = 0; i < 300; ++i) dispatch->NotifyEvent(&r, 3, i, false);
  });
  // Joined before the first pump, so all 300 events are waiting and the check for an empty list
  // does not race with the worker.
  worker.join();
  EXPECT_TRUE(r.events.empty()) << "nothing is delivered on the worker";
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return r.events.size() == 300; }, 10000));
  for (long i = 0; i < 300; ++i) ASSERT_EQ(r.events[i].second, i);
  EXPECT_FALSE(r.offThread);
  compat::PumpEventsFor(5);
  EXPECT_EQ(r.events.size(), 300u);
}

TEST_F(AsyncDispatch, ABurstFromAWorkerPostsOneFlushWhileOneWaits) {
  Recorder r;
  const auto queued = [] { return GetNumEventsInQueue(GetMainEventQueue()); };
  // Other events may already be queued, so the burst is measured against this count and not
  // against zero.
  const ItemCount before = queued();
  std::thread([&] {
    for (long i = 0; i < 50; ++i) dispatch->NotifyEvent(&r, 1, i, false);
  }).join();
  EXPECT_EQ(queued(), before + 1) << "one flush event for the whole burst";
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return r.events.size() == 50; }, 10000));
  for (long i = 0; i < 50; ++i) ASSERT_EQ(r.events[i].second, i);

  // Once the loop took it, the next event posts the flush again.
  std::thread([&] { dispatch->NotifyEvent(&r, 2, 50, false); }).join();
  EXPECT_EQ(queued(), before + 1);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return r.events.size() == 51; }, 10000));
  EXPECT_EQ(r.events.back(), std::make_pair(2L, 50L));
}

// A handler that runs a nested event loop while its event is delivered still gets the events raised
// meanwhile from that loop, as each notification had its own flush.
TEST_F(AsyncDispatch, ANestedLoopInsideADeliveryGetsTheEventsRaisedMeanwhile) {
  // The outer loop delivers event 1; inside that delivery a worker raises event 2 and a second
  // loop waits for it. This works only if event 2 can post a flush while the first flush is still
  // delivering.
  struct Nesting : IAsyncDispatchHandler {
    IAsyncDispatch* d = nullptr;
    std::vector<long> seen;
    bool nestedGotIt = false;
    void OnAsyncTimer(long) override {}
    void OnAsyncEvent(long event, long) override {
      seen.push_back(event);
      if (event != 1) return;
      std::thread([&] { d->NotifyEvent(this, 2, 0, false); }).join();
      nestedGotIt = compat::PumpEventsUntil([&] { return seen.size() == 2; }, 10000);
    }
  } nesting;
  nesting.d = dispatch.get();
  std::thread([&] { dispatch->NotifyEvent(&nesting, 1, 0, false); }).join();
  // Twice the inner limit, so a nested wait that times out after 10 seconds still leaves the outer
  // loop time to finish.
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return nesting.seen.size() == 2; }, 20000));
  EXPECT_TRUE(nesting.nestedGotIt);
  EXPECT_EQ(nesting.seen, (std::vector<long>{1, 2}));
}

TEST_F(AsyncDispatch, TimerIdsStartAt128AndAreReused) {
  Recorder r;
  long id = 0;
  ASSERT_TRUE(dispatch->CreateTimer(&r, &id));
  EXPECT_EQ(id, 128);
  ASSERT_TRUE(dispatch->CreateTimer(&r, &id));
  EXPECT_EQ(id, 129);
  EXPECT_TRUE(dispatch->DestroyTimer(128));
  ASSERT_TRUE(dispatch->CreateTimer(&r, &id));
  EXPECT_EQ(id, 128);
  // Two timers are live, so 1022 more fill the 1024 places; the last id is 128 + 1023 = 1151.
  for (int i = 2; i < 1024; ++i) ASSERT_TRUE(dispatch->CreateTimer(&r, &id));
  EXPECT_EQ(id, 1151);
  id = -1;
  EXPECT_FALSE(dispatch->CreateTimer(&r, &id)) << "the 1025th live timer";
  EXPECT_EQ(id, -1) << "nothing written";
  EXPECT_FALSE(dispatch->DestroyTimer(1152));
  EXPECT_FALSE(dispatch->SetTimerPeriod(5, 100));
}

TEST_F(AsyncDispatch, TimerPeriodsStartRestartAndStop) {
  Recorder r;
  long id = 0;
  ASSERT_TRUE(dispatch->CreateTimer(&r, &id));
  compat::PumpEventsFor(60);
  EXPECT_TRUE(r.timers.empty()) << "a new timer does not run before SetTimerPeriod";

  // Taken before the timer is armed, so its calls cannot come sooner than 50, 100 and 150 ms after
  // this moment.
  uint64_t start = compat::NowMicros();
  ASSERT_TRUE(dispatch->SetTimerPeriod(id, 50));
  ASSERT_TRUE(dispatch->SetTimerPeriod(id, 50));  // replaces, never doubles
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return r.timers.size() >= 3; }, 10000));
  // Two timers would fire twice per period, so the k-th call would come early.
  for (size_t k = 0; k < r.timerTimes.size(); ++k)
    EXPECT_GE(r.timerTimes[k] - start, 50000 * (k + 1)) << "call " << k << ": one timer, not two";
  for (long t : r.timers) EXPECT_EQ(t, id);

  for (long period : {0L, -5L}) {
    // Armed again first, so each pass stops a running timer; at 20 ms it would fire about four
    // times in the 80 ms pumped below.
    ASSERT_TRUE(dispatch->SetTimerPeriod(id, 20));
    ASSERT_TRUE(dispatch->SetTimerPeriod(id, period));
    size_t before = r.timers.size();
    compat::PumpEventsFor(80);
    EXPECT_EQ(r.timers.size(), before) << "period " << period << " stops the timer";
  }
}

TEST_F(AsyncDispatch, NothingArrivesAfterTheDispatcherOrTheHandlerIsGone) {
  Recorder r;
  long id = 0;
  dispatch->CreateTimer(&r, &id);
  dispatch->SetTimerPeriod(id, 10);
  // The event is queued and the timer armed when the dispatcher goes; r outlives it, so a late
  // call would be recorded.
  std::thread([&] { dispatch->NotifyEvent(&r, 1, 1, false); }).join();
  dispatch.reset();
  compat::PumpEventsFor(60);
  EXPECT_TRUE(r.events.empty());
  EXPECT_TRUE(r.timers.empty());

  // A handler destroyed while its events are queued and its timer runs is not called.
  dispatch.reset(AsyncDispatchCreate());
  // Its event is raised after the doomed handler's on the same worker, so once it arrives, the
  // doomed one's turn has passed.
  Recorder survivor;
  auto doomed = std::make_unique<Recorder>();
  dispatch->CreateTimer(doomed.get(), &id);
  dispatch->SetTimerPeriod(id, 10);
  std::thread([&] {
    dispatch->NotifyEvent(doomed.get(), 1, 1, false);
    dispatch->NotifyEvent(&survivor, 2, 2, false);
  }).join();
  doomed.reset();  // the sanitizer catches any call into it
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return survivor.events.size() == 1; }, 10000));
  compat::PumpEventsFor(40);
}

TEST_F(AsyncDispatch, HandlersMayNotifyAgainWhileBeingDelivered) {
  // Event 2 is raised inside the delivery of 1 and arrives before the waiting 3; event 4 is
  // forced, so it queues behind 3. The flush must therefore stand new notifications while it works
  // through its events.
  struct Chain : IAsyncDispatchHandler {
    IAsyncDispatch* d = nullptr;
    std::vector<long> seen;
    void OnAsyncTimer(long) override {}
    void OnAsyncEvent(long event, long) override {
      seen.push_back(event);
      if (event == 1) d->NotifyEvent(this, 2, 0, false);  // inside the flush, on the owner thread: at once
      if (event == 2) d->NotifyEvent(this, 4, 0, true);
    }
  } chain;
  chain.d = dispatch.get();
  std::thread([&] {
    dispatch->NotifyEvent(&chain, 1, 0, false);
    dispatch->NotifyEvent(&chain, 3, 0, false);
  }).join();
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return chain.seen.size() == 4; }, 10000));
  EXPECT_EQ(chain.seen, (std::vector<long>{1, 2, 3, 4}));
}
