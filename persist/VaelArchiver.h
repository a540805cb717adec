#pragma once
// The archive of the large blocks in state streams: a 16-byte little-endian container around
// -lh5- coded data (8 KiB window, matches of 3 to 256 bytes, static Huffman codes per block).
// Data that does not compress is stored as it is, with both sizes equal.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Q52230 {

// CRC-16 with the reflected polynomial 0xA001, initial value 0, no final inversion.
uint16_t VaelCrc16(const uint8_t* data, size_t size, uint16_t crc = 0);

class CVaelArchiver {
 public:
  static constexpr unsigned kHeaderSize = 16;

  static unsigned getHeaderSize() { return kHeaderSize; }
  // Nonzero with the three fields when the magic is "VAEL"; the outputs are untouched otherwise.
  static int getHeaderInfo(const void* archive, unsigned int* compressedSize, unsigned int* uncompressedSize,
                           unsigned short* crc);
  static void setHeaderInfo(void* header, unsigned int compressedSize, unsigned int uncompressedSize,
                            unsigned short crc);

  // A new archive (release with delete[]); archiveSize receives 16 + the compressed size.
  static unsigned char* compressData(const void* data, unsigned int size, unsigned int* archiveSize);

  // Expands an archive of archiveSize readable bytes into dest; the uncompressed size, or 0 on any
  // failure (bad magic, too large for capacity, inconsistent codes, CRC). The length of what was read
  // bounds every read: a header that claims more coded bytes than are there reads zeros past the end.
  static unsigned int extractData(const void* archive, size_t archiveSize, void* dest, unsigned int capacity);

  // Huffman code lengths (at most 16 bits) and canonical codes for n symbols. Returns a value >= n when
  // two or more symbols occur; else the one symbol that occurs (0 when none), with every length 0.
  static int makeTree(int n, const unsigned short* frequencies, unsigned char* lengths, unsigned short* codes);
};

// Decoder of -lh5- coded data; all of its state lives in the object, so expansions may run on
// several threads at once.
class CVaelArchiverDecoder {
 public:
  CVaelArchiverDecoder(const uint8_t* input, uint32_t compressedSize, uint32_t uncompressedSize, uint16_t crc,
                       uint8_t* output);
  // The uncompressed size, or 0 when the codes are inconsistent or the CRC does not match.
  uint32_t extract();

  static constexpr int NC = 510;   // literals and match lengths
  static constexpr int NP = 14;    // position bit counts
  static constexpr int NT = 19;    // code-length codes
  static constexpr int NPT = NT;   // the larger of NP and NT

 private:
  // The coded bits, most significant first, in a 64-bit buffer; past the coded data the input reads as
  // zeros. The bits below `count` are the stream's next bits or zeros, never anything else.
  struct Bits {
    const uint8_t* in;
    uint32_t left;
    uint64_t buf = 0;
    int count = 0;

    // Tops the buffer up to at least 56 bits. With 8 bytes left it takes them in one load: the bytes that
    // do not fit whole land below `count` and are taken again by the next refill, the same bits in place.
    void refill() {
      if (left < 8) return refillTail();
      uint64_t v;
      std::memcpy(&v, in, 8);
      buf |= __builtin_bswap64(v) >> count;
      const int bytes = (63 - count) >> 3;
      in += bytes;
      left -= uint32_t(bytes);
      count |= 56;
    }
    void refillTail();
    // At most 16 bits, after a refill.
    unsigned peek(int n) const { return unsigned(buf >> (64 - n)); }
    void skip(int n) {
      buf <<= n;
      count -= n;
    }
    unsigned get(int n);
  };

  static constexpr int kLenShift = 10;  // above every symbol and tree node (< 2 * NC)
  static constexpr int kSymbolMask = (1 << kLenShift) - 1;

  bool read_pt_len(int nn, int nbit, int special);
  bool read_c_len();
  bool read_block();
  bool make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table, int tableSize);
  int lookup(const uint16_t* table, int tablebits, int symbols, const uint8_t* lens, unsigned window, int& len) const;
  int walk(int node, int symbols, unsigned mask, unsigned window, const uint8_t* lens, int& len) const;
  bool decompm();

  Bits bits;
  uint8_t* out;
  uint32_t origSize;
  uint16_t expectedCrc;
  uint32_t blocksize = 0;
  uint16_t left[2 * NC - 1] = {};
  uint16_t right[2 * NC - 1] = {};
  uint8_t c_len[NC] = {};
  uint8_t pt_len[NPT] = {};
  // A code of up to the table's bits: its symbol with its length above kLenShift. Longer codes: a tree
  // node (at or above the symbol count, no length) whose left/right branches the next bits choose.
  uint16_t c_table[4096] = {};
  uint16_t pt_table[256] = {};
};

}  // namespace Q52230
