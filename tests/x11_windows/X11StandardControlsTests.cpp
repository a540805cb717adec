// The progress window and other windows of standard controls as the X server shows them: pixels read
// back from the server, clicks and keys made by XTest.
#include <memory>

#include "compat/toolbox/CFUtil.h"
#include "compat/window/StandardLook.h"
#include "platform/AsyncProgressUI.h"
#include "tests/x11_windows/X11Fixture.h"

namespace zemra::test {
namespace {

using compat::x11::NativeWindow;

// The progress window's layout: the bar's track (its right 44 pixels hold the percentage), the text and
// the cancel button, in content points.
constexpr int kTrackLeft = 21, kTrackInner = 380 - 44 - 2, kBarRow = 30;
constexpr int kCancelX = 355, kCancelY = 106;

// `ui` has to be set before the window can be cancelled, because OnAsyncCanceled follows the
// pointer without a check; SetUp does that. The counter lets a test tell one cancel from two.
struct CancelRecorder : IAsyncProgressHandler {
  IAsyncProgressUI* ui = nullptr;
  int cancels = 0;
  void OnAsyncCanceled() override {
    ++cancels;
    ui->NotifyBreak();  // as the link's progress object stops the wait
  }
};

// The number picks the control within the window: the tests ask for 1000 to read the bar's value
// and for 100 to read the text. The result starts as null, so a lookup that writes nothing gives
// null.
ControlRef ControlOf(WindowRef w, SInt32 id) {
  const ControlID cid{MakeOSType("????"), id};
  ControlRef c = nullptr;
  GetControlByID(w, &cid, &c);
  return c;
}

class X11ProgressWindowTest : public X11WindowTest {
 protected:
  void SetUp() override {
    X11WindowTest::SetUp();
    // A skip or a fatal failure in the base SetUp leaves that function alone, so without this
    // check the lines below would run on a fixture that was not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    ui.reset(AsyncProgressUICreate());
    handler.ui = ui.get();
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the progress object was opened over the fixture's
    // window, so it goes before the base releases its own things.
    ui.reset();
    X11WindowTest::TearDown();
  }

  // Opens the window over the test's window and waits until the server shows it.
  void Open(const char* title) {
    // A failed ASSERT leaves this helper but not the test, so callers wrap Open in
    // ASSERT_NO_FATAL_FAILURE. BeginModal shows the window and returns; the loop runs later,
    // either in RunModal or in the test's own PumpUntil.
    ASSERT_TRUE(ui->BeginModal(window->GetWindowRef(), title, true, &handler));
    // The new window is taken from the end of the visible list, so this has to come before another
    // window is shown.
    progress = compat::headless::VisibleWindows().back();
    progressNative = compat::x11::NativeWindowOf(progress);
    ASSERT_TRUE(display->WaitMapped(progressNative, 3000));
  }

  // The server's pixels of one row of the window.
  std::vector<uint32_t> Row(int y, int x, int width) {
    std::vector<uint32_t> row;
    EXPECT_TRUE(display->ReadPixels(progressNative, x, y, width, 1, &row));
    return row;
  }

  void ClickInProgress(int x, int y) {
    int rx = 0, ry = 0;
    // The pointer is moved in root coordinates, so the content point is added to the window's
    // place on the screen: with the window at 300,200 a click at 355,106 goes to 655,306. Nothing
    // here waits for the click to arrive; that is left to the running loop.
    ASSERT_TRUE(display->Geometry(progressNative, &rx, &ry, nullptr, nullptr));
    display->FakeMotion(rx + x, ry + y);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
  }

  std::unique_ptr<IAsyncProgressUI> ui;
  CancelRecorder handler;
  WindowRef progress = nullptr;
  NativeWindow progressNative = 0;
};

TEST_F(X11ProgressWindowTest, ShowsItsBarAtTheRightLengthItsTextAndPercentCentredOnItsParent) {
  ASSERT_NO_FATAL_FAILURE(Open("Empfange alles \xE2\x80\x94 Bänke"));
  char title[128] = {};
  CFStringRef t = nullptr;
  CopyWindowTitleAsCFString(progress, &t);
  CFStringGetCString(t, title, sizeof title, kCFStringEncodingUTF8);
  // By Core Foundation's Copy rule the title reference belongs to the caller, and the characters
  // are in `title` by now.
  CFRelease(t);
  EXPECT_STREQ(title, "Empfange alles \xE2\x80\x94 Bänke") << "the title stays UTF-8";

  // Centred on the parent's content, where the server shows it.
  Rect p{}, b{};
  GetWindowBounds(window->GetWindowRef(), kWindowContentRgn, &p);
  GetWindowBounds(progress, kWindowContentRgn, &b);
  EXPECT_EQ((b.left + b.right) / 2, (p.left + p.right) / 2);
  EXPECT_EQ((b.top + b.bottom) / 2, (p.top + p.bottom) / 2);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(display->Geometry(progressNative, &x, &y, &w, &h));
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({b.left, b.top, 420, 136}));

  struct Case {
    int current;
    int litPixels;
  };
  // The inner track is 334 pixels wide (380 - 44 - 2), so the cases expect 0, 167 and 334 lit
  // pixels. The control's values for them are 0, 50 and 100, from current * 100 / 1024.
  for (const Case& c : {Case{0, 0}, Case{512, kTrackInner / 2}, Case{1024, kTrackInner}}) {
    SCOPED_TRACE(c.current);
    ui->NotifyProgress("Programmbank \xC3\x84", 1024, c.current);
    // The value is waited for before the pixels: until the control has taken it, screen and buffer
    // can agree on the previous case's picture, and the second wait would end too early.
    ASSERT_TRUE(PumpUntil([&] { return GetControl32BitValue(ControlOf(progress, 1000)) == c.current * 100 / 1024; }));
    ASSERT_TRUE(PumpUntil([&] { return FirstDifference(*display, progress).empty(); }))
        << FirstDifference(*display, progress);
    const std::vector<uint32_t> row = Row(kBarRow, kTrackLeft, kTrackInner);
    // This count covers the whole row, the next one just the pixels after the expected end.
    // Together they prove that the lit pixels form one run from the left: at 512, 167 in the
    // highlight colour and then 167 in the field colour.
    const auto lit = std::count(row.begin(), row.end(), compat::look::kHighlight);
    EXPECT_EQ(lit, c.litPixels) << "the bar's length";
    EXPECT_EQ(std::count(row.begin() + c.litPixels, row.end(), compat::look::kField), kTrackInner - c.litPixels);
  }
  EXPECT_EQ(compat::headless::ControlText(ControlOf(progress, 100)), "Programmbank \xC3\x84");

  // The text and the percentage have light ink on the dark panel.
  auto lightIn = [&](int left, int top, int width, int height) {
    std::vector<uint32_t> area;
    EXPECT_TRUE(display->ReadPixels(progressNative, left, top, width, height, &area));
    // A pixel is light when red, green and blue are all above 160. The callers compare the count
    // with a low bound, so the checks do not depend on the exact shape of the glyphs.
    return std::count_if(area.begin(), area.end(), [](uint32_t px) {
      return (px >> 16 & 255) > 160 && (px >> 8 & 255) > 160 && (px & 255) > 160;
    });
  };
  EXPECT_GT(lightIn(20, 48, 380, 38), 20) << "the text";
  // The stage and its progress: two lines, the second below the first, no box between them.
  ui->NotifyProgress("Receiving...\n20 %", 1024, 205);
  ASSERT_TRUE(PumpUntil([&] { return FirstDifference(*display, progress).empty(); }));
  // The two areas meet at row 66: this one covers rows 48 to 65 and the next 66 to 85, so ink
  // found in one cannot belong to the other.
  EXPECT_GT(lightIn(20, 48, 120, 18), 20) << "the first line";
  EXPECT_GT(lightIn(20, 66, 120, 20), 10) << "the second line";
  EXPECT_GT(lightIn(400 - 44, 20, 44, 20), 10) << "the percentage";
  ui->EndModal();
  EXPECT_EQ(compat::x11::NativeWindowOf(progress), 0u);
}

TEST_F(X11ProgressWindowTest, AClickOnCancelAndEscapeEachEndTheModalLoopWithTheCancel) {
  struct Case {
    const char* what;
    std::function<void()> input;
  };
  const Case cases[] = {
      {"click", [this] { ClickInProgress(kCancelX, kCancelY); }},
      {"escape", [this] { Press(display, {XK_Escape}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share the one handler, so the count starts again for each.
    handler.cancels = 0;
    ASSERT_NO_FATAL_FAILURE(Open("Sending"));
    // The input is queued before RunModal, which does not return until the wait is broken, and is
    // made from inside that loop. The handler's NotifyBreak is what ends it.
    OnLoopSoon input(c.input);
    EXPECT_TRUE(ui->RunModal());
    EXPECT_EQ(handler.cancels, 1);
    ui->EndModal();
  }
}

// A window built from static text and push buttons, as an alert of our own would be.
class X11StandardButtonsTest : public X11WindowTest {
 protected:
  // The user data is the test itself, as passed to InstallApplicationEventHandler. Returning noErr
  // marks the command as handled, so it is not passed on to another handler.
  static OSStatus OnCommand(EventHandlerCallRef, EventRef event, void* self) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    static_cast<X11StandardButtonsTest*>(self)->commands.push_back(command.commandID);
    return noErr;
  }

  ControlRef Button(const Rect& bounds, const char* title, UInt32 command) {
    ControlRef c = nullptr;
    CFStringRef s = compat::Utf8ToCFString(title);
    CreatePushButtonControl(alert, &bounds, s, &c);
    CFRelease(s);
    SetControlCommandID(c, command);
    return c;
  }

  std::vector<UInt32> commands;
  WindowRef alert = nullptr;
};

TEST_F(X11StandardButtonsTest, ButtonsSendTheirCommandsByClickAndByKey) {
  // A Rect lists top, left, bottom, right, so this is 300 points wide and 100 high. In the same
  // order the Replace button covers x 16 to 116 and y 60 to 84, which the click at 60,72 hits.
  const Rect frame{200, 200, 300, 500};
  ASSERT_EQ(CreateNewWindow(kMovableModalWindowClass, 0, &frame, &alert), noErr);
  const Rect textBounds{16, 16, 36, 284};
  ControlRef text = nullptr;
  CFStringRef s = compat::Utf8ToCFString("Bank überschreiben?");
  CreateStaticTextControl(alert, &textBounds, s, nullptr, &text);
  CFRelease(s);
  ControlRef replace = Button(Rect{60, 16, 84, 116}, "Replace", MakeOSType("repl"));
  ControlRef off = Button(Rect{60, 124, 84, 184}, "Off", MakeOSType("off!"));
  Button(Rect{60, 192, 84, 284}, "OK", kHICommandOK);
  DisableControl(off);
  EventHandlerRef handlerRef = nullptr;
  const EventTypeSpec spec{kEventClassCommand, kEventCommandProcess};
  // The handler sits on the application, which the alert's commands reach when nothing nearer
  // takes them. It holds `this`, so it is removed before the test ends.
  InstallApplicationEventHandler(&OnCommand, 1, &spec, this, &handlerRef);
  ShowWindow(alert);
  const NativeWindow native = compat::x11::NativeWindowOf(alert);
  ASSERT_TRUE(display->WaitMapped(native, 3000));
  EXPECT_TRUE(PumpUntil([&] { return FirstDifference(*display, alert).empty(); })) << FirstDifference(*display, alert);

  int rx = 0, ry = 0;
  ASSERT_TRUE(display->Geometry(native, &rx, &ry, nullptr, nullptr));
  auto click = [&](int x, int y) {
    display->FakeMotion(rx + x, ry + y);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
  };
  struct Case {
    const char* what;
    std::function<void()> input;
    std::vector<UInt32> expected;
  };
  const Case cases[] = {
      {"a click on Replace", [&] { click(60, 72); }, {MakeOSType("repl")}},
      {"a click on the disabled button", [&] { click(150, 72); }, {}},
      {"a press on Replace released outside it", [&] {
         display->FakeMotion(rx + 60, ry + 72);
         display->FakeButton(1, true);
         display->FakeMotion(rx + 60, ry + 10);
         display->FakeButton(1, false);
       }, {}},
      {"Return presses the OK button", [&] { Press(display, {XK_Return}); }, {kHICommandOK}},
  };
  for (const Case& c : cases) {
    commands.clear();
    c.input();
    // A click that sends nothing is followed by one that does, so the wait has an end either way.
    click(240, 72);
    // The closing click on OK adds one command to each case: the disabled button expects just that
    // OK, Replace expects its own command and then OK, and Return expects OK twice.
    std::vector<UInt32> expected = c.expected;
    expected.push_back(kHICommandOK);
    // Waiting for at least the expected number also ends when there are too many; the exact
    // comparison below then reports the surplus or a wrong order.
    EXPECT_TRUE(PumpUntil([&] { return commands.size() >= expected.size(); })) << c.what;
    EXPECT_EQ(commands, expected) << c.what;
  }
  EXPECT_EQ(compat::headless::ControlText(replace), "Replace");
  RemoveEventHandler(handlerRef);
  DisposeWindow(alert);
}

}  // namespace
}  // namespace zemra::test
