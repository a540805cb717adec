#pragma once
// Format converters: from non-interleaved 32-bit float channels into a device stream's linear PCM format
// (32-bit float or 16, 24 and 32-bit signed integers, interleaved or one buffer per channel), with a
// channel map that names, for each channel of the destination, the source channel it takes (-1: silence).
#include <vector>

#include "compat/audio/CoreAudioTypes.h"

using AudioConverterRef = struct OpaqueAudioConverter*;

enum : OSStatus {
  kAudioConverterErr_FormatNotSupported = 0x666d743f,     // 'fmt?'
  kAudioConverterErr_InvalidChannelMap = -50,              // a map entry outside the source's channels
  kAudioConverterErr_BadBuffers = kAudioConverterErr_InvalidChannelMap - 1,
};

OSStatus AudioConverterNew(const AudioStreamBasicDescription* source, const AudioStreamBasicDescription* destination,
                           AudioConverterRef* outConverter);
OSStatus AudioConverterDispose(AudioConverterRef converter);
// One entry per destination channel; until set, destination channel n takes source channel n (or silence).
OSStatus AudioConverterSetChannelMap(AudioConverterRef converter, const std::vector<SInt32>& map);

// Supplies the source: `ioFrames` frames asked for, the source buffers in `ioData` (one per channel).
using AudioConverterComplexInputDataProc = OSStatus (*)(AudioConverterRef converter, UInt32* ioFrames,
                                                         AudioBufferList* ioData, void* userData);
// Fills `outData` (buffers as the destination format lays them out) with `*ioFrames` frames.
OSStatus AudioConverterFillComplexBuffer(AudioConverterRef converter, AudioConverterComplexInputDataProc inputProc,
                                         void* userData, UInt32* ioFrames, AudioBufferList* outData);
