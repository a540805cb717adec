/*
 * Turns separate float channels, pulled from a caller's procedure, into the sample format and
 * buffer layout of a destination. AudioConverterNew checks both formats and sets up a channel map;
 * each fill asks the procedure for frames, checks the buffers on both sides, then writes one
 * destination channel after another through Store. A converter keeps no samples of its own between
 * calls, and no lock guards its map and input list.
 */
#include "compat/audio/AudioConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

struct OpaqueAudioConverter {
  AudioStreamBasicDescription source;
  AudioStreamBasicDescription destination;
  std::vector<SInt32> map;
  std::vector<uint8_t> inputList;  // room for the source's buffer list
};

namespace {

bool SourceOk(const AudioStreamBasicDescription& f) {
  return f.formatID == kAudioFormatLinearPCM && (f.formatFlags & kAudioFormatFlagIsFloat) &&
         (f.formatFlags & kAudioFormatFlagIsNonInterleaved) && f.bitsPerChannel == 32 && f.channelsPerFrame >= 1;
}

bool DestinationOk(const AudioStreamBasicDescription& f) {
  if (f.formatID != kAudioFormatLinearPCM || f.channelsPerFrame < 1 || f.framesPerPacket != 1) return false;
  if (f.formatFlags & kAudioFormatFlagIsFloat) return f.bitsPerChannel == 32;
  return (f.formatFlags & kAudioFormatFlagIsSignedInteger) &&
         (f.bitsPerChannel == 16 || f.bitsPerChannel == 24 || f.bitsPerChannel == 32);
}

void Store(const AudioStreamBasicDescription& f, float v, uint8_t* at) {
  if (f.formatFlags & kAudioFormatFlagIsFloat) {
    std::memcpy(at, &v, 4);
    return;
  }
  const double c = std::clamp(double(v), -1.0, 1.0);
  const int bytes = int(f.bitsPerChannel / 8);
  const double full = std::ldexp(1.0, int(f.bitsPerChannel) - 1);
  const int64_t s = std::clamp<int64_t>(std::llround(c * full), -int64_t(full), int64_t(full) - 1);
  for (int i = 0; i < bytes; ++i) at[i] = uint8_t(uint64_t(s) >> (8 * i));  // little-endian
}

}  // namespace

OSStatus AudioConverterNew(const AudioStreamBasicDescription* source, const AudioStreamBasicDescription* destination,
                           AudioConverterRef* out) {
  if (!source || !destination || !out) return kAudioConverterErr_BadBuffers;
  if (!SourceOk(*source) || !DestinationOk(*destination)) return kAudioConverterErr_FormatNotSupported;
  auto* c = new OpaqueAudioConverter{*source, *destination, {}, {}};
  // Two source channels into four destination channels give the map 0, 1, -1, -1.
  for (UInt32 ch = 0; ch < destination->channelsPerFrame; ++ch)
    c->map.push_back(ch < source->channelsPerFrame ? SInt32(ch) : -1);
  c->inputList.resize(AudioBufferListSize(source->channelsPerFrame));
  *out = c;
  return noErr;
}

OSStatus AudioConverterDispose(AudioConverterRef c) {
  delete c;
  return noErr;
}

OSStatus AudioConverterSetChannelMap(AudioConverterRef c, const std::vector<SInt32>& map) {
  if (!c || map.size() != c->destination.channelsPerFrame) return kAudioConverterErr_InvalidChannelMap;
  // The whole map is checked before it is stored, so a refused one leaves the old map in force.
  // One source channel may feed several destination channels.
  for (SInt32 m : map)
    if (m < -1 || m >= SInt32(c->source.channelsPerFrame)) return kAudioConverterErr_InvalidChannelMap;
  c->map = map;
  return noErr;
}

OSStatus AudioConverterFillComplexBuffer(AudioConverterRef c, AudioConverterComplexInputDataProc inputProc,
                                         void* userData, UInt32* ioFrames, AudioBufferList* out) {
  if (!c || !inputProc || !ioFrames || !out) return kAudioConverterErr_BadBuffers;
  const AudioStreamBasicDescription& d = c->destination;
  const bool split = d.formatFlags & kAudioFormatFlagIsNonInterleaved;
  const UInt32 channels = d.channelsPerFrame;
  const UInt32 sampleBytes = d.bitsPerChannel / 8;
  if (out->numberBuffers != (split ? channels : 1)) return kAudioConverterErr_BadBuffers;
  UInt32 frames = *ioFrames;
  auto* in = reinterpret_cast<AudioBufferList*>(c->inputList.data());
  in->numberBuffers = c->source.channelsPerFrame;
  // The procedure has to set the data pointer and byte size of each buffer, as the converter
  // supplies only the list. It may lower `frames` when it has less to give.
  OSStatus status = inputProc(c, &frames, in, userData);
  if (status != noErr) return status;
  frames = std::min(frames, *ioFrames);
  // Bytes from one sample of a channel to its next: 4 for interleaved 16-bit stereo, where channel
  // 1 starts at byte 2, and 2 with a buffer per channel.
  const UInt32 stride = split ? sampleBytes : sampleBytes * channels;
  for (UInt32 b = 0; b < out->numberBuffers; ++b)
    if (!out->buffers[b].data || out->buffers[b].dataByteSize < frames * stride) return kAudioConverterErr_BadBuffers;
  for (UInt32 b = 0; b < in->numberBuffers; ++b)
    if (!in->buffers[b].data || in->buffers[b].dataByteSize < frames * 4) return kAudioConverterErr_BadBuffers;
  for (UInt32 ch = 0; ch < channels; ++ch) {
    const SInt32 from = c->map[ch];
    const float* src = from >= 0 ? static_cast<const float*>(in->buffers[from].data) : nullptr;
    uint8_t* dst = static_cast<uint8_t*>(out->buffers[split ? ch : 0].data) + (split ? 0 : ch * sampleBytes);
    for (UInt32 f = 0; f < frames; ++f) Store(d, src ? src[f] : 0.0f, dst + f * stride);
  }
  *ioFrames = frames;
  return noErr;
}
