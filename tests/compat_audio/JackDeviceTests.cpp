// The JACK device against a real server: `jackd -d dummy` started by the test (no sound card, no
// realtime rights needed). Skipped, with the reason, where the machine cannot run one.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "compat/audio/FakeAudio.h"
#include "tests/support/JackServer.h"
#include "tests/support/Wait.h"

namespace {

using namespace compat::audio;
using testsupport::WaitFor;

// The procedure writes these while the test thread polls them, hence the atomics. The count goes
// up last, so a test that has seen it rise finds the other fields filled.
struct Cycles {
  std::atomic<int> count{0};
  std::atomic<UInt32> frames{0}, buffers{0};
  std::atomic<bool> stamped{true};
  static OSStatus Proc(AudioDeviceID, const AudioTimeStamp* now, const AudioBufferList*, const AudioTimeStamp*,
                       AudioBufferList* out, const AudioTimeStamp*, void* self) {
    auto* c = static_cast<Cycles*>(self);
    c->buffers = out->numberBuffers;
    // Each buffer is one port's mono float stream, 4 bytes a frame: 1024 bytes are 256 frames.
    c->frames = out->buffers[0].dataByteSize / 4;
    // Once false it stays false, so a single cycle without a valid host time fails the check at
    // the end.
    c->stamped = c->stamped && (now->flags & kAudioTimeStampHostTimeValid) && now->hostTime;
    ++c->count;
    return noErr;
  }
};

// At file scope because the listener is registered with a null context and has nowhere else to
// count.
std::atomic<int> g_sizeNotices{0};
OSStatus SizeChanged(AudioDeviceID, UInt32, Boolean, AudioPropertyID, void*) {
  ++g_sizeNotices;
  return noErr;
}

TEST(JackDevice, ListsTheServerRendersItsCyclesAndFollowsABufferSizeChange) {
  testsupport::DummyJackServer server;
  const AudioDeviceID jack = server.Device();
  // Skips only if the helper says the machine cannot run a server; a missing device for another
  // reason fails on the next line.
  if (!jack && server.Unavailable()) GTEST_SKIP() << "no JACK server here: " << server.Log();
  ASSERT_NE(jack, 0u) << "jackd did not start";

  CFStringRef name = nullptr;
  ASSERT_EQ(noErr, AudioDeviceGetName(jack, &name));
  char text[128] = {};
  CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
  CFRelease(name);
  EXPECT_EQ("JACK (" + server.ClientName() + ")", std::string(text)) << "the client of the test's own name";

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
  UInt32 rule = 0;
  ASSERT_EQ(noErr, AudioDeviceGetBufferFrameSizeRule(jack, &rule));
  EXPECT_EQ(kAudioDeviceFramesPowersOfTwo | kAudioDeviceFramesShared, rule) << "the server's size, in powers of two";

  Cycles cycles;
  // No procedure ID is asked for, so the function pointer itself names the procedure in the start,
  // stop and destroy calls.
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(jack, &Cycles::Proc, &cycles, nullptr));
  ASSERT_EQ(noErr,
            AudioDeviceAddPropertyListener(jack, 0, false, kAudioDevicePropertyBufferFrameSize, &SizeChanged, nullptr));
  ASSERT_EQ(noErr, AudioDeviceStart(jack, &Cycles::Proc));
  ASSERT_TRUE(WaitFor([&] { return cycles.count > 5; })) << "the server runs the procedure";
  EXPECT_EQ(256u, cycles.frames.load());
  EXPECT_EQ(2u, cycles.buffers.load());
  EXPECT_TRUE(cycles.stamped) << "cycles carry host time";

  // 300 lies between the powers 256 and 512, so the device has to refuse it; 512 is then accepted.
  EXPECT_EQ(kAudioHardwareIllegalOperationError, AudioDeviceSetBufferFrameSize(jack, 300));
  ASSERT_EQ(noErr, AudioDeviceSetBufferFrameSize(jack, 512));
  // Cycles run on their own time, so the test waits for one with the new size instead of reading
  // at once.
  ASSERT_TRUE(WaitFor([&] { return cycles.frames == 512; })) << "the cycles follow the new size";
  AudioDeviceGetBufferFrameSize(jack, &frames);
  EXPECT_EQ(512u, frames);
  FlushAudioNotices();
  // The flush above delivers pending notices first. At least one is required, as the exact number
  // is not part of the check.
  EXPECT_GE(g_sizeNotices.load(), 1) << "the listeners hear of the change";

  // The procedure is stopped before cycles, a local it writes to, goes out of scope. The last
  // flush lets notices already queued run out before the test ends.
  AudioDeviceStop(jack, &Cycles::Proc);
  AudioDeviceDestroyIOProcID(jack, &Cycles::Proc);
  AudioDeviceRemovePropertyListener(jack, 0, false, kAudioDevicePropertyBufferFrameSize, &SizeChanged);
  FlushAudioNotices();
}

}  // namespace
