#include "plugin/ArchiveWorker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "compat/Lasting.h"
#include "compat/Thread.h"
#include "framework/Trace.h"

namespace zemra::archive_worker {

namespace {

constexpr int kNice = 10;

struct Shared {
  std::mutex life;  // Acquire and Release, one at a time
  int users = 0;
  std::thread thread;

  std::mutex lock;  // the fields below
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool quit = true;  // no thread runs to take jobs
  bool waiting = false;  // the thread is in its wait, every job done
};

Shared& S() {
  static auto* shared = compat::Lasting(new Shared);
  return *shared;
}

void Body() {
  Shared& s = S();
  compat::NameThisThread(kThreadName);
  // What it makes is only ever ahead of time: the threads a host waits for go first.
  setpriority(PRIO_PROCESS, id_t(gettid()), kNice);
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> hold(s.lock);
      s.waiting = true;
      s.wake.wait(hold, [&] { return s.quit || !s.jobs.empty(); });
      s.waiting = false;
      if (s.quit) return;
      job = std::move(s.jobs.front());
      s.jobs.pop_front();
    }
    try {
      job();
    } catch (const std::exception& e) {
      TRACE("archive worker: a job threw: %s\n", e.what());
    }
  }
}

}  // namespace

void Acquire() {
  Shared& s = S();
  std::lock_guard<std::mutex> guard(s.life);
  if (s.users++ > 0) return;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.quit = false;
  }
  try {
    s.thread = std::thread(&Body);
  } catch (const std::exception& e) {
    // Without the thread the jobs are dropped: saves compress what they need themselves.
    TRACE("archive worker: cannot start: %s\n", e.what());
    std::lock_guard<std::mutex> hold(s.lock);
    s.quit = true;
  }
}

void Release() {
  Shared& s = S();
  std::lock_guard<std::mutex> guard(s.life);
  if (s.users <= 0 || --s.users > 0) return;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.quit = true;
    dropped.swap(s.jobs);
  }
  s.wake.notify_one();
  if (s.thread.joinable()) s.thread.join();
}

bool Waiting() {
  Shared& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.waiting && s.jobs.empty();
}

void Post(std::function<void()> job) {
  Shared& s = S();
  {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.quit) return;
    s.jobs.push_back(std::move(job));
  }
  s.wake.notify_one();
}

}  // namespace zemra::archive_worker
