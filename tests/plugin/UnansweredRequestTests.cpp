// A request the instrument leaves unanswered (a mode change asked without a progress window): the plug-in's
// thread waits for the reply up to its time-out, and the host's calls meanwhile come back at once. Only the
// host's close ends the wait early.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "framework/MessageThread.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/PluginFixture.h"

namespace {

namespace mt = zemra::message_thread;

class UnansweredRequest : public plugintest::SettledPlugin {
 protected:
  void SetUp() override {
    SettledPlugin::SetUp();
    if (HasFatalFailure()) return;
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      if (m.size() == 9 && m[0] == 0xF0 && m[6] == Q52230::SysEx::kFnModeChange && m[7] == Q52230::eModeProgEdit)
        ++toEdit;
    });
  }

  std::atomic<int> toEdit{0};  // mode changes to the program edit mode
  int token = 0;
};

// The reply's window is the generous 30 s of the tests' time-outs: a call that waited for it would come back
// only once the request was over, so whether it is still waiting tells the two apart however loaded the machine.
TEST_F(UnansweredRequest, HostCallsComeBackWhileThePluginWaitsForTheReply) {
  zemra::sim::SimFaults faults;
  faults.noReply = true;
  sim.SetFaults(faults);
  // Shared with the job: it ends only when the close below stops its wait.
  auto over = std::make_shared<std::atomic<bool>>(false);
  mt::Post([synth = effect->GetSynth(), over] {
    synth->PutMode(Q52230::eModeProgEdit);
    *over = true;
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return toEdit.load() >= 1; })) << "the mode change was not sent";

  EXPECT_FALSE(host.GetChunk(false).empty());
  EXPECT_FALSE(host.ParameterName(0).empty());
  EXPECT_TRUE(host.OpenEditor(&token));
  // Inside the wait the view is hidden and closed once the request is over.
  host.CloseEditor();
  EXPECT_FALSE(over->load()) << "a host call waited for the instrument's reply";

  host.Close();
  EXPECT_TRUE(over->load()) << "the close left the request running";
}

}  // namespace
