// Mouse and key input from the platform to layers and controls.
#include "tests/framework/WindowFixture.h"

namespace zemra::test {
namespace {

using ::testing::ElementsAre;

using DispatchTest = WindowTest;

// Layers are asked from the top down and the press stops at the first one that answers non-zero,
// so overlapping controls are decided by layer order first and by position inside the layer
// second.
TEST_F(DispatchTest, ClickReachesTheTopmostLayersControlAndIsConsumedThere) {
  RecordingLayer* bottom = AddLayer("bottom", 0, 0, 400, 300);
  RecordingLayer* top = AddLayer("top", 50, 50, 200, 100);
  AddControl(bottom, "b1", 60, 60, 50, 50);
  AddControl(top, "t1", 10, 10, 40, 40);

  // Both controls cover this point in window coordinates: t1 spans 60 to 100, b1 spans 60 to 110.
  // The control sees its own coordinates, 70 - 50 (layer) - 10 (control) = 10, and b1 logs nothing
  // because t1 took the press.
  EXPECT_EQ(MouseDown(window, 70, 70), noErr);
  EXPECT_THAT(log, ElementsAre("t1 down 10,10"));

  // Outside the upper control the upper layer itself answers 0, and the lower layer's control gets it.
  log.clear();
  // 105 lies past t1's edge at 100 but still inside b1. The upper layer logs 105 - 50 = 55, and b1
  // logs 105 - 60 = 45.
  MouseDown(window, 105, 105);
  EXPECT_THAT(log, ElementsAre("top down 55,55", "b1 down 45,45"));
}

TEST_F(DispatchTest, HiddenLayersHiddenAndDisabledControlsNeverReceiveTheMouse) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingLayer* hidden = AddLayer("hidden", 0, 0, 400, 300, false);
  AddControl(hidden, "inHidden", 0, 0, 100, 100);
  RecordingControl* hiddenControl = AddControl(layer, "hiddenControl", 0, 0, 100, 100);
  RecordingControl* disabled = AddControl(layer, "disabled", 0, 0, 100, 100);
  hiddenControl->Hide(false);
  disabled->Disable(false);

  // The hidden layer, its control, the hidden control and the disabled control cover this point,
  // and each would log if it were asked. The layer's own entry shows that the press fell through
  // to it with no control taking it.
  MouseDown(window, 10, 10);
  EXPECT_THAT(log, ElementsAre("layer down 10,10"));
}

TEST_F(DispatchTest, ControlsAreOfferedThePressInInsertionOrder) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* first = AddControl(layer, "first", 0, 0, 100, 100);
  AddControl(layer, "second", 50, 50, 100, 100);
  // An answer of 0 passes the press on. The point 60,60 lies in both controls, so the second one
  // is asked next and sees 60 - 50 = 10.
  first->answer = 0;

  MouseDown(window, 60, 60);
  EXPECT_THAT(log, ElementsAre("first down 60,60", "second down 10,10"));
}

TEST_F(DispatchTest, CaptureKeepsTheDragOnThePressedControlOutsideItsRectangle) {
  RecordingLayer* left = AddLayer("left", 0, 0, 200, 300);
  RecordingLayer* right = AddLayer("right", 200, 0, 200, 300);
  RecordingControl* knob = AddControl(left, "knob", 20, 20, 40, 40);
  AddControl(right, "other", 0, 0, 200, 300);
  // The control takes the capture inside its own press handler, so the moves that follow bypass
  // the search by position.
  knob->captureOnPress = true;

  MouseDown(window, 30, 30);
  MouseMove(window, 250, 100);  // over the other layer's control
  MouseMove(window, 500, -40);  // outside the window
  MouseUp(window, 260, 110);
  // Captured coordinates stay relative to the knob at 20,20 and are not clipped: 250 - 20 = 230,
  // and -40 - 20 = -60 above the window. On release the capture is given up before the up call, so
  // a handler must expect the loss first.
  EXPECT_THAT(log, ElementsAre("knob down 10,10", "knob move 230,80", "knob move 480,-60", "knob lost 0,0",
                               "knob up 240,90"));
  EXPECT_EQ(CLumMouse::GetInstance()->GetCapture(), nullptr);

  // Released, the moves go by position again.
  log.clear();
  // The right layer starts at 200, so the control there sees 250 - 200 = 50.
  MouseMove(window, 250, 100);
  EXPECT_THAT(log, ElementsAre("other move 50,100"));
}

TEST_F(DispatchTest, ACaptureTakenByAnotherListenerTellsTheOldOneOnce) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* a = AddControl(layer, "a", 0, 0, 10, 10);
  RecordingControl* b = AddControl(layer, "b", 20, 0, 10, 10);
  CLumMouse* mouse = CLumMouse::GetInstance();
  EXPECT_TRUE(a->SetMouseCapture());
  EXPECT_FALSE(a->SetMouseCapture());  // already holds it

  // Notes who holds the capture at the moment the loss is reported, which the shared log cannot
  // show.
  struct Watch : RecordingControl {
    using RecordingControl::RecordingControl;
    int OnLumMouseLostCapture(CLumMouse* m) override {
      targetDuringLoss = m->GetCapture();
      return RecordingControl::OnLumMouseLostCapture(m);
    }
    CLumMouseListener* targetDuringLoss = nullptr;
  } watch("watch", &log);
  // The capture passes from a to watch and then to b. Since watch is a local object, the capture
  // has to leave it before the test ends.
  mouse->SetCapture(&watch, window);
  mouse->SetCapture(b, window);
  // The new holder is already in place when the old one is told, so a loss handler that asks for
  // the capture sees its successor and not itself.
  EXPECT_EQ(watch.targetDuringLoss, static_cast<CLumMouseListener*>(b));

  log.clear();
  mouse->SetCapture(b, window);  // the same listener again: told, and keeps it
  EXPECT_THAT(log, ElementsAre("b lost 0,0"));
  EXPECT_EQ(mouse->GetCapture(), static_cast<CLumMouseListener*>(b));
  mouse->ReleaseCapture();
  // The log is emptied after the first release, so the second one is judged alone: with no holder
  // left, nobody is told.
  log.clear();
  mouse->ReleaseCapture();
  EXPECT_TRUE(log.empty());
}

TEST_F(DispatchTest, DoubleClickNeedsAnArmedWindow) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  AddControl(layer, "c", 0, 0, 100, 100);

  // Right after activation the first press is a single click whatever its count.
  window->OnMacDeactivated(nullptr);
  // The last argument is the click count. In a window that has just been deactivated a count of 2
  // still arrives as a plain down. That press arms the window, so the next press with the same
  // count arrives as a double click.
  MouseDown(window, 5, 5, kEventMouseButtonPrimary, 0, 2);
  MouseUp(window, 5, 5);
  MouseDown(window, 5, 5, kEventMouseButtonPrimary, 0, 2);
  EXPECT_THAT(log, ElementsAre("c down 5,5", "c up 5,5", "c double 5,5"));

  // A fourth button is not handled but arms the window.
  window->OnMacDeactivated(nullptr);
  EXPECT_EQ(MouseDown(window, 5, 5, 4), eventNotHandledErr);
  EXPECT_TRUE(window->IsClickArmed());
}

TEST_F(DispatchTest, PressInAnInactiveWindowReleasesTheCaptureAndIsLeftToThePlatform) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* c = AddControl(layer, "c", 0, 0, 100, 100);
  EXPECT_TRUE(c->SetMouseCapture());
  RecordingWindow* other = new RecordingWindow();
  char title[] = "Other";
  ASSERT_TRUE(other->Create(title, 600, 100, 100, 100, 0, nullptr, nullptr, nullptr));
  other->Show();
  // Activating the second window makes the first one inactive but leaves the capture with the
  // control. The log is cleared afterwards, so the loss expected below can come only from the
  // press itself.
  other->Activate();
  log.clear();

  // The window asks for no activation and gets the click while inactive.
  EXPECT_EQ(MouseDown(window, 5, 5), eventNotHandledErr);
  EXPECT_THAT(log, ElementsAre("c lost 0,0"));
  other->Destroy();
}

TEST_F(DispatchTest, SecondaryReleaseDuringACapturedDragIsNoPrimaryRelease) {
  // The shared mouse object is torn down and set up again so that it runs with the flag on. This
  // happens before any control takes the capture.
  CLumMouse::Uninitialize();
  CLumMouse::Initialize(true);  // the application-wide handler carries captured drags too
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* c = AddControl(layer, "c", 0, 0, 100, 100);
  c->captureOnPress = true;
  MouseDown(window, 5, 5);
  // Drops the entries of the press, so an empty log after the secondary release means that the
  // control got neither an up nor a lost call.
  log.clear();
  MouseUp(window, 5, 5, kEventMouseButtonSecondary);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(CLumMouse::GetInstance()->GetCapture(), static_cast<CLumMouseListener*>(c));
  // The capture is still held at this point and is given back before the fixture takes its layers
  // and controls down.
  c->ReleaseMouseCapture();
}

TEST_F(DispatchTest, WheelGoesToTheControlUnderThePointer) {
  struct Wheel : RecordingControl {
    using RecordingControl::RecordingControl;
    // Puts axis and delta into the logged text, so one log entry proves both values and the
    // position: 20 - 10 = 10 and 30 - 10 = 20.
    int OnLumMouseWheelMoved(CLumMouse*, int x, int y, int axis, int delta, int) override {
      return Note(("wheel " + std::to_string(axis) + " " + std::to_string(delta)).c_str(), x, y);
    }
  };
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  Wheel wheel("w", &log);
  // This control does not come from the fixture's helper, so the test must create, enable and show
  // it by hand before adding it. A hidden or disabled control would get no mouse input.
  wheel.Create(10, 10, 50, 50, 1);
  wheel.Enable(false);
  wheel.Show(false);
  layer->AddControl(&wheel, false);
  EXPECT_EQ(MouseWheel(window, 20, 30, 1, -3), noErr);
  EXPECT_THAT(log, ElementsAre("w wheel 1 -3 10,20"));
  // The control is a local object, so it leaves the layer before it is destroyed at the end of the
  // test.
  layer->RemoveControl(&wheel, false);
}

// ---- keys ------------------------------------------------------------------------------------------------------

struct KeyTarget : CLumKeyListener {
  int OnLumKeyChar(CLumKey*, int code, int value) override {
    codes.push_back(code);
    EXPECT_EQ(value, 0);
    return 1;
  }
  // Both focus calls return the new count, so the answer is non-zero from the first call on.
  int OnLumKeyGetFocus(CLumKey*) override { return ++gotFocus; }
  int OnLumKeyLostFocus(CLumKey*) override { return ++lostFocus; }
  std::vector<int> codes;
  int gotFocus = 0, lostFocus = 0;
};

TEST_F(DispatchTest, RawKeysReachTheKeyObjectThroughTheKeyMap) {
  KeyTarget target;
  CLumKey::GetInstance()->SetFocus(&target, nullptr);
  // Pairs of the character sent and the code the listener must receive: 28 becomes 37, while 13,
  // 8, 27 and 'a' pass unchanged. The last pair shows that a byte above 127 arrives as a signed
  // value, 0xE4 = 228 and 228 - 256 = -28.
  const struct {
    char in;
    int out;
  } cases[] = {{28, 37}, {29, 39}, {30, 38}, {31, 40}, {127, 46}, {13, 13}, {8, 8}, {27, 27}, {'a', 'a'},
               {static_cast<char>(0xE4), -28}};
  for (const auto& c : cases) KeyDown(c.in);
  // A repeated key is delivered like a first press, so 'b' joins the end of the expected list.
  compat::headless::KeyRepeat('b');
  std::vector<int> expected;
  for (const auto& c : cases) expected.push_back(c.out);
  expected.push_back('b');
  EXPECT_EQ(target.codes, expected);
  EXPECT_EQ(KeyUp('a'), eventNotHandledErr);

  // A new listener takes over without the old one being told.
  KeyTarget next;
  CLumKey::GetInstance()->SetFocus(&next, nullptr);
  EXPECT_EQ(target.lostFocus, 0);
  EXPECT_EQ(next.gotFocus, 1);
  // Without a listener a key is reported as not handled. The release also matters because the
  // listeners here are local objects.
  CLumKey::GetInstance()->ReleaseFocus();
  EXPECT_EQ(KeyDown('x'), eventNotHandledErr);
}

TEST_F(DispatchTest, KeyFocusMovesThroughTheLayerChainAndTypingReachesTheFocusedControl) {
  RecordingLayer* layer = AddLayer("layer", 0, 0, 400, 300);
  RecordingControl* first = AddControl(layer, "first", 0, 0, 100, 20);
  RecordingControl* second = AddControl(layer, "second", 0, 30, 100, 20);

  // Focusing the control also gives the window's key focus to its layer chain, so both report
  // being focused.
  first->SetFocus(0);
  EXPECT_TRUE(first->IsFocused());
  EXPECT_TRUE(window->GetKeyFocus()->IsFocused());
  Type("ab");
  // Kept for comparison: moving the focus makes a new hidden edit control instead of reusing this
  // one.
  ControlRef firstEdit = window->GetKeyFocus()->GetEditControl();

  second->SetFocus(0);
  EXPECT_FALSE(first->IsFocused());
  EXPECT_TRUE(second->IsFocused());
  EXPECT_EQ(first->GetFocusIndex(), -1);
  Type("cd");
  EXPECT_EQ(first->typed, "ab");
  EXPECT_EQ(second->typed, "cd");

  // The first hidden edit control is disposed of by the timer, within about two seconds.
  EXPECT_NE(window->GetKeyFocus()->GetEditControl(), firstEdit);
  EXPECT_EQ(compat::headless::CountControls(window->GetWindowRef()), 3u);  // root, old and new edit control
  // Runs the idle loop just past the two seconds, after which only the root and the current edit
  // control are left.
  PumpIdle(2100);
  EXPECT_EQ(compat::headless::CountControls(window->GetWindowRef()), 2u);

  // Removing the focused control must also clear the window's listener, or later keys would go to
  // a control that is no longer in the layer.
  layer->RemoveControl(second, false);
  EXPECT_FALSE(window->GetKeyFocus()->GetListener());
}

// Focus-listener translation of the hidden edit control's raw key events.
struct FocusRecorder : CLumKeyFocusListener {
  void OnLumKeySetFocus(CLumKeyFocus*) override { calls.push_back("set"); }
  void OnLumKeyLostFocus(CLumKeyFocus*) override { calls.push_back("lost"); }
  int OnLumKeyDown(CLumKeyFocus*, int c, int k, int m) override {
    calls.push_back("down " + std::to_string(c) + " " + std::to_string(k) + " " + std::to_string(m));
    return 1;
  }
  int OnLumKeyChar(CLumKeyFocus*, int c) override {
    calls.push_back("char " + std::to_string(c));
    return 1;
  }
  std::vector<std::string> calls;
};

TEST_F(DispatchTest, HiddenEditControlTranslatesKeys) {
  FocusRecorder r;
  window->SetFocus(&r);
  ASSERT_THAT(r.calls, ElementsAre("set"));
  ControlRef edit = window->GetKeyFocus()->GetEditControl();
  window->SetFocus(&r);  // the same listener: no second control
  EXPECT_EQ(window->GetKeyFocus()->GetEditControl(), edit);
  r.calls.clear();

  // Both numbers are translated here: character 3 with key 76 is reported as 13 and 13. Forward
  // delete keeps its character 127, and only its key changes, from 117 to 46.
  KeyDown(3, 76);                 // keypad enter
  // Of the keys sent here only this one is followed by a char call, even though the down call
  // answered 1. The shift modifier is reported as 1.
  KeyDown('A', 0, shiftKey);      // shifted letter
  KeyDown(127, 117);              // forward delete
  // The byte is passed on signed: 0xE9 = 233, and 233 - 256 = -23.
  KeyDown(static_cast<char>(0xE9), 0);
  compat::headless::KeyRepeat(28, 123);  // a repeat reaches OnLumKeyDown by default
  EXPECT_THAT(r.calls, ElementsAre("down 13 13 0", "down 65 0 1", "char 65", "down 127 46 0", "down -23 0 0",
                                   "down 28 37 0"));

  r.calls.clear();
  // The recorder is a local object, so the window must let go of it before the test ends.
  // Afterwards a key finds no listener and is not handled.
  window->ReleaseFocus(&r);
  EXPECT_THAT(r.calls, ElementsAre("lost"));
  EXPECT_EQ(KeyDown('z'), eventNotHandledErr);
}

// A listener that gives the focus up again while it is told of the loss hears of it once.
TEST_F(DispatchTest, ReleasingFromTheLostFocusHandlerTellsOnce) {
  struct Releaser : FocusRecorder {
    CLumWindow* window = nullptr;
    void OnLumKeyLostFocus(CLumKeyFocus* f) override {
      FocusRecorder::OnLumKeyLostFocus(f);
      // Runs inside the outer release. If it told the listener again, it would come straight back
      // into this handler; the single "lost" in the log shows that the nested call tells nobody.
      window->ReleaseFocus(nullptr);
    }
  } r;
  r.window = window;
  window->SetFocus(&r);
  window->ReleaseFocus(&r);
  EXPECT_THAT(r.calls, ElementsAre("set", "lost"));
  EXPECT_FALSE(window->GetKeyFocus()->GetListener());
}

}  // namespace
}  // namespace zemra::test
