// The engine renders the tone plug-in to fake and null devices: fades, channel placement, buffer-size
// refusal and recovery, and device changes handled on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "compat/audio/Components.h"
#include "compat/audio/FakeAudio.h"
#include "compat/toolbox/Headless.h"
#include "standalone/Alerts.h"
#include "standalone/AudioDevices.h"
#include "standalone/IdleTasks.h"
#include "standalone/engine/AudioEngine.h"
#include "standalone/midi/PatinaHostMIDIManager.h"
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"
#include "tests/standalone_engine/ToneEngine.h"
#include "tests/support/Wait.h"

namespace {

using compat::audio::PCMFormat;

// What the engine told its host during a test. SetUp resets it, so counts start at zero; onSetup
// lets a test put its own action in place of applying the settings.
struct HostLog {
  int recovers = 0, setups = 0, formatRefreshes = 0;
  UInt32 frameControl = 0;
  std::function<bool(bool)> onSetup;
};
HostLog g_log;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = {};
    tone_engine::Open(client);
    // The callbacks are, in order, the buffer size to show, the recovery after a failure, and the
    // applying of settings. The last one reports success unless a test has set onSetup.
    AudioEngine_SetHost({[](AudioDeviceID, const AudioStreamBasicDescription&, UInt32 f) { g_log.frameControl = f; },
                         [] { ++g_log.recovers; },
                         [](bool save) {
                           ++g_log.setups;
                           return g_log.onSetup ? g_log.onSetup(save) : true;
                         }});
    SetIdleTaskHandler(patina::kIdleTaskFormatChanged, [] { ++g_log.formatRefreshes; });
  }
  void TearDown() override {
    // The handler counts into the log shared by all tests here, so it is taken out before the
    // engine closes.
    SetIdleTaskHandler(patina::kIdleTaskFormatChanged, nullptr);
    tone_engine::Close(client);
  }

  // A device of float streams with the given channel counts, driven by the test.
  AudioDeviceID Fake(std::vector<UInt32> streams, std::vector<UInt32> refused = {}) {
    compat::audio::DeviceSpec spec;
    spec.name = "Fake";
    // One stream per entry, and so one output buffer each: {3, 2} gives buffer 0 with three
    // channels and buffer 1 with two.
    for (UInt32 ch : streams) {
      compat::audio::StreamSpec s;
      s.formats = {PCMFormat(44100, 32, ch, true)};
      spec.outputs.push_back(s);
    }
    spec.refusedFrames = refused;
    // Without a clock of its own the device runs a cycle only when PumpDevice asks for it, which
    // makes the gain of each cycle predictable.
    spec.clocked = false;
    return compat::audio::AddFakeDevice(spec);
  }

  // Attaches with the format the first stream has at the moment, so no test has to name one.
  // allowOwn decides what a refused buffer size leads to: true accepts the size the device has,
  // false makes the attachment fail.
  bool Attach(AudioDeviceID device, UInt32 frames, UInt32 first, bool allowOwn = true) {
    AudioStreamBasicDescription format{};
    AudioStreamGetPhysicalFormat(GetFirstStreamID(device, false), &format);
    bool cancelled = false;
    const bool ok = graphSetOutputDeviceAndStream(device, false, format, frames, first, false, 0, allowOwn, cancelled);
    // Checked for failures too: a refused attachment must also set cancelled, and a successful one
    // must leave it false.
    EXPECT_EQ(cancelled, !ok);
    return ok;
  }

  MIDIClientRef client = 0;
};

}  // namespace

TEST_F(EngineTest, FadesInOverFiftyMillisecondsAndOutFromFullGain) {
  testsupport::ScopedTimeScale realTime(1);  // the stop waits at most 50 ms for the fade-out
  const AudioDeviceID d = Fake({2});
  ASSERT_TRUE(Attach(d, 512, 0));
  startGraph();
  // A cycle of 512 frames at 44100 Hz lasts 11.61 ms, and 11.61 / 50 = 0.2322 of the fade.
  EXPECT_NEAR(getFadingStep(), 0.2322, 0.0001);
  const float step = getFadingStep();
  for (int cycle = 0; cycle < 7; ++cycle) {
    ASSERT_TRUE(compat::audio::PumpDevice(d, 1));
    const std::vector<float> out = compat::audio::LastDeviceOutput(d, 0);
    // The first cycle is silent, since the gain rises after a cycle and not before it. Cycle 4 has
    // 0.929, and cycle 5 would have 1.161 but is held at 1, so the last two cycles of the loop
    // show the cap.
    const float gain = std::min(1.0f, cycle * step);
    EXPECT_NEAR(out[0], gain, 1e-5) << "cycle " << cycle;
    EXPECT_NEAR(out[1], 0.5f * gain, 1e-5) << "cycle " << cycle;
    // Sample 1022 is the first channel of frame 511, as the two channels are interleaved. The gain
    // is one value for the whole cycle, not a ramp within it.
    EXPECT_NEAR(out[1022], 1.0f * gain, 1e-5) << "the last frame has the cycle's gain too";
  }
  EXPECT_FLOAT_EQ(getFadingGain(), 1.0f);

  // Stop: the gain falls by a step a cycle while the stop waits for it.
  auto stopped = std::async(std::launch::async, stopGraph);
  std::vector<float> gains;
  // stopGraph blocks while it waits for the fade, and this device only moves when pumped, so the
  // stop runs on another thread and the test pumps until it is done. A pump that ran no cycle adds
  // no gain.
  while (stopped.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    if (compat::audio::PumpDevice(d, 1)) gains.push_back(compat::audio::LastDeviceOutput(d, 0)[0]);
  }
  EXPECT_TRUE(stopped.get());
  EXPECT_FALSE(isPlaying());
  // From full gain the fade goes 1, 0.768, 0.536, 0.303, 0.071, so a complete one needs at least
  // five recorded cycles.
  ASSERT_GE(gains.size(), 5u);
  // Cycles pumped before the stop began play at full gain; from there it falls by one step a cycle.
  size_t i = 0;
  while (i + 1 < gains.size() && gains[i + 1] == 1.0f) ++i;
  EXPECT_FLOAT_EQ(gains[i], 1.0f);
  EXPECT_NEAR(gains[i + 1], 1.0f - step, 1e-5);
  for (size_t k = i + 1; k < gains.size(); ++k) EXPECT_NEAR(gains[k], std::max(0.0f, gains[k - 1] - step), 1e-5);
  // A last gain below one step means that the next cycle would have been silent; a stop that gave
  // up early would leave a higher value here.
  EXPECT_LT(gains.back(), step) << "the stop waited for the fade-out";
  EXPECT_EQ(getFadingGain(), 0.0f);
  EXPECT_FALSE(stopGraph()) << "not playing any more";
}

TEST_F(EngineTest, AStopDuringTheFadeInFadesOutFromFullGain) {
  testsupport::ScopedTimeScale realTime(1);
  const AudioDeviceID d = Fake({2});
  ASSERT_TRUE(Attach(d, 512, 0));
  startGraph();
  ASSERT_TRUE(compat::audio::PumpDevice(d, 2));
  // Two cycles bring the gain to 2 * 0.2322 = 0.464, still in the middle of the fade-in.
  EXPECT_LT(getFadingGain(), 0.5f);
  auto stopped = std::async(std::launch::async, stopGraph);
  // No cycle may be pumped before the stop has raised the gain to 1, or the first output would
  // still belong to the fade-in. The second condition ends the wait if the stop has already run
  // out of time and finished.
  ASSERT_TRUE(testsupport::WaitFor([] { return getFadingGain() == 1.0f || !isPlaying(); }));
  float first = -1;
  while (stopped.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    if (compat::audio::PumpDevice(d, 1) && first < 0) first = compat::audio::LastDeviceOutput(d, 0)[0];
  stopped.get();
  // On a slow machine the stop can finish before any cycle was pumped; first is then still -1 and
  // there is no output to judge.
  if (first >= 0) {
    EXPECT_FLOAT_EQ(first, 1.0f);
  }
}

TEST_F(EngineTest, PlacesTheTwoChannelsOnTheChosenDeviceChannels) {
  // first is the zero-based device channel for the pair's first half, counted across all streams.
  // place gives buffer and channel within it for each half, and converters is 1 when both halves
  // share a buffer and 2 when they do not.
  struct Case {
    const char* name;
    std::vector<UInt32> streams;
    UInt32 first;
    ChannelPlacement place;
    int converters;
    std::vector<std::vector<float>> frame0;  // each buffer's first frame
  };
  const Case cases[] = {
      {"one stereo stream", {2}, 0, {0, 0, 0, 1}, 1, {{1, 0.5}}},
      {"two stereo streams, outputs 3/4", {2, 2}, 2, {1, 0, 1, 1}, 1, {{0, 0}, {1, 0.5}}},
      {"two mono streams", {1, 1}, 0, {0, 0, 1, 0}, 2, {{1}, {0.5}}},
      {"mono streams, outputs 2/3", {1, 1, 1}, 1, {1, 0, 2, 0}, 2, {{0}, {1}, {0.5}}},
      {"eight channels, outputs 7/8", {8}, 6, {0, 6, 0, 7}, 1, {{0, 0, 0, 0, 0, 0, 1, 0.5}}},
      {"a pair across two streams", {3, 2}, 2, {0, 2, 1, 0}, 2, {{0, 0, 1}, {0.5, 0}}},
      {"beyond the device", {2}, 2, {-1, -1, -1, -1}, 0, {{0, 0}}},
  };
  // For streams {3, 2} and first 2, the pair is device channels 2 and 3: channel 2 is the last of
  // buffer 0, and channel 3 is channel 0 of buffer 1. With {2} and first 2 neither exists, so the
  // placement is all -1, there is no converter, and the device plays silence.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioDeviceID d = Fake(c.streams);
    ASSERT_TRUE(Attach(d, 64, c.first));
    const ChannelPlacement p = getChannelPlacement();
    EXPECT_EQ(p.firstBuffer, c.place.firstBuffer);
    EXPECT_EQ(p.firstChannel, c.place.firstChannel);
    EXPECT_EQ(p.secondBuffer, c.place.secondBuffer);
    EXPECT_EQ(p.secondChannel, c.place.secondChannel);
    EXPECT_EQ(getConverterCount(), c.converters);
    startGraph();
    // A cycle of 64 frames lasts 1.45 ms, so the fade needs about 35 cycles; after 40 the samples
    // are exactly 1 and 0.5 and can be compared without a tolerance.
    ASSERT_TRUE(compat::audio::PumpDevice(d, 40));  // past the fade-in
    for (size_t b = 0; b < c.frame0.size(); ++b) {
      const std::vector<float> out = compat::audio::LastDeviceOutput(d, b);
      ASSERT_GE(out.size(), c.frame0[b].size());
      EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + long(c.frame0[b].size())), c.frame0[b]) << "buffer " << b;
    }
    // The pumping lets the stop see its fade end. The device is then let go before it is removed,
    // so the engine never holds a removed device when the next case begins.
    auto stopped = std::async(std::launch::async, stopGraph);
    while (stopped.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) compat::audio::PumpDevice(d, 1);
    graphSetOutputDeviceToNone();
    compat::audio::RemoveFakeDevice(d);
  }
}

TEST_F(EngineTest, RendersThroughTheNullDevice) {
  // The list is read again after the system devices are back, since the null device is looked up
  // in gAudioDeviceList by its name.
  compat::audio::RestoreSystemDevices();
  getAllDevices();
  AudioDeviceID null = 0;
  for (const OutputDevice& d : gAudioDeviceList)
    if (d.name == compat::audio::NullDeviceSpec().name) null = d.id;
  ASSERT_NE(null, 0u);
  ASSERT_TRUE(Attach(null, 256, 0));
  startGraph();
  // This device runs on its own clock, so the test waits and does not pump. Full gain in both
  // channels also shows that the fade-in went on across cycles.
  EXPECT_TRUE(testsupport::WaitFor([&] {
    const std::vector<float> out = compat::audio::LastDeviceOutput(null, 0);
    return out.size() >= 2 && out[0] == 1.0f && out[1] == 0.5f;
  }));
  EXPECT_TRUE(stopGraph());
}

TEST_F(EngineTest, MIDIGivenToTheUnitWakesItsSleepingDevice) {
  compat::audio::DeviceSpec spec;
  spec.name = "Sleeper";
  compat::audio::StreamSpec stereo;
  stereo.formats = {PCMFormat(44100, 32, 2, true)};
  spec.outputs = {stereo};
  spec.batchMicros = 3600000000;  // an hour between batches of cycles
  const AudioDeviceID d = compat::audio::AddFakeDevice(spec);
  // A counter of the device's cycles, started first: it sees the first cycle, which starts the clock.
  static std::atomic<int> cycles;
  // Static, because the callback below captures nothing and can reach only such a variable; hence
  // the reset by hand.
  cycles = 0;
  AudioDeviceIOProcID counter = nullptr;
  ASSERT_EQ(noErr, AudioDeviceCreateIOProcID(
                       d,
                       [](AudioDeviceID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                          AudioBufferList*, const AudioTimeStamp*, void*) -> OSStatus {
                         ++cycles;
                         return noErr;
                       },
                       nullptr, &counter));
  ASSERT_EQ(noErr, AudioDeviceStart(d, counter));
  ASSERT_TRUE(testsupport::WaitFor([&] { return cycles > 0; }));
  ASSERT_TRUE(Attach(d, 512, 0));
  startGraph();
  // A first cycle that ran late by more than a cycle (a loaded machine) finds the next due at once: let that
  // catching up end, then the device sleeps its batch.
  compat::SleepMicros(50000);
  // Two readings 50 ms apart. Awake, the device would run about four cycles of 11.6 ms in that
  // time, so equal counts mean that it sleeps.
  const int slept = cycles;
  compat::SleepMicros(50000);
  EXPECT_EQ(slept, cycles.load()) << "the device sleeps its batch";

  // A clock tick from the clock input, which the unit passes on in its next cycle.
  alignas(MIDIPacketList) Byte buffer[MIDIPacketListSize(1)];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  const Byte tick = 0xF8;
  MIDIPacketListAdd(list, sizeof buffer, MIDIPacketListInit(list), 0, 1, &tick);
  ASSERT_NE(nullptr, PatinaHostMIDIManager_Get());
  PatinaHostMIDIManager_Get()->HandleClockPackets(list);
  // The next batch is an hour away, so a new cycle within this wait can only come from the
  // wake-up.
  EXPECT_TRUE(testsupport::WaitFor([&] { return cycles > slept; })) << "the cycles due ran at once";

  ASSERT_EQ(noErr, AudioDeviceStop(d, counter));
  ASSERT_EQ(noErr, AudioDeviceDestroyIOProcID(d, counter));
  EXPECT_TRUE(stopGraph());
  graphSetOutputDeviceToNone();
  compat::audio::RemoveFakeDevice(d);
}

TEST_F(EngineTest, ARefusedBufferSizeTakesTheDevicesOwnOrAlertsAndRecoversOnce) {
  const AudioDeviceID d = Fake({2}, {256});
  ASSERT_TRUE(Attach(d, 256, 0, true));
  EXPECT_EQ(getCurrentBufferFrameSize(), 512u) << "the device's own size";
  EXPECT_EQ(g_log.frameControl, 512u) << "and the slider shows it";
  EXPECT_EQ(g_log.recovers, 0);

  // The user chose the size: alert with the range, then the saved settings are applied again; that
  // application fails as well and is only alerted.
  g_log.onSetup = [&](bool) {
    // Runs inside the outer Attach, while the engine is recovering. If this second failure started
    // a recovery too, the two would call each other without end.
    EXPECT_FALSE(Attach(d, 256, 0, false));
    return false;
  };
  // Registered before the attachment that raises them: one alert for the outer failure and one for
  // the nested.
  compat::headless::ExpectAlert("Cannot set buffer size to audio device.\n256 frames refused ( 32 - 8192 )", 1);
  compat::headless::ExpectAlert("Cannot set buffer size to audio device.\n256 frames refused ( 32 - 8192 )", 1);
  EXPECT_FALSE(Attach(d, 256, 0, false));
  // One recovery and one setup for two failures: the nested one was alerted and went no further.
  EXPECT_EQ(g_log.recovers, 1);
  EXPECT_EQ(g_log.setups, 1);
}

TEST_F(EngineTest, ADeviceChangingItsBufferIsFollowedOnTheMainThread) {
  compat::audio::DeviceSpec spec;
  spec.name = "Clocked";
  spec.outputs = {{{PCMFormat(44100, 32, 2, true)}}};
  const AudioDeviceID d = compat::audio::AddFakeDevice(spec);
  ASSERT_TRUE(Attach(d, 512, 0));
  startGraph();
  compat::audio::ChangeDeviceFrames(d, 1024);
  // Delivers the pending notices, so that the next check is not simply too early: the engine has
  // been told by now and still keeps 512 until the idle tasks run.
  compat::audio::FlushAudioNotices();
  EXPECT_EQ(getCurrentBufferFrameSize(), 512u) << "nothing changes on the notification thread";
  RunIdleTasks();
  EXPECT_EQ(getCurrentBufferFrameSize(), 1024u);
  EXPECT_TRUE(isPlaying());
  EXPECT_EQ(g_log.formatRefreshes, 1);
  // 1024 frames of two interleaved channels are 2048 samples, so the device really plays with the
  // new size.
  EXPECT_TRUE(testsupport::WaitFor([&] { return compat::audio::LastDeviceOutput(d, 0).size() == 2048; }));
  EXPECT_TRUE(stopGraph());
}
