#include "remote/SysExPack.h"

#include <bit>
#include <cstring>

namespace Q52230::SysEx {
namespace {

// Eight bytes as one little-endian word, so that byte i sits in bits 8i..8i+7.
inline uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

inline void Store8(uint8_t* p, uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kHigh = 0x8080808080808080ull;
// Moves bit 8i (i = 0..6) to bit 56 + i; the products never overlap, so nothing carries.
constexpr uint64_t kGather = 0x0102040810204000ull;
// Seven copies of a 7-bit leading byte, 7 bits apart from bit 7: bit i lands in bit 8i + 7.
constexpr uint64_t kSpread = 0x0002040810204080ull;

inline uint8_t LeadOf(uint64_t group) {
  return static_cast<uint8_t>(((group >> 7 & 0x0001010101010101ull) * kGather) >> 56);
}

// A whole group on the wire as one word: the leading byte, then the seven bytes with bit 7 cleared.
inline uint64_t PackedWord(uint64_t group) {
  return LeadOf(group) | (group & kLow7) << 8;
}

}  // namespace

void PackGroup(const uint8_t* src, size_t k, uint8_t* dst) {
  uint8_t lead = 0;
  for (size_t i = 0; i < k; ++i) {
    lead |= static_cast<uint8_t>((src[i] >> 7) << i);
    dst[i + 1] = src[i] & 0x7F;
  }
  dst[0] = lead;
}

void UnpackGroup(const uint8_t* src, size_t len, uint8_t* dst) {
  const uint8_t lead = src[0];
  for (size_t i = 1; i < len; ++i) dst[i - 1] = static_cast<uint8_t>((src[i] & 0x7F) | ((lead >> (i - 1) & 1) << 7));
}

size_t Pack7(const uint8_t* __restrict src, size_t n, uint8_t* __restrict dst, size_t dstSize) {
  const size_t total = PackedSize(n);
  if (dstSize < total) return kNoRoom;
  size_t si = 0, di = 0;
  // Whole groups as 8-byte words while the 8-byte load stays inside src (it reads one byte beyond
  // the group); four at a time, so that the loads and multiplies overlap.
  for (; si + 29 <= n; si += 28, di += 32) {
    const uint64_t a = Load8(src + si), b = Load8(src + si + 7), c = Load8(src + si + 14), d = Load8(src + si + 21);
    Store8(dst + di, PackedWord(a));
    Store8(dst + di + 8, PackedWord(b));
    Store8(dst + di + 16, PackedWord(c));
    Store8(dst + di + 24, PackedWord(d));
  }
  for (; si + 8 <= n; si += 7, di += 8) Store8(dst + di, PackedWord(Load8(src + si)));
  while (si < n) {
    const size_t k = n - si < 7 ? n - si : 7;
    PackGroup(src + si, k, dst + di);
    si += k;
    di += k + 1;
  }
  return total;
}

size_t Unpack7(const uint8_t* __restrict src, size_t n, uint8_t* __restrict dst, size_t dstSize) {
  const size_t total = UnpackedSize(n);
  if (dstSize < total) return kNoRoom;
  size_t si = 0, di = 0;
  // Whole-word groups while the load (up to src[si + 8]) and the 8-byte store stay inside.
  while (si + 9 <= n && di + 8 <= total) {
    const uint64_t lead = src[si] & 0x7F;
    Store8(dst + di, (Load8(src + si + 1) & kLow7) | ((lead * kSpread) & kHigh));
    si += 8;
    di += 7;
  }
  while (si + 1 < n) {
    const size_t len = n - si < 8 ? n - si : 8;
    UnpackGroup(src + si, len, dst + di);
    si += len;
    di += len - 1;
  }
  return total;
}

std::vector<uint8_t> Pack7(const uint8_t* src, size_t n) {
  std::vector<uint8_t> out(PackedSize(n));
  Pack7(src, n, out.data(), out.size());
  return out;
}

std::vector<uint8_t> Unpack7(const uint8_t* src, size_t n) {
  std::vector<uint8_t> out(UnpackedSize(n));
  Unpack7(src, n, out.data(), out.size());
  return out;
}

}  // namespace Q52230::SysEx
