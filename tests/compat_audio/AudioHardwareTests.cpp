// The audio system as the standalone host sees it: the null device keeps its nominal rate on the clock,
// fake devices take, refuse and announce changes as scripted, and a vanished device answers nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "compat/audio/FakeAudio.h"
#include "tests/support/Wait.h"

namespace {

using namespace compat::audio;
using testsupport::WaitFor;

struct Heard {
  std::mutex lock;
  std::vector<std::pair<AudioDeviceID, AudioPropertyID>> notices;
  static OSStatus Device(AudioDeviceID d, UInt32, Boolean, AudioPropertyID p, void* self) {
    auto* h = static_cast<Heard*>(self);
    std::lock_guard<std::mutex> guard(h->lock);
    h->notices.push_back({d, p});
    return noErr;
  }
  static OSStatus Hardware(AudioPropertyID p, void* self) { return Device(0, 0, false, p, self); }
  size_t Count(AudioDeviceID d, AudioPropertyID p) {
    FlushAudioNotices();
    std::lock_guard<std::mutex> guard(lock);
    return size_t(std::count(notices.begin(), notices.end(), std::make_pair(d, p)));
  }
};

class FakeDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDevicesForTest();
    FlushAudioNotices();
  }
  void TearDown() override {
    FlushAudioNotices();
    RestoreSystemDevices();
  }
};

std::string Name(AudioDeviceID d) {
  CFStringRef name = nullptr;
  if (AudioDeviceGetName(d, &name) != noErr) return "<none>";
  char text[256] = {};
  CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
  CFRelease(name);
  return text;
}

struct Counter {
  std::atomic<uint64_t> frames{0};
  std::atomic<uint64_t> firstHost{0}, lastHost{0};
  std::atomic<int> cycles{0};
  // Clock time at the entry of the first cycle and of the latest one, with the frames rendered before it.
  std::atomic<uint64_t> firstEntry{0}, lastEntry{0}, framesBeforeLast{0};
  // How far a cycle's entry came after the time it stands for (negative: before it), the earliest seen.
  std::atomic<int64_t> leastLateness{INT64_MAX};
  static OSStatus Proc(AudioDeviceID, const AudioTimeStamp* now, const AudioBufferList*, const AudioTimeStamp*,
                       AudioBufferList* out, const AudioTimeStamp*, void* self) {
    auto* c = static_cast<Counter*>(self);
    const UInt32 frames = out->buffers[0].dataByteSize / 8;  // stereo float
    auto* samples = static_cast<float*>(out->buffers[0].data);
    for (UInt32 i = 0; i < frames * 2; ++i) samples[i] = 0.25f;
    const uint64_t entry = compat::NowMicros();
    if (!c->cycles++) {
      c->firstHost = now->hostTime;
      c->firstEntry = entry;
    }
    c->leastLateness = std::min(c->leastLateness.load(), int64_t(entry) - int64_t(now->hostTime / 1000));
    c->framesBeforeLast = c->frames.load();
    c->lastEntry = entry;
    c->lastHost = now->hostTime;
    c->frames += frames;
    return noErr;
  }
};

// Stops and drops an IO procedure on every way out of a test, so that a failed check cannot leave the
// device's clock calling into a counter that has gone.
struct Running {
  AudioDeviceID device;
  AudioDeviceIOProcID proc;
  ~Running() {
    AudioDeviceStop(device, proc);
    AudioDeviceDestroyIOProcID(device, proc);
  }
};

TEST(NullDevice, IsListedByDefaultAndRendersAtItsNominalRate) {
  // Real time: the measure is only as good as the IO thread's wake-ups, which are real.
  testsupport::ScopedTimeScale scale(1);
  EXPECT_EQ(250000u, NullDeviceSpec().batchMicros) << "nobody hears it: it sleeps between batches of cycles";
  std::vector<AudioDeviceID> devices;
  ASSERT_EQ(noErr, AudioHardwareGetDevices(&devices));
  ASSERT_FALSE(devices.empty());
  const AudioDeviceID null = devices.back();
  EXPECT_EQ("Null Audio Device", Name(null));
  ASSERT_EQ(noErr, AudioDeviceSetBufferFrameSize(null, 128));

  Counter counter;
  AudioDeviceIOProcID proc = nullptr;
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(null, &Counter::Proc, &counter, &proc));
  Running running{null, proc};
  ASSERT_EQ(noErr, AudioDeviceStart(null, proc));
  ASSERT_TRUE(WaitFor([&] { return counter.cycles > 0 && counter.lastEntry >= counter.firstEntry + 1000000; }));
  ASSERT_EQ(noErr, AudioDeviceStop(null, proc));
  // The rate the cycles' own times stand for is exact. Each cycle is checked against its own time: measured
  // from the first cycle's entry instead, a first wake-up late on a loaded machine made the cycles that catch
  // up look early.
  ASSERT_GT(counter.lastHost.load(), counter.firstHost.load()) << "cycles carry host time";
  const double hostSeconds = double(counter.lastHost - counter.firstHost) / 1e9;
  EXPECT_NEAR(44100.0, double(counter.framesBeforeLast) / hostSeconds, 44.1) << "frames per second of the cycles";
  EXPECT_GE(counter.leastLateness.load(), 0) << "no cycle runs before its time";
  // A cycle runs once it is due, at the latest a batch (and a loaded machine's late wake-up) after.
  const double lastLateness = (double(counter.lastEntry) - double(counter.lastHost) / 1000) / 1e6;
  EXPECT_LE(lastLateness, 0.25 + 0.1) << "the cycles due ran";

  // Another procedure started on the device: once it has been called twice, cycles ran after the stop.
  const int after = counter.cycles;
  std::atomic<int> others{0};
  AudioDeviceIOProcID other = nullptr;
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(
                       null,
                       [](AudioDeviceID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                          AudioBufferList*, const AudioTimeStamp*, void* count) -> OSStatus {
                         ++*static_cast<std::atomic<int>*>(count);
                         return noErr;
                       },
                       &others, &other));
  Running runningOther{null, other};
  ASSERT_EQ(noErr, AudioDeviceStart(null, other));
  ASSERT_TRUE(WaitFor([&] { return others.load() >= 2; })) << "the device ran no cycle";
  EXPECT_EQ(after, counter.cycles.load()) << "a stopped procedure is not called";
}

TEST_F(FakeDevices, AWakeRunsTheCyclesDueAtOnceAndTheNextOnItsTimeThenSleepsAgain) {
  // Real time: at the tests' usual scale a 10 ms cycle is half a real millisecond, which a thread under a
  // sanitizer on a loaded machine cannot keep to, so it would still be catching up when counted.
  testsupport::ScopedTimeScale realTime(1.0);
  DeviceSpec spec;
  spec.name = "Sleeper";
  StreamSpec stereo;
  stereo.formats = {PCMFormat(44100, 32, 2, true)};
  spec.outputs = {stereo};
  spec.frames = 441;  // 10 ms a cycle
  spec.batchMicros = 3600000000;
  const AudioDeviceID d = AddFakeDevice(spec);
  Counter counter;
  AudioDeviceIOProcID proc = nullptr;
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(d, &Counter::Proc, &counter, &proc));
  Running running{d, proc};
  ASSERT_EQ(noErr, AudioDeviceStart(d, proc));
  ASSERT_TRUE(WaitFor([&] { return counter.cycles > 0; }));
  // A first wake-up late by more than a cycle (a loaded machine) finds two or more due: let that batch end.
  compat::SleepMicros(50000);
  const int first = counter.cycles;
  compat::SleepMicros(100000);
  EXPECT_EQ(first, counter.cycles.load()) << "ten cycles fell due while it slept its batch";

  ASSERT_EQ(noErr, AudioDeviceWake(d));
  // The ten due at once, then the next one on its own time (whatever woke it leaves there).
  ASSERT_TRUE(WaitFor([&] { return counter.cycles >= 12; }));
  compat::SleepMicros(300000);
  const int woken = counter.cycles;
  compat::SleepMicros(100000);
  EXPECT_EQ(woken, counter.cycles.load()) << "then it sleeps its batch again";
  const double stamped = double(counter.lastHost - counter.firstHost) / 1e9;
  EXPECT_NEAR(double(woken - 1) * 0.01, stamped, 1e-5) << "each cycle carries its own time, one after another";
  EXPECT_EQ(kAudioHardwareBadDeviceError, AudioDeviceWake(12345));
}

TEST_F(FakeDevices, TakeRefuseAndAnnounceChangesAsScripted) {
  DeviceSpec spec;
  spec.name = "Fake";
  StreamSpec stream;
  stream.formats = {PCMFormat(44100, 16, 2), PCMFormat(48000, 24, 2)};
  spec.outputs = {stream};
  spec.frameRange = {64, 4096};
  spec.refusedFrames = {256};
  spec.clockSources = {{1, "Internal"}, {2, "Word Clock"}};
  spec.clockSource = 1;
  const AudioDeviceID d = AddFakeDevice(spec);
  Heard heard;
  ASSERT_EQ(noErr, AudioDeviceAddPropertyListener(d, 0, false, kAudioPropertyWildcard, &Heard::Device, &heard));

  struct Case {
    UInt32 frames;
    OSStatus status;
    UInt32 after;
  } cases[] = {{128, noErr, 128},
               {256, kAudioHardwareIllegalOperationError, 128},
               {32, kAudioHardwareIllegalOperationError, 128},
               {4096, noErr, 4096},
               {8192, kAudioHardwareIllegalOperationError, 4096}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_EQ(c.status, AudioDeviceSetBufferFrameSize(d, c.frames));
    UInt32 now = 0;
    AudioDeviceGetBufferFrameSize(d, &now);
    EXPECT_EQ(c.after, now);
  }
  EXPECT_EQ(2u, heard.Count(d, kAudioDevicePropertyBufferFrameSize)) << "one notice per change taken";

  std::vector<AudioStreamID> streams;
  ASSERT_EQ(noErr, AudioDeviceGetStreams(d, false, &streams));
  ASSERT_EQ(1u, streams.size());
  EXPECT_EQ(kAudioDeviceUnsupportedFormatError, AudioStreamSetPhysicalFormat(streams[0], PCMFormat(96000, 24, 2)));
  ASSERT_EQ(noErr, AudioStreamSetPhysicalFormat(streams[0], PCMFormat(48000, 24, 2)));
  AudioStreamBasicDescription now{};
  AudioStreamGetPhysicalFormat(streams[0], &now);
  EXPECT_EQ(48000, now.sampleRate);
  EXPECT_EQ(24u, now.bitsPerChannel);
  EXPECT_EQ(1u, heard.Count(d, kAudioDevicePropertyStreamFormat));

  ASSERT_EQ(noErr, AudioDeviceSetClockSource(d, 2));
  EXPECT_EQ(kAudioHardwareIllegalOperationError, AudioDeviceSetClockSource(d, 7));
  ChangeDeviceClockSource(d, 1);
  UInt32 source = 0;
  AudioDeviceGetClockSource(d, &source);
  EXPECT_EQ(1u, source);
  EXPECT_EQ(2u, heard.Count(d, kAudioDevicePropertyClockSource));
  AudioDeviceRemovePropertyListener(d, 0, false, kAudioPropertyWildcard, &Heard::Device);
}

TEST_F(FakeDevices, ASilentDeviceTakesAFormatWithoutANotice) {
  DeviceSpec spec;
  spec.name = "Quiet";
  StreamSpec stream;
  stream.formats = {PCMFormat(44100, 16, 2), PCMFormat(48000, 16, 2)};
  spec.outputs = {stream};
  spec.notifiesFormat = false;
  const AudioDeviceID d = AddFakeDevice(spec);
  Heard heard;
  AudioDeviceAddPropertyListener(d, 0, false, kAudioPropertyWildcard, &Heard::Device, &heard);
  std::vector<AudioStreamID> streams;
  AudioDeviceGetStreams(d, false, &streams);
  ASSERT_EQ(noErr, AudioStreamSetPhysicalFormat(streams[0], PCMFormat(48000, 16, 2)));
  EXPECT_EQ(0u, heard.Count(d, kAudioDevicePropertyStreamFormat));
  AudioDeviceRemovePropertyListener(d, 0, false, kAudioPropertyWildcard, &Heard::Device);
}

TEST_F(FakeDevices, AVanishedDeviceLeavesTheListAndAnswersNothing) {
  Heard heard;
  AudioHardwareAddPropertyListener(kAudioHardwarePropertyDevices, &Heard::Hardware, &heard);
  DeviceSpec spec;
  spec.name = "Plugged";
  spec.outputs = {StreamSpec{{PCMFormat(44100, 32, 2, true)}, {}}};
  spec.clocked = false;
  const AudioDeviceID d = AddFakeDevice(spec);
  EXPECT_EQ(1u, heard.Count(0, kAudioHardwarePropertyDevices));

  Counter counter;
  AudioDeviceIOProcID proc = nullptr;
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(d, &Counter::Proc, &counter, &proc));
  ASSERT_EQ(noErr, AudioDeviceStart(d, proc));
  ASSERT_TRUE(PumpDevice(d, 3));
  EXPECT_EQ(3, counter.cycles.load());
  EXPECT_EQ(1536u, counter.frames.load());
  const std::vector<float> out = LastDeviceOutput(d, 0);
  ASSERT_EQ(1024u, out.size());
  EXPECT_EQ(0.25f, out[1023]);

  RemoveFakeDevice(d);
  EXPECT_EQ(2u, heard.Count(0, kAudioHardwarePropertyDevices));
  std::vector<AudioDeviceID> devices;
  AudioHardwareGetDevices(&devices);
  EXPECT_TRUE(devices.empty());
  Float64 rate = 0;
  EXPECT_EQ(kAudioHardwareBadDeviceError, AudioDeviceGetNominalSampleRate(d, &rate));
  EXPECT_EQ(kAudioHardwareBadDeviceError, AudioDeviceStart(d, proc));
  EXPECT_FALSE(PumpDevice(d, 1));

  SetDeviceListReadable(false);
  EXPECT_NE(noErr, AudioHardwareGetDevices(&devices));
  SetDeviceListReadable(true);
  AudioHardwareRemovePropertyListener(kAudioHardwarePropertyDevices, &Heard::Hardware);
}

}  // namespace
