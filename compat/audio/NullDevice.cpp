#include "compat/audio/FakeAudio.h"

namespace compat::audio {

// The device where no sound server runs: it takes any common rate and buffer size, renders on its own
// clock at the nominal rate and discards the sound. Nobody hears it, so its clock runs the cycles in
// batches a quarter second apart, or at once when MIDI is given to its unit (AudioDeviceWake).
DeviceSpec NullDeviceSpec() {
  DeviceSpec spec;
  spec.name = "Null Audio Device";
  StreamSpec stereo;
  for (Float64 rate : {44100.0, 48000.0, 88200.0, 96000.0}) stereo.formats.push_back(PCMFormat(rate, 32, 2, true));
  spec.outputs = {stereo};
  spec.rates = {{44100, 44100}, {48000, 48000}, {88200, 88200}, {96000, 96000}};
  spec.rate = 44100;
  spec.frameRange = {32, 8192};
  spec.frames = 512;
  spec.batchMicros = 250000;
  return spec;
}

AudioStreamBasicDescription PCMFormat(Float64 rate, UInt32 bits, UInt32 channels, bool isFloat, bool nonInterleaved) {
  AudioStreamBasicDescription f{};
  f.sampleRate = rate;
  f.formatID = kAudioFormatLinearPCM;
  f.formatFlags = UInt32(isFloat ? kAudioFormatFlagIsFloat : kAudioFormatFlagIsSignedInteger) |
                  kAudioFormatFlagIsPacked | (nonInterleaved ? UInt32(kAudioFormatFlagIsNonInterleaved) : 0u);
  const UInt32 bytes = (bits + 7) / 8;
  f.bytesPerFrame = nonInterleaved ? bytes : bytes * channels;
  f.bytesPerPacket = f.bytesPerFrame;
  f.framesPerPacket = 1;
  f.channelsPerFrame = channels;
  f.bitsPerChannel = bits;
  return f;
}

}  // namespace compat::audio
