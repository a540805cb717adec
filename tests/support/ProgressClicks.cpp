/*
 * Cancels a progress window from inside the event loop: a CancelClick timer fires while PumpUntil,
 * or the tested code, runs that loop, and its callback calls ClickProgressCancel.
 */
#include "tests/support/ProgressClicks.h"

#include <gtest/gtest.h>

#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"

namespace linktest {

void ClickProgressCancel() {
  auto windows = compat::headless::VisibleWindows();
  // A fatal assertion returns from this function, so back() below is not reached with an empty
  // list.
  ASSERT_FALSE(windows.empty()) << "no progress window to cancel";
  const ControlID cancel{MakeOSType("????"), 1005};
  ControlRef button = nullptr;
  GetControlByID(windows.back(), &cancel, &button);
  EXPECT_TRUE(compat::headless::ClickControl(button));
}

CancelClick::CancelClick(double seconds) {
  EventLoopTimerRef ref = nullptr;
  // The zero interval makes the timer fire once only.
  InstallEventLoopTimer(
      GetMainEventLoop(), seconds, 0,
      [](EventLoopTimerRef, void*) { ClickProgressCancel(); },
      nullptr, &ref);
  timer = ref;
}

CancelClick::~CancelClick() {
  if (timer) RemoveEventLoopTimer(static_cast<EventLoopTimerRef>(timer));
}

bool PumpUntil(const std::function<bool()>& done, uint32_t maxMs) { return compat::PumpEventsUntil(done, maxMs); }

}  // namespace linktest
