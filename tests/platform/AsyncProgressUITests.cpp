/*
 * Drives the modal progress window on headless windows: BeginModal puts it up, NotifyProgress
 * hands it a text with a total and a current count, NotifyBreak ends the wait in RunModal, and
 * EndModal takes it down. Reports and breaks may come from a worker while the test thread sits in
 * RunModal. Drawing lags behind the reports, so the tests pump the loop or move the clock before
 * they check what is shown, and count redraws against a turn of 40 ms.
 */
#include "platform/AsyncProgressUI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "compat/Clock.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/StandardLook.h"
#include "tests/support/Wait.h"

namespace {

// Looks in the last of the visible windows and gives null when there is none. The tests use 100
// for the text line, 1000 for the percentage and 1005 for the cancel button.
ControlRef ProgressControl(SInt32 id) {
  auto windows = compat::headless::VisibleWindows();
  if (windows.empty()) return nullptr;
  const ControlID cid{MakeOSType("????"), id};
  ControlRef c = nullptr;
  GetControlByID(windows.back(), &cid, &c);
  return c;
}

// The break it raises from the cancel call is what lets RunModal return in the cancel tests; ui
// must be set before a cancel can come.
struct CancelRecorder : IAsyncProgressHandler {
  IAsyncProgressUI* ui = nullptr;
  int cancels = 0;
  void OnAsyncCanceled() override {
    ++cancels;
    ui->NotifyBreak();
  }
};

class AsyncProgressUI : public testing::Test {
 protected:
  void SetUp() override { ui.reset(AsyncProgressUICreate()); }
  void TearDown() override {
    // Destroying the object has to close a window that a failed test left open, so it goes before
    // the check; the flush comes last so that no queued update reaches the next test.
    ui.reset();
    EXPECT_TRUE(compat::headless::VisibleWindows().empty());
    FlushEventQueue(GetMainEventQueue());
  }
  std::unique_ptr<IAsyncProgressUI> ui;
};

}  // namespace

TEST_F(AsyncProgressUI, WorkerUpdatesShowAndItsBreakEndsTheModalLoop) {
  EXPECT_FALSE(ui->SetTitle("early")) << "no window yet";
  ASSERT_TRUE(ui->BeginModal(nullptr, "Receiving All", true, nullptr));
  EXPECT_TRUE(ui->IsActive());
  EXPECT_FALSE(ui->BeginModal(nullptr, "Second", true, nullptr));
  WindowRef window = compat::headless::VisibleWindows().back();
  CFStringRef title = nullptr;
  CopyWindowTitleAsCFString(window, &title);
  char buf[64];
  CFStringGetCString(title, buf, sizeof buf, kCFStringEncodingUTF8);
  CFRelease(title);
  EXPECT_STREQ(buf, "Receiving All") << "the second BeginModal left the first window alone";

  std::thread worker([&] {
    for (int i = 0; i <= 512; i += 64) ui->NotifyProgress("Receiving...", 1024, i);
    ui->NotifyProgress("Program Bank A", 1024, 512);
    ui->NotifyBreak();
  });
  EXPECT_TRUE(ui->RunModal());
  worker.join();
  // The last report is drawn when its redraw's turn comes.
  compat::PumpEventsUntil([] { return compat::headless::ControlText(ProgressControl(100)) == "Program Bank A"; },
                          testsupport::kGenerousMillis);
  EXPECT_EQ(GetControl32BitValue(ProgressControl(1000)), 50);
  EXPECT_EQ(compat::headless::ControlText(ProgressControl(100)), "Program Bank A");
  EXPECT_GE(compat::headless::ControlDrawCount(ProgressControl(100)), 1);
  ui->EndModal();
  EXPECT_FALSE(ui->IsActive());
  ui->EndModal();  // without a window: nothing
}

TEST_F(AsyncProgressUI, PercentageAndRepeatedReports) {
  ASSERT_TRUE(ui->BeginModal(nullptr, "t", true, nullptr));
  // The percentage is cut, not rounded: 1023 of 1024 is 99.9 and shows 99, 1 of 3 shows 33. A
  // total of 0 shows 0 instead of dividing by it.
  struct Case {
    int total, current, percent;
  } cases[] = {{1024, 512, 50}, {1024, 1023, 99}, {0, 5, 0}, {3, 1, 33}, {1024, 1024, 100}};
  for (const Case& c : cases) {
    // The current count differs in each case, so the text tells when this report, and not the one
    // before, is on show.
    const std::string text = std::to_string(c.current);
    ui->NotifyProgress(text.c_str(), c.total, c.current);
    // Reports closer together than a redraw's turn are shown when it comes.
    compat::PumpEventsUntil([&] { return compat::headless::ControlText(ProgressControl(100)) == text; },
                            testsupport::kGenerousMillis);
    EXPECT_EQ(GetControl32BitValue(ProgressControl(1000)), c.percent) << c.current << "/" << c.total;
  }
  ui->NotifyProgress("same", 10, 5);
  ui->NotifyProgress("same", 10, 5);
  // 50 of 100 is the same 50 percent as 5 of 10, so this report changes nothing on show either.
  ui->NotifyProgress("same", 100, 50);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u) << "identical reports post one update";
  ui->EndModal();
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u) << "updates still queued are removed";
}

TEST_F(AsyncProgressUI, ABurstOfReportsRedrawsAtMost25TimesASecondAndTheLastIsShown) {
  ASSERT_TRUE(ui->BeginModal(nullptr, "Receiving", true, nullptr));
  ControlRef line = ProgressControl(100);
  // Changes from case to case, so the second case cannot take the first one's last text for its
  // own.
  char stage = 'A';
  auto text = [&](int piece) { return std::string("PROGRAM ") + stage + "\n" + std::to_string(piece * 256) + " bytes"; };
  auto report = [&](int piece) { ui->NotifyProgress(text(piece).c_str(), 300, piece); };
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"a dump that reports every piece, for about 300 ms",
       [&] {
         std::thread worker([&] {
           for (int piece = 1; piece <= 300; ++piece) {
             report(piece);
             compat::SleepMicros(1000);
           }
           ui->NotifyBreak();
         });
         EXPECT_TRUE(ui->RunModal());
         worker.join();
       }},
      {"300 short sessions, each ending its wait right after its report",
       [&] {
         // If the end of each wait drew its report at once, this would make 300 redraws; the limit
         // has to hold across sessions too.
         for (int piece = 1; piece <= 300; ++piece) {
           std::thread worker([&] {
             report(piece);
             ui->NotifyBreak();
           });
           EXPECT_TRUE(ui->RunModal());
           worker.join();
         }
       }},
  };
  for (const Case& c : cases) {
    // At real time: a redraw costs real time, and the test must offer more reports than the window can draw.
    const double scale = compat::TimeScale();
    compat::SetTimeScale(1);
    const int drawsBefore = compat::headless::ControlDrawCount(line);
    const uint64_t start = compat::NowMicros();
    c.run();
    const uint64_t elapsed = compat::NowMicros() - start;
    compat::SetTimeScale(scale);
    compat::PumpEventsUntil([&] { return compat::headless::ControlText(line) == text(300); },
                            testsupport::kGenerousMillis);
    EXPECT_EQ(compat::headless::ControlText(line), text(300)) << c.what;
    EXPECT_EQ(GetControl32BitValue(ProgressControl(1000)), 100) << c.what;
    const int draws = compat::headless::ControlDrawCount(line) - drawsBefore;
    EXPECT_GE(draws, 1) << c.what;
    // A run of 300 ms allows 300000 / 40000 = 7 redraws plus 2. The extra ones cover the ends of
    // the run: the last redraw may come after elapsed was taken.
    EXPECT_LE(uint64_t(draws), elapsed / 40000 + 2) << c.what << ": one redraw per 40 ms at most, in " << elapsed << " us";
    compat::PumpEventsFor(50);  // the next case starts after a redraw's turn
    ++stage;
  }
  ui->EndModal();
}

// A report is not drawn as it comes, while the rest of its dump may still be coming: the end of the wait
// draws the last one, and on a slow line the redraw's turn does, one turn after a report.
TEST_F(AsyncProgressUI, AReportIsDrawnWhenTheWaitEndsOrOneTurnLaterNotAsItComes) {
  ASSERT_TRUE(ui->BeginModal(nullptr, "Receiving", true, nullptr));
  ControlRef line = ProgressControl(100);
  // From here only AdvanceHeldClock moves time, so a pump of 0 ms handles what is due and nothing
  // more.
  compat::HoldClock(true);
  compat::AdvanceHeldClock(50000);  // the last redraw's turn has passed
  const int before = compat::headless::ControlDrawCount(line);
  ui->NotifyProgress("piece 1", 10, 1);
  compat::PumpEventsFor(0);
  EXPECT_EQ(compat::headless::ControlDrawCount(line), before) << "drawn while the dump goes on";
  // These reports replace the first one's text without a redraw; the end of the wait then draws
  // piece 5 alone, one draw for five reports.
  for (int piece = 2; piece <= 5; ++piece) ui->NotifyProgress(("piece " + std::to_string(piece)).c_str(), 10, piece);
  ui->NotifyBreak();
  EXPECT_TRUE(ui->RunModal());
  EXPECT_EQ(compat::headless::ControlText(line), "piece 5") << "the end of the wait draws the last report";
  EXPECT_EQ(compat::headless::ControlDrawCount(line), before + 1);

  compat::AdvanceHeldClock(50000);
  ui->NotifyProgress("piece 6", 10, 6);
  compat::PumpEventsFor(0);
  // 39 ms after the report is one short of the 40 ms turn; the further 1 ms below completes it.
  compat::AdvanceHeldClock(39000);
  compat::PumpEventsFor(0);
  EXPECT_EQ(compat::headless::ControlDrawCount(line), before + 1) << "drawn before its turn";
  compat::AdvanceHeldClock(1000);
  compat::PumpEventsFor(0);
  EXPECT_EQ(compat::headless::ControlText(line), "piece 6") << "a slow line is drawn one turn after its report";
  // Reached even after a failed check, since the checks made under the held clock do not return; a
  // clock left held would affect the tests that follow.
  compat::HoldClock(false);
  ui->EndModal();
}

TEST_F(AsyncProgressUI, CancelReachesTheHandlerAndABreakBeforeTheLoopEndsItAtOnce) {
  CancelRecorder handler;
  handler.ui = ui.get();
  ASSERT_TRUE(ui->BeginModal(nullptr, "Sending", true, &handler));
  EventLoopTimerRef click;
  // An interval of 0 makes the timer fire once, after 20 ms. The click has to come from inside the
  // loop, because this thread is by then waiting in RunModal.
  InstallEventLoopTimer(GetMainEventLoop(), 0.02, 0,
                        [](EventLoopTimerRef, void*) { compat::headless::ClickControl(ProgressControl(1005)); },
                        nullptr, &click);
  EXPECT_TRUE(ui->RunModal());
  RemoveEventLoopTimer(click);
  EXPECT_EQ(handler.cancels, 1);

  // A disabled cancel button cannot be clicked; OK commands are ignored.
  ui->SetCancellable(false);
  EXPECT_FALSE(compat::headless::ClickControl(ProgressControl(1005)));
  ui->SetCancellable(true);
  // The button acts through its command, so with OK in place of cancel the same click leaves the
  // count at 1.
  SetControlCommandID(ProgressControl(1005), kHICommandOK);
  compat::headless::ClickControl(ProgressControl(1005));
  EXPECT_EQ(handler.cancels, 1);

  // Raised before the loop starts: the break has to wait in the queue, or RunModal would have
  // nothing to end it.
  ui->NotifyBreak();
  EXPECT_TRUE(ui->RunModal()) << "the posted break is handled inside the loop";
  ui->EndModal();
}

// The window as drawn into its port, and its cancel button pressed the ways a user presses it.
TEST_F(AsyncProgressUI, DrawsItsBarAndTakesCancelByPressAndByEscape) {
  CancelRecorder handler;
  handler.ui = ui.get();
  ASSERT_TRUE(ui->BeginModal(nullptr, "Sending", true, &handler));
  WindowRef window = compat::headless::VisibleWindows().back();
  CGrafPtr port = GetWindowPort(window);
  PixMapHandle pm = GetGWorldPixMap(port);
  const auto* pixels = reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm));
  // The top two bits of rowBytes are flags, not length; the rest divided by 4 is a row's length in
  // 32-bit pixels.
  const int stride = ((*pm)->rowBytes & 0x3FFF) / 4;
  // The bar's track runs from x 21 for 334 pixels in row 30; its right 44 pixels hold the percentage.
  auto lit = [&] {
    int n = 0;
    for (int x = 21; x < 21 + 334; ++x) n += (pixels[30 * stride + x] & 0xFFFFFF) == compat::look::kHighlight;
    return n;
  };
  // Half of 334 pixels is 167: the bar is measured over the whole track, the part under the
  // percentage included.
  for (const auto& [current, expected] : {std::pair{0, 0}, {512, 167}, {1024, 334}}) {
    ui->NotifyProgress("Bank", 1024, current);
    compat::PumpEventsUntil([&] { return lit() == expected; }, testsupport::kGenerousMillis);
    EXPECT_EQ(lit(), expected) << current;
  }

  Rect bounds{};
  GetWindowBounds(window, kWindowContentRgn, &bounds);
  const Point cancel{short(bounds.top + 106), short(bounds.left + 355)};
  struct Case {
    const char* what;
    void (*input)(Point);
  } cases[] = {
      {"press and release", [](Point at) {
         compat::headless::MouseDown(at);
         compat::headless::MouseUp(at);
       }},
      {"escape", [](Point) { compat::headless::KeyDown(0x1B); }},
  };
  for (const Case& c : cases) {
    handler.cancels = 0;
    c.input(cancel);
    EXPECT_EQ(handler.cancels, 1) << c.what;
    // The input was already handled before this loop; running it takes the waiting break off the
    // queue, so that the next case starts without one.
    EXPECT_TRUE(ui->RunModal()) << "the break the cancel posted ends the loop";
  }
  // Released away from the button, a press does nothing.
  compat::headless::MouseDown(cancel);
  compat::headless::MouseUp(Point{short(cancel.v - 40), cancel.h});
  EXPECT_EQ(handler.cancels, 1);
  ui->EndModal();
}
