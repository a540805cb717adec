// A plug-in left alone in its host runs nothing: while nothing changes no timer of its loop fires and no
// thread it started wakes, so an idle session costs the machine nothing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "framework/MessageThread.h"
#include "plugin/ArchiveWorker.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/support/HeldClock.h"
#include "tests/support/ThreadSleeps.h"
#include "tests/support/Wait.h"

namespace {

namespace mt = zemra::message_thread;

struct ThreadState {
  std::string name;
  unsigned long long wakes = 0;  // voluntary context switches: each is a sleep that ended
};

std::map<pid_t, ThreadState> Threads() {
  std::map<pid_t, ThreadState> threads;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return threads;
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    const pid_t tid = pid_t(std::atoi(e->d_name));
    std::FILE* status = std::fopen(("/proc/self/task/" + std::string(e->d_name) + "/status").c_str(), "r");
    if (!status) continue;
    ThreadState state;
    char line[256], name[64];
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "Name: %63s", name) == 1) state.name = name;
      std::sscanf(line, "voluntary_ctxt_switches: %llu", &state.wakes);
    }
    std::fclose(status);
    threads[tid] = state;
  }
  closedir(tasks);
  return threads;
}

// The plug-in on its own message thread, as the shared object runs it in a host, connected to the instrument.
class IdlePlugin : public plugintest::ConnectedPlugin {
 protected:
  IdlePlugin() {
    entry = &plugintest::OnMessageThread;
    for (const auto& [tid, state] : Threads()) before.insert(tid);
  }

  // Until the start's work is over: the connection with its receive of the whole memory, and in the
  // background the archives of what it received.
  bool Settled() {
    return testsupport::WaitFor([&] {
      bool busy = true;
      mt::Call([&] {
        Q52230::IRemoteSynth* synth = effect->GetSynth();
        busy = synth->Connecting() || synth->TransferRunning() || effect->ChunkArchivesBusy() ||
               !effect->ChunkArchivesCurrent() || !zemra::archive_worker::Waiting();
      });
      return !busy;
    });
  }

  std::set<pid_t> before;  // the test's own threads and the runtime's
};

TEST_F(IdlePlugin, NoThreadWakesThroughTenSecondsOfIdleWithTheEditorClosed) {
  constexpr uint64_t kIdleMicros = 10000000, kStepMicros = 100000;
  struct Case {
    const char* what;
    bool editorShown;
  } cases[] = {{"never shown", false}, {"shown and closed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.editorShown) {
      int token = 0;
      ASSERT_TRUE(host.OpenEditor(&token));
      host.CloseEditor();
    }
    ASSERT_TRUE(Settled()) << "the start's background work never ended";
    pid_t messages = 0;
    mt::Call([&] { messages = gettid(); });

    testsupport::HeldClock clock(0);
    mt::Call([] {});  // the loop has seen the held clock
    // What the editor's close left due (its controls are disposed a second after it) runs before the idle is
    // counted: on a slow machine the start's work can be over before that second is.
    compat::AdvanceHeldClock(2 * kStepMicros * 10);
    mt::Call([] {});
    // A worker that has just reported its work done still has to reach its wait: the count starts once every
    // thread the plug-in started sleeps, and two censuses in a row agree.
    std::map<pid_t, ThreadState> threads;
    ASSERT_TRUE(testsupport::WaitReal([&] {
      std::map<pid_t, ThreadState> now = Threads();
      bool same = now.size() == threads.size();
      for (const auto& [tid, state] : now) {
        if (before.count(tid) || tid == messages || tid == gettid()) continue;
        if (!testsupport::ThreadSleeps(tid)) same = false;
        if (!threads.count(tid) || threads.at(tid).wakes != state.wakes) same = false;
      }
      threads = std::move(now);
      return same;
    })) << "a thread of the plug-in never went to sleep";
    const uint64_t fired = compat::TimersFired(), start = compat::NowMicros();
    // Each step ends with a job on the plug-in's thread, which its loop runs after every timer then due.
    for (uint64_t moved = 0; moved < kIdleMicros; moved += kStepMicros) {
      compat::AdvanceHeldClock(kStepMicros);
      mt::Call([] {});
    }
    // A wait on real time rather than the clock gets the idle's real length to show itself.
    std::this_thread::sleep_for(std::chrono::microseconds(compat::RealMicros(kIdleMicros)));
    mt::Call([] {});

    EXPECT_EQ(fired, compat::TimersFired()) << "a timer of the plug-in's loop fired with nothing to do";
    EXPECT_EQ(start + kIdleMicros, compat::NowMicros()) << "a thread slept on the clock with nothing to do";
    const std::map<pid_t, ThreadState> after = Threads();
    for (const auto& [tid, state] : threads) {
      // The test's threads, and the plug-in's thread, which the test's jobs wake.
      if (before.count(tid) || tid == messages || tid == gettid() || !after.count(tid)) continue;
      EXPECT_EQ(state.wakes, after.at(tid).wakes) << "thread " << tid << " (" << state.name << ") woke";
    }
  }
}

}  // namespace
