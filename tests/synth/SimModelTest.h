#pragma once
// A synth model connected to the simulated instrument on the virtual MIDI system.
#include <gtest/gtest.h>

#include <memory>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "synth/RemoteSynthImpl.h"
#include "sim/SimInstrument.h"
#include "tests/synth/SynthTestSupport.h"

namespace synthtest {

class SimModelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, false));
  }
  void TearDown() override {
    model.reset();
    sim.SetMessageObserver(nullptr);
    compat::headless::ClearScript();
  }
  // As from the front panel; the model follows the instrument's mode.
  void InMode(int mode) {
    sim.SendModeChange(uint8_t(mode));
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetSoundMode() == mode; }, 60000));
  }

  TempPreferences preferences;
  zemra::sim::SimInstrument sim;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
};

}  // namespace synthtest
