// Expansion of the archive: the stored form, or -lh5- coded data decoded straight into the destination.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "persist/VaelArchiver.h"

namespace Q52230 {

namespace {

constexpr int CBIT = 9;
constexpr int TBIT = 5;
constexpr int PBIT = 4;
constexpr int kMaxCodeLen = 16;
constexpr int kTreeSize = 2 * CVaelArchiverDecoder::NC - 1;

uint32_t ReadLE32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

}  // namespace

CVaelArchiverDecoder::CVaelArchiverDecoder(const uint8_t* input, uint32_t compressedSize, uint32_t uncompressedSize,
                                           uint16_t crc, uint8_t* output)
    : bits{input, compressedSize}, out(output), origSize(uncompressedSize), expectedCrc(crc) {}

// The last bytes one at a time, then zeros.
void CVaelArchiverDecoder::Bits::refillTail() {
  while (count <= 56) {
    if (left != 0) {
      buf |= uint64_t(*in++) << (56 - count);
      --left;
    }
    count += 8;
  }
}

unsigned CVaelArchiverDecoder::Bits::get(int n) {
  if (n == 0) return 0;
  if (count < n) refill();
  const unsigned x = peek(n);
  skip(n);
  return x;
}

// Canonical codes from their lengths: short codes through the table, longer ones through the
// left/right tree. Fails unless the lengths describe a complete prefix code.
bool CVaelArchiverDecoder::make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table,
                                      int tableSize) {
  uint32_t count[17] = {}, weight[17] = {}, start[18] = {};
  for (int i = 0; i < nchar; ++i) {
    if (bitlen[i] > kMaxCodeLen) return false;
    count[bitlen[i]]++;
  }
  for (int i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
  if (start[17] != (1u << 16)) return false;

  const int jutbits = 16 - tablebits;
  for (int i = 1; i <= tablebits; ++i) {
    start[i] >>= jutbits;
    weight[i] = 1u << (tablebits - i);
  }
  for (int i = tablebits + 1; i <= 16; ++i) weight[i] = 1u << (16 - i);

  uint32_t i = start[tablebits + 1] >> jutbits;
  if (i != (1u << 16) >> jutbits) {
    const uint32_t k = 1u << tablebits;
    while (i != k) table[i++] = 0;
  }

  int avail = nchar;
  const uint32_t mask = 1u << (15 - tablebits);
  for (int ch = 0; ch < nchar; ++ch) {
    const int len = bitlen[ch];
    if (len == 0) continue;
    const uint32_t nextcode = start[len] + weight[len];
    if (len <= tablebits) {
      if (nextcode > uint32_t(tableSize)) return false;
      std::fill(table + start[len], table + nextcode, uint16_t(ch | len << kLenShift));
    } else {
      uint32_t k = start[len];
      if ((k >> jutbits) >= uint32_t(tableSize)) return false;
      uint16_t* p = &table[k >> jutbits];
      for (int n = len - tablebits; n != 0; --n) {
        if (*p == 0) {
          if (avail >= kTreeSize) return false;
          right[avail] = left[avail] = 0;
          *p = uint16_t(avail++);
        }
        if (*p < nchar) return false;  // a leaf where a branch must be: not a prefix code
        p = (k & mask) ? &right[*p] : &left[*p];
        k <<= 1;
      }
      *p = uint16_t(ch);
    }
    start[len] = nextcode;
  }
  return true;
}

bool CVaelArchiverDecoder::read_pt_len(int nn, int nbit, int special) {
  const int n = int(bits.get(nbit));
  if (n == 0) {
    const unsigned c = bits.get(nbit);
    if (c >= unsigned(nn)) return false;
    std::fill(pt_len, pt_len + nn, 0);
    std::fill(std::begin(pt_table), std::end(pt_table), uint16_t(c));
    return true;
  }
  if (n > nn) return false;
  int i = 0;
  while (i < n) {
    bits.refill();
    const unsigned window = bits.peek(16);
    int c = int(window >> 13);
    if (c == 7) {
      unsigned mask = 1u << 12;
      while (mask & window) {
        mask >>= 1;
        if (++c > kMaxCodeLen) return false;
      }
    }
    bits.skip(c < 7 ? 3 : c - 3);
    pt_len[i++] = uint8_t(c);
    if (i == special) {
      int zeros = int(bits.get(2));
      if (i + zeros > nn) return false;
      while (zeros-- > 0) pt_len[i++] = 0;
    }
  }
  while (i < nn) pt_len[i++] = 0;
  return make_table(nn, pt_len, 8, pt_table, 256);
}

bool CVaelArchiverDecoder::read_c_len() {
  const int n = int(bits.get(CBIT));
  if (n == 0) {
    const unsigned c = bits.get(CBIT);
    if (c >= unsigned(NC)) return false;
    std::fill(c_len, c_len + NC, 0);
    std::fill(std::begin(c_table), std::end(c_table), uint16_t(c));
    return true;
  }
  if (n > NC) return false;
  int i = 0;
  while (i < n) {
    bits.refill();
    int len = 0;
    const int c = lookup(pt_table, 8, NT, pt_len, bits.peek(16), len);
    if (c < 0) return false;
    bits.skip(len);
    if (c <= 2) {
      int zeros = c == 0 ? 1 : c == 1 ? int(bits.get(4)) + 3 : int(bits.get(CBIT)) + 20;
      if (i + zeros > NC) return false;
      while (zeros-- > 0) c_len[i++] = 0;
    } else {
      c_len[i++] = uint8_t(c - 2);
    }
  }
  while (i < NC) c_len[i++] = 0;
  return make_table(NC, c_len, 12, c_table, 4096);
}

bool CVaelArchiverDecoder::read_block() {
  blocksize = bits.get(16);
  return blocksize != 0 && read_pt_len(NT, TBIT, 3) && read_c_len() && read_pt_len(NP, PBIT, -1);
}

// A code longer than its table: from the table's node, the window's bits from `mask` down choose the way.
// The symbol with its length in len, or -1 when the tree ends in no symbol.
int CVaelArchiverDecoder::walk(int node, int symbols, unsigned mask, unsigned window, const uint8_t* lens,
                               int& len) const {
  while (node >= symbols && mask != 0) {
    node = (window & mask) ? right[node] : left[node];
    mask >>= 1;
  }
  if (node >= symbols) return -1;
  len = lens[node];
  return node;
}

// The symbol that the top bits of the 16-bit window code, with its length in len; -1 when there is none.
inline int CVaelArchiverDecoder::lookup(const uint16_t* table, int tablebits, int symbols, const uint8_t* lens,
                                        unsigned window, int& len) const {
  const int entry = table[window >> (16 - tablebits)];
  len = entry >> kLenShift;
  const int node = entry & kSymbolMask;
  return node < symbols ? node : walk(node, symbols, 1u << (15 - tablebits), window, lens, len);
}

// Decodes the whole output; a copy may reach back only into bytes already written. The bit reader lives in
// a local while symbols are decoded: the output's stores may alias anything the object holds.
bool CVaelArchiverDecoder::decompm() {
  Bits b = bits;
  uint32_t pos = 0, symbols = 0;
  const uint32_t size = origSize;
  uint8_t* const dest = out;
  while (pos < size) {
    if (symbols == 0) {
      bits = b;
      if (!read_block()) return false;
      b = bits;
      symbols = blocksize;
    }
    --symbols;
    // A length with its position takes at most 16 + 16 + 12 bits: a refill covers a symbol and what follows it.
    if (b.count < 44) b.refill();
    int len = 0;
    const int c = lookup(c_table, 12, NC, c_len, b.peek(16), len);
    if (c < 0) return false;
    b.skip(len);
    if (c < 256) {
      dest[pos++] = uint8_t(c);
      continue;
    }
    const int j = lookup(pt_table, 8, NP, pt_len, b.peek(16), len);
    if (j < 0) return false;
    b.skip(len);
    // Position code j: 0 for one back, else 2^(j-1) + j-1 more bits, plus one. No bits shift to zero.
    const int extra = j > 0 ? j - 1 : 0;
    const uint32_t distance = 1 + (j > 0 ? 1u << extra : 0) + uint32_t(b.buf >> (63 - extra) >> 1);
    b.skip(extra);
    if (distance > pos) return false;
    const uint32_t n = std::min<uint32_t>(uint32_t(c - 253), size - pos);
    uint8_t* to = dest + pos;
    const uint8_t* from = to - distance;
    pos += n;
    if (distance >= 16 && size - pos >= 16) {
      // Whole 16-byte pieces, the last running past the match into bytes written later: each piece reads
      // only bytes already final, as the copy is at least 16 back.
      for (uint32_t k = 0; k < n; k += 16) std::memcpy(to + k, from + k, 16);
    } else if (distance == 1) {
      std::memset(to, *from, n);
    } else {
      for (uint32_t k = 0; k < n; ++k) to[k] = from[k];
    }
  }
  bits = b;
  return true;
}

uint32_t CVaelArchiverDecoder::extract() {
  if (!decompm()) return 0;
  return VaelCrc16(out, origSize) == expectedCrc ? origSize : 0;
}

unsigned int CVaelArchiver::extractData(const void* archive, size_t archiveSize, void* dest, unsigned int capacity) {
  if (archive == nullptr || archiveSize < kHeaderSize) return 0;
  unsigned int compressed = 0, uncompressed = 0;
  unsigned short crc = 0;
  if (!getHeaderInfo(archive, &compressed, &uncompressed, &crc)) return 0;
  if (uncompressed > capacity || uncompressed == 0 || dest == nullptr) return 0;
  const uint8_t* coded = static_cast<const uint8_t*>(archive) + kHeaderSize;
  const uint32_t present = uint32_t(std::min<size_t>(compressed, archiveSize - kHeaderSize));
  // The stored form: sizes equal and the bytes carry the header's CRC.
  if (compressed == uncompressed && present == uncompressed && VaelCrc16(coded, present) == crc) {
    std::memcpy(dest, coded, uncompressed);
    return uncompressed;
  }
  CVaelArchiverDecoder decoder(coded, present, uncompressed, crc, static_cast<uint8_t*>(dest));
  return decoder.extract();
}

int CVaelArchiver::getHeaderInfo(const void* archive, unsigned int* compressedSize, unsigned int* uncompressedSize,
                                 unsigned short* crc) {
  const uint8_t* p = static_cast<const uint8_t*>(archive);
  if (p == nullptr || std::memcmp(p, "VAEL", 4) != 0) return 0;
  if (compressedSize) *compressedSize = ReadLE32(p + 4);
  if (uncompressedSize) *uncompressedSize = ReadLE32(p + 8);
  if (crc) *crc = uint16_t(p[12] | p[13] << 8);
  return 1;
}

void CVaelArchiver::setHeaderInfo(void* header, unsigned int compressedSize, unsigned int uncompressedSize,
                                  unsigned short crc) {
  if (header == nullptr) return;
  uint8_t* p = static_cast<uint8_t*>(header);
  std::memcpy(p, "VAEL", 4);
  for (int i = 0; i < 4; ++i) {
    p[4 + i] = uint8_t(compressedSize >> (8 * i));
    p[8 + i] = uint8_t(uncompressedSize >> (8 * i));
  }
  p[12] = uint8_t(crc);
  p[13] = uint8_t(crc >> 8);
  p[14] = p[15] = 0;
}

}  // namespace Q52230
