// The JACK device against a real server: `jackd -d dummy` started by the test (no sound card, no
// realtime rights needed). Skipped, with the reason, where jackd cannot start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "compat/audio/FakeAudio.h"
#include "tests/support/Wait.h"

namespace {

using namespace compat::audio;
using testsupport::WaitFor;

class DummyServer {
 public:
  explicit DummyServer(const std::string& name) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
      freopen("/dev/null", "w", stdout);
      execlp("jackd", "jackd", "-n", name.c_str(), "-r", "-d", "dummy", "-r", "48000", "-p", "256", nullptr);
      _exit(127);
    }
  }
  ~DummyServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // False once the server has ended (it could not start).
  bool Running() { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

 private:
  pid_t pid_ = -1;
};

struct Cycles {
  std::atomic<int> count{0};
  std::atomic<UInt32> frames{0}, buffers{0};
  std::atomic<bool> stamped{true};
  static OSStatus Proc(AudioDeviceID, const AudioTimeStamp* now, const AudioBufferList*, const AudioTimeStamp*,
                       AudioBufferList* out, const AudioTimeStamp*, void* self) {
    auto* c = static_cast<Cycles*>(self);
    c->buffers = out->numberBuffers;
    c->frames = out->buffers[0].dataByteSize / 4;
    c->stamped = c->stamped && (now->flags & kAudioTimeStampHostTimeValid) && now->hostTime;
    ++c->count;
    return noErr;
  }
};

std::atomic<int> g_sizeNotices{0};
OSStatus SizeChanged(AudioDeviceID, UInt32, Boolean, AudioPropertyID, void*) {
  ++g_sizeNotices;
  return noErr;
}

AudioDeviceID FindJack() {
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

TEST(JackDevice, ListsTheServerRendersItsCyclesAndFollowsABufferSizeChange) {
  const std::string name = "zemra-test-" + std::to_string(getpid());
  DummyServer server(name);
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  AudioDeviceID jack = 0;
  // The server needs a moment before it takes clients; the list is read afresh until it does.
  for (int attempt = 0; attempt < 100 && !jack && server.Running(); ++attempt) {
    RestoreSystemDevices();
    jack = FindJack();
    if (!jack) usleep(50000);
  }
  if (!jack) {
    unsetenv("JACK_DEFAULT_SERVER");
    RestoreSystemDevices();
    GTEST_SKIP() << "jackd -d dummy did not start here (is jackd2 installed?)";
  }

  std::vector<AudioStreamID> streams;
  ASSERT_EQ(noErr, AudioDeviceGetStreams(jack, false, &streams));
  ASSERT_EQ(2u, streams.size()) << "one stream per playback port of the dummy driver";
  AudioStreamBasicDescription format{};
  AudioStreamGetPhysicalFormat(streams[0], &format);
  EXPECT_EQ(48000, format.sampleRate);
  EXPECT_EQ(32u, format.bitsPerChannel);
  EXPECT_TRUE(format.formatFlags & kAudioFormatFlagIsFloat);
  UInt32 frames = 0;
  AudioDeviceGetBufferFrameSize(jack, &frames);
  EXPECT_EQ(256u, frames);

  Cycles cycles;
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(jack, &Cycles::Proc, &cycles, nullptr));
  ASSERT_EQ(noErr,
            AudioDeviceAddPropertyListener(jack, 0, false, kAudioDevicePropertyBufferFrameSize, &SizeChanged, nullptr));
  ASSERT_EQ(noErr, AudioDeviceStart(jack, &Cycles::Proc));
  ASSERT_TRUE(WaitFor([&] { return cycles.count > 5; })) << "the server runs the procedure";
  EXPECT_EQ(256u, cycles.frames.load());
  EXPECT_EQ(2u, cycles.buffers.load());
  EXPECT_TRUE(cycles.stamped) << "cycles carry host time";

  EXPECT_EQ(kAudioHardwareIllegalOperationError, AudioDeviceSetBufferFrameSize(jack, 300));
  ASSERT_EQ(noErr, AudioDeviceSetBufferFrameSize(jack, 512));
  ASSERT_TRUE(WaitFor([&] { return cycles.frames == 512; })) << "the cycles follow the new size";
  AudioDeviceGetBufferFrameSize(jack, &frames);
  EXPECT_EQ(512u, frames);
  FlushAudioNotices();
  EXPECT_GE(g_sizeNotices.load(), 1) << "the listeners hear of the change";

  AudioDeviceStop(jack, &Cycles::Proc);
  AudioDeviceDestroyIOProcID(jack, &Cycles::Proc);
  AudioDeviceRemovePropertyListener(jack, 0, false, kAudioDevicePropertyBufferFrameSize, &SizeChanged);
  unsetenv("JACK_DEFAULT_SERVER");
  RestoreSystemDevices();
  FlushAudioNotices();
}

}  // namespace
