#include "framework/MessageThread.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "compat/Clock.h"
#include "compat/Lasting.h"
#include "compat/Thread.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "framework/Trace.h"

namespace zemra::message_thread {

namespace {

constexpr UInt32 kJobsEventKind = MakeOSType("Zjob");
// While a modal loop holds back top-level jobs, how often the thread looks whether it has ended.
constexpr double kTopLevelRetrySeconds = 0.01;

struct Job {
  std::function<void()> run;
  bool topLevel;
  bool called = false;  // a caller waits for it (Call)
  bool heldBack = false;
  uint64_t sleptAtQueue = 0;
};

struct Shared {
  std::mutex life;  // Acquire and Release, one at a time
  int users = 0;
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<std::thread::id> id;

  std::mutex lock;  // the fields below
  std::condition_variable finished;
  std::deque<Job> jobs;
  bool wakePosted = false;

  void (*endHook)() = nullptr;
  // The scaled time of the thread's plain sleeps so far; the thread alone adds to it.
  std::atomic<uint64_t> slept{0};
  std::atomic<void (*)(uint64_t, bool)> callWaitObserver{nullptr};

  // The thread's own.
  bool quit = false;
  EventLoopTimerRef retry = nullptr;
};

Shared& S() {
  static auto* shared = compat::Lasting(new Shared);
  return *shared;
}

void RunJobs();
void Wake();

void OnRetry(EventLoopTimerRef timer, void*) {
  RemoveEventLoopTimer(timer);
  S().retry = nullptr;
  RunJobs();
}

// Runs every job this depth may run; top-level ones left behind are looked at again shortly.
void RunJobs() {
  Shared& s = S();
  const bool topLevel = compat::EventLoopDepth() <= 1;
  bool heldBack = false;
  for (;;) {
    Job job;
    bool behind;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      s.wakePosted = false;
      auto it = s.jobs.begin();
      for (; it != s.jobs.end() && it->topLevel && !topLevel; ++it) it->heldBack = true;
      heldBack = it != s.jobs.begin();
      if (it == s.jobs.end()) break;
      job = std::move(*it);
      s.jobs.erase(it);
      behind = !s.jobs.empty();
    }
    // The jobs queued behind this one came while its wake was pending and have none of their own: should this one
    // run a loop inside (a transfer, a wait for the instrument), a wake of their own lets that loop run them.
    if (behind) Wake();
    const uint64_t slept = s.slept.load() - job.sleptAtQueue;
    if (job.called && (slept > 0 || job.heldBack))
      if (auto* observer = s.callWaitObserver.load()) observer(slept, job.heldBack);
    try {
      job.run();
    } catch (const std::exception& e) {
      TRACE("message thread: a job threw: %s\n", e.what());
    } catch (...) {
      TRACE("message thread: a job threw\n");
    }
  }
  if (heldBack && !s.retry)
    InstallEventLoopTimer(GetCurrentEventLoop(), kTopLevelRetrySeconds, 0, &OnRetry, nullptr, &s.retry);
}

OSStatus OnJobsEvent(EventHandlerCallRef, EventRef, void*) {
  RunJobs();
  return noErr;
}

void Wake() {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassUser, kJobsEventKind, 0, kEventAttributeUserEvent, &event) != noErr) return;
  PostEventToQueue(GetMainEventQueue(), event, kEventPriorityHigh);
  ReleaseEvent(event);
}

void OnSleep(uint64_t virtualMicros) { S().slept.fetch_add(virtualMicros); }

void Body(std::promise<void>* started) {
  Shared& s = S();
  compat::NameThisThread(kThreadName);
  compat::SetSleepObserver(&OnSleep);
  compat::ClaimEventLoopThread();
  s.id.store(std::this_thread::get_id());
  static const EventTypeSpec kJobs{kEventClassUser, kJobsEventKind};
  EventHandlerUPP proc = NewEventHandlerUPP(&OnJobsEvent);
  EventHandlerRef handler = nullptr;
  InstallApplicationEventHandler(proc, 1, &kJobs, nullptr, &handler);
  s.quit = false;
  started->set_value();
  while (!s.quit) RunCurrentEventLoop(kEventDurationForever);
  // A job queued after the last Release (none should be) still runs: its caller may wait for it.
  RunJobs();
  if (s.retry) RemoveEventLoopTimer(s.retry);
  s.retry = nullptr;
  RemoveEventHandler(handler);
  DisposeEventHandlerUPP(proc);
  if (s.endHook) s.endHook();
  compat::SetSleepObserver(nullptr);
  compat::LeaveEventLoopThread();
}

}  // namespace

bool Acquire() {
  Shared& s = S();
  std::lock_guard<std::mutex> guard(s.life);
  if (s.users > 0) {
    ++s.users;
    return true;
  }
  std::promise<void> started;
  std::future<void> up = started.get_future();
  try {
    s.thread = std::thread(&Body, &started);
  } catch (const std::exception& e) {
    TRACE("message thread: cannot start: %s\n", e.what());
    return false;
  }
  up.wait();
  s.running = true;
  s.users = 1;
  return true;
}

void Release() {
  Shared& s = S();
  std::lock_guard<std::mutex> guard(s.life);
  if (s.users <= 0 || --s.users > 0) return;
  Post(
      [] {
        S().quit = true;
        QuitEventLoop(GetCurrentEventLoop());
      },
      When::TopLevel);
  s.thread.join();
  s.running = false;
  s.id.store(std::thread::id());
}

void SetEndHook(void (*hook)()) {
  Shared& s = S();
  std::lock_guard<std::mutex> guard(s.life);
  s.endHook = hook;
}

bool Running() { return S().running.load(); }

bool IsCurrent() { return Running() && S().id.load() == std::this_thread::get_id(); }

namespace {
void Queue(std::function<void()> job, When when, bool called) {
  Shared& s = S();
  bool wake;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.jobs.push_back({std::move(job), when == When::TopLevel, called, false, s.slept.load()});
    wake = !s.wakePosted;
    s.wakePosted = true;
  }
  if (wake) Wake();
}
}  // namespace

void Post(std::function<void()> job, When when) {
  if (!S().running.load()) {
    job();
    return;
  }
  Queue(std::move(job), when, false);
}

void Call(const std::function<void()>& job, When when) {
  if (!Running() || IsCurrent()) {
    job();
    return;
  }
  Shared& s = S();
  bool done = false;
  Queue(
      [&] {
        try {
          job();
        } catch (...) {
          std::lock_guard<std::mutex> guard(s.lock);
          done = true;
          s.finished.notify_all();
          throw;
        }
        std::lock_guard<std::mutex> guard(s.lock);
        done = true;
        s.finished.notify_all();
      },
      when, true);
  std::unique_lock<std::mutex> guard(s.lock);
  s.finished.wait(guard, [&] { return done; });
}

bool RestServingCalls(uint32_t ms, const std::function<bool()>& done) {
  if (!IsCurrent()) return false;
  compat::PumpEventsOfKindUntil(kEventClassUser, kJobsEventKind, done, ms);
  return true;
}

void WakeRest() {
  if (Running()) Wake();
}

void SetCallWaitObserver(void (*observer)(uint64_t sleptMicros, bool heldBack)) {
  S().callWaitObserver.store(observer);
}

size_t JobsQueuedForTests() {
  Shared& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.jobs.size();
}

}  // namespace zemra::message_thread
