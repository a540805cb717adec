// The host side of the plug-in interface against the test component: the registry finds components in
// the fixed folder only, the unit takes the host's calls as a VST host would make them, and its view
// paints into a host window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/audio/ComponentInterface.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/window/HeadlessWindows.h"
#include "plugin/PatinaInterface.h"
#include "tests/standalone/component/TestComponentState.h"
#include "tests/support/Wait.h"

namespace {

const std::string kRoot = ZEMRA_TEST_INSTALL;
// The synth and its view share subtype and manufacturer and differ only in type.
const ComponentDescription kSynth{MakeOSType("aumu"), MakeOSType("VZMR"), MakeOSType("VAEL"), 0, 0};
const ComponentDescription kView{MakeOSType("auvw"), MakeOSType("VZMR"), MakeOSType("VAEL"), 0, 0};

// Reaches the state kept inside a bundle's library. RTLD_NOLOAD gives a handle only if the library
// is already in the process, so null also tells that the bundle was not loaded. dlclose gives back
// just the reference taken here; the function is still callable afterwards because the earlier
// load keeps the library in place.
testcomponent::State* StateOf(const std::string& bundle) {
  const std::string path = kRoot + "/lib/vst/" + bundle + "/Contents/x86_64-linux/Zemra Plug-In Editor.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!library) return nullptr;
  auto proc = reinterpret_cast<testcomponent::StateProc>(dlsym(library, "TestComponentState"));
  dlclose(library);
  return proc ? proc() : nullptr;
}

// The component folder is a setting of the whole process, so each test points it at the test
// install and resets it afterwards.
class Components : public ::testing::Test {
 protected:
  void SetUp() override { compat::audio::SetComponentFolderForTest(kRoot + "/lib/vst"); }
  void TearDown() override { compat::audio::SetComponentFolderForTest(""); }
};

TEST_F(Components, AreFoundInTheFixedFolderOnlyAndTheFirstBundleWins) {
  EXPECT_EQ(2, CountComponents(&kSynth)) << "one music device in each of the two bundles";
  // A null description matches everything: two bundles with a synth and a view each.
  EXPECT_EQ(4, CountComponents(nullptr));
  const ComponentDescription other{MakeOSType("aumu"), MakeOSType("XXXX"), 0, 0, 0};
  EXPECT_EQ(0, CountComponents(&other));

  Component first = FindNextComponent(nullptr, &kSynth);
  ASSERT_NE(nullptr, first);
  ComponentDescription found{};
  CFStringRef name = nullptr;
  ASSERT_EQ(noErr, GetComponentInfo(first, &found, &name));
  EXPECT_EQ(MakeOSType("VAEL"), found.componentManufacturer);
  char text[64] = {};
  CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
  // The name is handed over to the caller, who must release it.
  CFRelease(name);
  EXPECT_STREQ("Zemra Plug-In Editor", text);

  AudioUnit unit = nullptr;
  ASSERT_EQ(noErr, OpenAComponent(first, &unit));
  const testcomponent::State* a = StateOf("Zemra A.vst");
  ASSERT_NE(nullptr, a) << "the first bundle by name was opened";
  EXPECT_NE(std::string::npos, std::string(a->path).find("/lib/vst/Zemra A.vst/"));
  // The second library is in the process too, so its state can be read. The empty path is what
  // shows that only the first bundle was put to use.
  const testcomponent::State* b = StateOf("Zemra B.vst");
  ASSERT_NE(nullptr, b);
  EXPECT_STREQ("", b->path) << "the second bundle's effect was never made";
  CloseComponent(unit);

  // A copy anywhere else, even where the loader would look, is not a component.
  compat::audio::SetComponentFolderForTest(kRoot + "/stray");
  EXPECT_EQ(0, CountComponents(&kSynth));
  compat::audio::SetComponentFolderForTest(kRoot + "/missing");
  EXPECT_EQ(nullptr, FindNextComponent(nullptr, &kSynth));
}

// The interface's methods are pure callbacks for display and status. The test needs only an object
// whose address it can pass, so they do nothing.
class Host : public IPATINAHOST_patinavstinterface1 {
 public:
  void SetLed_patinavstinterface1(uint32_t, int32_t, int32_t, int32_t) override {}
  void SetLcd_patinavstinterface1(uint32_t, int32_t, int32_t, const char*) override {}
  void SetLedRt18_patinavstinterface1(uint32_t, int32_t, int32_t, int32_t) override {}
  void GetCpuCost_patinavstinterface1(bool*, float*, bool*, float*, bool*) override {}
  void SetCombiMIDIChannel_patinavstinterface1(uint8_t) override {}
};

TEST_F(Components, TheUnitTakesAHostsCallsAsItsEffectsCalls) {
  AudioUnit unit = nullptr;
  ASSERT_EQ(noErr, OpenAComponent(FindNextComponent(nullptr, &kSynth), &unit));
  testcomponent::State* state = StateOf("Zemra A.vst");
  ASSERT_NE(nullptr, state);
  EXPECT_STREQ("Zemra Plug-In EditorHost", state->hostProduct) << "the effect sees the standalone host";

  // The render function is fetched once and then called directly, with the instance's storage as
  // its first argument in place of the unit.
  AudioUnitRenderProc render = nullptr;
  UInt32 size = sizeof render;
  ASSERT_EQ(noErr,
            AudioUnitGetProperty(unit, kAUPropertyFastDispatch, kAUScopeGlobal, kAURenderSelect, &render, &size));
  ASSERT_NE(nullptr, render);
  void* storage = GetComponentInstanceStorage(unit);

  AudioStreamBasicDescription format{};
  size = sizeof format;
  ASSERT_EQ(noErr, AudioUnitGetProperty(unit, kAUPropertyStreamFormat, kAUScopeOutput, 0, &format, &size));
  // Rate and block size are set before the unit is initialized; the effect's own values are
  // compared after that, at 48000 and 256.
  format.sampleRate = 48000;
  ASSERT_EQ(noErr, AudioUnitSetProperty(unit, kAUPropertyStreamFormat, kAUScopeOutput, 0, &format, sizeof format));
  const UInt32 frames = 256;
  ASSERT_EQ(noErr,
            AudioUnitSetProperty(unit, kAUPropertyMaximumFramesPerSlice, kAUScopeGlobal, 0, &frames, sizeof frames));
  // One channel is refused, and the format accepted before stays in force: the effect still
  // reports 48000 once initialized.
  format.channelsPerFrame = 1;
  EXPECT_NE(noErr, AudioUnitSetProperty(unit, kAUPropertyStreamFormat, kAUScopeOutput, 0, &format, sizeof format));
  EXPECT_EQ(kAUErrInvalidProperty, AudioUnitGetProperty(unit, 4242, kAUScopeGlobal, 0, &format, &size));

  float left[256], right[256];
  // The list ends in an array of variable length, so room for two buffers is taken as raw bytes.
  // Each buffer holds a single channel, left and right apart.
  uint8_t listBytes[AudioBufferListSize(2)];
  auto* list = reinterpret_cast<AudioBufferList*>(listBytes);
  list->numberBuffers = 2;
  list->buffers[0] = {1, sizeof left, left};
  list->buffers[1] = {1, sizeof right, right};
  AudioTimeStamp time{};
  // The same arguments succeed further down, so the missing initialization is the only reason for
  // this refusal.
  EXPECT_EQ(kAUErrUninitialized, render(storage, nullptr, &time, 0, frames, list));

  ASSERT_EQ(noErr, AudioUnitInitialize(unit));
  EXPECT_EQ(48000.f, state->sampleRate);
  EXPECT_EQ(256, state->blockSize);
  // The component's code stays loaded for the process: the counts start from what another test's unit of it
  // (the shell's) left.
  state->events = 0;
  state->eventLists = 0;
  // The last argument is the frame offset within the next block. The two events use 17 and 18 so
  // that the effect's last delta shows which one came last.
  ASSERT_EQ(noErr, MusicDeviceMIDIEvent(unit, 0x90, 60, 100, 17));
  ASSERT_EQ(noErr, MusicDeviceMIDIEvent(unit, 0x80, 60, 0, 18));
  EXPECT_EQ(0, state->events) << "events wait for the next render";
  // A value the effect does not produce, so that reading 0 afterwards proves the buffer was
  // written.
  left[0] = 1.f;
  ASSERT_EQ(noErr, render(storage, nullptr, &time, 0, frames, list));
  EXPECT_EQ(2, state->events);
  EXPECT_EQ(1, state->eventLists) << "both in one list";
  EXPECT_EQ(0x80, state->lastEvent[0]);
  EXPECT_EQ(18, state->lastDelta);
  EXPECT_EQ(0.f, left[0]) << "the effect rendered into the host's buffers";
  ASSERT_EQ(noErr, render(storage, nullptr, &time, 0, frames, list));
  EXPECT_EQ(1, state->eventLists) << "an empty queue sends no list";
  // One frame more than the 256 set as the maximum, which is also all that the buffers hold.
  EXPECT_EQ(kAUErrTooManyFrames, render(storage, nullptr, &time, 0, frames + 1, list));

  Host host;
  // Records of another size or interface version are refused and left alone.
  struct Refused {
    const char* what;
    uint32_t version;
    UInt32 size;
  };
  for (const Refused& r : {Refused{"an older interface", 0x10004, sizeof(void*)},
                           Refused{"a newer interface", 0x10006, sizeof(void*)},
                           Refused{"a 4-byte value", kPatinaInterfaceVersion, 4},
                           Refused{"more than a pointer", kPatinaInterfaceVersion, 2 * sizeof(void*)}}) {
    PatinaHostPropertyData record{&host, nullptr, r.version};
    // Two pointers, so that the case passing twice the pointer size still describes real memory.
    PatinaHostPropertyData* pointers[2] = {&record, &record};
    EXPECT_EQ(kAUErrInvalidParameter, AudioUnitSetProperty(unit, kPatinaPropertyID, kAUScopeGlobal, 0, pointers, r.size))
        << r.what;
    EXPECT_EQ(nullptr, record.result) << r.what;
  }
  PatinaHostPropertyData record{&host, nullptr, kPatinaInterfaceVersion};
  // The property's value is the address of the record, not the record itself. That is why a
  // pointer to the pointer is passed and the size is that of one pointer. The plug-in answers by
  // filling in the record's result.
  PatinaHostPropertyData* pointer = &record;
  ASSERT_EQ(noErr, AudioUnitSetProperty(unit, kPatinaPropertyID, kAUScopeGlobal, 0, &pointer, sizeof pointer));
  ASSERT_NE(nullptr, record.result) << "the plug-in hands back its object";
  // The File menu's entries reach the effect, each as its own request.
  record.result->OnBankOpen();
  record.result->OnBankSaveAs();
  record.result->OnBankSaveAs();
  record.result->OnPresetImport();
  record.result->OnPresetExport();
  record.result->OnPresetExport();
  record.result->OnPresetExport();
  // Slots 0 to 3 count open, save as, import and export. The calls above are made 1, 2, 1 and 3
  // times, so a request landing in a neighbouring slot changes the counts.
  const int32_t requests[4] = {state->fileMenu[0], state->fileMenu[1], state->fileMenu[2], state->fileMenu[3]};
  EXPECT_EQ((std::vector<int32_t>{1, 2, 1, 3}), std::vector<int32_t>(requests, requests + 4));

  ASSERT_EQ(noErr, AudioUnitUninitialize(unit));
  CloseComponent(unit);
}

TEST_F(Components, TheViewPaintsIntoAHostWindowAndRunsTheEditorsIdle) {
  AudioUnit unit = nullptr;
  ASSERT_EQ(noErr, OpenAComponent(FindNextComponent(nullptr, &kSynth), &unit));
  // The view is looked up by the description the unit itself gives, the way a host finds the view
  // that belongs to a unit.
  ComponentDescription listed{};
  UInt32 size = sizeof listed;
  ASSERT_EQ(noErr, AudioUnitGetProperty(unit, kAUPropertyUIComponentList, kAUScopeGlobal, 0, &listed, &size));
  ComponentInstance view = nullptr;
  ASSERT_EQ(noErr, OpenAComponent(FindNextComponent(nullptr, &listed), &view));

  // A Rect is top, left, bottom, right, so the window is 300 wide and 200 high.
  const Rect bounds{50, 50, 250, 350};
  WindowRef window = nullptr;
  ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window));
  ShowWindow(window);
  ControlRef control = nullptr;
  const Float32Point origin{0, 0};
  ASSERT_EQ(noErr, AudioUnitCarbonViewCreate(view, unit, window, HIViewGetRoot(window), &origin, nullptr, &control));
  HIRect frame{};
  HIViewGetBounds(control, &frame);
  EXPECT_EQ(testcomponent::kWidth, frame.size.width);
  EXPECT_EQ(testcomponent::kHeight, frame.size.height);

  testcomponent::State* state = StateOf("Zemra A.vst");
  // The counter lives as long as the library, so idles are measured against a starting value and
  // not from zero.
  const int idles = state->idles;
  ASSERT_TRUE(testsupport::WaitFor([&] {
    compat::PumpEventsFor(20);
    return state->idles > idles + 2;
  })) << "the host's loop keeps the editor idle";

  // Marks the whole window for redrawing and then renders at once, so the pixels can be read
  // without waiting for the event loop.
  HIViewSetNeedsDisplay(HIViewGetRoot(window), true);
  HIViewRender(HIViewGetRoot(window));
  PixMapHandle pm = GetGWorldPixMap(GetWindowPort(window));
  const auto* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pm));
  // The top two bits of a PixMap's rowBytes are flags and not part of the row length. Rows may
  // also be longer than the picture, so each one is found through rowBytes.
  const int rowBytes = (*pm)->rowBytes & 0x3FFF;
  int wrong = 0;
  for (int y = 0; y < testcomponent::kHeight; ++y)
    for (int x = 0; x < testcomponent::kWidth; ++x) {
      // The mask drops the top byte, so only the three colour bytes are compared.
      const uint32_t pixel = reinterpret_cast<const uint32_t*>(base + y * rowBytes)[x] & 0xFFFFFF;
      wrong += pixel != testcomponent::Expected(x, y);
    }
  EXPECT_EQ(0, wrong) << "pixels of the window that differ from the editor's picture";

  // With nothing to do the host's loop and the editor's rest; what the editor's own loop asks for reaches the
  // host's loop, which then runs the view's idle at its pace. Real time: the component's copy of the platform
  // layer keeps its own clock, unscaled.
  {
    testsupport::ScopedTimeScale realTime(1);
    const auto idlesOver = [&](uint32_t ms) {
      const int before = state->idles;
      compat::PumpEventsFor(ms);
      return state->idles - before;
    };
    // Lets activity left from opening and painting die down before the resting pace is measured.
    compat::PumpEventsFor(1100);
    // At one idle in 500 ms, two seconds give 4, and 2 more are allowed for timing, so at most 6.
    EXPECT_LE(idlesOver(2000), 2000 / 500 + 2) << "at rest";
    state->asksForTicks = 1;
    // Four times the resting pace: at least 16 idles in the same two seconds.
    EXPECT_GE(idlesOver(2000), 2000 / 500 * 4) << "each asks for the next";
    state->asksForTicks = 0;
  }

  // The view is closed first, while its window and its unit still exist. The unit goes last, which
  // also keeps the state readable for the check on idles.
  CloseComponent(view);
  const int after = state->idles;
  compat::PumpEventsFor(50);
  EXPECT_EQ(after, state->idles) << "a closed view is idle no more";
  DisposeWindow(window);
  CloseComponent(unit);
}

}  // namespace
