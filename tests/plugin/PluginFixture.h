#pragma once
// The plug-in under a host: its own folders for preferences and the instance lock, the host that starts
// it (in this process, or from the built shared object), and pumping until it is connected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "compat/toolbox/CFPreferences.h"
#include "framework/AudioEffect.h"
#include "framework/MessageThread.h"
#include "plugin/Q52230Vst.h"
#include "tests/framework/TestTempDir.h"
#include "tests/support/Wait.h"
#include "tools/VstHost.h"

namespace plugintest {

// Preferences, the macro presets and the private temporary folder (the instance lock) of one test.
class PluginFolders {
 public:
  PluginFolders() {
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.path.c_str(), 1);
    compat::ForgetPreferences();
  }
  ~PluginFolders() { compat::ForgetPreferences(); }
  TestTempDir dir;
};

inline Q52230Vst* EffectOf(VstHost& host) {
  AEffect* e = host.Effect();
  return e ? dynamic_cast<Q52230Vst*>(static_cast<AudioEffect*>(e->object)) : nullptr;
}

// The effect made on the plug-in's own message thread, as the shared object's entry point makes it.
inline AEffect* OnMessageThread(audioMasterCallback master) {
  namespace mt = zemra::message_thread;
  if (!mt::Acquire()) return nullptr;
  AEffect* made = nullptr;
  mt::Call([&] {
    made = ZemraEditorCreateEffectInstance(master);
    if (made) static_cast<Q52230Vst*>(static_cast<AudioEffect*>(made->object))->AdoptMessageThread();
  });
  if (!made) mt::Release();
  return made;
}

// Makes the host's `calls` while the plug-in's thread is held by a job of the test's own, and lets it go on.
// The job owns its share of both signals: it may still be in them when this returns.
inline void WhileTheThreadIsHeld(const std::function<void()>& calls) {
  auto busy = std::make_shared<std::promise<void>>();
  std::future<void> held = busy->get_future();
  std::promise<void> free;
  zemra::message_thread::Post([busy, freed = free.get_future().share()] {
    busy->set_value();
    freed.wait();
  });
  held.wait();
  calls();
  free.set_value();
}

// Runs the host's idle until the plug-in in this process is connected to its instrument.
inline bool WaitConnected(VstHost& host) {
  Q52230Vst* effect = EffectOf(host);
  return effect && testsupport::WaitFor([&] {
           host.EffectIdle();
           return effect->GetSynth()->GetConnected();
         });
}

}  // namespace plugintest

#include "compat/toolbox/MacWindows.h"
#include "remote/ProgressWithUI.h"
#include "sim/SimInstrument.h"

namespace plugintest {

// A plug-in in this process and the simulated instrument on this process's MIDI system, made in this order
// and gone in the reverse.
struct PluginRig {
  // The instrument's memory: seed 1 unless a test asks for another.
  explicit PluginRig(const zemra::sim::SimInstrument::Options& memory = {}) : sim(memory) {}
  // First in, last out: it covers the connect at the start and the disconnection at the end.
  testsupport::GenerousTimeouts generous;
  PluginFolders folders;
  zemra::sim::SimInstrument sim;
  VstHost host;
  Q52230Vst* effect = nullptr;
};

// The plug-in connected to the instrument.
class ConnectedPlugin : public testing::Test, protected PluginRig {
 protected:
  explicit ConnectedPlugin(const zemra::sim::SimInstrument::Options& memory = {}) : PluginRig(memory) {}
  void SetUp() override {
    ASSERT_TRUE(sim.Register());
    // The windows shown while the instrument's memory comes in: the progress window.
    Q52230::ProgressWithUI::SetByteObserver([this](const std::string&, unsigned, unsigned) {
      windowsDuringConnect = std::max(windowsDuringConnect, compat::headless::VisibleWindows().size());
    });
    host.SetProduct(product, 1);
    ASSERT_TRUE(host.Start(entry)) << host.Error();
    effect = EffectOf(host);
    ASSERT_TRUE(WaitConnected(host));
    Q52230::ProgressWithUI::SetByteObserver(nullptr);
  }
  void TearDown() override {
    host.Close();
    sim.SetMessageObserver(nullptr);
  }

  size_t windowsDuringConnect = 0;
  std::string product = "Plain Host";  // what the host calls itself; set before SetUp
  VstPluginMainProc entry = &ZemraEditorCreateEffectInstance;  // how the host makes the effect
};

}  // namespace plugintest
