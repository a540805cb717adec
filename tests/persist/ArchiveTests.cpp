// The archive codec: container, round trips, damaged archives, and -lh5- interop with Debian's lhasa
// (decoding our coded data) and with archives another -lh5- encoder wrote (fixtures in data/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "persist/VaelArchiver.h"
#include "tests/persist/TestData.h"

#ifdef ZEMRA_HAVE_LHASA
#include <lhasa.h>
#endif

using namespace Q52230;
using namespace persist_test;

namespace {

// What compressData returned: an array the unique_ptr releases with delete[], and the length of
// the whole archive, header included. Empty input therefore gives a size of 16, not 0.
struct Archive {
  std::unique_ptr<unsigned char[]> data;
  unsigned size = 0;
  // The coded size from bytes 4 to 7 of the header, lowest byte first. The top byte is made
  // unsigned before its shift, since as an int a value of 0x80 or more would be shifted into the
  // sign bit.
  unsigned compressed() const { return data[4] | data[5] << 8 | data[6] << 16 | unsigned(data[7]) << 24; }
  Bytes bytes() const { return Bytes(data.get(), data.get() + size); }
};

Archive Compress(const Bytes& in) {
  Archive a;
  a.data.reset(CVaelArchiver::compressData(in.data(), unsigned(in.size()), &a.size));
  return a;
}

// Expands into a buffer of exactly the expected size, so any write past it is seen by the sanitizer.
unsigned Extract(const Bytes& archive, Bytes& out) { return CVaelArchiver::extractData(archive.data(), archive.size(), out.data(), unsigned(out.size())); }

}  // namespace

TEST(ArchiveCodec, EmptyInputIsAHeaderOnly) {
  Archive a = Compress({});
  ASSERT_EQ(a.size, 16u);
  // The initializer leaves the other 12 bytes zero, so the comparison also demands zero sizes, a
  // zero CRC and a zero reserved field.
  const uint8_t expected[16] = {'V', 'A', 'E', 'L'};
  EXPECT_EQ(0, std::memcmp(a.data.get(), expected, 16));
  Bytes out(4, 0xEE);
  // For an empty archive 0 is the right length, yet it is also what a refused archive returns. The
  // 0xEE filling shows that nothing was written.
  EXPECT_EQ(0u, CVaelArchiver::extractData(a.data.get(), a.size, out.data(), 4));
  EXPECT_EQ(Bytes(4, 0xEE), out);
}

TEST(ArchiveCodec, RandomBytesTakeTheStoredFormAndReload) {
  const Bytes in = RandomBytes(20000, 7);
  Archive a = Compress(in);
  // Noise must cost no more than the header: 20000 bytes in give an archive of 20016.
  ASSERT_EQ(a.size, 16 + in.size());
  unsigned comp = 0, orig = 0;
  unsigned short crc = 0;
  ASSERT_TRUE(CVaelArchiver::getHeaderInfo(a.data.get(), &comp, &orig, &crc));
  // In the stored form the coded size equals the original size, and the payload after the header
  // is the input itself, compared below.
  EXPECT_EQ(comp, in.size());
  EXPECT_EQ(orig, in.size());
  EXPECT_EQ(crc, VaelCrc16(in.data(), in.size()));
  EXPECT_EQ(0, std::memcmp(a.data.get() + 16, in.data(), in.size()));
  Bytes out(in.size());
  EXPECT_EQ(in.size(), Extract(a.bytes(), out));
  EXPECT_EQ(in, out);
}

// 0xBB3D is the published check value of CRC-16/ARC over the nine digits, the terminating zero
// left out. The interop tests depend on it, because they carry a CRC between our header and an
// .lzh header unchanged.
TEST(ArchiveCodec, CrcIsArcCrc16) {
  const char* check = "123456789";
  EXPECT_EQ(0xBB3D, VaelCrc16(reinterpret_cast<const uint8_t*>(check), 9));
}

TEST(ArchiveCodec, RoundTrips) {
  Bytes runs;
  // Runs of 300, 397 and so on up to 1367 bytes. Each is longer than 256, the longest copy -lh5-
  // can code, so a run needs several copies in a row.
  for (int v = 0; v < 12; ++v) runs.insert(runs.end(), size_t(300 + 97 * v), uint8_t(v * 21));
  Bytes mixed = WordText(30000, 3);
  const Bytes noise = RandomBytes(6000, 9);
  // The noise goes in after 12000 bytes of text, so the coder meets data it can shrink, then data
  // it can't, then text again within one archive.
  mixed.insert(mixed.begin() + 12000, noise.begin(), noise.end());
  struct Case {
    const char* name;
    Bytes input;
    // A ratio of 2.0 asks nothing more of the tiny inputs, as the test below already refuses a
    // coded size above the input's. For the zeroed drum kits 0.01 allows 12053 of 1205376 bytes.
    double maxRatio;  // coded size / input size that the case must reach
  } cases[] = {
      {"one byte", {42}, 2.0},
      {"three equal bytes", {7, 7, 7}, 2.0},
      {"runs longer than 256", runs, 0.05},
      {"text over 16 KiB slides the window", WordText(70000, 1), 0.5},
      {"program bank", RecordLike(1884, 128, 5), 0.5},
      {"all drum kits of zeros", Bytes(1205376, 0), 0.01},
      {"text with a random stretch", mixed, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Archive a = Compress(c.input);
    unsigned orig = 0;
    ASSERT_TRUE(CVaelArchiver::getHeaderInfo(a.data.get(), nullptr, &orig, nullptr));
    EXPECT_EQ(orig, c.input.size());
    EXPECT_LE(a.compressed(), c.input.size());
    EXPECT_LE(double(a.compressed()), c.maxRatio * double(c.input.size()));
    Bytes out(c.input.size());
    EXPECT_EQ(c.input.size(), Extract(a.bytes(), out));
    EXPECT_EQ(c.input, out);
  }
}

// Checks the tree builder by itself, first with frequencies that force the length limit, then with
// a single used symbol.
TEST(ArchiveCodec, HuffmanLengthsStayWithin16BitsAndFormACompleteCode) {
  // Fibonacci frequencies would give a 24-deep tree without the length limit.
  unsigned short freq[25];
  freq[0] = freq[1] = 1;
  // The sum is formed as an int and then capped, because the last one does not fit 16 bits: 28657
  // + 46368 = 75025 becomes 65535.
  for (int i = 2; i < 25; ++i) freq[i] = uint16_t(std::min(freq[i - 1] + freq[i - 2], 65535));
  unsigned char len[25];
  unsigned short code[25];
  // With two or more symbols in use the result is a node above the leaves, so at least 25 here.
  // With one symbol it is the symbol itself, as the last check shows.
  ASSERT_GE(CVaelArchiver::makeTree(25, freq, len, code), 25);
  uint32_t kraft = 0;
  for (int i = 0; i < 25; ++i) {
    EXPECT_GE(len[i], 1);
    EXPECT_LE(len[i], 16);
    // A code of length L fills 2^(16-L) of the 65536 possible 16-bit patterns, so length 1 takes
    // 32768 and length 16 takes 1. A sum of exactly 65536 means that no pattern is unused and none
    // is claimed twice.
    kraft += 1u << (16 - len[i]);
  }
  EXPECT_EQ(kraft, 1u << 16);

  // Only symbol 2 occurs, so it needs no bits. Its length must be written as 0, since len[2] still
  // holds at least 1 from the tree before.
  unsigned short one[4] = {0, 0, 9, 0};
  EXPECT_EQ(2, CVaelArchiver::makeTree(4, one, len, code));
  EXPECT_EQ(0, len[2]);
}

TEST(ArchiveCodec, RefusesBadMagicAndTooSmallACapacity) {
  const Bytes in = WordText(5000, 11);
  const Bytes good = Compress(in).bytes();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Bytes bad = good;
    // Flipping 0x20 turns a capital into its small letter, 'V' into 'v', so the magic has to be
    // compared with its case.
    bad[size_t(i)] ^= 0x20;
    Bytes out(in.size());
    EXPECT_EQ(0u, Extract(bad, out));
  }
  // One byte too few is refused before anything is written: the 0xAB filling must survive whole,
  // not just the result be 0.
  Bytes small(in.size() - 1, 0xAB);
  EXPECT_EQ(0u, Extract(good, small));
  EXPECT_EQ(Bytes(in.size() - 1, 0xAB), small);
}

TEST(ArchiveCodec, EveryOneByteChangeOfCodedDataFailsOrReproducesTheInput) {
  const Bytes in = WordText(3000, 13);
  const Bytes good = Compress(in).bytes();
  // The flips below are meant for coded data, so the text must not have ended up in the stored
  // form.
  ASSERT_LT(good.size(), 16 + in.size());
  int failed = 0;
  // Starts at 16, past the header. Each payload byte is changed in its lowest bit, its highest bit
  // and all its bits at once.
  for (size_t i = 16; i < good.size(); ++i) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = good;
      bad[i] ^= flip;
      Bytes out(in.size());
      const unsigned n = Extract(bad, out);
      if (n == 0) ++failed;
      else EXPECT_EQ(in, out) << "byte " << i << " flip " << int(flip);
    }
  }
  // Nine tenths of the flips must be refused, with the last payload byte left out of the count
  // because it may hold padding. A payload of 1001 bytes would need more than 2700 failures of its
  // 3003 flips.
  EXPECT_GT(failed, int(good.size() - 17) * 3 * 9 / 10);
}

TEST(ArchiveCodec, PaddingAndTheReservedHeaderFieldChangeNothing) {
  int survivedPadding = 0;
  // Eight neighbouring lengths, so that the coded data can end at different bits of its last byte.
  for (size_t n = 2000; n < 2008; ++n) {
    const Bytes in = WordText(n, 17);
    Bytes archive = Compress(in).bytes();
    archive[14] = 0x5A;
    archive[15] = 0xA5;
    Bytes out(in.size());
    ASSERT_EQ(in.size(), Extract(archive, out));
    // The lowest bit of the last byte is padding unless the data ended on a byte boundary.
    archive.back() ^= 1;
    // A failure is allowed here, because the flipped bit may have been data. At least four of the
    // eight archives must still expand.
    if (Extract(archive, out) == in.size()) {
      ++survivedPadding;
      EXPECT_EQ(in, out);
    }
  }
  EXPECT_GE(survivedPadding, 4);
}

TEST(ArchiveCodec, TruncatedArchivesFailWithoutReadingPastThem) {
  // One input that is coded and one that is stored, so both ways of reading the payload meet the
  // cut.
  for (const Bytes& in : {WordText(4000, 19), RandomBytes(3000, 19)}) {
    const Bytes good = Compress(in).bytes();
    // Nothing at all, one byte less than a header, a header alone, half the archive, and all but
    // the last byte. The last cut needs coded text that does not end in a zero byte, since missing
    // bits read as zeros, as the test of hand-made blocks shows.
    for (size_t keep : {size_t(0), size_t(15), size_t(16), good.size() / 2, good.size() - 1}) {
      SCOPED_TRACE(keep);
      const Bytes cut(good.begin(), good.begin() + long(keep));
      Bytes out(in.size());
      EXPECT_EQ(0u, CVaelArchiver::extractData(cut.data(), cut.size(), out.data(), unsigned(out.size())));
    }
  }
}

namespace {

// Coded data written field by field (value, bit count), most significant bit first.
Bytes CodedBits(const std::vector<std::pair<unsigned, int>>& fields) {
  Bytes b;
  int used = 0;
  for (const auto& [value, bits] : fields)
    for (int i = bits - 1; i >= 0; --i) {
      // A new zero byte begins at each multiple of eight bits, so the last byte is filled up with
      // zero bits. The field {1, 16} comes out as the bytes 00 01.
      if (used % 8 == 0) b.push_back(0);
      if (value >> i & 1) b.back() |= uint8_t(0x80 >> used % 8);
      ++used;
    }
  return b;
}

// A block of one symbol whose code tables each hold a single symbol of no bits: the literal or length
// `c`, and for a length the position code `p` (0: one back, 1: two back).
void OneSymbolBlock(std::vector<std::pair<unsigned, int>>& fields, unsigned c, unsigned p) {
  // In order: one symbol in the block, then for each of the three code tables a count of 0
  // followed by its single symbol. That is 16+5+5+9+9+4+4 = 52 bits, so two blocks fill exactly 13
  // bytes.
  fields.insert(fields.end(), {{1, 16}, {0, 5}, {0, 5}, {0, 9}, {c, 9}, {0, 4}, {p, 4}});
}

}  // namespace

TEST(ArchiveCodec, CopiesReachOnlyIntoWhatIsWrittenAndMissingBitsReadAsZeros) {
  const Bytes expected = {'A', 'A', 'A', 'A'};
  struct Case {
    const char* name;
    // Code 256 is the shortest copy, of three bytes, so 'A' and one copy make the four expected
    // bytes.
    std::vector<std::pair<unsigned, int>> symbols;  // (literal or length, position code)
    size_t codedBytesGiven;                         // 0: all of them
    bool accepted;
  };
  const Case cases[] = {
      {"a literal, then three copied from one back", {{'A', 0}, {256, 0}}, 0, true},
      {"the same without its last two coded bytes, all zero bits", {{'A', 0}, {256, 0}}, 11, true},
      {"a copy from two back after one byte", {{'A', 0}, {256, 1}}, 0, false},
      {"a copy before any byte", {{256, 0}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<unsigned, int>> fields;
    for (const auto& [symbol, position] : c.symbols) OneSymbolBlock(fields, symbol, position);
    const Bytes coded = CodedBits(fields);
    const size_t given = c.codedBytesGiven ? c.codedBytesGiven : coded.size();
    ASSERT_LE(given, coded.size());
    // Only zero bytes may be dropped for the case to mean anything. With 11 of 13 bytes given, the
    // cut falls right behind the single 1 bit of code 256, which is bit 87.
    ASSERT_TRUE(std::all_of(coded.begin() + long(given), coded.end(), [](uint8_t b) { return b == 0; }));
    Bytes archive(16 + given);
    // The header names the full coded size even when fewer bytes follow, so the decoder has to
    // notice the shorter archive from the length it is handed.
    CVaelArchiver::setHeaderInfo(archive.data(), unsigned(coded.size()), 4, VaelCrc16(expected.data(), 4));
    std::copy(coded.begin(), coded.begin() + long(given), archive.begin() + 16);
    // The byte before the destination reads as the copy expects: only the decoder's own check refuses it.
    Bytes out(5, 'A');
    const unsigned n = CVaelArchiver::extractData(archive.data(), archive.size(), out.data() + 1, 4);
    if (c.accepted) {
      ASSERT_EQ(4u, n);
      EXPECT_EQ(expected, Bytes(out.begin() + 1, out.end()));
    } else {
      EXPECT_EQ(0u, n);
    }
  }
}

// -lh5- archives written by another encoder (Debian's jlha), with the name, size and CRC of their member.
namespace {

struct LzhMember {
  std::string method;
  Bytes coded;
  uint32_t originalSize = 0;
  uint16_t crc = 0;
};

// Reads the first member of a level-2 archive.
LzhMember ReadLevel2(const Bytes& f) {
  LzhMember m;
  // Too short a file or another header level leaves the method empty, and the caller's comparison
  // with "-lh5-" then fails. A fixture that could not be opened ends here too, as ReadFile gives
  // no bytes for it.
  if (f.size() < 26 || f[20] != 2) return m;
  const size_t headerSize = f[0] | f[1] << 8;
  const uint32_t comp = f[7] | f[8] << 8 | f[9] << 16 | uint32_t(f[10]) << 24;
  m.originalSize = f[11] | f[12] << 8 | f[13] << 16 | uint32_t(f[14]) << 24;
  m.crc = uint16_t(f[21] | f[22] << 8);
  m.method.assign(f.begin() + 2, f.begin() + 7);
  // The coded data stays empty when the file ends before the length its header names, which the
  // caller asserts against.
  if (headerSize + comp <= f.size()) m.coded.assign(f.begin() + long(headerSize), f.begin() + long(headerSize + comp));
  return m;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Puts another encoder's coded data behind our header unchanged. This works because both use the
// same coding and the same CRC.
Bytes Wrap(const LzhMember& m) {
  Bytes a(16 + m.coded.size());
  CVaelArchiver::setHeaderInfo(a.data(), unsigned(m.coded.size()), m.originalSize, m.crc);
  std::copy(m.coded.begin(), m.coded.end(), a.begin() + 16);
  return a;
}

#ifdef ZEMRA_HAVE_LHASA
// The position liblhasa has read to in bytes that belong to the caller, who must keep them alive
// until the reader is freed. MemRead never moves pos past their end, so the subtraction there
// cannot wrap.
struct MemoryStream {
  const Bytes* data;
  size_t pos = 0;
};

int MemRead(void* handle, void* buf, size_t len) {
  auto* s = static_cast<MemoryStream*>(handle);
  const size_t n = std::min(len, s->data->size() - s->pos);
  std::memcpy(buf, s->data->data() + s->pos, n);
  s->pos += n;
  return int(n);
}

// Expands the first member of an .lzh image with liblhasa; empty when it refuses.
Bytes LhasaExpand(const Bytes& lzh, bool* crcOk) {
  static const LHAInputStreamType type = {MemRead, nullptr, nullptr};
  MemoryStream mem{&lzh};
  LHAInputStream* stream = lha_input_stream_new(&type, &mem);
  LHAReader* reader = lha_reader_new(stream);
  Bytes out;
  if (LHAFileHeader* h = lha_reader_next_file(reader)) {
    out.resize(h->length);
    size_t got = 0;
    // One call may give fewer bytes than asked, so reading goes on until the member is whole or a
    // call gives none.
    while (got < out.size()) {
      const size_t n = lha_reader_read(reader, out.data() + got, out.size() - got);
      if (n == 0) break;
      got += n;
    }
    out.resize(got);
    *crcOk = got == h->length && h->crc == VaelCrc16(out.data(), out.size());
  }
  // The reader goes first, because it still refers to the stream.
  lha_reader_free(reader);
  lha_input_stream_free(stream);
  return out;
}
#endif

// A level-0 .lzh image of one -lh5- member around our coded data.
Bytes Level0(const Bytes& archive, const char* name) {
  unsigned comp = 0, orig = 0;
  unsigned short crc = 0;
  CVaelArchiver::getHeaderInfo(archive.data(), &comp, &orig, &crc);
  const size_t nameLen = std::strlen(name);
  Bytes h(24 + nameLen);
  // The length byte leaves out itself and the checksum: for "zemra.bin" the header has 33 bytes
  // and h[0] is 31. As it is a single byte, the name can have at most 233 characters.
  h[0] = uint8_t(h.size() - 2);
  std::memcpy(&h[2], "-lh5-", 5);
  for (int i = 0; i < 4; ++i) {
    h[7 + size_t(i)] = uint8_t(comp >> (8 * i));
    h[11 + size_t(i)] = uint8_t(orig >> (8 * i));
  }
  h[17] = 0x21;  // 1980-01-01
  h[19] = 0x20;
  h[21] = uint8_t(nameLen);
  std::memcpy(&h[22], name, nameLen);
  h[22 + nameLen] = uint8_t(crc);
  h[23 + nameLen] = uint8_t(crc >> 8);
  uint8_t sum = 0;
  // The checksum covers everything from byte 2 on, so it has to be formed after the last field is
  // set.
  for (size_t i = 2; i < h.size(); ++i) sum = uint8_t(sum + h[i]);
  h[1] = sum;
  // Our own 16-byte header is left behind, and the zero byte added after the data marks the end of
  // the .lzh archive.
  h.insert(h.end(), archive.begin() + 16, archive.end());
  h.push_back(0);
  return h;
}

}  // namespace

TEST(ArchiveInterop, OurDecoderExpandsArchivesOfAnotherEncoder) {
  for (const char* name : {"small", "text", "runs", "records", "mixed"}) {
    SCOPED_TRACE(name);
    const Bytes file = ReadFile(std::string(ZEMRA_PERSIST_DATA) + "/" + name + ".lzh");
    const LzhMember m = ReadLevel2(file);
    ASSERT_EQ("-lh5-", m.method);
    ASSERT_FALSE(m.coded.empty());
    Bytes out(m.originalSize);
    ASSERT_EQ(m.originalSize, Extract(Wrap(m), out));  // the CRC of the member's header holds
#ifdef ZEMRA_HAVE_LHASA
    bool crcOk = false;
    EXPECT_EQ(out, LhasaExpand(file, &crcOk));
    EXPECT_TRUE(crcOk);
#endif
  }
}

TEST(ArchiveInterop, LhasaExpandsOurCodedData) {
#ifndef ZEMRA_HAVE_LHASA
  GTEST_SKIP() << "liblhasa is not installed (Debian: liblhasa-dev)";
#else
  Bytes runs;
  for (int v = 0; v < 20; ++v) runs.insert(runs.end(), size_t(200 + 61 * v), uint8_t(v));
  for (const Bytes& in : {WordText(70000, 21), RecordLike(1884, 128, 22), runs}) {
    const Bytes archive = Compress(in).bytes();
    // Level0 always labels the data -lh5-, so an input that took the stored form would be
    // presented wrongly.
    ASSERT_LT(archive.size(), 16 + in.size());
    bool crcOk = false;
    EXPECT_EQ(in, LhasaExpand(Level0(archive, "zemra.bin"), &crcOk));
    EXPECT_TRUE(crcOk);
  }
#endif
}
