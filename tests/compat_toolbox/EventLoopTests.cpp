#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"
#include "tests/compat_toolbox/ToolboxTestSupport.h"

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
};

OSStatus StepHandler(EventHandlerCallRef call, EventRef event, void* ud) {
  auto* s = static_cast<Step*>(ud);
  s->rec->calls.push_back(s->name);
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
