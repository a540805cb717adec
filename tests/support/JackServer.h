#pragma once
// A JACK server of the test's own: `jackd -d dummy` (no sound card, no realtime rights needed) under a name
// of its own, made the default server of the process while it lives. Tests skip, with the reason, where
// jackd cannot start.
#include <signal.h>
#include <sys/prctl.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "compat/audio/AudioHardware.h"
#include "compat/audio/FakeAudio.h"
#include "compat/CoreFoundation.h"
#include "tests/support/Wait.h"

namespace testsupport {

class DummyJackServer {
 public:
  explicit DummyJackServer(const std::string& name, int frames = 256) : name_(name) {
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that aborts takes its server with it
      setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
      if (!freopen("/dev/null", "w", stdout)) _exit(127);
      const std::string period = std::to_string(frames);
      // A client late for its cycle on a loaded machine (sanitizers, many tests at once) is waited for, not
      // thrown out: the default half second is soon spent there.
      execlp("jackd", "jackd", "-n", name.c_str(), "-r", "-t", "20000", "-d", "dummy", "-r", "48000", "-p",
             period.c_str(), nullptr);
      _exit(127);
    }
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  }
  ~DummyJackServer() {
    unsetenv("JACK_DEFAULT_SERVER");
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    compat::audio::RestoreSystemDevices();
  }
  DummyJackServer(const DummyJackServer&) = delete;
  DummyJackServer& operator=(const DummyJackServer&) = delete;

  // False once the server has ended (it could not start).
  bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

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

  // Another program on the server sets its buffer size, as `jack_bufsize` does.
  // A server busy with its cycles on a loaded machine may turn a new client away ("Cannot open client"): the
  // tool is asked again until the server takes it, within the generous limit.
  bool SetBufferSizeFromOutside(unsigned frames) {
    const std::string command = "jack_bufsize " + std::to_string(frames) + " >/dev/null 2>&1";
    return WaitFor([&] { return std::system(command.c_str()) == 0; });
  }

 private:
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

  std::string name_;
  pid_t pid_ = -1;
};

}  // namespace testsupport
