#include "platform/AsyncProgressUI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"

namespace {

ControlRef ProgressControl(SInt32 id) {
  auto windows = compat::headless::VisibleWindows();
  if (windows.empty()) return nullptr;
  const ControlID cid{MakeOSType("????"), id};
  ControlRef c = nullptr;
  GetControlByID(windows.back(), &cid, &c);
  return c;
}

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
  EXPECT_EQ(GetControl32BitValue(ProgressControl(1000)), 50);
  EXPECT_EQ(compat::headless::ControlText(ProgressControl(100)), "Program Bank A");
  EXPECT_GE(compat::headless::ControlDrawCount(ProgressControl(100)), 1);
  ui->EndModal();
  EXPECT_FALSE(ui->IsActive());
  ui->EndModal();  // without a window: nothing
}

TEST_F(AsyncProgressUI, PercentageAndRepeatedReports) {
  ASSERT_TRUE(ui->BeginModal(nullptr, "t", true, nullptr));
  struct Case {
    int total, current, percent;
  } cases[] = {{1024, 512, 50}, {1024, 1023, 99}, {0, 5, 0}, {3, 1, 33}, {1024, 1024, 100}};
  for (const Case& c : cases) {
    ui->NotifyProgress(std::to_string(c.current).c_str(), c.total, c.current);
    compat::PumpEventsFor(2);
    EXPECT_EQ(GetControl32BitValue(ProgressControl(1000)), c.percent) << c.current << "/" << c.total;
  }
  ui->NotifyProgress("same", 10, 5);
  ui->NotifyProgress("same", 10, 5);
  ui->NotifyProgress("same", 100, 50);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u) << "identical reports post one update";
  ui->EndModal();
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 0u) << "updates still queued are removed";
}

TEST_F(AsyncProgressUI, CancelReachesTheHandlerAndABreakBeforeTheLoopEndsItAtOnce) {
  CancelRecorder handler;
  handler.ui = ui.get();
  ASSERT_TRUE(ui->BeginModal(nullptr, "Sending", true, &handler));
  EventLoopTimerRef click;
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
  SetControlCommandID(ProgressControl(1005), kHICommandOK);
  compat::headless::ClickControl(ProgressControl(1005));
  EXPECT_EQ(handler.cancels, 1);

  ui->NotifyBreak();
  EXPECT_TRUE(ui->RunModal()) << "the posted break is handled inside the loop";
  ui->EndModal();
}
