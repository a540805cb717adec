/*
 * Converts between plain bytes and the packed groups SysEx needs, where up to seven data bytes
 * travel with one extra byte. The encoder packs a group only when its reader has used up the last
 * one, so reads may be of any size. The decoder collects pieces of any size between Begin and End,
 * holding an incomplete group in block until the rest arrives.
 */
#include "remote/SXChunk.h"

#include "remote/SysExPack.h"

#include <algorithm>
#include <cstring>

namespace Q52230 {

unsigned int ChunkEncode::Read(void* dst, unsigned int max) {
  uint8_t* out = static_cast<uint8_t*>(dst);
  unsigned int handed = 0;
  while (handed < max) {
    if (blockPos >= blockLen) {
      if (offset >= size) break;
      fillblock();
    }
    unsigned int n = std::min(blockLen - blockPos, max - handed);
    std::memcpy(out + handed, block + blockPos, n);
    blockPos += n;
    handed += n;
  }
  return handed;
}

void ChunkEncode::fillblock() {
  // The last group may be short: 10 bytes become groups of 7 and 3, handed out as 8 + 4 = 12.
  unsigned int n = std::min(7u, size - offset);
  SysEx::PackGroup(data + offset, n, block);
  blockPos = 0;
  blockLen = n + 1;
  offset += n;
}

void ChunkDecode::reserve(unsigned int capacity) {
  if (capacity == 0) {
    // Swapping frees the memory, which clear() would keep.
    std::vector<uint8_t>().swap(body);
  } else {
    body.reserve(capacity);
  }
}

void ChunkDecode::Begin(unsigned int expected) {
  body.clear();
  if (expected) body.reserve(expected);
  active = true;
  blockFill = 0;
}

void ChunkDecode::End() {
  constexpr size_t kKept = 64 * 1024;
  if (body.capacity() > kKept)
    std::vector<uint8_t>().swap(body);
  else
    body.clear();
  active = false;
  blockFill = 0;
}

void ChunkDecode::Write(const void* data, unsigned int size, bool last) {
  const uint8_t* in = static_cast<const uint8_t*>(data);
  unsigned int i = 0;
  // Finish a group left open by the previous piece.
  while (blockFill != 0 && i < size) {
    block[blockFill++] = in[i++];
    if (blockFill == 8) flushblock();
  }
  // Whole groups straight into the body; the common case for a dump arriving in large pieces.
  unsigned int groups = (size - i) / 8;
  if (groups != 0) {
    // An open group has been completed by now, so the input is aligned to a group start.
    const size_t at = body.size(), packed = size_t(groups) * 8;
    body.resize(at + size_t(groups) * 7);
    SysEx::Unpack7(in + i, packed, body.data() + at, body.size() - at);
    i += unsigned(packed);
  }
  while (i < size) block[blockFill++] = in[i++];
  if (last) {
    // A lone first byte carries no data and is dropped.
    if (blockFill > 1) flushblock();
    blockFill = 0;
  }
}

void ChunkDecode::flushblock() {
  const size_t at = body.size();
  body.resize(at + blockFill - 1);
  SysEx::UnpackGroup(block, blockFill, body.data() + at);
  blockFill = 0;
}

}  // namespace Q52230
