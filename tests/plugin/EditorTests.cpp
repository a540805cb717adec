// The plug-in's editor window: opened by a host headless (a handle the platform layer cannot adopt) and,
// on a private X server, as a child of the host's window; its idle drains the MIDI it shows and tells the
// parameter listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/x11/X11Display.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "plugin/Q95VstEditor.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/plugin/PluginFixture.h"
#include "tests/support/HeldClock.h"
#include "tests/support/TestWindows.h"
#include "tests/vsthost/HostProcess.h"

namespace {

using plugintest::EffectOf;
using plugintest::PluginFolders;

// A page that takes the panel's MIDI.
class Receiver : public XESynthLayer, public IMIDIReceiver {
 public:
  Receiver() : XESynthLayer(nullptr) {}
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override {
    heard.push_back({status, data1, data2});
  }
  std::vector<std::array<uint8_t, 3>> heard;
};

class Listener : public CParamListener {
 public:
  void OnSetParameter(long index, float value) override { heard.push_back({index, value}); }
  std::vector<std::pair<long, float>> heard;
};

TEST(PluginEditor, OpensHeadlessShowsTheMidiItIsGivenAndTellsListeners) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  Q95VstEditor* editor = EffectOf(host)->GetVstEditor();
  int width = 0, height = 0;
  ASSERT_TRUE(host.EditorSize(&width, &height));
  EXPECT_EQ(810, width);
  EXPECT_EQ(600, height);

  int token = 0;  // no window of ours, and no display to find it on
  ASSERT_TRUE(host.OpenEditor(&token));
  BackgroundLayer* layer = editor->GetMainLayer();
  ASSERT_TRUE(layer) << "the main layer";
  Receiver page;
  layer->RegistLayerAsMIDIReceiver(&page);
  layer->RegistLayerAsMIDIReceiver(&page);
  EXPECT_TRUE(layer->IsVisible());
  const std::string png = zemra::test::SaveWindowPNG(editor, "plugin-editor");
  std::printf("editor window: %s\n", png.c_str());

  // One idle tick shows every queued message, in order; note-ons with a velocity reach the pages, once
  // each, and releases do not.
  editor->MidiIn(0x90, 60, 0);
  editor->MidiIn(0x80, 60, 0);
  for (int i = 0; i < 1022; ++i) editor->MidiIn(0x90, uint8_t(i & 127), uint8_t(1 + (i >> 7)));
  editor->OnIdle();
  ASSERT_EQ(1022u, page.heard.size());
  for (int i = 0; i < 1022; ++i) ASSERT_EQ(uint8_t(i & 127), page.heard[size_t(i)][1]) << "message " << i;

  Listener first, second;
  EXPECT_FALSE(editor->AddParamListener(nullptr));
  EXPECT_TRUE(editor->AddParamListener(&first));
  EXPECT_TRUE(editor->AddParamListener(&second));
  editor->RemoveParamListener(&second);
  editor->RemoveParamListener(&second);
  editor->RequestUpdate(2);
  editor->RequestUpdate(Q95VstEditor::kAllParameters);
  editor->OnIdle();
  std::vector<long> order;
  for (const auto& h : first.heard) order.push_back(h.first);
  EXPECT_EQ((std::vector<long>{0, 1, 2, 3}), order) << "each of parameters 0 to 3 once, in order";
  EXPECT_TRUE(second.heard.empty());

  // Host automation of the first four parameters reaches the listeners at the next idle.
  first.heard.clear();
  host.SetParameter(1, 1.0f);
  host.SetParameter(6, 1.0f);
  editor->OnIdle();
  ASSERT_EQ(1u, first.heard.size());
  EXPECT_EQ(1, first.heard[0].first);
  EXPECT_FLOAT_EQ(1.0f, first.heard[0].second);
  editor->RemoveParamListener(&first);

  for (int i = 0; i < 5; ++i) host.Idle();
  host.CloseEditor();
  EXPECT_FALSE(editor->GetMainLayer());
  EXPECT_EQ(0, editor->GetLayerCount());
  ASSERT_TRUE(host.OpenEditor(&token)) << "a second opening";
  EXPECT_TRUE(editor->GetMainLayer());
  host.Close();
}

// Counts the idle ticks of the window it is shown in, and when they came.
class TickProbe : public XELayerBase {
 public:
  void Idle(int) override {
    ++ticks;
    times.push_back(compat::NowMicros());
  }
  int ticks = 0;
  std::vector<uint64_t> times;
};

// On a clock the test moves, the loop runs the idle timer when it is due, so the gaps between ticks are the
// rates themselves, whatever the machine's load.
TEST(AnIdleEditor, TicksForTheLedsBlinksAndSleepsOtherwise) {
  PluginFolders folders;
  VstHost host;
  host.SetProduct("Test Host", 1);  // a host that names itself leaves the editor its own idle timer
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  Q95VstEditor* editor = EffectOf(host)->GetVstEditor();
  int token = 0;
  ASSERT_TRUE(host.OpenEditor(&token));
  BackgroundLayer* layer = editor->GetMainLayer();
  ASSERT_TRUE(layer);
  TickProbe probe;
  ASSERT_TRUE(probe.Create(0, 0, 8, 8, nullptr, editor));
  probe.Show(false);
  // The LED's thread stops first: a change it began before the tempo went would ask for a stray tick.
  TempoLedTimer* led = layer->GetTempoLedTimer();
  led->Stop();
  led->SetTempo(0);
  const testsupport::HeldClock clock;
  testsupport::RunTimersFor(2000000);  // past what the opening left to show
  // The gaps between the ticks of the next `micros`, and the one before them.
  const auto gapsOver = [&](uint64_t micros) {
    const size_t from = probe.times.size();
    testsupport::RunTimersFor(micros);
    std::vector<uint64_t> gaps;
    for (size_t i = std::max<size_t>(from, 1); i < probe.times.size(); ++i)
      gaps.push_back(probe.times[i] - probe.times[i - 1]);
    return gaps;
  };

  EXPECT_EQ(std::vector<uint64_t>(20, 500000), gapsOver(10000000)) << "nothing to show: a tick each half second";

  // For a second after input the editor ticks at 60 a second again, and then rests.
  compat::NoteUserActivity();
  const std::vector<uint64_t> gaps = gapsOver(2100000);
  ASSERT_EQ(62u, gaps.size());
  for (size_t i = 0; i < gaps.size(); ++i)
    EXPECT_EQ(i < 60 ? 1000000 / 60 + 1 : 500000, gaps[i]) << "gap " << i;

  // At 120 beats a minute the LED changes every 250 ms, and each change asks for the tick that shows it: the
  // loop's next turn, a sixtieth of a second on, ticks long before the rest is over.
  led->SetTempo(120);
  led->Start();
  for (int change = 0; change < 8; ++change) {
    const int state = led->GetState();
    ASSERT_TRUE(testsupport::WaitReal([&] { return led->GetState() != state; })) << "change " << change;
    const int before = probe.ticks;
    compat::AdvanceHeldClock(1000000 / 60 + 1);
    ASSERT_TRUE(testsupport::WaitReal([&] {
      compat::FireDueTimers();
      return probe.ticks > before;
    })) << "change " << change;
  }

  editor->RemoveLayer(&probe, false);
  probe.Destroy();
  host.CloseEditor();
  host.Close();
}

TEST(AnIdleEditor, VisitsTheShownLayersFoundAgainWhenOneIsShownHiddenAddedOrRemoved) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Start(&ZemraEditorCreateEffectInstance)) << host.Error();
  Q95VstEditor* editor = EffectOf(host)->GetVstEditor();
  int token = 0;
  ASSERT_TRUE(host.OpenEditor(&token));
  editor->OnIdle();
  const size_t shown = editor->GetShownLayers().size();
  EXPECT_LT(shown, size_t(editor->GetLayerCount())) << "hidden pages are not visited";

  TickProbe probe;
  ASSERT_TRUE(probe.Create(0, 0, 8, 8, nullptr, editor));
  editor->OnIdle();
  EXPECT_EQ(0, probe.ticks) << "added, not shown";
  probe.Show(false);
  editor->OnIdle();
  editor->OnIdle();
  EXPECT_EQ(2, probe.ticks);
  EXPECT_EQ(shown + 1, editor->GetShownLayers().size());
  probe.Hide(false);
  editor->OnIdle();
  EXPECT_EQ(2, probe.ticks) << "hidden";
  probe.Show(false);
  editor->RemoveLayer(&probe, false);
  editor->OnIdle();
  EXPECT_EQ(2, probe.ticks) << "removed";
  EXPECT_EQ(shown, editor->GetShownLayers().size());
  probe.Destroy();
  host.CloseEditor();
  host.Close();
}

TEST(PluginEditor, TheBuiltPlugInOpensItsEditorForAHost) {
  PluginFolders folders;
  VstHost host;
  ASSERT_TRUE(host.Load(ZEMRA_PLUGIN_SO)) << host.Error();
  int width = 0, height = 0;
  ASSERT_TRUE(host.EditorSize(&width, &height));
  int token = 0;
  ASSERT_TRUE(host.OpenEditor(&token));
  for (int i = 0; i < 10; ++i) host.Idle();
  host.Draw();
  host.CloseEditor();
  host.Close();
}

TEST(PluginEditor, OnXTheEditorIsAChildOfTheHostsWindow) {
  ZEMRA_REQUIRE_XVFB();
  PluginFolders folders;
  const std::string name = testsupport::XvfbServer::Instance().Display();
  std::unique_ptr<compat::x11::Display> d = compat::x11::Display::Open(name.c_str());
  ASSERT_TRUE(d);
  testsupport::HostProcess host(ZEMRA_VSTHOST, name, {ZEMRA_PLUGIN_SO, "0"}, {"ZEMRA_SIMULATOR=1"});
  unsigned long parent = 0;
  const std::string first = host.Line();
  ASSERT_EQ(std::sscanf(first.c_str(), "editor 810x600 in X window 0x%lx", &parent), 1) << first;
  std::vector<compat::x11::NativeWindow> children;
  ASSERT_TRUE(testsupport::WaitFor([&] { return (children = d->Children(parent)).size() == 1; }))
      << "the editor's window";
  EXPECT_TRUE(d->WaitMapped(children[0], 5000));
  int w = 0, h = 0;
  ASSERT_TRUE(d->Geometry(children[0], nullptr, nullptr, &w, &h));
  EXPECT_EQ(810, w);
  EXPECT_EQ(600, h);
  EXPECT_TRUE(host.Running());
}

}  // namespace
