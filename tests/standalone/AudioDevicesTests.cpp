// The output-device list over fake devices: which formats each device offers and in what order, what is
// left out, the lookups, and setting a device's format.
#include <gtest/gtest.h>

#include <set>

#include "compat/Clock.h"
#include "compat/audio/FakeAudio.h"
#include "platform/TMWUtils.h"
#include "standalone/AudioDevices.h"
#include "standalone/IdleTasks.h"

namespace {

using namespace compat::audio;

// The numbers of the idle tasks that have run since the last clear. It is global because the
// handlers are plain functions without arguments and have no object to write to.
std::set<int> g_ran;
// The number is part of the function itself, so Note<4> and Note<6> are separate handlers and each
// records its own.
template <int Id>
void Note() {
  g_ran.insert(Id);
}

// The fake devices, the listener and the idle handlers belong to the whole process, so every test
// begins by emptying them and ends by putting them back. TasksRun is how a test learns which tasks
// its own calls raised.
class DeviceList : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDevicesForTest();
    // Notices and tasks still waiting are run off before the recording handlers go in, so that
    // they are not counted in this test.
    FlushAudioNotices();
    RunIdleTasks();
    g_ran.clear();
    SetIdleTaskHandler(4, &Note<4>);
    SetIdleTaskHandler(6, &Note<6>);
  }
  void TearDown() override {
    // A listener a test installed goes with it: the next start-up of the shell in this process installs its own.
    RemoveHardwareNotificationListener();
    // The handlers go before the devices are restored, so that a task raised by that change does
    // not end up in g_ran.
    SetIdleTaskHandler(4, nullptr);
    SetIdleTaskHandler(6, nullptr);
    RestoreSystemDevices();
    FlushAudioNotices();
    gAudioDeviceList.clear();
  }
  // Waiting notices are delivered first, since a notice can raise a task; then the tasks run on a
  // cleared record. The result covers this one call: a second call with nothing new in between
  // gives an empty set.
  std::set<int> TasksRun() {
    FlushAudioNotices();
    g_ran.clear();
    RunIdleTasks();
    return g_ran;
  }
};

// Builds one stream with the given formats and leaves its other member at the default. Input
// streams are made with it as well.
StreamSpec Out(std::vector<AudioStreamBasicDescription> formats) {
  return StreamSpec{std::move(formats), {}};
}

// Keeps the order of the device's format list, so comparing the result checks the sorting along
// with the names.
std::vector<std::string> Names(int device) {
  std::vector<std::string> names;
  for (int f = 0; f < GetDeviceFormatCount(device); ++f) {
    std::string name;
    GetDeviceFormatName(device, f, name);
    names.push_back(name);
  }
  return names;
}

TEST_F(DeviceList, OffersTheFormatsEachDeviceCanPlay) {
  struct Case {
    const char* what;
    DeviceSpec spec;
    std::vector<std::string> names;
  };
  // A rate of 0 stands for whatever the device's ranges allow. The range 44100 to 48000 offers
  // both its ends and 96000 to 96000 offers one rate, so two formats by three rates make six
  // entries.
  DeviceSpec anyRate{.name = "Any rate",
                     .outputs = {Out({PCMFormat(0, 24, 2), PCMFormat(0, 16, 2)})},
                     .rates = {{44100, 48000}, {96000, 96000}}};
  // Text order puts 192000 before 44100 because '1' sorts before '4', and every 16-bit name before
  // the 24-bit ones. The formats are given unsorted to show this.
  DeviceSpec fixed{.name = "Fixed",
                   .outputs = {Out({PCMFormat(44100, 24, 2), PCMFormat(192000, 24, 2), PCMFormat(96000, 16, 2),
                                    PCMFormat(32000, 16, 2)})}};
  DeviceSpec mono{.name = "Mono", .outputs = {Out({PCMFormat(44100, 24, 1)})}};
  DeviceSpec twoStreams{.name = "Two streams",
                        .outputs = {Out({PCMFormat(44100, 24, 2)}), Out({PCMFormat(44100, 24, 2)})}};
  // Matches a playable format in everything but its format ID, so the ID alone must keep it out.
  AudioStreamBasicDescription compressed = PCMFormat(44100, 16, 2);
  compressed.formatID = MakeOSType("aac ");
  DeviceSpec notPCM{.name = "Not PCM", .outputs = {Out({compressed})}};
  const Case cases[] = {
      {"any rate: each position once per offered rate",
       anyRate,
       {"16Bits/44100Hz/2CH", "16Bits/48000Hz/2CH", "16Bits/96000Hz/2CH", "24Bits/44100Hz/2CH", "24Bits/48000Hz/2CH",
        "24Bits/96000Hz/2CH"}},
      {"fixed rates sort as text; below 44100 is left out",
       fixed,
       {"16Bits/96000Hz/2CH", "24Bits/192000Hz/2CH", "24Bits/44100Hz/2CH"}},
      {"one channel in all", mono, {}},
      {"channels summed over streams", twoStreams, {"24Bits/44100Hz/4CH"}},
      {"only linear PCM", notPCM, {}},
  };
  // The expectations are matched by index, so the devices must be added in the order of the cases.
  // A device without a usable format keeps its place with an empty format list, which is why all
  // five are counted.
  for (const Case& c : cases) AddFakeDevice(c.spec);
  getAllDevices();
  ASSERT_EQ(int(std::size(cases)), GetDeviceCount());
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::string name;
    GetDeviceName(int(i), name);
    EXPECT_EQ(cases[i].spec.name, name);
    EXPECT_EQ(cases[i].names, Names(int(i)));
  }
  EXPECT_TRUE(IsDeviceAnyRateAtIndex(0));
  EXPECT_FALSE(IsDeviceAnyRateAtIndex(1));
  AudioStreamBasicDescription f{};
  // Entry 2 is the third name of the first device, 16 bits at 96000 Hz, although the stream's own
  // format has a rate of 0.
  GetDeviceFormat(0, 2, f);
  EXPECT_EQ(96000, f.sampleRate) << "an any-rate entry carries its offered rate";
  EXPECT_EQ(4u, getChannelsByAudioAudioDeviceID(getAudioDeviceIDbyIndex(3), 0));
  EXPECT_TRUE(TasksRun().empty());
}

TEST_F(DeviceList, LeavesOutWhatCannotBeDescribedAndAlertsOnlyForTheListItself) {
  AddFakeDevice({.name = "Input only", .inputs = {Out({PCMFormat(44100, 24, 2)})}});
  AddFakeDevice({.name = "Nameless", .nameReadable = false, .outputs = {Out({PCMFormat(44100, 24, 2)})}});
  const AudioDeviceID good = AddFakeDevice({.name = "Good", .outputs = {Out({PCMFormat(48000, 24, 2)})}});
  // Runs off anything that adding the devices raised, so the check below sees what the listing
  // itself raises.
  TasksRun();
  getAllDevices();
  ASSERT_EQ(1, GetDeviceCount());
  // The device added third is found at index 0: skipped devices leave no gaps.
  EXPECT_EQ(good, getAudioDeviceIDbyIndex(0));
  EXPECT_TRUE(TasksRun().empty()) << "skipped devices raise no alert";

  SetDeviceListReadable(false);
  getAllDevices();
  SetDeviceListReadable(true);
  // A failed listing leaves the list empty instead of keeping the one device found before.
  EXPECT_EQ(0, GetDeviceCount());
  EXPECT_EQ(std::set<int>{4}, TasksRun()) << "\"Device info error\"";
}

TEST_F(DeviceList, LooksUpDevicesAndFormats) {
  const AudioDeviceID a =
      AddFakeDevice({.name = "A", .outputs = {Out({PCMFormat(44100, 16, 2), PCMFormat(48000, 24, 2)})}});
  const AudioDeviceID b =
      AddFakeDevice({.name = "B", .outputs = {Out({PCMFormat(44100, 16, 2)})}, .frameRange = {16, 16384}});
  getAllDevices();
  AudioDeviceID found = 0;
  // These positions start at 1 and run over the formats of all devices: A's two formats take 1 and
  // 2, so B begins at 3. A result of 0 means not found, and names are compared with case.
  EXPECT_EQ(3, getAudioDeviceIndexByName("B", found));
  EXPECT_EQ(b, found);
  EXPECT_EQ(0, getAudioDeviceIndexByName("b", found));
  EXPECT_EQ(1, getAudioIndexByAudioDeviceID(a));
  EXPECT_EQ(0, getAudioIndexByAudioDeviceID(0x7777));
  // Past the end the ID lookup answers 0 while the format count throws. In the same way, a format
  // index past the end throws for a known device, but an unknown device simply has 0 channels.
  EXPECT_EQ(0u, getAudioDeviceIDbyIndex(2));
  EXPECT_THROW(GetDeviceFormatCount(2), TMWIfNotException);
  EXPECT_THROW(getChannelsByAudioAudioDeviceID(a, 2), TMWIfNotException);
  EXPECT_EQ(0u, getChannelsByAudioAudioDeviceID(0x7777, 0));

  AudioStreamBasicDescription f{};
  ASSERT_TRUE(getStreamDescriptionByAudioDeviceIDAndIndex(a, 1, f));
  EXPECT_FALSE(getStreamDescriptionByAudioDeviceIDAndIndex(a, 2, f));
  EXPECT_EQ(2, getAudioStreamIndexByAudioStreamBasicDescription(a, f));
  AudioValueRangeAndLatency range{};
  EXPECT_EQ(0, getAudioValueAndLatency(a, f, range));
  EXPECT_EQ(8192.0, range.maximumFrames);
  EXPECT_EQ(256u, range.latency);
  // No format of the device has 20 bits, so the lookup fails, and the range filled in by the
  // earlier success is reset to zero.
  f.bitsPerChannel = 20;
  EXPECT_EQ(0, getAudioStreamIndexByAudioStreamBasicDescription(a, f));
  EXPECT_EQ(-1, getAudioValueAndLatency(a, f, range));
  EXPECT_EQ(0.0, range.maximumFrames);

  AudioValueRange frames{};
  UInt32 current = 0;
  Device_GetBufferFrameSizeRangeInCurrentFormat(b, frames, current);
  EXPECT_EQ(16.0, frames.minimum);
  EXPECT_EQ(8192.0, frames.maximum) << "a device's larger maximum is cut";
  EXPECT_EQ(512u, current);
}

TEST_F(DeviceList, ClockSourcesAndFormatsAreSetOnTheDevice) {
  const AudioDeviceID clocked =
      AddFakeDevice({.name = "Clocked",
                     .outputs = {Out({PCMFormat(44100, 24, 2), PCMFormat(48000, 24, 2)}),
                                 Out({PCMFormat(44100, 16, 2), PCMFormat(48000, 16, 2), PCMFormat(48000, 24, 2)})},
                     .clockSources = {{1, "Internal"}, {5, "S/PDIF"}},
                     .clockSource = 1});
  const AudioDeviceID anyRate = AddFakeDevice(
      {.name = "Any", .outputs = {Out({PCMFormat(0, 24, 2)})}, .rates = {{8000, 192000}}, .notifiesFormat = false});
  getAllDevices();
  bool has = false, settable = false;
  Device_IsSupportClockSource(clocked, has, settable);
  EXPECT_TRUE(has);
  EXPECT_TRUE(settable);
  Device_IsSupportClockSource(anyRate, has, settable);
  EXPECT_FALSE(has);
  EXPECT_THROW(Device_IsSupportClockSource(0x7777, has, settable), TMWIfNotException);
  std::vector<UInt32> ids;
  Device_GetClockSourceIDList(clocked, ids);
  EXPECT_EQ((std::vector<UInt32>{1, 5}), ids);
  Device_SetClockSourceID(clocked, 5);
  EXPECT_EQ(5u, Device_GetCurrentClockSourceID(clocked));
  CFStringRef name = Device_CopyClockSourceName(clocked, 5);
  char text[32] = {};
  CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
  CFRelease(name);
  EXPECT_STREQ("S/PDIF", text);
  EXPECT_THROW(Device_SetClockSourceID(clocked, 9), TMWMacOSException);

  // Every stream follows the first in format, rate and depth, each taking the last matching format it has.
  SetDevicePhysicalFormat(clocked, false, PCMFormat(48000, 24, 2));
  // The second stream has a 16-bit and then a 24-bit format at 48000 Hz and must end on the 24-bit
  // one, so a match by rate alone would not be enough.
  std::vector<AudioStreamID> streams;
  AudioDeviceGetStreams(clocked, false, &streams);
  AudioStreamBasicDescription now{};
  GetStreamPhysicalFormat(streams[0], now);
  EXPECT_TRUE(AudioStreamEquals(PCMFormat(48000, 24, 2), now));
  GetStreamPhysicalFormat(streams[1], now);
  EXPECT_TRUE(AudioStreamEquals(PCMFormat(48000, 24, 2), now));
  EXPECT_THROW(SetDevicePhysicalFormat(clocked, false, PCMFormat(96000, 24, 2)), TMWMacOSException);

  // An any-rate device takes the rate as its nominal rate; one that never tells ends the wait at a second.
  const uint64_t start = compat::NowMicros();
  SetDevicePhysicalFormat(anyRate, true, PCMFormat(96000, 24, 2));
  EXPECT_GE(compat::NowMicros() - start, 1000000u);
  EXPECT_EQ(96000, GetDeviceCurrentNominalSampleRate(anyRate));
}

TEST_F(DeviceList, AChangeOfTheSystemsDevicesRaisesItsTask) {
  // The listener must be in place before the first device is added, or that change would raise
  // nothing.
  SetupHardwareNotificationListener();
  const AudioDeviceID d = AddFakeDevice({.name = "Plugged", .outputs = {Out({PCMFormat(44100, 24, 2)})}});
  EXPECT_EQ(std::set<int>{6}, TasksRun());
  RemoveFakeDevice(d);
  EXPECT_EQ(std::set<int>{6}, TasksRun());
  EXPECT_TRUE(TasksRun().empty());
}

}  // namespace
