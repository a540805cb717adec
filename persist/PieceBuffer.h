#pragma once
// The buffer through which a load reads a file a piece at a time and compares each piece with the image
// while it is still in the core's cache. Pieces are large because each read is a system call, and small
// enough that a piece and its share of the image stay in the second-level cache. A thread keeps its
// buffer from load to load: it is allocated once and never cleared, as each piece is read over it
// before it is looked at.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Q52230 {

class CPieceBuffer {
 public:
  static constexpr size_t kPieceBytes = 512 << 10;
  // The kernel copies a file into memory about a tenth faster when each byte lands at the offset within a
  // cache line it has in the file; the buffer holds one line more than it says for room to shift.
  static constexpr size_t kLineBytes = 64;

  CPieceBuffer();
  ~CPieceBuffer();
  CPieceBuffer(const CPieceBuffer&) = delete;
  CPieceBuffer& operator=(const CPieceBuffer&) = delete;

  uint8_t* data() { return bytes.get(); }
  // Bytes that fit from any place `at` gives.
  size_t size() const { return capacity; }
  // Where the file's byte at `fileOffset` goes: within the buffer's first line, at that byte's offset in a line.
  uint8_t* at(uint64_t fileOffset) {
    return data() + ((fileOffset - reinterpret_cast<uintptr_t>(data())) & (kLineBytes - 1));
  }
  // At least n bytes, the first `keep` of them as they were.
  void grow(size_t n, size_t keep);

 private:
  std::unique_ptr<uint8_t[]> bytes;
  size_t capacity = 0;
};

}  // namespace Q52230
