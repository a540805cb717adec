#pragma once
// Seven-bit packing of dump bodies. Each group of up to 7 body bytes travels as a leading byte that
// holds their bit 7s (bit i for the group's byte i) followed by the bytes with bit 7 cleared.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Q52230::SysEx {

// Returned by the packers when the destination is too small; nothing was written then.
constexpr size_t kNoRoom = static_cast<size_t>(-1);

// A body of n bytes takes n + ceil(n / 7) bytes on the wire.
constexpr size_t PackedSize(size_t n) {
  return n + (n + 6) / 7;
}

// What `packed` wire bytes give back: 7 per full group, (length - 1) for a final shorter group;
// a final group of a lone leading byte gives nothing.
constexpr size_t UnpackedSize(size_t packed) {
  const size_t rest = packed % 8;
  return packed / 8 * 7 + (rest ? rest - 1 : 0);
}

// Packs n bytes of src into dst; returns PackedSize(n), or kNoRoom when dstSize is smaller.
size_t Pack7(const uint8_t* src, size_t n, uint8_t* dst, size_t dstSize);
std::vector<uint8_t> Pack7(const uint8_t* src, size_t n);

// Unpacks n wire bytes of src into dst; returns UnpackedSize(n), or kNoRoom when dstSize is smaller.
// Bit 7 of every data byte comes from its leading byte, whatever the wire byte held.
size_t Unpack7(const uint8_t* src, size_t n, uint8_t* dst, size_t dstSize);
std::vector<uint8_t> Unpack7(const uint8_t* src, size_t n);

// One group, for streaming packers: k (1..7) bytes of src become k + 1 bytes at dst.
void PackGroup(const uint8_t* src, size_t k, uint8_t* dst);
// One group, for streaming unpackers: len (2..8) wire bytes become len - 1 bytes at dst.
void UnpackGroup(const uint8_t* src, size_t len, uint8_t* dst);

}  // namespace Q52230::SysEx
