#pragma once
// One plug-in in a host that never idles, with the simulated instrument switched on in the plug-in's own MIDI
// system; it writes what it hears to a log, the only window into it a host has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/framework/TestTempDir.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"
#include "tools/VstHost.h"

namespace pluginhost {

// The plug-in opens the instrument's log once per process: one file for every test, each reading what was
// written after it started.
inline const std::string& LogPath() {
  static const std::string path = testsupport::ProcessTempFolder("zemra-plugin-host") + "/instrument.log";
  return path;
}

class RemoveLog : public testing::Environment {
 public:
  void TearDown() override { std::remove(LogPath().c_str()); }
};
inline const testing::Environment* const kRemoveLog = testing::AddGlobalTestEnvironment(new RemoveLog);

// Sets an environment variable for a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
  ~ScopedEnvironment() { unsetenv(name); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name;
};

// The plug-in's thread asleep (scaled time it asked for) that a host call may wait through: the longest a call
// may wait is 20 ms, and the connection's pauses are 50 ms and more.
inline constexpr unsigned long long kCallSleepBoundMicros = 20000;

// One plug-in in a host that never sends effIdle or effEditIdle, with folders and a log of its own.
class NoIdleHost : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(name, dir.path.c_str(), 1);
    setenv("ZEMRA_SIMULATOR", "1", 1);
    setenv("ZEMRA_SIMULATOR_LOG", LogPath().c_str(), 1);
    logStart = LogEnd();
  }
  void TearDown() override {
    unsetenv("ZEMRA_SIMULATOR");
    unsetenv("ZEMRA_SIMULATOR_LOG");
  }

  bool Load(VstHost& h) {
    h.SetProduct("Plain Host", 1);
    return h.Load(ZEMRA_PLUGIN_SO);
  }
  // The connection turns the instrument's local control off (controller 122) before its receive-all and
  // again once the instrument's memory is in: from then on the instrument follows the host, and the
  // connection's own selection of the current sound is behind.
  bool Connected(std::streamoff since) {
    return testsupport::WaitFor([&] { return CountSince(since, " b0 7a 00") >= 2; }, kTransferMicros);
  }
  // A wait that spans a whole memory's transfer at the limited rate below: under ThreadSanitizer beside other
  // tests one took 19 s of real time, near the usual limit (30 s at the tests' 20x).
  static constexpr uint64_t kTransferMicros = 4 * testsupport::kGenerousMicros;
  // The plug-in plays the host's notes once its connection is over. Until then its progress window is up
  // and it drops them (they would land inside a transfer): the window stays up after Connected for the
  // query of the instrument's sample banks. A program the host selects is taken only once the connection
  // is over, so notes pass from the moment the instrument hears it.
  bool Playable(std::streamoff since, int program = 1) {
    if (!Connected(since)) return false;
    const std::streamoff selected = LogEnd();
    host.SetProgram(program);
    char change[8];
    std::snprintf(change, sizeof change, " c0 %02x", program & 0x7F);
    return testsupport::WaitFor([&] { return CountSince(selected, change) >= 1; });
  }
  // The connection's receive-all runs: it asked for the first bank of programs.
  bool Receiving(std::streamoff since) {
    return testsupport::WaitFor([&] { return CountSince(since, kProgramBankRequest) >= 1; });
  }
  static constexpr const char* kProgramBankRequest = " f0 72 0f";
  // The instrument's link limited so that its whole memory takes seconds (of the tests' scaled time, a
  // minute), as a transfer at its cable's rate takes minutes.
  static constexpr const char* kRate = "ZEMRA_SIMULATOR_RATE";
  static constexpr const char* kSecondsForAll = "1000000";
  static constexpr const char* kProgramBankDump = " f0 73 0f";
  static std::streamoff LogEnd() {
    std::ifstream in(LogPath(), std::ios::ate);
    return in ? std::streamoff(in.tellg()) : 0;
  }
  static std::vector<std::string> LinesSince(std::streamoff since) {
    std::ifstream in(LogPath());
    in.seekg(since);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The instrument's log holds a line ending in `bytes` (hexadecimal, as "90 3c 64").
  bool Heard(const std::string& bytes) {
    return testsupport::WaitFor([&] {
      for (const std::string& line : LinesSince(logStart))
        if (line.size() >= bytes.size() && line.compare(line.size() - bytes.size(), bytes.size(), bytes) == 0)
          return true;
      return false;
    });
  }
  // The note-ons and note-offs heard since `since`, as their bytes ("90 3c 64"), in the order heard.
  static std::vector<std::string> NotesSince(std::streamoff since) {
    std::vector<std::string> notes;
    for (const std::string& line : LinesSince(since)) {
      // The plug-in's clock, the stamp, then the bytes.
      const size_t stamp = line.find(' '), bytes = stamp == std::string::npos ? stamp : line.find(' ', stamp + 1);
      if (bytes == std::string::npos || line.size() != bytes + 9) continue;
      if (line[bytes + 1] == '8' || line[bytes + 1] == '9') notes.push_back(line.substr(bytes + 1));
    }
    return notes;
  }
  // The value of the last controller `number` on channel 1 heard in this test; -1 when none.
  int LastValue(int number) {
    char head[16];
    std::snprintf(head, sizeof head, " b0 %02x ", number);
    int value = -1;
    for (const std::string& line : LinesSince(logStart)) {
      const size_t at = line.find(head);
      if (at != std::string::npos && at + 9 <= line.size()) value = std::stoi(line.substr(at + 7, 2), nullptr, 16);
    }
    return value;
  }
  // How many lines heard since `since` hold `text`.
  static int CountSince(std::streamoff since, const std::string& text) {
    int count = 0;
    for (const std::string& line : LinesSince(since)) count += line.find(text) != std::string::npos;
    return count;
  }
  // The host calls since `since` that waited through the plug-in's thread asleep longer than
  // kCallSleepBoundMicros or behind its modal loop ("call waited" lines of the log), one line each; empty when none.
  static std::string WaitsSince(std::streamoff since) {
    std::string waits;
    for (const std::string& line : LinesSince(since)) {
      unsigned long long at = 0, sleptMicros = 0;
      int heldBack = 0;
      if (std::sscanf(line.c_str(), "%llu 0 call waited %llu %d", &at, &sleptMicros, &heldBack) == 3 &&
          (sleptMicros > kCallSleepBoundMicros || heldBack))
        waits += " at " + std::to_string(at / 1000) + " ms: " + std::to_string(sleptMicros / 1000) + " ms asleep" +
                 (heldBack ? ", behind a modal loop\n" : "\n");
    }
    return waits;
  }
  // The lines the instrument heard in this test, for a failure's message.
  std::string HeardSoFar() {
    const std::vector<std::string> lines = LinesSince(logStart);
    std::string text = std::to_string(lines.size()) + " lines heard, the last:\n";
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) text += " " + lines[i] + "\n";
    return text;
  }
  static VstHost::MidiEvent Note(uint8_t status, uint8_t note, uint8_t velocity) {
    return {0, 0, {status, note, velocity}};
  }

  TestTempDir dir;
  std::streamoff logStart = 0;
  VstHost host;
  // No window of the host's platform layer: the plug-in's editor makes a window of its own.
  int parentToken = 0;
};

}  // namespace pluginhost
