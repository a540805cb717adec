// The ports a first connection found are saved on a thread of their own: the connection goes on while the
// disk is written, and a close that comes during the write returns only once they are on disk.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/plugin/PluginFixture.h"
#include "tests/support/HeldPreferenceWrites.h"

namespace {

class PreferencesAtClose : public plugintest::ConnectedPlugin {
 protected:
  void TearDown() override {
    held.Open();
    ConnectedPlugin::TearDown();
  }
  std::string SavedFile() const {
    std::ifstream in(folders.dir.path + "/Zemra Editor.prefs", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Made before SetUp's connection: its save waits at the gate until the test opens it.
  testsupport::HeldPreferenceWrites held;
};

TEST_F(PreferencesAtClose, TheConnectionDoesNotWaitForTheDiskAndTheCloseDoesUntilThePortsAreSaved) {
  ASSERT_TRUE(held.WaitHeld()) << "the connection saved no ports";
  EXPECT_FALSE(held.TimedOut()) << "the connection waited for its save";

  std::atomic<bool> closed{false};
  std::string atClose;
  std::thread closer([&] {
    host.Close();
    atClose = SavedFile();
    closed = true;
  });
  // The close either waits for the held write, as it should, or returns without it.
  const bool ordered = testsupport::WaitFor([&] { return held.WaitedFor() || closed.load(); });
  EXPECT_TRUE(ordered) << "the close neither returned nor waited for the write";
  EXPECT_FALSE(closed.load()) << "the close returned while the ports were still being written";
  held.Open();
  closer.join();
  EXPECT_NE(atClose.find("s\tMIDIInName\t"), std::string::npos) << "the file when the close returned:\n" << atClose;
  EXPECT_NE(atClose.find("s\tMIDIOutName\t"), std::string::npos) << "the file when the close returned:\n" << atClose;
}

}  // namespace
