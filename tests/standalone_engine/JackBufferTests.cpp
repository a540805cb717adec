// The buffer setting over a JACK server (`jackd -d dummy`): the slider offers the powers of two the
// server takes; the server's size is followed and shown unless the user asks for a size; a size another
// program sets on the server comes back to the slider.

#include "tests/standalone_engine/SettingWindowFixture.h"
#include "tests/support/JackServer.h"

using namespace setting_window_test;

TEST(BufferSlider, PositionsOfADeviceTakingPowersOfTwoAreThePowersOfTwoInTheRange) {
  EXPECT_EQ(BufferFrameSize_GetSliderMaxValue(32, 8192, true), 8);
  EXPECT_EQ(BufferFrameSize_GetSliderMaxValue(16, 8192, true), 9);
  struct Case {
    int min, max, position, frames;
  };
  const Case cases[] = {{32, 8192, 0, 32},   {32, 8192, 1, 64},  {32, 8192, 3, 256}, {32, 8192, 7, 4096},
                        {32, 8192, 8, 8192}, {48, 3000, 0, 48},  {48, 3000, 1, 64},  {48, 3000, 6, 2048},
                        {48, 3000, 7, 3000}};
  for (const Case& c : cases) {
    EXPECT_EQ(BufferFrameSize_SliderValueToBufferSize(c.min, c.max, c.position, true), c.frames) << c.min << " " << c.position;
    EXPECT_EQ(BufferFrameSize_BufferSizeToSliderValue(c.min, c.max, c.frames, true), c.position) << c.min << " " << c.frames;
  }
  EXPECT_EQ(BufferFrameSize_BufferSizeToSliderValue(32, 8192, 2112, true), 7) << "a size between positions goes up";
}

TEST_F(SettingWindowTest, AJackServersBufferIsFollowedUnlessTheUserAsksForASize) {
  testsupport::DummyJackServer server(256);
  const AudioDeviceID jack = server.Device();
  if (!jack && server.Unavailable()) GTEST_SKIP() << "no JACK server here: " << server.Log();
  ASSERT_NE(jack, 0u) << "jackd did not start";
  UInt32 serverFrames = 0;
  const auto serverAt = [&](UInt32 frames) {
    return testsupport::WaitFor([&] { return AudioDeviceGetBufferFrameSize(jack, &serverFrames) == noErr && serverFrames == frames; });
  };
  SetIdleTaskHandler(patina::kIdleTaskFormatChanged, RefreshFormatAndBufferControls);
  StartWindow();
  SettingWindowModel& w = SettingWindowControls();
  int item = 0;
  for (int i = 0; i < GetDeviceCount(); ++i)
    if (getAudioDeviceIDbyIndex(i) == jack) item = i + 2;
  ASSERT_NE(item, 0);
  w.output.value = item;
  outChanged(item - 1, 0);
  EXPECT_EQ(w.buffer.maximum, 8) << "32, 64, ... 8192";
  EXPECT_EQ(w.text[0], "(256)") << "the server's size is shown";

  // A size from the settings file, on a slider the user did not move: the server keeps its own.
  AudioStreamBasicDescription format{};
  ASSERT_TRUE(getStreamDescriptionByAudioDeviceIDAndIndex(jack, w.stream.value - 1, format));
  SetFrameSizeControlByFrameSizeValue(jack, format, 2048);
  EXPECT_EQ(w.text[0], "(2048)");
  ASSERT_TRUE(setupPressed(false));
  EXPECT_TRUE(serverAt(256)) << serverFrames;
  EXPECT_EQ(getCurrentBufferFrameSize(), 256u);
  EXPECT_EQ(w.text[0], "(256)") << "the slider shows the server's size";

  // The user asks for 1024: the server takes it.
  w.buffer.value = 5;
  bufferSliderReleased();
  EXPECT_EQ(w.text[0], "(1024)");
  ASSERT_TRUE(setupPressed(false));
  EXPECT_TRUE(serverAt(1024)) << serverFrames;
  EXPECT_EQ(getCurrentBufferFrameSize(), 1024u);

  // Another program sets 512 on the server: engine and slider follow.
  ASSERT_TRUE(server.SetBufferSizeFromOutside(512));
  ASSERT_TRUE(serverAt(512)) << serverFrames;
  EXPECT_TRUE(testsupport::WaitFor([&] {
    compat::audio::FlushAudioNotices();
    RunIdleTasks();
    return getCurrentBufferFrameSize() == 512u;
  }));
  EXPECT_EQ(w.buffer.value, 4);
  EXPECT_EQ(w.text[0], "(512)");

  stopGraph();
  graphSetOutputDeviceToNone();
  SetIdleTaskHandler(patina::kIdleTaskFormatChanged, nullptr);
}
