#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/toolbox/MacWindows.h"
#include "tests/compat_toolbox/ToolboxTestSupport.h"
#include "tests/support/ThreadSleeps.h"
#include "tests/support/Wait.h"

namespace {

constexpr EventTypeSpec kUser1{kEventClassUser, 1};
constexpr EventTypeSpec kUser2{kEventClassUser, 2};

struct Recorder {
  std::vector<std::string> calls;
};

struct Step {
  Recorder* rec;
  const char* name;
  OSStatus result;
  bool callNext = false;
  EventHandlerRef self = nullptr;
  bool removeSelf = false;
  std::function<void()> onRun = nullptr;
};

OSStatus StepHandler(EventHandlerCallRef call, EventRef event, void* ud) {
  auto* s = static_cast<Step*>(ud);
  s->rec->calls.push_back(s->name);
  if (s->onRun) s->onRun();
  if (s->removeSelf) RemoveEventHandler(s->self);
  if (s->callNext) {
    OSStatus next = CallNextEventHandler(call, event);
    s->rec->calls.push_back(std::string(s->name) + " got " + std::to_string(next));
  }
  return s->result;
}

EventRef NewEvent(UInt32 kind) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassUser, kind, 0, kEventAttributeUserEvent, &e);
  return e;
}

void PostUser(UInt32 kind, long value, EventPriority priority = kEventPriorityStandard) {
  EventRef e = NewEvent(kind);
  SetEventParameter(e, kEventParamDirectObject, typeSInt64, sizeof value, &value);
  PostEventToQueue(GetMainEventQueue(), e, priority);
  ReleaseEvent(e);
}

}  // namespace

using EventLoop = ToolboxTest;

TEST_F(EventLoop, HandlersRunFromTheTargetUpThroughItsParentsNewestFirst) {
  Recorder rec;
  EventTargetRef window = NewEventTarget(GetApplicationEventTarget());
  EventTargetRef control = NewEventTarget(window);
  Step app{&rec, "app", noErr}, win{&rec, "window", eventNotHandledErr}, ctlOld{&rec, "control-old", noErr},
      ctlNew{&rec, "control-new", eventNotHandledErr};
  EventHandlerRef h[4];
  InstallApplicationEventHandler(StepHandler, 1, &kUser1, &app, &h[0]);
  InstallEventHandler(window, StepHandler, 1, &kUser1, &win, &h[1]);
  InstallEventHandler(control, StepHandler, 1, &kUser1, &ctlOld, &h[2]);
  InstallEventHandler(control, StepHandler, 1, &kUser1, &ctlNew, &h[3]);

  EventRef e = NewEvent(1);
  EXPECT_EQ(SendEventToEventTarget(e, control), noErr);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"control-new", "control-old"})) << "handled: the walk stops";

  rec.calls.clear();
  ctlOld.result = eventNotHandledErr;
  EXPECT_EQ(SendEventToEventTarget(e, control), noErr);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"control-new", "control-old", "window", "app"}));

  // A handler that calls the next one gets its result, and the chain is not run twice.
  rec.calls.clear();
  ctlNew.callNext = true;
  ctlNew.result = noErr;
  EXPECT_EQ(SendEventToEventTarget(e, control), noErr);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"control-new", "control-old", "window", "app", "control-new got 0"}));

  // Removing itself while running is safe; the rest of the chain still runs.
  rec.calls.clear();
  ctlNew.callNext = false;
  ctlNew.result = eventNotHandledErr;
  ctlNew.removeSelf = true;
  ctlNew.self = h[3];
  SendEventToEventTarget(e, control);
  SendEventToEventTarget(e, control);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"control-new", "control-old", "window", "app", "control-old",
                                                 "window", "app"}));

  // Other kinds reach nobody.
  EventRef other = NewEvent(2);
  EXPECT_EQ(SendEventToEventTarget(other, control), eventNotHandledErr);
  ReleaseEvent(other);
  ReleaseEvent(e);
  RemoveEventHandler(h[0]);
  DisposeEventTarget(control);
  DisposeEventTarget(window);
}

namespace {
struct Collected {
  std::vector<long> values;
  std::thread::id thread;
  bool onOtherThread = false;
};

OSStatus Collect(EventHandlerCallRef, EventRef event, void* ud) {
  auto* c = static_cast<Collected*>(ud);
  long v = 0;
  GetEventParameter(event, kEventParamDirectObject, typeSInt64, nullptr, sizeof v, nullptr, &v);
  c->values.push_back(v);
  if (std::this_thread::get_id() != c->thread) c->onOtherThread = true;
  return noErr;
}
}  // namespace

// A dispatch runs the handlers as they stood when it began; any change to them, their types or a target's
// parent shows in the next dispatch, however many the same target had before.
TEST_F(EventLoop, ChangesToHandlersShowInTheNextDispatch) {
  struct World {
    Recorder rec;
    EventTargetRef window = NewEventTarget(GetApplicationEventTarget());
    EventTargetRef other = NewEventTarget(GetApplicationEventTarget());
    EventTargetRef control = NewEventTarget(window);
    Step win{&rec, "window", eventNotHandledErr}, oth{&rec, "other", eventNotHandledErr},
        ctl{&rec, "control", eventNotHandledErr}, added{&rec, "added", eventNotHandledErr};
    std::vector<EventHandlerRef> handlers;
    World() {
      handlers.resize(3);
      InstallEventHandler(window, StepHandler, 1, &kUser1, &win, &handlers[0]);
      InstallEventHandler(other, StepHandler, 1, &kUser1, &oth, &handlers[1]);
      InstallEventHandler(control, StepHandler, 1, &kUser1, &ctl, &handlers[2]);
    }
    ~World() {
      for (EventHandlerRef h : handlers) RemoveEventHandler(h);
      DisposeEventTarget(control);
      DisposeEventTarget(other);
      DisposeEventTarget(window);
    }
    std::vector<std::string> Send(UInt32 kind) {
      rec.calls.clear();
      EventRef e = NewEvent(kind);
      SendEventToEventTarget(e, control);
      ReleaseEvent(e);
      return rec.calls;
    }
  };
  using Strings = std::vector<std::string>;
  struct Case {
    const char* what;
    std::function<void(World&)> change;
    UInt32 kind;
    Strings before, after;
  };
  const Case cases[] = {
      {"a handler installed on the target runs first",
       [](World& w) { InstallEventHandler(w.control, StepHandler, 1, &kUser1, &w.added, &w.handlers.emplace_back()); },
       1,
       {"control", "window"},
       {"added", "control", "window"}},
      {"a handler installed on a parent runs after the target's",
       [](World& w) { InstallEventHandler(w.window, StepHandler, 1, &kUser1, &w.added, &w.handlers.emplace_back()); },
       1,
       {"control", "window"},
       {"control", "added", "window"}},
      {"a removed handler runs no more",
       [](World& w) { RemoveEventHandler(std::exchange(w.handlers[0], nullptr)); },
       1,
       {"control", "window"},
       {"control"}},
      {"a kind added to a handler reaches it",
       [](World& w) { AddEventTypesToHandler(w.handlers[0], 1, &kUser2); },
       2,
       {},
       {"window"}},
      {"a new parent's handlers run instead of the old one's",
       [](World& w) { SetEventTargetParent(w.control, w.other); },
       1,
       {"control", "window"},
       {"control", "other"}},
      {"a handler installed during a dispatch runs from the next one",
       [](World& w) {
         w.ctl.onRun = [&w] {
           if (w.handlers.size() == 3)
             InstallEventHandler(w.control, StepHandler, 1, &kUser1, &w.added, &w.handlers.emplace_back());
         };
         EXPECT_EQ(w.Send(1), (Strings{"control", "window"})) << "the new handler waits for the next dispatch";
       },
       1,
       {"control", "window"},
       {"added", "control", "window"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Send(c.kind), c.before) << "dispatch " << i << " before the change";
    c.change(w);
    EXPECT_EQ(w.Send(c.kind), c.after);
  }
}

// Higher priority first; within one priority, the order posted.
TEST_F(EventLoop, PostedEventsRunByPriorityThenInTheOrderPosted) {
  Collected got;
  got.thread = std::this_thread::get_id();
  EventHandlerRef h;
  InstallApplicationEventHandler(Collect, 1, &kUser1, &got, &h);
  const std::pair<long, EventPriority> posts[] = {
      {1, kEventPriorityLow},      {2, kEventPriorityStandard}, {3, kEventPriorityHigh},
      {4, kEventPriorityStandard}, {5, kEventPriorityLow},      {6, kEventPriorityHigh},
      {7, kEventPriorityStandard}, {8, kEventPriorityLow},      {9, kEventPriorityHigh},
  };
  for (const auto& [value, priority] : posts) PostUser(1, value, priority);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return got.values.size() == std::size(posts); }, 10000));
  EXPECT_EQ(got.values, (std::vector<long>{3, 6, 9, 2, 4, 7, 1, 5, 8}));
  RemoveEventHandler(h);
}

using testsupport::ThreadSleeps;

// A loop with nothing to do sleeps; the first event posted wakes it and those posted behind it run in the
// same wake.
TEST_F(EventLoop, AnEventPostedWhileTheLoopSleepsWakesIt) {
  struct Got {
    std::vector<long> values;
  } got;
  EventHandlerRef h;
  InstallApplicationEventHandler(
      [](EventHandlerCallRef, EventRef event, void* ud) -> OSStatus {
        long v = 0;
        GetEventParameter(event, kEventParamDirectObject, typeSInt64, nullptr, sizeof v, nullptr, &v);
        auto* g = static_cast<Got*>(ud);
        g->values.push_back(v);
        if (g->values.size() == 3) QuitEventLoop(GetCurrentEventLoop());
        return noErr;
      },
      1, &kUser1, &got, &h);
  // The posts come once the loop runs (a timer it fires at once says so) and then sleeps; should it sleep
  // for another reason first, they come a little early: the test then proves less but still passes.
  const pid_t loop = gettid();
  std::atomic<bool> running{false};
  EventLoopTimerRef started;
  InstallEventLoopTimer(
      GetMainEventLoop(), 0, 0, [](EventLoopTimerRef, void* ud) { static_cast<std::atomic<bool>*>(ud)->store(true); },
      &running, &started);
  std::thread worker([&] {
    while (!running.load() || !ThreadSleeps(loop)) std::this_thread::yield();
    for (long v = 1; v <= 3; ++v) PostUser(1, v);
  });
  // Slept through, the loop would take the events only when its longest wait (a minute) ends; the clock
  // runs unscaled here so that no loaded machine comes near that.
  const double scale = compat::TimeScale();
  compat::SetTimeScale(1);
  const uint64_t start = compat::NowMicros();
  EXPECT_EQ(RunCurrentEventLoop(120.0), eventLoopQuitErr);
  EXPECT_LT(compat::NowMicros() - start, 30'000'000u) << "the loop slept through the posts";
  compat::SetTimeScale(scale);
  worker.join();
  EXPECT_EQ(got.values, (std::vector<long>{1, 2, 3}));
  RemoveEventLoopTimer(started);
  RemoveEventHandler(h);
}

// A pump of one kind leaves the other events queued, so a post behind them finds the queue not empty: it must
// wake the pump all the same (a plug-in's thread serving a host's call while it waits for the instrument).
TEST_F(EventLoop, APumpOfOneKindWakesForItsKindBehindEventsItLeaves) {
  PostUser(2, 0);
  long got = 0;
  EventHandlerRef h;
  InstallApplicationEventHandler(
      [](EventHandlerCallRef, EventRef event, void* ud) -> OSStatus {
        GetEventParameter(event, kEventParamDirectObject, typeSInt64, nullptr, sizeof(long), nullptr, ud);
        return noErr;
      },
      1, &kUser1, &got, &h);
  const pid_t loop = gettid();
  std::atomic<bool> pumping{false};
  std::thread worker([&] {
    while (!pumping.load() || !ThreadSleeps(loop)) std::this_thread::yield();
    PostUser(1, 7);
  });
  // Unscaled, as above: slept through, the pump would take the event only when its longest wait (a minute) ends.
  const double scale = compat::TimeScale();
  compat::SetTimeScale(1);
  const uint64_t start = compat::NowMicros();
  pumping = true;
  EXPECT_TRUE(compat::PumpEventsOfKindUntil(kEventClassUser, 1, [&] { return got == 7; }, 120000));
  EXPECT_LT(compat::NowMicros() - start, 30'000'000u) << "the pump slept through the post";
  compat::SetTimeScale(scale);
  worker.join();
  FlushEventsMatchingListFromQueue(GetMainEventQueue(), 1, &kUser2);
  RemoveEventHandler(h);
}

TEST_F(EventLoop, ParametersAreTyped) {
  EventRef e = NewEvent(1);
  SInt32 v = 42;
  SetEventParameter(e, MakeOSType("valu"), typeSInt32, sizeof v, &v);
  SInt32 out = 0;
  EventParamType type = 0;
  ByteCount size = 0;
  EXPECT_EQ(GetEventParameter(e, MakeOSType("valu"), typeSInt32, &type, sizeof out, &size, &out), noErr);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(type, typeSInt32);
  EXPECT_EQ(size, sizeof(SInt32));
  EXPECT_EQ(GetEventParameter(e, MakeOSType("valu"), typeFloat, nullptr, sizeof out, nullptr, &out), errAECoercionFail);
  EXPECT_EQ(GetEventParameter(e, MakeOSType("none"), typeSInt32, nullptr, sizeof out, nullptr, &out),
            eventParameterNotFoundErr);
  uint8_t small = 0;
  EXPECT_EQ(GetEventParameter(e, MakeOSType("valu"), typeWildCard, nullptr, 1, &size, &small), noErr);
  EXPECT_EQ(size, sizeof(SInt32)) << "the stored size is reported, only the buffer's size copied";
  ReleaseEvent(e);
}

TEST_F(EventLoop, EventsPostedFromWorkersArriveInOrderOnTheLoopThread) {
  Collected got;
  got.thread = std::this_thread::get_id();
  EventHandlerRef h;
  InstallApplicationEventHandler(Collect, 1, &kUser1, &got, &h);

  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([w] {
      for (long i = 0; i < 250; ++i) PostUser(1, w * 1000 + i);
    });
  }
  for (auto& t : workers) t.join();
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return got.values.size() == 1000; }, 10000));
  EXPECT_FALSE(got.onOtherThread);
  long last[4] = {-1, -1, -1, -1};
  for (long v : got.values) {
    ASSERT_GT(v % 1000, last[v / 1000]) << "events of one thread arrive in the order posted";
    last[v / 1000] = v % 1000;
  }

  // High priority goes ahead of what is already queued.
  got.values.clear();
  PostUser(1, 1);
  PostUser(1, 2);
  PostUser(1, 3, kEventPriorityHigh);
  compat::PumpEventsUntil([&] { return got.values.size() == 3; }, 10000);
  EXPECT_EQ(got.values, (std::vector<long>{3, 1, 2}));

  // Flushing by type removes only the matching events.
  got.values.clear();
  PostUser(2, 9);
  PostUser(1, 4);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 2u);
  FlushEventsMatchingListFromQueue(GetMainEventQueue(), 1, &kUser2);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
  compat::PumpEventsFor(5);
  EXPECT_EQ(got.values, (std::vector<long>{4}));
  RemoveEventHandler(h);
}

namespace {
struct TimerLog {
  uint64_t start;
  std::vector<uint64_t> firesMs;
  int quitAfter = 0;
  WindowRef modalWindow = nullptr;
};

void LogTimer(EventLoopTimerRef, void* ud) {
  auto* log = static_cast<TimerLog*>(ud);
  log->firesMs.push_back((compat::NowMicros() - log->start) / 1000);
  if (log->modalWindow && int(log->firesMs.size()) == log->quitAfter) QuitAppModalLoopForWindow(log->modalWindow);
}
}  // namespace

TEST_F(EventLoop, TimersFireAfterTheirDelayThenEveryIntervalOnTheScaledClock) {
  TimerLog log;
  log.start = compat::NowMicros();
  EventLoopTimerRef timer;
  InstallEventLoopTimer(GetMainEventLoop(), 0.100, 0.050, LogTimer, &log, &timer);
  // A loaded machine may stall the loop; it must never make the timer fire early.
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return log.firesMs.size() >= 4; }, 10000));
  RemoveEventLoopTimer(timer);
  EXPECT_LE(log.firesMs.size(), 5u);
  for (size_t k = 0; k < log.firesMs.size(); ++k) {
    EXPECT_GE(log.firesMs[k], 100 + 50 * k) << "fire " << k << " came early";
  }

  // A removed timer stays silent; a one-shot timer fires once.
  size_t fired = log.firesMs.size();
  compat::PumpEventsFor(100);
  EXPECT_EQ(log.firesMs.size(), fired);
  InstallEventLoopTimer(GetMainEventLoop(), 0.010, 0, LogTimer, &log, &timer);
  compat::PumpEventsUntil([&] { return log.firesMs.size() > fired; }, 10000);
  compat::PumpEventsFor(100);
  EXPECT_EQ(log.firesMs.size(), fired + 1);
  RemoveEventLoopTimer(timer);
}

// Real time: the pace after input is counted against a second that a loaded machine must not squeeze.
TEST_F(EventLoop, ATimerThatWaitsForWorkRestsThenKeepsItsPaceForASecondAfterInput) {
  testsupport::ScopedTimeScale realTime(1);
  compat::PumpEventsFor(1100);  // past the second of any input before this test
  TimerLog log;
  log.start = compat::NowMicros();
  EventLoopTimerRef timer;
  ASSERT_EQ(noErr, compat::InstallWorkWaitingTimer(0, 0.010, 3600, LogTimer, &log, &timer));
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return !log.firesMs.empty(); }, testsupport::kGenerousMillis));
  compat::PumpEventsFor(300);
  EXPECT_EQ(log.firesMs.size(), 1u) << "nothing to do: it rests";

  const uint64_t input = (compat::NowMicros() - log.start) / 1000;
  compat::NoteUserActivity();
  compat::PumpEventsFor(1300);
  RemoveEventLoopTimer(timer);
  size_t inTheSecond = 0, after = 0;
  for (uint64_t ms : log.firesMs) {
    inTheSecond += ms >= input && ms <= input + 1000;
    after += ms > input + 1100;
  }
  EXPECT_GE(inTheSecond, 10u) << "at its pace for the second after input";
  EXPECT_LE(after, 1u) << "the first tick past the second rests again";
}

TEST_F(EventLoop, ARequestForATickWakesTheSleepingLoopFromAnotherThread) {
  // Real time: the loop's longest sleep (a minute) must stand far apart from a wake on a loaded machine.
  testsupport::ScopedTimeScale realTime(1);
  compat::PumpEventsFor(1100);
  struct Ticks {
    std::vector<uint64_t> at;
    std::thread asker;
  } ticks;
  EventLoopTimerRef timer;
  ASSERT_EQ(noErr, compat::InstallWorkWaitingTimer(
                       0, 0.010, 3600,
                       [](EventLoopTimerRef, void* ud) {
                         auto* t = static_cast<Ticks*>(ud);
                         t->at.push_back(compat::NowMicros());
                         if (t->at.size() == 1) {
                           compat::RequestIdleTick();  // asked from a tick: the next comes at the pace
                         } else if (t->at.size() == 2) {
                           // Asked once the loop sleeps its rest: the request must wake it there.
                           t->asker = std::thread([loop = gettid()] {
                             while (!ThreadSleeps(loop)) std::this_thread::yield();
                             compat::RequestIdleTick();
                           });
                         } else {
                           QuitEventLoop(GetCurrentEventLoop());
                         }
                       },
                       &ticks, &timer));
  EXPECT_EQ(eventLoopQuitErr, RunCurrentEventLoop(600));
  if (ticks.asker.joinable()) ticks.asker.join();
  RemoveEventLoopTimer(timer);
  ASSERT_EQ(ticks.at.size(), 3u);
  EXPECT_GE(ticks.at[1] - ticks.at[0], 10000u) << "a tick asked for from a tick waits for the pace";
  EXPECT_LT(ticks.at[2] - ticks.at[1], 30000000u) << "the request woke the loop from its sleep";
}

namespace {
std::atomic<int> gRelayedTicks{0};
void RelayTick() { ++gRelayedTicks; }
}  // namespace

// A plug-in's copy of this layer whose loop only its host's idle calls run: a tick asked for on another
// thread (the host's audio thread setting a value) goes on to the host's loop, once for each time this
// loop took the one before, and no more once the relay ends.
TEST_F(EventLoop, ATickAskedFromAnotherThreadReachesTheHostsLoopThroughTheRelay) {
  compat::FireDueTimers();  // a request an earlier test left is taken
  gRelayedTicks = 0;
  compat::SetIdleRelay(&RelayTick, nullptr);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    std::thread([] { compat::RequestIdleTick(); }).join();
    EXPECT_EQ(round, gRelayedTicks.load()) << "the host's loop was not asked for the tick";
    std::thread([] { compat::RequestIdleTick(); }).join();
    EXPECT_EQ(round, gRelayedTicks.load()) << "a tick not yet taken is asked for once";
    compat::FireDueTimers();  // the host's idle call runs this loop, which takes the request
  }
  compat::SetIdleRelay(nullptr, nullptr);
  std::thread([] { compat::RequestIdleTick(); }).join();
  EXPECT_EQ(3, gRelayedTicks.load());
  compat::FireDueTimers();
}

TEST_F(EventLoop, ModalLoopsNestKeepTimersAndPostedEventsRunningAndEndOnTheirBreak) {
  WindowRef outer = nullptr, inner = nullptr;
  CreateNewWindow(kMovableModalWindowClass, 0, nullptr, &outer);
  CreateNewWindow(kMovableModalWindowClass, 0, nullptr, &inner);

  TimerLog log;
  log.start = compat::NowMicros();
  EventLoopTimerRef timer;
  InstallEventLoopTimer(GetMainEventLoop(), 0.010, 0.010, LogTimer, &log, &timer);

  // Inside the outer loop a posted event opens the inner one; the timer ends the inner loop and a worker's
  // event ends the outer one.
  struct Ctx {
    WindowRef outer, inner;
    TimerLog* log;
    bool innerReturned = false;
  } ctx{outer, inner, &log};
  EventHandlerRef h;
  static const EventTypeSpec kTypes[] = {kUser1, kUser2};
  InstallApplicationEventHandler(
      [](EventHandlerCallRef, EventRef e, void* ud) -> OSStatus {
        auto* c = static_cast<Ctx*>(ud);
        if (GetEventKind(e) == 1) {
          // Counted from here: on a slow machine the timer may already have fired before this event came.
          c->log->modalWindow = c->inner;
          c->log->quitAfter = int(c->log->firesMs.size()) + 3;
          RunAppModalLoopForWindow(c->inner);
          c->innerReturned = true;
          std::thread([] { PostUser(2, 0); }).join();
        } else {
          QuitAppModalLoopForWindow(c->outer);
        }
        return noErr;
      },
      2, kTypes, &ctx, &h);
  PostUser(1, 0);
  EXPECT_EQ(RunAppModalLoopForWindow(outer), noErr);
  EXPECT_TRUE(ctx.innerReturned);
  EXPECT_GE(log.firesMs.size(), 3u) << "the timer ran inside the inner loop";
  EXPECT_EQ(QuitAppModalLoopForWindow(outer), paramErr) << "no loop runs for it any more";
  RemoveEventLoopTimer(timer);
  RemoveEventHandler(h);
  DisposeWindow(inner);
  DisposeWindow(outer);
}

TEST_F(EventLoop, IdleTimersStartIdleAndStopOnUserActivity) {
  struct IdleLog {
    std::vector<EventLoopIdleTimerMessage> messages;
    std::vector<uint64_t> at;
  } log;
  EventLoopTimerRef timer;
  InstallEventLoopIdleTimer(
      GetMainEventLoop(), 0.020, 0.020,
      [](EventLoopTimerRef, EventLoopIdleTimerMessage m, void* ud) {
        static_cast<IdleLog*>(ud)->messages.push_back(m);
        static_cast<IdleLog*>(ud)->at.push_back(compat::NowMicros());
      },
      &log, &timer);
  compat::PumpEventsUntil([&] { return log.messages.size() == 2; }, 10000);
  uint64_t activity = compat::NowMicros();
  compat::NoteUserActivity();
  compat::PumpEventsUntil([&] { return log.messages.size() == 4; }, 10000);
  EXPECT_EQ(log.messages, (std::vector<EventLoopIdleTimerMessage>{kEventLoopIdleTimerStarted, kEventLoopIdleTimerIdling,
                                                                   kEventLoopIdleTimerStopped, kEventLoopIdleTimerStarted}));
  ASSERT_EQ(log.at.size(), 4u);
  EXPECT_GE(log.at[3], activity + 20000) << "idle time starts again only after the delay";
  RemoveEventLoopTimer(timer);
}

TEST_F(EventLoop, RunCurrentEventLoopTimesOutOrQuits) {
  EXPECT_EQ(RunCurrentEventLoop(0.010), eventLoopTimedOutErr);
  EventLoopTimerRef timer;
  InstallEventLoopTimer(GetMainEventLoop(), 0.005, 0,
                        [](EventLoopTimerRef, void*) { QuitEventLoop(GetCurrentEventLoop()); }, nullptr, &timer);
  EXPECT_EQ(RunCurrentEventLoop(kEventDurationForever), eventLoopQuitErr);
  RemoveEventLoopTimer(timer);
}
