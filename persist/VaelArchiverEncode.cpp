// Compression into the archive: -lh5- coding with lazy matching over hash chains, one block per
// 16 KiB of buffered items, and the stored form for input that does not get smaller.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>

#include "persist/VaelArchiver.h"

namespace Q52230 {

namespace {

// Eight tables: table k holds the CRC of a byte followed by k zero bytes, so eight bytes fold in at once.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned r = i;
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
    t[0][i] = uint16_t(r);
  }
  for (int k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i) t[k][i] = uint16_t(t[k - 1][i] >> 8 ^ t[0][t[k - 1][i] & 0xFF]);
  return t;
}
constexpr CrcTables s_crctables = MakeCrcTables();

constexpr int NC = CVaelArchiverDecoder::NC;
constexpr int NP = CVaelArchiverDecoder::NP;
constexpr int NT = CVaelArchiverDecoder::NT;
constexpr int CBIT = 9;
constexpr int TBIT = 5;
constexpr int PBIT = 4;
constexpr int kThreshold = 3;
constexpr int kMaxMatch = 256;
constexpr uint32_t kWindow = 8192;
constexpr uint32_t kMaxDistance = kWindow - 1;  // conservative: every decoder reaches this far
constexpr int kHashBits = 15;
// The search is bounded by what it can still gain: chains are of positions that share four bytes (a
// three-byte match gains little), a match of the longest length is taken without trying the next byte,
// and after a match this long the next byte searches a quarter chain.
constexpr int kHashBytes = 4;
constexpr int kMaxChain = 16;
constexpr int kGoodLength = 8;
constexpr int kBlockBuffer = 16384;
constexpr int kBlockLimit = kBlockBuffer - 24;

// The encoder's working state; one per thread, so compressions on different threads do not meet.
struct Encoder {
  // Input and output.
  const uint8_t* src = nullptr;
  uint32_t srcSize = 0;
  uint8_t* dst = nullptr;
  uint32_t dstPos = 0;
  bool unpackable = false;
  uint32_t bitbuf = 0;
  int bitcount = 0;

  // Match finder.
  int32_t head[1 << kHashBits];
  int32_t prev[kWindow];

  // Block buffer: items as symbols and positions, with the byte count the flag-byte layout would take.
  uint16_t itemC[kBlockBuffer];
  uint16_t itemP[kBlockBuffer];
  int items = 0;
  int bufPos = 0;

  uint16_t c_freq[2 * NC - 1], p_freq[2 * NP - 1], t_freq[2 * NT - 1];
  uint8_t c_len[NC], pt_len[NT];
  uint16_t c_code[NC], pt_code[NT];

  void reset(const uint8_t* in, uint32_t size, uint8_t* out) {
    src = in;
    srcSize = size;
    dst = out;
    dstPos = 0;
    unpackable = false;
    bitbuf = 0;
    bitcount = 0;
    std::fill(std::begin(head), std::end(head), -1);
    items = 0;
    bufPos = 0;
    std::fill(std::begin(c_freq), std::end(c_freq), 0);
    std::fill(std::begin(p_freq), std::end(p_freq), 0);
  }

  void putbyte(uint8_t b) {
    // A coded form as large as the input is useless: drop it and store instead.
    if (dstPos + 1 >= srcSize) {
      unpackable = true;
      return;
    }
    dst[dstPos++] = b;
  }

  // Writes the low n bits of x, most significant first.
  void putbits(int n, unsigned x) {
    if (n == 0 || unpackable) return;
    bitbuf = (bitbuf << n) | (x & ((1u << n) - 1));
    bitcount += n;
    while (bitcount >= 8) {
      bitcount -= 8;
      putbyte(uint8_t(bitbuf >> bitcount));
    }
    bitbuf &= (1u << bitcount) - 1;
  }

  static uint32_t hash(const uint8_t* p) {
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return (v * 2654435761u) >> (32 - kHashBits);
  }

  void insert_node(uint32_t pos) {
    if (srcSize - pos < uint32_t(kHashBytes)) return;
    const uint32_t h = hash(src + pos);
    prev[pos % kWindow] = head[h];
    head[h] = int32_t(pos);
  }

  // Length of the common prefix of a and b, at most maxLen; eight bytes a step where words compare cheaply.
  static int MatchLength(const uint8_t* a, const uint8_t* b, int maxLen) {
    int len = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; len + 8 <= maxLen; len += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) return len + (std::countr_zero(x ^ y) >> 3);
      }
    }
    while (len < maxLen && a[len] == b[len]) ++len;
    return len;
  }

  // Longest earlier match for pos (inserting pos) within `chain` candidates, limited to the bytes left.
  std::pair<int, uint32_t> get_next_match(uint32_t pos, int chain = kMaxChain) {
    const int maxLen = int(std::min<uint32_t>(kMaxMatch, srcSize - pos));
    if (maxLen < kHashBytes) return {0, 0};
    const uint32_t h = hash(src + pos);
    int32_t cand = head[h];
    prev[pos % kWindow] = cand;
    head[h] = int32_t(pos);
    int bestLen = 0;
    uint32_t bestDist = 0;
    const uint8_t* b = src + pos;
    for (; cand >= 0 && chain > 0; --chain) {
      const uint32_t dist = pos - uint32_t(cand);
      if (dist > kMaxDistance) break;
      const uint8_t* a = src + cand;
      if (a[bestLen] == b[bestLen] && a[0] == b[0]) {
        const int len = MatchLength(a, b, maxLen);
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == maxLen) break;
        }
      }
      const int32_t next = prev[uint32_t(cand) % kWindow];
      if (next >= cand) break;  // the slot was reused by a newer position
      cand = next;
    }
    return {bestLen, bestDist};
  }

  // Emits the match found at `at` and enters the positions it covers; returns the position after it.
  uint32_t take_match(uint32_t at, std::pair<int, uint32_t> m, uint32_t next) {
    output(unsigned(m.first + 256 - kThreshold), m.second - 1);
    const uint32_t end = at + uint32_t(m.first);
    for (; next < end; ++next) insert_node(next);
    return end;
  }

  void output(unsigned c, unsigned p) {
    if (items % 8 == 0) {
      if (bufPos >= kBlockLimit) {
        send_block();
        items = 0;
        bufPos = 0;
      }
      ++bufPos;
    }
    itemC[items] = uint16_t(c);
    itemP[items] = uint16_t(p);
    ++items;
    c_freq[c]++;
    if (c >= 256) {
      bufPos += 3;
      p_freq[BitCount(p)]++;
    } else {
      bufPos += 1;
    }
  }

  static int BitCount(unsigned p) {
    int c = 0;
    while (p) {
      p >>= 1;
      ++c;
    }
    return c;
  }

  void count_t_freq() {
    std::fill(std::begin(t_freq), std::end(t_freq), 0);
    int n = NC;
    while (n > 0 && c_len[n - 1] == 0) --n;
    for (int i = 0; i < n;) {
      const int k = c_len[i++];
      if (k == 0) {
        int count = 1;
        while (i < n && c_len[i] == 0) ++i, ++count;
        if (count <= 2) t_freq[0] += uint16_t(count);
        else if (count <= 18) t_freq[1]++;
        else if (count == 19) t_freq[0]++, t_freq[1]++;
        else t_freq[2]++;
      } else {
        t_freq[k + 2]++;
      }
    }
  }

  void write_pt_len(int n, int nbit, int special) {
    while (n > 0 && pt_len[n - 1] == 0) --n;
    putbits(nbit, unsigned(n));
    for (int i = 0; i < n;) {
      const int k = pt_len[i++];
      if (k <= 6) putbits(3, unsigned(k));
      else putbits(k - 3, (1u << (k - 3)) - 2);
      if (i == special) {
        while (i < 6 && pt_len[i] == 0) ++i;
        putbits(2, unsigned(i - 3));
      }
    }
  }

  void write_c_len() {
    int n = NC;
    while (n > 0 && c_len[n - 1] == 0) --n;
    putbits(CBIT, unsigned(n));
    for (int i = 0; i < n;) {
      const int k = c_len[i++];
      if (k == 0) {
        int count = 1;
        while (i < n && c_len[i] == 0) ++i, ++count;
        if (count <= 2) {
          for (int j = 0; j < count; ++j) putbits(pt_len[0], pt_code[0]);
        } else if (count <= 18) {
          putbits(pt_len[1], pt_code[1]);
          putbits(4, unsigned(count - 3));
        } else if (count == 19) {
          putbits(pt_len[0], pt_code[0]);
          putbits(pt_len[1], pt_code[1]);
          putbits(4, 15);
        } else {
          putbits(pt_len[2], pt_code[2]);
          putbits(CBIT, unsigned(count - 20));
        }
      } else {
        putbits(pt_len[k + 2], pt_code[k + 2]);
      }
    }
  }

  void send_block() {
    if (unpackable) return;
    int root = CVaelArchiver::makeTree(NC, c_freq, c_len, c_code);
    putbits(16, unsigned(items));
    if (root >= NC) {
      count_t_freq();
      root = CVaelArchiver::makeTree(NT, t_freq, pt_len, pt_code);
      if (root >= NT) {
        write_pt_len(NT, TBIT, 3);
      } else {
        putbits(TBIT, 0);
        putbits(TBIT, unsigned(root));
      }
      write_c_len();
    } else {
      putbits(TBIT, 0);
      putbits(TBIT, 0);
      putbits(CBIT, 0);
      putbits(CBIT, unsigned(root));
    }
    root = CVaelArchiver::makeTree(NP, p_freq, pt_len, pt_code);
    if (root >= NP) {
      write_pt_len(NP, PBIT, -1);
    } else {
      putbits(PBIT, 0);
      putbits(PBIT, unsigned(root));
    }
    for (int i = 0; i < items && !unpackable; ++i) {
      const unsigned c = itemC[i];
      putbits(c_len[c], c_code[c]);
      if (c >= 256) {
        const unsigned p = itemP[i];
        const int bits = BitCount(p);
        putbits(pt_len[bits], pt_code[bits]);
        if (bits > 1) putbits(bits - 1, p & ((1u << (bits - 1)) - 1));
      }
    }
    std::fill(std::begin(c_freq), std::end(c_freq), 0);
    std::fill(std::begin(p_freq), std::end(p_freq), 0);
  }

  // Lazy matching: a match found at the previous byte goes out unless the current byte has a longer one.
  void encode() {
    const auto matchAt = [this](uint32_t at, int chain) {
      return at < srcSize ? get_next_match(at, chain) : std::pair<int, uint32_t>{0, 0};
    };
    uint32_t pos = 0;
    auto cur = get_next_match(0);
    while (pos < srcSize && !unpackable) {
      const auto last = cur;
      ++pos;
      if (last.first == kMaxMatch) {
        pos = take_match(pos - 1, last, pos);
        cur = matchAt(pos, kMaxChain);
        continue;
      }
      cur = matchAt(pos, last.first >= kGoodLength ? kMaxChain / 4 : kMaxChain);
      if (cur.first > last.first || last.first < kThreshold) {
        output(src[pos - 1], 0);
      } else {
        pos = take_match(pos - 1, last, pos + 1);
        cur = matchAt(pos, kMaxChain);
      }
    }
    if (unpackable) return;
    send_block();
    putbits(7, 0);
  }
};

thread_local std::unique_ptr<Encoder> t_encoder;

// Huffman lengths by a heap of subtrees, limited to 16 bits by moving leaves down the way the
// published method does, so the least frequent symbols take the longest codes.
int BuildLengths(int n, const unsigned short* freq, unsigned char* len) {
  std::fill(len, len + n, 0);
  std::array<int, NC> leaves{};
  int nLeaves = 0;
  for (int i = 0; i < n; ++i)
    if (freq[i]) leaves[nLeaves++] = i;
  if (nLeaves < 2) return nLeaves == 1 ? leaves[0] : 0;

  // Nodes 0..n-1 are leaves, n.. inner nodes.
  std::array<uint32_t, 2 * NC> weight{};
  std::array<int, 2 * NC> parent{};
  std::array<int, 2 * NC> heap{};
  int heapSize = 0;
  auto less = [&](int a, int b) { return weight[a] != weight[b] ? weight[a] > weight[b] : a > b; };
  for (int i = 0; i < nLeaves; ++i) {
    weight[leaves[i]] = freq[leaves[i]];
    heap[heapSize++] = leaves[i];
  }
  std::make_heap(heap.begin(), heap.begin() + heapSize, less);
  std::array<int, NC> order{};  // leaves in the order they leave the heap: least frequent first
  int nOrder = 0;
  int next = n;
  while (heapSize > 1) {
    std::pop_heap(heap.begin(), heap.begin() + heapSize--, less);
    const int a = heap[heapSize];
    std::pop_heap(heap.begin(), heap.begin() + heapSize--, less);
    const int b = heap[heapSize];
    for (int x : {a, b})
      if (x < n) order[nOrder++] = x;
    weight[next] = weight[a] + weight[b];
    parent[a] = parent[b] = next;
    heap[heapSize++] = next;
    std::push_heap(heap.begin(), heap.begin() + heapSize, less);
    ++next;
  }
  const int root = next - 1;
  std::array<int, 17> lenCount{};
  for (int i = 0; i < nLeaves; ++i) {
    int depth = 0;
    for (int x = order[i]; x != root; x = parent[x]) ++depth;
    lenCount[std::min(depth, 16)]++;
  }
  uint32_t cum = 0;
  for (int i = 16; i > 0; --i) cum += uint32_t(lenCount[i]) << (16 - i);
  while (cum != (1u << 16)) {
    lenCount[16]--;
    for (int i = 15; i > 0; --i) {
      if (lenCount[i] != 0) {
        lenCount[i]--;
        lenCount[i + 1] += 2;
        break;
      }
    }
    --cum;
  }
  int k = 0;
  for (int i = 16; i > 0; --i)
    for (int j = 0; j < lenCount[i]; ++j) len[order[k++]] = uint8_t(i);
  return n;
}

}  // namespace

uint16_t VaelCrc16(const uint8_t* data, size_t size, uint16_t crc) {
  const auto& t = s_crctables;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint8_t* b = data + i;
    const unsigned x = crc ^ (b[0] | b[1] << 8);
    crc = uint16_t(t[7][x & 0xFF] ^ t[6][x >> 8] ^ t[5][b[2]] ^ t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^
                   t[0][b[7]]);
  }
  for (; i < size; ++i) crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

int CVaelArchiver::makeTree(int n, const unsigned short* frequencies, unsigned char* lengths, unsigned short* codes) {
  const int root = BuildLengths(n, frequencies, lengths);
  if (root < n) {
    std::fill(codes, codes + n, 0);
    return root;
  }
  uint16_t count[17] = {}, start[18] = {};
  for (int i = 0; i < n; ++i) count[lengths[i]]++;
  count[0] = 0;
  for (int i = 1; i <= 16; ++i) start[i + 1] = uint16_t((start[i] + count[i]) << 1);
  for (int i = 0; i < n; ++i) codes[i] = lengths[i] ? start[lengths[i]]++ : 0;
  return root;
}

unsigned char* CVaelArchiver::compressData(const void* data, unsigned int size, unsigned int* archiveSize) {
  // Not zero-filled: the header and every coded or stored byte are written before anyone reads them.
  auto archive = std::make_unique_for_overwrite<unsigned char[]>(size_t(size) + kHeaderSize);
  const uint8_t* in = static_cast<const uint8_t*>(data);
  if (!t_encoder) t_encoder = std::make_unique<Encoder>();
  Encoder& enc = *t_encoder;
  enc.reset(in, size, archive.get() + kHeaderSize);
  if (size > 0) enc.encode();
  uint32_t coded = enc.dstPos;
  if (size == 0 || enc.unpackable) {
    if (size > 0) std::memcpy(archive.get() + kHeaderSize, in, size);
    coded = size;
  }
  setHeaderInfo(archive.get(), coded, size, VaelCrc16(in, size));
  if (archiveSize) *archiveSize = kHeaderSize + coded;
  return archive.release();
}

}  // namespace Q52230
