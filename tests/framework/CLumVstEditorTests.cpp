/*
 * Drives a hosted plug-in editor through what a host does with it in windows without compositing:
 * open, draw, mouse and idle calls, close, reopen, and deletion while open. A test takes an editor
 * from NewEditor, opens it in a host window where it needs one, and plays pointer, buttons and
 * timers through the headless toolbox. What reaches the layers comes back in log as calls on the
 * control "knob"; what reaches the host is recorded in g_host. The mouse and key objects are
 * shared, so some tests check who still holds them after a close.
 */
#include "compat/toolbox/EventLoop.h"
#include "tests/framework/VstEditorFixture.h"
#include "tests/support/HeldClock.h"

namespace zemra::test {
namespace {

TEST_F(VstEditorTest, OpensInAHostWindowDrawsThereAndClosesCleanly) {
  HostedEditor* editor = NewEditor();
  EXPECT_EQ(1, CLumVstEditor::sm_iRefCount);
  WindowRef host = NewHost();
  ASSERT_TRUE(editor->open(host));
  EXPECT_TRUE(editor->IsEditorOpen());
  EXPECT_EQ(host, editor->GetWindowRef());
  EXPECT_EQ(nullptr, editor->GetView()) << "no view in a window without compositing";

  editor->draw(nullptr);
  EXPECT_EQ(kPanel, PixelAt(host, 0, 0));
  EXPECT_EQ(kPanel, PixelAt(host, 199, 99));
  EXPECT_NE(kPanel, PixelAt(host, 200, 50)) << "drawing stays inside the client rectangle";

  // Update writes the clipped rectangle back into the caller's: right 300 becomes 200 and bottom
  // 200 becomes 100, while left 150 is inside and stays. A caller that needs its original area
  // must keep a copy.
  tagLumRect wide{150, 50, 300, 200};
  editor->Update(&wide);
  EXPECT_EQ(150, wide.left);
  EXPECT_EQ(200, wide.right) << "the caller's rectangle is clipped to the client rectangle";
  EXPECT_EQ(100, wide.bottom);

  editor->close();
  EXPECT_FALSE(editor->IsEditorOpen());
  EXPECT_FALSE(editor->isOpen());
  EXPECT_EQ(0, editor->GetLayerCount());
  EXPECT_EQ(nullptr, editor->GetWindowRef());
  // The mouse object is still held from outside the editor, while the key object was held by this
  // editor alone; so one outlives the close and the other is gone until the next open.
  EXPECT_NE(nullptr, CLumMouse::GetInstance()) << "the editor released only its own hold on the mouse object";
  EXPECT_EQ(nullptr, CLumKey::GetInstance());

  // A second host window: mouse and key objects are taken again.
  WindowRef other = NewHost();
  ASSERT_TRUE(editor->open(other));
  EXPECT_NE(nullptr, CLumKey::GetInstance());
  editor->draw(nullptr);
  EXPECT_EQ(kPanel, PixelAt(other, 10, 10));
  PointerAt(editor, 45, 35);
  MouseDown(editor, 45, 35);
  // With no tracking steps queued the loop sees the button up at once, at the press point. The
  // knob sits at (40, 30) in the editor, so (45, 35) reaches it as (5, 5).
  editor->mouse(45, 35);
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "up", 5, 5)}), log);
}

TEST_F(VstEditorTest, GeometryFollowsTheClientRectangle) {
  HostedEditor* editor = NewEditor();
  editor->SetClient({0, 0, 900, 600});
  ERect* rect = nullptr;
  ASSERT_TRUE(editor->getRect(&rect));
  EXPECT_EQ(0, rect->top);
  EXPECT_EQ(0, rect->left);
  EXPECT_EQ(600, rect->bottom);
  EXPECT_EQ(900, rect->right);

  EXPECT_FALSE(editor->Resize(800, 500, true)) << "no window yet";
  // The window is 20 pixels taller than the 900 by 600 client area. Resize has to change the
  // window by the difference, 620 - 100 = 520 high, and not set it to the client size.
  WindowRef host = MakeHostWindow(kWindowNoAttributes, 900, 620);
  hosts.push_back(host);
  ASSERT_TRUE(editor->open(host));
  editor->Resize(800, 500, true);
  Rect content{};
  GetWindowBounds(host, kWindowContentRgn, &content);
  EXPECT_EQ(800, content.right - content.left);
  EXPECT_EQ(520, content.bottom - content.top) << "the host's own 20 pixels stay";
  tagLumRect client{};
  editor->GetClientRect(&client);
  EXPECT_EQ(800, client.right);
  EXPECT_EQ(500, client.bottom);
}

// On a clock the test moves, the loop runs each timer when it is due, so the gaps between firings are the
// rates themselves, whatever the machine's load.
TEST_F(VstEditorTest, IdleTimerRunsSixtyTimesASecondAfterInputAndRestsHalfASecondOtherwise) {
  const testsupport::HeldClock clock;
  HostedEditor* editor = NewEditor(true);
  ASSERT_TRUE(editor->open(NewHost()));
  const int64_t input = compat::NowMicros();
  compat::NoteUserActivity();
  testsupport::RunTimersFor(3000000);
  const std::vector<int64_t>& t = editor->idleTimes;
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(1000000 / 6 + 1, t[0] - input) << "the first firing waits a sixth of a second";
  int paced = 0, rested = 0;
  for (size_t i = 1; i < t.size(); ++i) {
    // A firing inside the second after the input schedules the next a sixtieth later, any other one a rest.
    const bool busy = t[i - 1] - input < 1000000;
    EXPECT_EQ(busy ? 1000000 / 60 + 1 : 500000, t[i] - t[i - 1]) << "firing " << i;
    ++(busy ? paced : rested);
  }
  // Firing k comes 166667 + 16667k microseconds after the input. Firing 49, at 983350, is still
  // inside the second and paces the fiftieth gap; firing 50, at 1000017, starts the rests. Those
  // end at 1500017, 2000017 and 2500017, and the next would fall at 3000017, past the three
  // seconds run.
  EXPECT_EQ(50, paced);
  EXPECT_EQ(3, rested) << "it still ticks at rest";

  const int before = editor->Idles();
  editor->idle();
  EXPECT_EQ(before, editor->Idles()) << "the host's idle only records the origin while the timer runs";
  editor->close();
  testsupport::RunTimersFor(1000000);
  EXPECT_EQ(before, editor->Idles()) << "close stops the timer";

  HostedEditor* hostDriven = NewEditor(false);
  ASSERT_TRUE(hostDriven->open(NewHost()));
  testsupport::RunTimersFor(1000000);
  EXPECT_EQ(0, hostDriven->Idles()) << "no timer when it is not wanted";
  hostDriven->idle();
  hostDriven->idle();
  EXPECT_EQ(2, hostDriven->Idles());
}

TEST_F(VstEditorTest, IdleEmulatesAMoveOnlyWhenThePointerMovesOverTheEditor) {
  HostedEditor* editor = NewEditor();
  WindowRef host = NewHost();
  ASSERT_TRUE(editor->open(host));
  const auto idleMoves = [&] {
    log.clear();
    editor->idle();
    return log;
  };
  PointerAt(editor, 50, 40);
  EXPECT_EQ(CallLog{Call("knob", "move", 10, 10)}, idleMoves());
  EXPECT_EQ(CallLog{}, idleMoves()) << "a resting pointer is not moved again";
  PointerAt(editor, 51, 40);
  EXPECT_EQ(CallLog{Call("knob", "move", 11, 10)}, idleMoves());

  // The pointer is at x = 52 now, a new place, so it is the held button that keeps idle quiet and
  // not a resting pointer.
  MouseDown(editor, 52, 40);
  EXPECT_EQ(CallLog{}, idleMoves()) << "no emulation while a button is down";
  MouseUp(editor, 52, 40);

  compat::headless::MouseMove(ScreenPt(50, 50));  // outside the host window
  EXPECT_EQ(CallLog{}, idleMoves());

  editor->control->captureOnPress = true;
  // The capture is taken with no button down, which separates this case from the one above. It
  // belongs to the shared mouse object and not to the editor, so the test gives it back at the
  // end.
  editor->control->SetMouseCapture();
  PointerAt(editor, 60, 40);
  EXPECT_EQ(CallLog{}, idleMoves()) << "no emulation while somebody holds the capture";
  CLumMouse::GetInstance()->ReleaseCapture();
}

TEST_F(VstEditorTest, PlatformMovesAndWheelOverTheHostWindowReachTheLayers) {
  HostedEditor* editor = NewEditor();
  ASSERT_TRUE(editor->open(NewHost()));
  // No idle call is made here: the platform's own move event carries the pointer to the layers.
  // The mouse object keeps both points, 45 in the window and 145 on the screen, since the host's
  // content starts at screen x = 100.
  MouseMove(editor, 45, 35, shiftKey);
  EXPECT_EQ(CallLog{Call("knob", "move", 5, 5)}, log);
  CLumMouse* mouse = CLumMouse::GetInstance();
  EXPECT_EQ(kLumModShift, mouse->m_iModifiers);
  EXPECT_EQ(45, mouse->m_iWindowX);
  EXPECT_EQ(145, mouse->m_iGlobalX);
  EXPECT_EQ(editor, mouse->m_pWindow);
  log.clear();
  compat::headless::MouseMove(ScreenPt(50, 50));  // over no window
  EXPECT_EQ(CallLog{}, log);
}

TEST_F(VstEditorTest, HostMouseCallRunsPressDragAndRelease) {
  HostedEditor* editor = NewEditor();
  ASSERT_TRUE(editor->open(NewHost()));

  // Without capture the window routes every step by window point.
  PointerAt(editor, 45, 35);
  MouseDown(editor, 45, 35);
  // A timed-out wait brings no call to the knob, but it is still a wait, so three steps must give
  // the host at least three idle calls.
  compat::headless::ExpectTracking({Step(kMouseTrackingTimedOut, ToScreen(editor, 45, 35)),
                                    Step(kMouseTrackingMouseDragged, ToScreen(editor, 50, 36)),
                                    Step(kMouseTrackingMouseUp, ToScreen(editor, 52, 37))});
  EXPECT_EQ(1, editor->mouse(45, 35));
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "move", 10, 6), Call("knob", "up", 12, 7)}), log);
  EXPECT_GE(std::count(g_host.opcodes.begin(), g_host.opcodes.end(), audioMasterIdle), 3)
      << "the host gets idle time after every wait";

  // A control that captures on press gets the drag in screen points, even outside the window.
  log.clear();
  editor->control->captureOnPress = true;
  MouseDown(editor, 45, 35);
  // A captured point is passed on though it lies outside the window: screen (40, 20) less the host
  // origin (100, 100) and the knob's (40, 30) gives (-100, -110). The capture is dropped before
  // the release is delivered, hence "lost" ahead of "up".
  compat::headless::ExpectTracking({Step(kMouseTrackingMouseDragged, ScreenPt(40, 20)),
                                    Step(kMouseTrackingMouseUp, ScreenPt(40, 20))});
  editor->mouse(45, 35);
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "move", -100, -110), Call("knob", "lost", 0, 0),
                     Call("knob", "up", -100, -110)}),
            log);
  EXPECT_EQ(nullptr, CLumMouse::GetInstance()->GetCapture());
}

TEST_F(VstEditorTest, HostMouseCallTellsDoubleClicksAndControlClicks) {
  // Whether two presses make a double click is a matter of time: on a clock only the test moves, a loaded
  // machine cannot part them.
  testsupport::HeldClock clock;
  HostedEditor* editor = NewEditor();
  ASSERT_TRUE(editor->open(NewHost()));
  PointerAt(editor, 45, 35);
  editor->idle();  // the emulation notes where the pointer rests
  const auto press = [&](UInt32 mods = 0) {
    MouseDown(editor, 45, 35, kEventMouseButtonPrimary, mods);
    editor->mouse(45, 35);
  };
  log.clear();
  press();
  press();
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "up", 5, 5), Call("knob", "double", 5, 5),
                     Call("knob", "up", 5, 5)}),
            log);

  log.clear();
  // GetDblTime counts ticks of a sixtieth of a second, about 16.7 ms, so 17 ms a tick plus 50 ms
  // is past the limit: 30 ticks are 500 ms and the sleep is 560 ms.
  compat::SleepMicros(GetDblTime() * 17 * 1000 + 50000);
  press();
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "up", 5, 5)}), log) << "too late for a double click";

  // The control key comes from the mouse object, as the platform's last move left it.
  compat::SleepMicros(GetDblTime() * 17 * 1000 + 50000);
  MouseMove(editor, 45, 35, controlKey);
  log.clear();
  press(controlKey);
  EXPECT_EQ((CallLog{Call("knob", "rdown", 5, 5), Call("knob", "rup", 5, 5)}), log);

  // A press with no left or right button down (the middle one) is not delivered.
  log.clear();
  MouseDown(editor, 45, 35, kEventMouseButtonTertiary);
  editor->mouse(45, 35);
  MouseUp(editor, 45, 35, kEventMouseButtonTertiary);
  EXPECT_EQ(CallLog{}, log);
}

TEST_F(VstEditorTest, KnobModeEditGesturesAndMidiGoToTheirTargets) {
  HostedEditor* editor = NewEditor();
  for (int mode : {0, 1, 2}) {
    EXPECT_FALSE(editor->setKnobMode(mode));
    EXPECT_EQ(mode, CLumControl::sm_iGlobalKnobMode);
  }
  editor->BeginEdit(3);
  editor->EndEdit(3);
  EXPECT_EQ((std::vector<int32_t>{audioMasterBeginEdit, audioMasterEndEdit}), g_host.opcodes);
  EXPECT_EQ((std::vector<int32_t>{3, 3}), g_host.indexes);

  EXPECT_EQ(1, editor->SendMidiMessage(0xB0, 7, 100));
  EXPECT_EQ(1, g_host.lastEventCount);
  EXPECT_EQ(kVstMidiType, g_host.lastMidi.type);
  EXPECT_EQ(24, g_host.lastMidi.byteSize);
  EXPECT_EQ(0, g_host.lastMidi.deltaFrames);
  // 0xB0 is 176, but a signed char holds it as -80; without the cast the comparison would be made
  // in int and fail.
  EXPECT_EQ(char(0xB0), g_host.lastMidi.midiData[0]);
  EXPECT_EQ(7, g_host.lastMidi.midiData[1]);
  EXPECT_EQ(100, g_host.lastMidi.midiData[2]);
  EXPECT_EQ(0, g_host.lastMidi.midiData[3]);

  // Built with no effect, so there is no host callback to reach. The three opcodes counted below
  // are the begin, the end and the MIDI event of the editor above.
  HostedEditor orphan(nullptr, &log, false);
  orphan.BeginEdit(1);
  EXPECT_EQ(0, orphan.SendMidiMessage(0x90, 60, 1));
  EXPECT_EQ(3u, g_host.opcodes.size()) << "an editor without effect calls nobody";
  editor->setKnobMode(2);
}

TEST_F(VstEditorTest, SleepDropsCaptureAndKeyFocus) {
  HostedEditor* editor = NewEditor();
  ASSERT_TRUE(editor->open(NewHost()));
  editor->control->SetMouseCapture();
  log.clear();
  editor->top();
  editor->sleep();
  EXPECT_EQ(nullptr, CLumMouse::GetInstance()->GetCapture());
  EXPECT_EQ(CallLog{Call("knob", "lost", 0, 0)}, log);
}

TEST_F(VstEditorTest, HostsThatCloseTwiceOrDeleteAnOpenEditorLeaveNothingBehind) {
  HostedEditor* editor = NewEditor(true);
  ASSERT_TRUE(editor->open(NewHost()));
  editor->close();
  // A second close must find nothing left to release. If it gave up the mouse hold again, it would
  // take away one that is not the editor's, and the object would be gone for everybody.
  editor->close();
  EXPECT_NE(nullptr, CLumMouse::GetInstance()) << "a second close released the mouse object again";

  // Owned here and not by the fixture's list, so that the test can delete it while it is open. The
  // count of 2 is this editor and the closed one, since closing does not lower it.
  auto open = std::make_unique<HostedEditor>(effect.get(), &log, true);
  ASSERT_TRUE(open->open(NewHost()));
  EXPECT_EQ(2, CLumVstEditor::sm_iRefCount);
  open.reset();
  EXPECT_EQ(1, CLumVstEditor::sm_iRefCount);
  PumpIdle(300);  // a timer left behind would call into the deleted editor
  compat::headless::MouseMove(ScreenPt(150, 150));  // and so would a mouse listener
  EXPECT_NE(nullptr, CLumMouse::GetInstance());
}

}  // namespace
}  // namespace zemra::test
