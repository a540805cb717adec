#pragma once
// The application shell in the test's process over the built plug-in and its simulated instrument. The
// instrument lives in the plug-in's own copy of the MIDI system; it writes what it hears to a file
// (ZEMRA_SIMULATOR_LOG), with the time each message was stamped to go out. Its settings, its one-instance
// lock and that file live in a folder of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/audio/Components.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "standalone/AudioDevices.h"
#include "standalone/PatinaApp.h"
#include "standalone/ShellParts.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"

namespace plugin_app_test {

struct Heard {
  uint64_t micros;
  uint64_t stamp;  // when the plug-in's MIDI output was to send it
  std::vector<int> bytes;
};

inline std::vector<Heard> ReadLog(const std::string& path) {
  std::vector<Heard> heard;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Heard h{};
    fields >> h.micros >> h.stamp;
    std::string hex;
    while (fields >> hex) h.bytes.push_back(std::stoi(hex, nullptr, 16));
    heard.push_back(h);
  }
  return heard;
}

inline UInt32 PlugInState() {
  UInt32 state = 0, size = sizeof state;
  AudioUnitGetProperty(getSynthUnit(), kAUPropertyReady, kAUScopeGlobal, 0, &state, &size);
  return state;
}

class PlugInApp : public ::testing::Test {
 protected:
  void SetUp() override {
    home = testsupport::MakeTempFolder("zemra-plugin-app");
    ASSERT_FALSE(home.empty());
    log = home + "/heard.txt";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    oldRuntime = runtime ? runtime : "";
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
    compat::audio::SetComponentFolderForTest(ZEMRA_PLUGIN_FOLDER);
  }
  void TearDown() override {
    Stop();
    compat::audio::SetComponentFolderForTest("");
    compat::headless::ClearScript();
    unsetenv("ZEMRA_SIMULATOR_LOG");
    unsetenv("ZEMRA_SIMULATOR");
    unsetenv("XDG_CONFIG_HOME");
    if (oldRuntime.empty()) unsetenv("XDG_RUNTIME_DIR");
    else setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    std::filesystem::remove_all(home);
  }

  // Starts the application headless with the simulated instrument and waits until the plug-in reached it.
  void Start() {
    PatinaOptions options;
    options.headless = true;
    options.simulator = true;
    ASSERT_NO_THROW(PatinaStartUp(options));
    started = true;
    ASSERT_TRUE(compat::PumpEventsUntil([] { return PlugInState() != 0; }, 600000));
    ASSERT_EQ(1u, PlugInState()) << "the plug-in reached the simulated instrument";
  }

  // The application's end (its exit handler); devices the test made may leave after it unnoticed.
  void Stop() {
    if (started) beforeExit();
    started = false;
  }

  std::string home, log, oldRuntime;
  bool started = false;
};

}  // namespace plugin_app_test
