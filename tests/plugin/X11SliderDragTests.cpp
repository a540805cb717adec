// A slider of the plug-in's editor dragged by the pointer of a real X display (a private Xvfb): the press, the
// moves and the release come from the server through the editor's window, and the slider's value and the
// parameter the instrument takes follow the pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Source/Common/Layers/main/MainPages.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/x11/X11Backend.h"
#include "highlevel/HighLevelIds.h"
#include "model/HighLevelParamSection.h"
#include "tests/compat_x11/XvfbServer.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "framework/ResourceManager.h"
#include "plugin/Q95VstEditor.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/X11PluginFixture.h"
#include "tests/support/TestWindows.h"

using namespace Q52230;
namespace id = Q52230::hlid;

namespace {

constexpr int kAmpLevel = 0x0C00;  // oscillator 1's amp level

// The plug-in's editor opened by a host into the host's own X window, made on a connection of the host's.
class X11SliderDrag : public plugintest::X11ConnectedPlugin {
 protected:
  void SetUp() override {
    X11ConnectedPlugin::SetUp();
    if (HasFatalFailure() || !hostDisplay) return;
    hostWindow = hostDisplay->CreateTopLevel(40, 30, 820, 610, "host");
    hostDisplay->Show(hostWindow);
    ASSERT_TRUE(hostDisplay->WaitMapped(hostWindow, 3000));
    ASSERT_TRUE(host.OpenEditor(reinterpret_cast<void*>(uintptr_t(hostWindow))));
    layer = editor->GetMainLayer();
    ASSERT_TRUE(layer);
    synth = effect->GetSynth();
    native = compat::x11::NativeWindowOf(editor->GetWindowRef());
    ASSERT_NE(native, 0u);
    ASSERT_TRUE(hostDisplay->WaitMapped(native, 3000));
    sim.SetParamApplier([this](zemra::sim::SimMemory&, const SysEx::RxMessage& r) {
      if (r.type != SysEx::RxType::kParamChange || r.mode != eModeProgEdit || int(r.paramId) != kAmpLevel) return;
      std::lock_guard<std::mutex> hold(lock);
      ampLevel = r.value;
    });
  }
  void TearDown() override {
    if (!installed) return;
    sim.SetParamApplier(nullptr);
    X11ConnectedPlugin::TearDown();
  }
  // The host's idle calls, which run the editor's share of the platform's loop, until `done` holds.
  bool IdleUntil(const std::function<bool()>& done) {
    return testsupport::WaitFor([&] {
      host.Idle();
      host.EffectIdle();
      return done();
    });
  }
  // A window point as a point of the X screen.
  void Root(int x, int y, int* rx, int* ry) {
    ASSERT_TRUE(hostDisplay->Geometry(native, rx, ry, nullptr, nullptr));
    *rx += x;
    *ry += y;
  }
  // The amp level the instrument took last; -1 before any.
  int LastAmpLevel() {
    std::lock_guard<std::mutex> hold(lock);
    return ampLevel;
  }

  compat::x11::NativeWindow hostWindow = 0, native = 0;
  BackgroundLayer* layer = nullptr;
  IRemoteSynth* synth = nullptr;
  std::mutex lock;
  int ampLevel = -1;
};

// While the button is held the slider shows where it is dragged and the instrument takes each value; the
// release leaves the value of the last move.
TEST_F(X11SliderDrag, AKnobSliderFollowsThePointerWhileTheButtonIsHeld) {
  // A double program brings the easy-edit tabs; the easy play page shows the four knob sliders. Knob 1
  // drives oscillator 1's amp level.
  SSoundIndex dbl{};
  bool found = false;
  for (int b = 0; b < 6 && !found; ++b)
    for (int n = 0; n < 128 && !found; ++n)
      if (synth->GetProgramMode(eBankID(b), n) == 1) dbl = {uint8_t(b), uint8_t(n)}, found = true;
  ASSERT_TRUE(found);
  synth->PutCurSound(dbl);
  auto* tab = dynamic_cast<CTabControl*>(layer->GetControlById(BackgroundLayer::kIdProgEasyEditTab, 0));
  ASSERT_TRUE(tab);
  ASSERT_TRUE(IdleUntil([&] { return layer->GetProgTab() == tab && synth->GetMode() == eModeProgEdit; }));
  tab->SetActivePageByIndex(0);
  auto* play = dynamic_cast<ProgEasyPlayLayer*>(tab->GetTabPageLayer(0));
  ASSERT_TRUE(IdleUntil([&] { return play && play->IsVisible(); }));
  ISection* macro = synth->GetHighLevelParams();
  const auto& ids = CHighLevelParamSectionImpl::m_PID_convert_tbl;
  const int ampIndex = int(std::find(ids.begin(), ids.end(), kAmpLevel) - ids.begin());
  macro->PutParamI(id::TargetPID(0, 0), ampIndex);
  CLumControl* slider = play->GetControlById(id::KnobPID(0), 0);
  ASSERT_TRUE(slider);
  ASSERT_EQ(0, macro->GetParamI(id::KnobPID(0)));
  const tagLumRect& at = play->GetRect();
  const tagLumRect& r = slider->GetRect();
  const int left = at.left + r.left, top = at.top + r.top, width = r.right - r.left, height = r.bottom - r.top;
  const int y = top + height / 2, from = left + width / 2;
  std::vector<uint32_t> still;
  ASSERT_TRUE(IdleUntil([&] { return hostDisplay->ReadPixels(native, left, top, width, height, &still); }));
  int rx = 0, ry = 0;
  Root(0, 0, &rx, &ry);

  // The server's pointer, moved by a thread of its own: this one runs the editor, which tracks the drag.
  std::atomic<bool> shownWhileHeld{false}, takenWhileHeld{false}, released{false};
  std::thread hand([&] {
    hostDisplay->FakeMotion(rx + from, ry + y);
    hostDisplay->FakeButton(1, true);
    for (int dx = 4; dx <= 24; dx += 4) hostDisplay->FakeMotion(rx + from + dx, ry + y);
    hostDisplay->Sync();
    shownWhileHeld = testsupport::WaitFor([&] {
      std::vector<uint32_t> now;
      return hostDisplay->ReadPixels(native, left, top, width, height, &now) && now != still;
    });
    takenWhileHeld = testsupport::WaitFor([&] { return LastAmpLevel() >= 0; });
    hostDisplay->FakeButton(1, false);
    hostDisplay->Sync();
    released = true;
  });
  const bool done = IdleUntil([&] { return released && !compat::x11::CurrentDisplay()->QueryPointer().buttons; });
  hand.join();
  ASSERT_TRUE(done);
  EXPECT_TRUE(shownWhileHeld) << "the slider stood still on the screen until the release";
  EXPECT_TRUE(takenWhileHeld) << "the instrument took nothing while the button was held";
  const int value = macro->GetParamI(id::KnobPID(0));
  EXPECT_GT(value, 0) << "24 pixels right of the middle";
  ASSERT_TRUE(IdleUntil([&] { return slider->GetIntValue() == value; }));
  const int amp = synth->GetEditBuffer(eModeProgEdit)->GetParamI(kAmpLevel);
  EXPECT_TRUE(testsupport::WaitFor([&] { return LastAmpLevel() == amp; })) << "the instrument took " << amp;
  std::printf("dragged slider: %s\n", zemra::test::SaveWindowPNG(editor, "x11-slider-dragged").c_str());
}

}  // namespace
