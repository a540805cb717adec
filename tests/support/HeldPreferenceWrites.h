#pragma once
// Holds the preferences' writing thread at its gate (the new file's bytes on disk, the file not yet named)
// until the test opens it, or until two minutes have passed: a write that needed that long to pass was
// waited for where it should not have been, and TimedOut says so.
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
      S().held = S().open = S().timedOut = false;
    }
    compat::SetPreferencesWriteGate(&Gate);
  }
  ~HeldPreferenceWrites() {
    Open();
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

 private:
  static constexpr std::chrono::seconds kLimit{120};
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false, open = false, timedOut = false;
  };
  static State& S() {
    static State state;
    return state;
  }
  static void Gate() {
    std::unique_lock<std::mutex> guard(S().lock);
    S().held = true;
    S().changed.notify_all();
    if (!S().changed.wait_for(guard, kLimit, [] { return S().open; })) S().timedOut = true;
  }
};

}  // namespace testsupport
