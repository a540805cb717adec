#pragma once
// Streaming 7-bit packing of dump bodies: the sender packs a body block by block into its send buffer,
// the receiver unpacks a dump body piece by piece as the MIDI input delivers it.
#include <cstdint>
#include <vector>

namespace Q52230 {

class ChunkEncode {
 public:
  ChunkEncode(const void* body, unsigned int bodySize)
      : data(static_cast<const uint8_t*>(body)), size(body ? bodySize : 0) {}

  // Hands out up to `max` packed bytes; 0 once the body is used up.
  unsigned int Read(void* dst, unsigned int max);

 private:
  void fillblock();

  const uint8_t* data;
  unsigned int size;
  unsigned int offset = 0;
  uint8_t block[8] = {};
  unsigned int blockPos = 0;
  unsigned int blockLen = 0;
};

class ChunkDecode {
 public:
  void reserve(unsigned int capacity);
  // `expected`: the body's size as far as known (0: not known), reserved so the body grows without copies.
  void Begin(unsigned int expected = 0);
  // Unpacks `size` wire bytes; `last` completes a short final group.
  void Write(const void* data, unsigned int size, bool last);
  // A large body's memory goes back: a whole memory's dump would otherwise keep megabytes until the next.
  void End();

  bool IsActive() const { return active; }
  const std::vector<uint8_t>& Body() const { return body; }

 private:
  void flushblock();

  std::vector<uint8_t> body;
  uint8_t block[8] = {};
  unsigned int blockFill = 0;
  bool active = false;
};

}  // namespace Q52230
