#pragma once
// One plug-in in a host that never idles, with the simulated instrument switched on in the plug-in's own MIDI
// system; it writes what it hears to a log, the only window into it a host has.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/framework/TestTempDir.h"
#include "tests/support/Wait.h"
#include "tools/VstHost.h"

namespace pluginhost {

// The plug-in opens the instrument's log once per process: one file for every test, each reading what was
// written after it started.
inline const std::string& LogPath() {
  static const std::string path = "/tmp/zemra-plugin-host-" + std::to_string(getpid()) + ".log";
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

// The longest a host call may wait for the plug-in's thread asleep or blocked (CallWaits). The goal is 20 ms;
// waits of 250 ms were seen under the sanitizers on a loaded machine, and this bound still catches the
// connection's pauses (half a second and more).
inline constexpr double kCallBoundMs = 450;

// How long a host call waited with the plug-in's message thread sleeping or blocked: the call's time less what
// that thread spent running or ready to run (its own work, however slow the build, and the machine's turns)
// and less the calling thread's own time ready to run. A sleep on the plug-in's thread counts whole whatever
// the machine's load; work does not.
class CallWaits {
 public:
  template <class Call>
  double BlockedMs(Call call) {
    const Times before = Read();
    const auto start = std::chrono::steady_clock::now();
    call();
    const double wallNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    const Times after = Read();
    const double blocked = wallNs - double(after.plugin - before.plugin) - double(after.callerReady - before.callerReady);
    return blocked > 0 ? blocked / 1e6 : 0;
  }

 private:
  struct Times {
    uint64_t plugin = 0;       // the plug-in's thread, running or ready (ns)
    uint64_t callerReady = 0;  // the calling thread, ready to run (ns)
  };
  // /proc's schedstat: time running, time ready on a run queue, time slices.
  static bool SchedStat(const std::string& path, uint64_t* running, uint64_t* ready) {
    std::ifstream in(path);
    unsigned long long r = 0, q = 0;
    if (!(in >> r >> q)) return false;
    *running = r, *ready = q;
    return true;
  }
  Times Read() {
    Times t;
    uint64_t running = 0, ready = 0;
    if (SchedStat("/proc/thread-self/schedstat", &running, &ready)) t.callerReady = ready;
    if (!IsPluginThread(tid)) tid = FindPluginThread();
    if (SchedStat("/proc/self/task/" + tid + "/schedstat", &running, &ready)) t.plugin = running + ready;
    return t;
  }
  static bool IsPluginThread(const std::string& task) {
    std::ifstream comm("/proc/self/task/" + task + "/comm");
    std::string name;
    return !task.empty() && std::getline(comm, name) && name == "zemra-messages";
  }
  static std::string FindPluginThread() {
    std::string found;
    if (DIR* d = opendir("/proc/self/task")) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' && IsPluginThread(e->d_name)) found = e->d_name;
      closedir(d);
    }
    return found;
  }
  std::string tid;
};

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
    return testsupport::WaitFor([&] { return CountSince(since, " b0 7a 00") >= 2; });
  }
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
