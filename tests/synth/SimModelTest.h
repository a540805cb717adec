#pragma once
// A synth model connected to the simulated instrument on the virtual MIDI system.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "synth/RemoteSynthImpl.h"
#include "sim/SimInstrument.h"
#include "tests/support/Wait.h"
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
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetSoundMode() == mode; }, testsupport::kGenerousMillis));
  }
  // As from the front panel; the editor follows, so that its link switches back to this mode.
  void InSoundMode(uint8_t mode) {
    if (model->GetMode() == mode) return;
    sim.SendModeChange(mode);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetMode() == mode; }, testsupport::kGenerousMillis));
  }
  // An edit at the editor, through its section as a page makes it, or at the instrument, as from its front panel.
  void Edit(bool atInstrument, int mode, int id, int value) {
    if (atInstrument) {
      sim.SendParamChange(uint8_t(mode), uint32_t(id), value);
      return;
    }
    const uint32_t before = sim.MessagesHandled();
    Q52230::ISection* owner = nullptr;
    ASSERT_TRUE(model->GetEditBuffer(mode)->FindSectionByPID(id, &owner));
    owner->PutParamI(id, value);
    ASSERT_EQ(owner->GetParamI(id), value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis));
  }
  // The offsets inside the record of `size` bytes at image offset `at` where the editor and the instrument differ.
  std::string RecordDifferences(size_t at, size_t size) {
    const uint8_t* editors = reinterpret_cast<const uint8_t*>(model->GetRawChunkPtr()) + at;
    const std::vector<uint8_t> instruments = sim.Read(at, size);
    std::string out;
    for (size_t i = 0; i < size; ++i)
      if (editors[i] != instruments.at(i)) out += " " + std::to_string(i);
    return out;
  }

  // The instrument answers every request here; a test that waits for a time-out ends this first.
  std::optional<testsupport::GenerousTimeouts> generous{std::in_place};
  TempPreferences preferences;
  zemra::sim::SimInstrument sim;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
};

}  // namespace synthtest
