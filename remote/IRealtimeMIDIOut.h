#pragma once
// The two halves of IRemoteSynth::RTMIDIOut, for a caller that must not wait for the image lock (the host's
// audio thread): the message goes out at once, and another thread has the model follow it (a controller
// moves the knobs and timbres it drives). The synth model offers it beside IRemoteSynth.
#include "remote/RemoteTypes.h"

namespace Q52230 {

class IRealtimeMIDIOut {
 public:
  virtual ~IRealtimeMIDIOut() = default;
  // Takes none of the model's locks; false when nothing was sent.
  virtual bool SendRTMIDI(long long time, const void* data, unsigned int length) = 0;
  virtual void FollowRTMIDI(const void* data, unsigned int length, eChgSource source) = 0;
};

}  // namespace Q52230
