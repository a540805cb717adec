#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "remote/SysExPack.h"

using namespace Q52230::SysEx;

namespace {

using Bytes = std::vector<uint8_t>;

// The packing written out bit by bit, as the reference the fast paths must agree with.
Bytes ReferencePack(const Bytes& body) {
  Bytes out;
  for (size_t at = 0; at < body.size(); at += 7) {
    const size_t k = std::min<size_t>(7, body.size() - at);
    uint8_t lead = 0;
    for (size_t i = 0; i < k; ++i)
      if (body[at + i] & 0x80) lead |= static_cast<uint8_t>(1 << i);
    out.push_back(lead);
    for (size_t i = 0; i < k; ++i) out.push_back(body[at + i] & 0x7F);
  }
  return out;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

TEST(SysExPack, KnownBodies) {
  struct Case {
    Bytes body, wire;
  } cases[] = {
      {{}, {}},
      {{0xFF}, {0x01, 0x7F}},
      {{0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x86}, {0x41, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x80}, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pack7(c.body.data(), c.body.size()), c.wire);
    EXPECT_EQ(Unpack7(c.wire.data(), c.wire.size()), c.body);
  }
}

TEST(SysExPack, SizesOfTheRecords) {
  EXPECT_EQ(PackedSize(1884), 2154u);
  EXPECT_EQ(PackedSize(0), 0u);
  EXPECT_EQ(UnpackedSize(2154), 1884u);
  // A trailing lone leading byte gives nothing back.
  EXPECT_EQ(UnpackedSize(9), 7u);
  EXPECT_EQ(UnpackedSize(1), 0u);
}

// Every length 0..64 and every record size: the fast paths agree with the reference both ways,
// and unpacking gives the body back.
TEST(SysExPack, RoundTripsAgreeWithTheReference) {
  std::vector<size_t> sizes(65);
  std::iota(sizes.begin(), sizes.end(), 0);
  for (size_t record : {1884u, 2628u, 17344u, 25112u, 424u}) sizes.push_back(record);
  for (size_t n : sizes) {
    const Bytes body = RandomBytes(n, static_cast<uint32_t>(n));
    const Bytes wire = Pack7(body.data(), body.size());
    ASSERT_EQ(wire.size(), PackedSize(n)) << n;
    ASSERT_EQ(wire, ReferencePack(body)) << "length " << n;
    for (uint8_t b : wire) ASSERT_EQ(b & 0x80, 0) << "length " << n;
    ASSERT_EQ(UnpackedSize(wire.size()), n);
    ASSERT_EQ(Unpack7(wire.data(), wire.size()), body) << "length " << n;
  }
}

// The group primitives a streaming packer uses give the same bytes as the bulk call.
TEST(SysExPack, GroupsMatchTheBulkForm) {
  const Bytes body = RandomBytes(7, 99);
  for (size_t k = 1; k <= 7; ++k) {
    uint8_t wire[8], back[7];
    PackGroup(body.data(), k, wire);
    EXPECT_EQ(Bytes(wire, wire + k + 1), Pack7(body.data(), k));
    UnpackGroup(wire, k + 1, back);
    EXPECT_EQ(Bytes(back, back + k), Bytes(body.begin(), body.begin() + k));
  }
}

TEST(SysExPack, RefusesSmallDestinationsAndWritesNothing) {
  const Bytes body = RandomBytes(20, 5);
  Bytes dst(PackedSize(20) - 1, 0xEE);
  EXPECT_EQ(Pack7(body.data(), body.size(), dst.data(), dst.size()), kNoRoom);
  EXPECT_EQ(dst, Bytes(dst.size(), 0xEE));

  const Bytes wire = Pack7(body.data(), body.size());
  Bytes out(19, 0xEE);
  EXPECT_EQ(Unpack7(wire.data(), wire.size(), out.data(), out.size()), kNoRoom);
  EXPECT_EQ(out, Bytes(19, 0xEE));
}

// Unpacking reads exactly n bytes and writes exactly UnpackedSize(n), whatever n is: the sanitizer
// sees any overrun of these exact-size heap buffers.
TEST(SysExPack, UnpackStaysInsideOddLengths) {
  const Bytes noisy = RandomBytes(80, 11);
  for (size_t n = 0; n <= noisy.size(); ++n) {
    Bytes src(noisy.begin(), noisy.begin() + n);
    Bytes out(UnpackedSize(n));
    ASSERT_EQ(Unpack7(src.data(), n, out.data(), out.size()), out.size());
    // Bit 7 of each data byte comes from the leading byte, never from the wire byte.
    for (size_t g = 0; g * 8 + 1 < n; ++g)
      for (size_t i = 1; i < 8 && g * 8 + i < n; ++i)
        ASSERT_EQ(out[g * 7 + i - 1] >> 7, (src[g * 8] & 0x7F) >> (i - 1) & 1) << n;
  }
}

}  // namespace
