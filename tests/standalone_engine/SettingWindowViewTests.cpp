// The settings window as a user meets it, headless: its controls show the model, and the mouse on its
// popups, sliders, check box, tabs and buttons chooses, applies, reverts and hides.
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Nib.h"
#include "compat/x11/X11Backend.h"
#include "compat/x11/X11Display.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/StandardLook.h"
#include "compat/window/WindowState.h"
#include "standalone/ShellParts.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/standalone_engine/SettingWindowFixture.h"

using namespace setting_window_test;

namespace {

// Puts the real window and its controls on top of the base fixture's model, so that tests can act
// through mouse events. The base sets up first, since the controls are filled from its model, and
// is taken down last.
class SettingWindowViewTest : public SettingWindowTest {
 protected:
  void SetUp() override {
    SettingWindowTest::SetUp();
    // The window's description has to be registered before a reference to it can be made by name.
    // That reference is needed only while the window is created.
    RegisterSettingWindowNib();
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReference(CFSTR("SettingWindow"), &nib), noErr);
    ASSERT_EQ(CreateSettingWindowFromNib(nib), noErr);
    DisposeNibReference(nib);
    window = getSettingWindow();
    InstallSettingWindowEventHandler();
    ShowSettingWindowControls();
    ShowWindow(window);
    SelectWindow(window);
  }
  void TearDown() override {
    // Checked before the script is cleared: an entry left over is a popup choice or a drag that
    // the test announced but that no press ever used.
    EXPECT_EQ(compat::headless::PendingWindowScriptEntries(), 0u);
    compat::headless::ClearWindowScript();
    DisposeWindow(window);
    // The settings code keeps its own reference to the window, which must not outlast the
    // disposal.
    ForgetSettingWindow();
    SettingWindowTest::TearDown();
  }

  // The array of five takes exactly four characters and the closing zero, so a signature of
  // another length does not compile; this is why OK is written with two spaces. A control that is
  // not found gives null.
  ControlRef Control(const char (&signature)[5], SInt32 id = 0) {
    const ControlID cid{MakeOSType(signature), id};
    ControlRef c = nullptr;
    GetControlByID(window, &cid, &c);
    return c;
  }
  // A press and release at a point of the window's content.
  void Click(int x, int y) {
    // Mouse events use global coordinates, so the window's origin is added. A Point has its
    // vertical part first.
    const Point p{short(window->bounds.top + y), short(window->bounds.left + x)};
    compat::headless::MouseDown(p);
    compat::headless::MouseUp(p);
  }
  // The middle of the control's field, right of its title.
  void ClickPopup(const char (&signature)[5], SInt32 id, const std::string& item) {
    // The choice is announced before the press, because the press itself opens the menu and needs
    // the answer at once.
    compat::headless::ExpectPopupItem(item);
    ControlRef c = Control(signature, id);
    Click(c->bounds.right - 40, (c->bounds.top + c->bounds.bottom) / 2);
  }
  void ClickButton(const char (&signature)[5]) {
    ControlRef c = Control(signature);
    Click((c->bounds.left + c->bounds.right) / 2, (c->bounds.top + c->bounds.bottom) / 2);
  }
  // The tab of that number (1-based): tabs are their text plus 24 pixels, from 8 pixels in.
  void ClickTab(int number) {
    ControlRef tabs = Control("MTAB", 1);
    compat::look::Painter painter(GetWindowPort(window));
    // Adds up the widths as the tabs are laid out. Neighbours share a one-pixel border, hence the
    // step of w - 1; the widths are measured with the look's own text size, so no position is
    // fixed here.
    int x = tabs->bounds.left + 8;
    for (const char* name : {"Audio", "MIDI", "Options"}) {
      const int w = painter.TextWidth(name, compat::look::kTextSize, false) + 24;
      if (--number == 0) return Click(x + w / 2, tabs->bounds.top + 12);
      x += w - 1;
    }
  }
  // Disabled entries are put in parentheses, so one comparison covers texts, order and enabled
  // state.
  std::vector<std::string> Items(ControlRef popup) {
    std::vector<std::string> out;
    for (const auto& e : compat::window_internal::MenuEntries(GetControlPopupMenuHandle(popup)))
      out.push_back(e.enabled ? e.text : "(" + e.text + ")");
    return out;
  }
  // The window as a PNG, kept in $ZEMRA_PNG_DIR for a look when that is set.
  void Save(const std::string& name) {
    const char* keep = std::getenv("ZEMRA_PNG_DIR");
    const std::string path = (keep ? std::string(keep) : folder) + "/settings-" + name + ".png";
    EXPECT_TRUE(compat::headless::SaveWindowAsPNG(window, path.c_str()));
  }
  std::string Text(SInt32 id) { return compat::headless::ControlText(Control("STTX", id)); }

  WindowRef window = nullptr;
};

TEST_F(SettingWindowViewTest, TheMouseChoosesDeviceFormatBufferAndInputsAndOKAppliesAndHides) {
  EXPECT_EQ(Items(Control("OUTP")), (std::vector<std::string>{" -- ", "Desk", "Studio"}));

  ClickPopup("OUTP", 0, "Studio");
  // Studio is the third item, after the empty choice and Desk. The menus checked next were filled
  // by this choice alone.
  EXPECT_EQ(GetControl32BitValue(Control("OUTP")), 3);
  EXPECT_EQ(Items(Control("STRM")), (std::vector<std::string>{"32Bits/44100Hz/4CH", "32Bits/48000Hz/4CH"}));
  EXPECT_EQ(Items(Control("CHAN")), (std::vector<std::string>{"Output 1 / Output 2", "Output 3 / Output 4"}));
  EXPECT_EQ(Items(Control("CLOK")), (std::vector<std::string>{"Internal", "Word Clock"}));
  ClickPopup("STRM", 0, "32Bits/48000Hz/4CH");
  ClickPopup("CHAN", 0, "Output 3 / Output 4");
  ClickPopup("CLOK", 0, "Word Clock");

  // The buffer slider held and moved to position 4 (256 frames); the texts follow while it moves.
  ControlRef buffer = Control("BFSZ");
  ASSERT_TRUE(IsControlEnabled(buffer));
  EXPECT_EQ(GetControl32BitMaximum(buffer), 128);
  // The track is inset by 6 pixels at either end, so the usable span is 12 less than the control's
  // width.
  const int left = buffer->bounds.left + 6, span = buffer->bounds.right - buffer->bounds.left - 12;
  const int y = (buffer->bounds.top + buffer->bounds.bottom) / 2;
  const auto at = [&](int position) {
    // Spreads the 128 steps over the span and rounds to the nearest pixel by adding half of 128.
    // On a 198-pixel track position 4 lies (4 * 198 + 64) / 128 = 6 pixels in.
    return Point{short(window->bounds.top + y), short(window->bounds.left + left + (position * span + 64) / 128)};
  };
  // The drag is scripted first, since the press tracks the mouse until the release. It goes from
  // 100 over 20 to 4, and the value must be the one at the release, not at the press.
  compat::headless::ExpectTracking({{kMouseTrackingMouseDragged, at(20), 0}, {kMouseTrackingMouseUp, at(4), 0}});
  compat::headless::MouseDown(at(100));
  EXPECT_EQ(GetControl32BitValue(buffer), 4);
  EXPECT_EQ(Text(0), "(256)");
  EXPECT_EQ(Text(1), "5.33");

  Save("audio");

  // MIDI: an entry chosen in one input leaves the other two; the clock lists the chosen ones.
  ClickTab(2);
  // Changing the tab only hides one pane and shows another; the controls of the hidden pane keep
  // their values, which the slider check further down relies on.
  EXPECT_FALSE(IsControlVisible(Control("TABP", 1)));
  EXPECT_TRUE(IsControlVisible(Control("TABP", 2)));
  ClickPopup("MIDI", 0, "Pads Out");
  EXPECT_EQ(Items(Control("MIDI", 1)), (std::vector<std::string>{" -- ", "Keys Out", "(Pads Out)"}));
  // Keys is missing here because no input has chosen it yet. It is chosen only after the clock,
  // which must keep Pads when its list grows.
  EXPECT_EQ(Items(Control("MIDI", 3)), (std::vector<std::string>{" -- ", "Pads Out"}));
  ClickPopup("MIDI", 3, "Pads Out");
  ClickPopup("MIDI", 1, "Keys Out");
  // A press where the hidden audio pane's buffer slider lies reaches nothing.
  compat::headless::MouseDown(at(100));
  EXPECT_EQ(GetControl32BitValue(buffer), 4);

  Save("midi");

  ClickButton("OK  ");
  EXPECT_FALSE(IsWindowVisible(window)) << "OK applies and hides";
  EXPECT_EQ(getCurrentAudioDeviceID(), studio);
  EXPECT_EQ(getCurrentBufferFrameSize(), 256u);
  EXPECT_EQ(getCurrentFormat().sampleRate, 48000.0);
  EXPECT_EQ(getFirstOutputChannel(), 2u);
  EXPECT_EQ(Device_GetCurrentClockSourceID(studio), 2u);
  // The inputs were chosen in the opposite order to the list, so midi[1] in input 0 shows that the
  // popup's item and not its input number picks the endpoint.
  EXPECT_EQ(LastAppliedSettings().inputs[0].endpoint, midi[1].endpoint);
  EXPECT_EQ(LastAppliedSettings().inputs[1].endpoint, midi[0].endpoint);
  EXPECT_EQ(LastAppliedSettings().clock.endpoint, midi[1].endpoint);
  EXPECT_TRUE(fs::exists(standalone::getSettingFilePath()));
}

TEST_F(SettingWindowViewTest, OptionsAreSetWithTheMouseCancelRevertsAndTheCloseBoxOnlyHides) {
  ClickTab(3);
  ClickButton("fSTO");
  EXPECT_EQ(GetControl32BitValue(Control("fSTO")), 1);
  EXPECT_TRUE(SettingWindowControls().autoStop);
  ControlRef percent = Control("bSTO");
  const int span = percent->bounds.right - percent->bounds.left - 12;
  // The percentage starts at 1, so 50 lies 49 of 99 steps along the track. The extra pixel makes
  // up for the division, which rounds down and could land on the step before.
  const Point half{short(window->bounds.top + percent->bounds.top + 10),
                   short(window->bounds.left + percent->bounds.left + 6 + span * 49 / 99 + 1)};
  compat::headless::ExpectTracking({{kMouseTrackingMouseUp, half, 0}});
  compat::headless::MouseDown(half);
  EXPECT_EQ(Text(2), "50%");
  ClickPopup("KNOB", 0, "Linear");
  CharParameter mark = 0;
  // Linear is the third item, and the same choice is applied below as mode 2, counted from 0.
  GetItemMark(GetControlPopupMenuHandle(Control("KNOB")), 3, &mark);
  EXPECT_EQ(mark, checkMark) << "the knob mode's item carries the check mark";

  ClickButton("SETU");
  EXPECT_TRUE(IsWindowVisible(window)) << "Set applies without closing";
  // Read from the applied settings and not from the controls, so this shows that the button passed
  // the values on.
  EXPECT_TRUE(LastAppliedSettings().gUseAutoStop);
  EXPECT_EQ(LastAppliedSettings().gStopCPUUsage, 50);
  EXPECT_EQ(LastAppliedSettings().gKnobMode, 2);

  // Changed but not applied: the close box keeps the change, Cancel goes back to the file.
  ClickButton("fSTO");
  // The close event is made by hand and sent straight to the window, without a press on its frame.
  EventRef close = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, &close);
  SendEventToEventTarget(close, GetWindowEventTarget(window));
  ReleaseEvent(close);
  EXPECT_FALSE(IsWindowVisible(window));
  // The second click had turned the box off, and hiding did not undo that. The window is shown
  // again only so that Cancel can be pressed.
  EXPECT_EQ(GetControl32BitValue(Control("fSTO")), 0);
  ShowWindow(window);
  ClickButton("CNCL");
  EXPECT_FALSE(IsWindowVisible(window));
  // Without a file Cancel would give the default, which is off; a 1 here therefore also shows that
  // Set had saved.
  EXPECT_EQ(GetControl32BitValue(Control("fSTO")), 1) << "back to the saved settings";
  EXPECT_EQ(GetControl32BitValue(Control("bSTO")), 50);
}

// The settings window on an X server: the server's pixels against a picture of the audio pane drawn
// here from the window's layout (bounds of each control, the look's colours and geometry).
class SettingWindowX11Test : public SettingWindowViewTest {
 protected:
  void SetUp() override {
    // Where no such server can be had the set-up ends here, before anything is installed.
    ZEMRA_REQUIRE_XVFB();
    ASSERT_TRUE(compat::x11::InstallX11Backend(testsupport::XvfbServer::Instance().Display().c_str()));
    // Set before the base set-up, so that a failure in there is still followed by the full
    // take-down.
    installed = true;
    SettingWindowViewTest::SetUp();
  }
  void TearDown() override {
    // TearDown runs even after a set-up that was skipped or failed; without this check it would
    // dispose of a window that was never made.
    if (!installed) return;
    SettingWindowViewTest::TearDown();
    // Last, because the window has to be disposed of while its backend is still there.
    compat::x11::UninstallX11Backend();
  }
  bool installed = false;
};

namespace look = compat::look;

// The look of each kind of control, drawn from its rectangle.
struct Expected {
  explicit Expected(CGrafPtr port) : p(port) {}
  // The label has the 130 pixels from 28 to 158, the field the 310 after it. Both texts are
  // clipped, so a long name cannot run over the border or the arrow.
  void Popup(int top, const char* label, const char* value) {
    p.ClippedText(28, top + 15, label, look::kTextSize, false, look::kText, 28, top, 130, 22);
    p.Fill(158, top, 310, 22, look::kField);
    p.Frame(158, top, 310, 22, look::kPanelEdge);
    p.ClippedText(164, top + 15, value, look::kTextSize, false, look::kText, 159, top + 1, 290, 20);
    // The arrow is four rows of 7, 5, 3 and 1 pixels, each starting one pixel further right, which
    // makes a triangle pointing down.
    for (int row = 0; row < 4; ++row) p.Fill(454 + row, top + 9 + row, 7 - 2 * row, 1, look::kText);
  }
  void Label(int left, int top, int right, const char* text) {
    p.ClippedText(left, top + 15, text, look::kTextSize, false, look::kText, left, top, right - left, 22);
  }
  void Button(int left, const char* title) {
    p.Fill(left, 288, 74, 24, look::kButton);
    p.Frame(left, 288, 74, 24, look::kPanelEdge);
    const int w = p.TextWidth(title, look::kTextSize, false);
    // Centres the title, but keeps it at least 4 pixels from the left edge when it is wider than
    // the button allows.
    p.ClippedText(left + std::max(4, (74 - w) / 2), 304, title, look::kTextSize, false, look::kText, left + 1, 289, 72, 22);
  }
  look::Painter p;
};

TEST_F(SettingWindowX11Test, TheServerShowsTheAudioPaneAsItsLayoutDrawsIt) {
  // Chosen as the mouse chooses (the menus on this server would wait for a user).
  SettingWindowModel& m = SettingWindowControls();
  m.output.value = OutputItem("Studio");
  // The second argument picks the format here, 2 for 48000 Hz, in place of a press on the format
  // popup.
  outChanged(m.output.value - 1, 2);
  m.channel.value = 2;
  m.clock.value = 2;
  m.buffer.value = 4;
  bufferSliderReleased();
  // The values were written into the model directly, so the controls have to be brought up to date
  // before the server can show them.
  ShowSettingWindowControls();

  GWorldPtr world = nullptr;
  const Rect r{0, 0, 326, 500};
  ASSERT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, kNativeEndianPixMap), noErr);
  {
    Expected e(world);
    e.p.Fill(0, 0, 500, 326, look::kPanel);
    e.p.Frame(12, 35, 476, 241, look::kPanelEdge);
    int x = 20;
    for (const char* tab : {"Audio", "MIDI", "Options"}) {
      const int w = e.p.TextWidth(tab, look::kTextSize, false) + 24;
      // The pane starts on its first tab, the only one drawn highlighted; it is known by its left
      // edge at 20.
      const bool first = x == 20;
      e.p.Fill(x, 12, w, 24, first ? look::kHighlight : look::kButton);
      e.p.Frame(x, 12, w, 24, look::kPanelEdge);
      e.p.Text(x + 12, 28, tab, look::kTextSize, false, first ? look::kHighlightText : look::kText);
      x += w - 1;
    }
    e.Popup(56, "Output device", "Studio");
    e.Popup(86, "Format", "32Bits/48000Hz/4CH");
    e.Popup(116, "Output channels", "Output 3 / Output 4");
    e.Popup(146, "Clock source", "Word Clock");
    e.Label(28, 176, 158, "Buffer size");
    // The slider at position 4 of 128 on a 198-pixel track from x = 164.
    e.p.Fill(164, 185, 198, 4, look::kField);
    // At position 4 the filled part is 4 * 198 / 128 = 6 pixels. The knob is 9 pixels wide and
    // centred on the end of it, at 164 + 6 = 170, so it begins at 166.
    e.p.Fill(164, 185, 6, 4, look::kHighlight);
    e.p.Fill(166, 178, 9, 18, look::kButton);
    e.p.Frame(166, 178, 9, 18, look::kPanelEdge);
    e.Label(376, 176, 420, "(256)");
    e.Label(420, 176, 456, "5.33");
    e.Label(458, 176, 476, "ms");
    e.Button(242, "Cancel");
    e.Button(328, "Set");
    e.Button(414, "OK");
  }
  PixMapHandle pm = GetGWorldPixMap(world);
  const auto* want = reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm));
  // The upper two bits of rowBytes are flags and are masked off. Divided by 4 it counts 32-bit
  // pixels, and it may be more than the 500 of a row because of padding.
  const int stride = ((*pm)->rowBytes & 0x3FFF) / 4;

  compat::x11::Display* display = compat::x11::CurrentDisplay();
  const compat::x11::NativeWindow native = compat::x11::NativeWindowOf(window);
  // A window that is not mapped yet has no pixels to read, so this comes before the first
  // comparison.
  ASSERT_TRUE(display->WaitMapped(native, 3000));
  std::string difference;
  // Compares one snapshot and is called again until it matches, since the server paints some time
  // after the request. Events are handled first, because the window draws itself in answer to
  // them.
  const auto matches = [&] {
    compat::PumpEventsFor(20);
    std::vector<uint32_t> shown;
    if (!display->ReadPixels(native, 0, 0, 500, 326, &shown)) return false;
    int differing = 0;
    // Emptied on each attempt, so a failing test reports the last snapshot compared: its first
    // differing pixel and how many there were.
    difference.clear();
    // The two pictures have different row lengths: stride for the drawn one, 500 for the one read
    // back. The top byte of the drawn pixel is masked off, so only the colour counts.
    for (int y = 0; y < 326; ++y)
      for (int x = 0; x < 500; ++x)
        if ((want[y * stride + x] & 0xFFFFFF) != shown[size_t(y * 500 + x)] && differing++ == 0)
          difference = "first at " + std::to_string(x) + "," + std::to_string(y);
    if (differing) difference += ", " + std::to_string(differing) + " pixels";
    return differing == 0;
  };
  EXPECT_TRUE(testsupport::WaitFor(matches)) << difference;
  // Released after the last comparison, because want points into its pixels.
  DisposeGWorld(world);
}

}  // namespace
