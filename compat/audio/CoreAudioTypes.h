#pragma once
// The records the audio calls pass around: stream formats, value ranges, time stamps and buffer lists.
#include <cstddef>

#include "compat/toolbox/MacTypes.h"

using Float32 = float;
using Float64 = double;

// One stream format: a sample rate of 0 stands for "any rate" in a device's list of formats.
struct AudioStreamBasicDescription {
  Float64 sampleRate;
  UInt32 formatID;
  UInt32 formatFlags;
  UInt32 bytesPerPacket;
  UInt32 framesPerPacket;
  UInt32 bytesPerFrame;
  UInt32 channelsPerFrame;
  UInt32 bitsPerChannel;
  UInt32 reserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40, "the settings file stores the record as it is");

constexpr UInt32 kAudioFormatLinearPCM = MakeOSType("lpcm");
enum : UInt32 {
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsSignedInteger = 1u << 2,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
};

struct AudioValueRange {
  Float64 minimum;
  Float64 maximum;
};

struct AudioValueRangeAndLatency {
  Float64 minimumFrames;
  Float64 maximumFrames;
  UInt32 latency;
  UInt32 reserved;
};

enum : UInt32 {
  kAudioTimeStampSampleTimeValid = 1u << 0,
  kAudioTimeStampHostTimeValid = 1u << 1,
};
struct AudioTimeStamp {
  Float64 sampleTime;
  UInt64 hostTime;
  Float64 rateScalar;
  UInt32 flags;
};

struct AudioBuffer {
  UInt32 numberChannels;
  UInt32 dataByteSize;
  void* data;
};
// Buffers follow each other in `buffers`; a list of n buffers takes AudioBufferListSize(n) bytes.
struct AudioBufferList {
  UInt32 numberBuffers;
  AudioBuffer buffers[1];
};
constexpr size_t AudioBufferListSize(size_t buffers) {
  return sizeof(AudioBufferList) + (buffers ? buffers - 1 : 0) * sizeof(AudioBuffer);
}
