#pragma once
// Holds the preferences' writing thread at its gate (the new file's bytes on disk, the file not yet named)
// until the test opens it, or until two minutes have passed: a write that needed that long to pass was
// waited for where it should not have been, and TimedOut says so. It sees, too, a thread that finishes the
// writes begin to wait for the one it holds.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "compat/toolbox/CFPreferences.h"

namespace testsupport {

class HeldPreferenceWrites {
 public:
  HeldPreferenceWrites() {
    {
      std::lock_guard<std::mutex> guard(S().lock);
      S().held = S().open = S().timedOut = S().waitedFor = false;
    }
    compat::SetPreferencesWriteGate(&Gate);
    compat::SetPreferencesFinishObserver(&OnFinishWaits);
  }
  ~HeldPreferenceWrites() {
    Open();
    compat::SetPreferencesFinishObserver(nullptr);
    compat::SetPreferencesWriteGate(nullptr);
  }
  HeldPreferenceWrites(const HeldPreferenceWrites&) = delete;
  HeldPreferenceWrites& operator=(const HeldPreferenceWrites&) = delete;

  // True once a write waits at the gate (or has passed it).
  bool WaitHeld() {
    std::unique_lock<std::mutex> guard(S().lock);
    return S().changed.wait_for(guard, kLimit, [] { return S().held; });
  }
  void Open() {
    std::lock_guard<std::mutex> guard(S().lock);
    S().open = true;
    S().changed.notify_all();
  }
  bool TimedOut() {
    std::lock_guard<std::mutex> guard(S().lock);
    return S().timedOut;
  }
  // True once a thread waits for the writes to end (compat::FinishPreferenceWrites) while one is under way.
  bool WaitedFor() const {
    std::lock_guard<std::mutex> guard(S().lock);
    return S().waitedFor;
  }

 private:
  static constexpr std::chrono::seconds kLimit{120};
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false, open = false, timedOut = false, waitedFor = false;
  };
  static State& S() {
    static State state;
    return state;
  }
  static void OnFinishWaits() {
    std::lock_guard<std::mutex> guard(S().lock);
    S().waitedFor = true;
  }
  static void Gate() {
    std::unique_lock<std::mutex> guard(S().lock);
    S().held = true;
    S().changed.notify_all();
    if (!S().changed.wait_for(guard, kLimit, [] { return S().open; })) S().timedOut = true;
  }
};

}  // namespace testsupport
