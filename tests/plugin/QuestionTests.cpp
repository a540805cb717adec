// A question of the plug-in left open, as a user leaves it, when the host closes the editor or the plug-in:
// the call comes back at once and the question takes its default answer, instead of the host's thread
// waiting on the plug-in's thread, which waits on the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "compat/toolbox/Headless.h"
#include "tests/plugin/PluginFixture.h"
#include "sim/SimInstrument.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The modals shown, for a failure's message.
std::string Shown() {
  std::string all;
  for (const std::string& line : compat::headless::ModalLog()) all += "\n  " + line;
  return all;
}
bool AnsweredWithDefault() {
  const std::vector<std::string>& log = compat::headless::ModalLog();
  return std::find(log.begin(), log.end(), "answered with its default: OK") != log.end();
}

// The instrument is stored under a port name that is no more: the connection asks whether to search all the
// MIDI devices, whose default answer (OK) searches, and finds the simulated instrument.
class OpenQuestion : public testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folders.dir.path + "/Zemra Editor.prefs")
        << "zemra-preferences 1\ns\tMIDIInName\tGone Port\ns\tMIDIOutName\tGone Port\n";
    ASSERT_TRUE(sim.Register());
    sim.SetMessageObserver([this](const Bytes& m) {
      if (m.size() >= 5 && m[0] == 0xF0 && m[1] == 0x7E && m[3] == 0x06 && m[4] == 0x01) ++identityRequests;
    });
    compat::headless::ExpectAlertLeftOpen("Rescan all the MIDI devices?");
    host.SetProduct("Plain Host", 1);
    ASSERT_TRUE(host.Start(&plugintest::OnMessageThread)) << host.Error();
    ASSERT_TRUE(testsupport::WaitFor([] { return compat::headless::AlertsLeftOpen() == 1; })) << "no question";
    ASSERT_EQ(0, identityRequests.load()) << "searched before the answer";
  }
  void TearDown() override {
    host.Close();
    sim.SetMessageObserver(nullptr);
  }
  testsupport::GenerousTimeouts generous;
  plugintest::PluginFolders folders;
  zemra::sim::SimInstrument sim;
  std::atomic<int> identityRequests{0};
  VstHost host;
  int token = 0;
};

// The editor's close answers it and leaves the plug-in running: it searches and connects.
TEST_F(OpenQuestion, ClosingTheEditorAnswersItWithItsDefault) {
  ASSERT_TRUE(host.OpenEditor(&token));
  EXPECT_TRUE(plugintest::ComesBackByItself([&] { host.CloseEditor(); })) << "effEditClose waited for the question";
  ASSERT_TRUE(testsupport::WaitFor([] { return compat::headless::AlertsLeftOpen() == 0; })) << "still open";
  EXPECT_TRUE(AnsweredWithDefault()) << Shown();
  EXPECT_TRUE(plugintest::WaitConnected(host)) << "the search of the default answer found nothing";
  EXPECT_GE(identityRequests.load(), 1);
}

// The plug-in's close answers it too, and ends what follows: its own work, not a wait for the user.
TEST_F(OpenQuestion, ClosingThePlugInAnswersItWithItsDefault) {
  EXPECT_TRUE(plugintest::ComesBackByItself([&] { host.Close(); })) << "effClose waited for the question";
  EXPECT_EQ(0, compat::headless::AlertsLeftOpen());
  EXPECT_TRUE(AnsweredWithDefault()) << Shown();
}

}  // namespace
