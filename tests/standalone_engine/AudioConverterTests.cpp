// Converters from the unit's two float channels into device formats, through a channel map.
#include <gtest/gtest.h>

#include <cstring>

#include "compat/audio/AudioConverter.h"
#include "compat/audio/FakeAudio.h"

namespace {

// Non-interleaved, so the 4 bytes per frame and per packet cover one channel's float, not both;
// each of the two channels comes in a buffer of its own.
const AudioStreamBasicDescription kSource{
    48000, kAudioFormatLinearPCM, kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved,
    4, 1, 4, 2, 32, 0};

float g_left[3] = {0.5f, -1.0f, 2.0f};  // the last one beyond full scale
float g_right[3] = {-0.25f, 1.0f, 0.0f};

// Lends the static arrays themselves, without a copy, and gives three frames whatever number was
// asked for, so the callers ask for three.
OSStatus Input(AudioConverterRef, UInt32* frames, AudioBufferList* io, void*) {
  io->buffers[0] = {1, sizeof g_left, g_left};
  io->buffers[1] = {1, sizeof g_right, g_right};
  *frames = 3;
  return noErr;
}

}  // namespace

TEST(AudioConverter, WritesEachDestinationChannelFromItsMappedSource) {
  struct Case {
    const char* name;
    UInt32 bits, channels;
    bool isFloat;
    std::vector<SInt32> map;
    std::vector<uint8_t> expected;  // the interleaved destination bytes
  };
  // Each byte list can be worked out by hand. In the swapped case the first output sample is
  // right's -0.25: -0.25 * 32768 = -8192 = 0xE000, stored low byte first as 00 E0. Left's 2.0 is
  // clipped to 0x7FFF instead of wrapping round.
  const Case cases[] = {
      {"16 bits, swapped", 16, 2, false, {1, 0},
       {0x00, 0xE0, 0x00, 0x40, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x7F}},
      {"24 bits, right on the third of three", 24, 3, false, {-1, -1, 1},
       {0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xE0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioStreamBasicDescription to = compat::audio::PCMFormat(48000, c.bits, c.channels, c.isFloat);
    AudioConverterRef conv = nullptr;
    ASSERT_EQ(AudioConverterNew(&kSource, &to, &conv), noErr);
    ASSERT_EQ(AudioConverterSetChannelMap(conv, c.map), noErr);
    // Filled with a value absent from the expected bytes, so a channel mapped to -1 must really be
    // written as silence and not just left alone.
    std::vector<uint8_t> out(c.expected.size(), 0xAA);
    AudioBufferList list{1, {{c.channels, UInt32(out.size()), out.data()}}};
    UInt32 frames = 3;
    ASSERT_EQ(AudioConverterFillComplexBuffer(conv, Input, nullptr, &frames, &list), noErr);
    EXPECT_EQ(frames, 3u);
    EXPECT_EQ(out, c.expected);
    AudioConverterDispose(conv);
  }
}

TEST(AudioConverter, RefusesMapsAndBuffersThatDoNotFit) {
  const AudioStreamBasicDescription to = compat::audio::PCMFormat(48000, 32, 2, true);
  AudioConverterRef conv = nullptr;
  ASSERT_EQ(AudioConverterNew(&kSource, &to, &conv), noErr);
  EXPECT_NE(AudioConverterSetChannelMap(conv, {0}), noErr) << "one entry per destination channel";
  EXPECT_NE(AudioConverterSetChannelMap(conv, {0, 2}), noErr) << "the source has two channels";
  // Two floats are 8 bytes, one stereo frame, where three frames need 24.
  float small[2];
  AudioBufferList list{1, {{2, sizeof small, small}}};
  UInt32 frames = 3;
  EXPECT_NE(AudioConverterFillComplexBuffer(conv, Input, nullptr, &frames, &list), noErr) << "room for one frame only";
  AudioConverterDispose(conv);
  // The former converter is already disposed of, and this creation has to fail, so there is
  // nothing to release afterwards.
  const AudioStreamBasicDescription eightBits = compat::audio::PCMFormat(48000, 8, 2, false);
  EXPECT_EQ(AudioConverterNew(&kSource, &eightBits, &conv), kAudioConverterErr_FormatNotSupported);
}
