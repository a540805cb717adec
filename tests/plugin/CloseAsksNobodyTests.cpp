// A host's close while the user's command runs its loop on the plug-in's thread: the close stops the transfer and
// comes back, and the stopped command's report of its failure is shown to nobody, since from the close on nobody
// is there to answer it. The plug-in's thread itself says the command ended before the close ran.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "compat/toolbox/Headless.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/MessageThread.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/OpenEditorFixture.h"

namespace {

namespace mt = zemra::message_thread;

// The modals shown, for a failure's message.
std::string Shown() {
  std::string all;
  for (const std::string& line : compat::headless::ModalLog()) all += "\n  " + line;
  return all;
}

class CloseDuringACommand : public plugintest::OpenEditorTest {
 protected:
  CloseDuringACommand() { entry = &plugintest::OnMessageThread; }
  void SetUp() override {
    OpenEditorTest::SetUp();
    if (HasFatalFailure()) return;
    menu = dynamic_cast<BackgroundLayerMenu*>(layer->GetMenu());
    ASSERT_TRUE(menu);
    compat::headless::ClearScript();
    compat::headless::ClearWindowScript();
    // A modal nobody scripted is logged and ends as cancelled, instead of ending the test binary: the log says
    // what was shown.
    compat::headless::SetUnscriptedModalHandler([](const std::string&) {});
  }
  void TearDown() override {
    OpenEditorTest::TearDown();
    compat::headless::SetUnscriptedModalHandler(nullptr);
    compat::headless::ClearScript();
  }

  BackgroundLayerMenu* menu = nullptr;
  std::atomic<bool> asked{false};         // the instrument heard a dump request
  std::atomic<bool> commandEnded{false};  // the menu's command came back, on the plug-in's thread
};

// The instrument takes the receive's requests in and answers none: the receive waits for its reply (half a
// minute of real time at least) until the close stops it, and fails as cancelled.
TEST_F(CloseDuringACommand, AReceiveAllStoppedByTheCloseReportsToNobody) {
  zemra::sim::SimFaults silent;
  silent.noReply = true;
  silent.only = [&](const Q52230::SysEx::RxMessage& m) {
    if (m.type != Q52230::SysEx::RxType::kDumpRequest) return false;
    asked = true;
    return true;
  };
  compat::headless::ExpectPopupItem("Receive All...");
  compat::headless::ExpectAlert("Receive All?", 1);
  // From the loop's top level, where the connection's last requests have had their answers.
  mt::Post([this, silent] {
    sim.SetFaults(silent);
    menu->OnUtilitySwitch();
    commandEnded = true;
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return asked.load(); })) << "the receive never asked";
  const size_t shownBeforeClose = compat::headless::ModalLog().size();
  ASSERT_EQ(1u, shownBeforeClose) << Shown();

  EXPECT_TRUE(plugintest::ComesBackByItself([&] { host.Close(false); })) << "effClose waited for a person" << Shown();
  EXPECT_TRUE(commandEnded.load()) << "the close ran before the command's end";
  EXPECT_EQ(shownBeforeClose, compat::headless::ModalLog().size()) << "shown after the close began:" << Shown();
  sim.SetFaults({});
}

}  // namespace
