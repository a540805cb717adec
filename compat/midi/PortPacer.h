#pragma once
// Writing to a hardware MIDI port without loss. A port's output buffer (4,096 bytes in the kernel's
// sequencer-to-MIDI client) drops whatever does not fit, and it drains only at the port's own rate
// (3,125 bytes/s on a DIN cable), so the writer hands over no more than the room the port has and waits
// for more. Internal to the MIDI system; the ALSA backend's ports implement PacedPort.
#include <cstddef>
#include <cstdint>

#include "compat/midi/CoreMIDI.h"

namespace compat::midi {

class PacedPort {
 public:
  virtual ~PacedPort() = default;
  // Bytes the port takes now without losing any.
  virtual size_t Room() = 0;
  // Hands over bytes; how many the port took, or a negative number when it failed.
  virtual long Write(const Byte* data, size_t size) = 0;
  // Waits (at most `micros` of scaled time) until the port may have more room.
  virtual void WaitRoom(uint64_t micros) = 0;
};

// Writes all of `data` in pieces of at most the port's room; false on a port error, or when the port has
// made no room for `stallMicros` (scaled). Returns once the last byte has been handed to the port.
bool PacedWrite(PacedPort& port, const Byte* data, size_t size, uint64_t stallMicros);

// The kernel's output buffer of a hardware port, less room left unused for the moments our clock and the
// port's differ; for ports whose room is modelled.
constexpr size_t kModelledPortBuffer = 4096 - 256;

// The buffer of a port that reports no room of its own, modelled as `capacity` bytes that drain at
// `bytesPerSecond` of scaled time from the moment they were handed over.
class DrainModel {
 public:
  DrainModel(size_t capacity, uint32_t bytesPerSecond) : capacity(capacity), rate(bytesPerSecond) {}
  size_t Room();
  void Took(size_t bytes);
  // Scaled time until `bytes` fit (0 when they fit now, or are more than the whole buffer and it is empty).
  uint64_t MicrosUntilRoom(size_t bytes);
  // Waits until `bytes` fit, then counts them as handed over.
  void Take(size_t bytes);

 private:
  void Drain();

  size_t capacity;
  uint32_t rate;
  double fill = 0;
  uint64_t at = 0;
};

}  // namespace compat::midi
