// The application shell started in the test's process over the test component, as a user meets it:
// the editor window's lock from the Window menu, and the audio units' MIDI controller made at start-up.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "compat/audio/Components.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowToolbox.h"
#include "standalone/MidiEntry.h"
#include "standalone/PatinaApp.h"
#include "standalone/engine/AudioEngine.h"
#include "tests/standalone/component/TestComponentState.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"

namespace {

const std::string kRoot = ZEMRA_TEST_INSTALL;

testcomponent::State* ComponentState() {
  const std::string path = kRoot + "/lib/vst/Zemra A.vst/Contents/x86_64-linux/Zemra Plug-In Editor.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto proc = reinterpret_cast<testcomponent::StateProc>(dlsym(library, "TestComponentState"));
  dlclose(library);
  return proc ? proc() : nullptr;
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    home = testsupport::MakeTempFolder("zemra-shell");
    ASSERT_FALSE(home.empty());
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    compat::audio::SetComponentFolderForTest(kRoot + "/lib/vst");
    // Plugged in before start-up: a device coming later is a setup change, with its note to the user.
    keys = compat::midi::RegisterVirtualDevice({"Keys", "Maker", "Keys", {"Out"}}, nullptr);
    destinations = MIDIGetNumberOfDestinations();
    PatinaOptions options;
    options.headless = true;
    ASSERT_NO_THROW(PatinaStartUp(options));
    state = ComponentState();
    ASSERT_NE(nullptr, state);
  }
  void TearDown() override {
    beforeExit();
    compat::midi::UnregisterVirtualDevice(keys);
    compat::audio::SetComponentFolderForTest("");
    compat::headless::ClearWindowScript();
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
  }

  // A user takes the editor window by its title bar and lets go 40 points right and 20 lower.
  Rect DragByTitleBar() {
    WindowRef w = getEditWindow();
    Rect before{};
    GetWindowBounds(w, kWindowContentRgn, &before);
    const Point grab{short(before.top - 10), short(before.left + 50)};
    const Point drop{short(grab.v + 20), short(grab.h + 40)};
    compat::headless::ExpectTracking({{kMouseTrackingMouseDragged, drop, 0}, {kMouseTrackingMouseUp, drop, 0}});
    compat::headless::MouseDown(grab);
    compat::headless::MouseUp(drop);
    compat::headless::ClearWindowScript();
    Rect after{};
    GetWindowBounds(w, kWindowContentRgn, &after);
    return Rect{short(after.top - before.top), short(after.left - before.left), 0, 0};
  }

  // The press in the title bar as the window's handlers get it: noErr when one of them takes it.
  OSStatus ClickInDragRegion() {
    WindowRef w = getEditWindow();
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowClickDragRgn, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    const OSStatus taken = SendEventToEventTarget(event, GetWindowEventTarget(w));
    ReleaseEvent(event);
    return taken;
  }

  std::string home;
  MIDIDeviceRef keys = 0;
  ItemCount destinations = 0;  // before start-up
  testcomponent::State* state = nullptr;
};

TEST_F(Shell, TheWindowMenuLocksTheEditorWindowInPlaceAndUnlocksIt) {
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, MakeOSType("LOCK")));
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, MakeOSType("ULCK")));
  const Rect free = DragByTitleBar();
  EXPECT_EQ(20, free.top);
  EXPECT_EQ(40, free.left);

  const int opens = state->opens;
  EXPECT_FALSE(compat::headless::ChooseMenuBarItem("Window", "Lock Editor Window")) << "left to others as well";
  EXPECT_EQ(opens + 1, state->opens) << "the plug-in's view is made again";
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, MakeOSType("LOCK")));
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, MakeOSType("ULCK")));
  const Rect locked = DragByTitleBar();
  EXPECT_EQ(0, locked.top);
  EXPECT_EQ(0, locked.left);
  EXPECT_EQ(noErr, ClickInDragRegion()) << "the shell takes the press itself";
  EXPECT_FALSE(compat::IsWindowUserMovable(getEditWindow())) << "a window manager is asked not to move it";

  EXPECT_FALSE(compat::headless::ChooseMenuBarItem("Window", "Unlock Editor Window"));
  EXPECT_EQ(opens + 2, state->opens);
  EXPECT_TRUE(IsMenuCommandEnabled(nullptr, MakeOSType("LOCK")));
  EXPECT_FALSE(IsMenuCommandEnabled(nullptr, MakeOSType("ULCK")));
  EXPECT_EQ(eventNotHandledErr, ClickInDragRegion());
  EXPECT_TRUE(compat::IsWindowUserMovable(getEditWindow()));
  const Rect again = DragByTitleBar();
  EXPECT_EQ(20, again.top);
  EXPECT_EQ(40, again.left);
}

// No source is connected to the controller at start-up; one that is reaches the plug-in on every channel.
TEST_F(Shell, TheMIDIControllerMadeAtStartUpPlaysThePlugIn) {
  ASSERT_NE(nullptr, PatinaMIDIController());
  EXPECT_EQ(destinations, MIDIGetNumberOfDestinations()) << "the controller offers no destination of its own";
  const MIDIEndpointRef source = compat::midi::VirtualSource(keys, 0);
  ASSERT_EQ(noErr, AUMIDIControllerConnectSource(PatinaMIDIController(), source));
  const int before = __atomic_load_n(&state->events, __ATOMIC_ACQUIRE);
  const Byte notes[] = {0x93, 0x3C, 0x64, 0x93, 0x3E, 0x50, 0xF8, 0xCA, 0x07};
  ASSERT_TRUE(compat::midi::VirtualDeviceSend(keys, 0, notes, sizeof notes));
  // Rendering hands them over: the null device plays from start-up.
  // The render thread counts them as they come.
  const auto events = [&] { return __atomic_load_n(&state->events, __ATOMIC_ACQUIRE); };
  ASSERT_TRUE(testsupport::WaitFor([&] {
    compat::PumpEventsFor(1);
    return events() >= before + 3;
  }));
  stopGraph();
  EXPECT_EQ(before + 3, state->events) << "two notes and a program change; the clock stays behind";
  EXPECT_EQ(0xCA, state->lastEvent[0]);
  EXPECT_EQ(0x07, state->lastEvent[1]);
}

}  // namespace
