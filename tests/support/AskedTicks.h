#pragma once
// Whether the code under test asked for an idle tick (compat::RequestIdleTick), under the held clock
// (compat::HoldClock): a work-waiting timer that rests an hour fires again only when one was asked for.
#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"

namespace testsupport {

class AskedTicks {
 public:
  AskedTicks() {
    compat::InstallWorkWaitingTimer(0, 0.001, 3600, [](EventLoopTimerRef, void* n) { ++*static_cast<int*>(n); },
                                    &fired_, &timer_);
    compat::FireDueTimers();  // its first firing
  }
  ~AskedTicks() { RemoveEventLoopTimer(timer_); }
  AskedTicks(const AskedTicks&) = delete;
  AskedTicks& operator=(const AskedTicks&) = delete;
  // True when a tick was asked for since the last look; moves the clock on by the timer's pace.
  bool Asked() {
    const int before = fired_;
    compat::AdvanceHeldClock(1000);
    compat::FireDueTimers();
    return fired_ > before;
  }

 private:
  int fired_ = 0;
  EventLoopTimerRef timer_ = nullptr;
};

}  // namespace testsupport
