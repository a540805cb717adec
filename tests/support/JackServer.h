#pragma once
// A JACK server of the test's own: `jackd -d dummy` (no sound card, no realtime rights needed), made the
// default server of the process while it lives. Tests skip, with the reason, where jackd is not installed or
// the machine has no room for another server; a server that should have started and did not fails the test
// with its own words.
//
// JACK2 keeps every server's files in /dev/shm (compiled in: no variable moves them) and lists the running
// servers in one table for the whole machine, of eight places. A server that dies without leaving keeps its
// place until a server of the same name starts, and a client's notification socket is named after the client
// alone, whatever its server. So the servers here take their names from a small pool of slots, each held by a
// lock file while its server lives: parallel tests never share a server or a client name, hold at most
// kSlots places, and a place that a crashed test left is taken back by the next server of its name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/audio/AudioHardware.h"
#include "compat/audio/FakeAudio.h"
#include "compat/CoreFoundation.h"
#include "tests/support/Wait.h"

extern char** environ;

namespace testsupport {

class DummyJackServer {
 public:
  static constexpr int kSlots = 6;  // of JACK's eight places: two stay for servers that are not ours

  explicit DummyJackServer(int frames = 256) {
    TakeSlot();
    const std::string slot = std::to_string(slot_);
    name_ = "zemra-test-" + slot;
    log_ = "/tmp/zemra-jack-" + std::to_string(getuid()) + "-" + slot + ".log";
    client_ = "Zemra Editor " + slot;
    compat::audio::SetJackClientName(client_);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    const std::string period = std::to_string(frames);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that aborts takes its server with it (killed: below)
      fcntl(lock_, F_SETFD, 0);          // and the slot stays taken until the server has ended too
      const int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (log < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) _exit(126);
      // A client late for its cycle on a loaded machine (sanitizers, many tests at once) is waited for, not
      // thrown out: the default half second is soon spent there.
      execlp("jackd", "jackd", "-n", name_.c_str(), "-r", "-t", "20000", "-d", "dummy", "-r", "48000", "-p",
             period.c_str(), nullptr);
      _exit(127);
    }
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  }
  ~DummyJackServer() {
    // The test's client leaves while the server still answers it.
    unsetenv("JACK_DEFAULT_SERVER");
    compat::audio::RestoreSystemDevices();
    // Killed, not asked to end: a server that ends cleanly removes JACK's metadata database, which every JACK
    // client of the machine opens from the same place (/dev/shm), and a client of another test opening it at
    // that moment crashes in the database library. The next server takes back the shared memory it leaves.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (::testing::Test::HasFailure()) std::fprintf(stderr, "%s: %s\n", name_.c_str(), Log().c_str());
    compat::audio::SetJackClientName("Zemra Editor");
    close(lock_);
  }
  DummyJackServer(const DummyJackServer&) = delete;
  DummyJackServer& operator=(const DummyJackServer&) = delete;

  // False once the server has ended (it could not start).
  bool Running() {
    if (pid_ <= 0 || ended_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    ended_ = true;
    return false;
  }

  // The audio system's JACK device once the server takes clients (the list is read afresh until it
  // does, with a limit a loaded machine does not reach); 0 when the server ended without starting.
  AudioDeviceID Device() {
    AudioDeviceID device = 0;
    // Each look opens a client; twenty a second leave the starting server the processor.
    auto next = std::chrono::steady_clock::now();
    WaitFor([&] {
      if (std::chrono::steady_clock::now() < next) return !Running();
      next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
      compat::audio::RestoreSystemDevices();
      device = Find();
      return device != 0 || !Running();
    });
    return device;
  }

  // After Device() gave 0: true where this machine cannot run the server (the test skips), false where the
  // server should have started (the test fails, with Log()).
  bool Unavailable() {
    if (Running()) return false;
    return (WIFEXITED(status_) && WEXITSTATUS(status_) == 127) ||
           Log().find("Too many servers already active") != std::string::npos;
  }

  // What the server and the outside tool said.
  std::string Log() const {
    std::ifstream in(log_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Another program on the server sets its buffer size: `jack_bufsize`, whose client takes its name from
  // its argv[0], so the slot's own. True when it has set the size and ended; a tool still running after the
  // generous limit is stopped and false.
  bool SetBufferSizeFromOutside(unsigned frames) {
    std::string tool = "zemra-outside-" + std::to_string(slot_), size = std::to_string(frames);
    char* argv[] = {tool.data(), size.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_APPEND, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "jack_bufsize", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  const std::string& Name() const { return name_; }
  // The name the audio system's client opens under on this server.
  const std::string& ClientName() const { return client_; }

 private:
  // A free slot at once, else the one this process is given, once its holder (a test) has ended.
  void TakeSlot() {
    const std::string base = "/tmp/zemra-jack-" + std::to_string(getuid()) + "-";
    for (int s = 0; s < kSlots; ++s) {
      lock_ = open((base + std::to_string(s) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) == 0) {
        slot_ = s;
        return;
      }
      if (lock_ >= 0) close(lock_);
    }
    slot_ = int(getpid() % kSlots);
    lock_ = open((base + std::to_string(slot_) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
  }

  static AudioDeviceID Find() {
    std::vector<AudioDeviceID> devices;
    AudioHardwareGetDevices(&devices);
    for (AudioDeviceID d : devices) {
      CFStringRef name = nullptr;
      if (AudioDeviceGetName(d, &name) != noErr) continue;
      char text[128] = {};
      CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
      CFRelease(name);
      if (std::string(text).rfind("JACK", 0) == 0) return d;
    }
    return 0;
  }

  int slot_ = 0;
  int lock_ = -1;
  std::string name_, client_, log_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace testsupport
