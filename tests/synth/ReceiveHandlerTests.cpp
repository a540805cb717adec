/*
 * Feeds dumps straight to the model's receive handlers and compares the entire remote image, byte
 * by byte, before and after each call. A table pairs a handler call with the offset and size its
 * record should take, and one test runs each row a byte short, exact and a byte long. A second
 * test passes indexes and lengths that the handlers must refuse. The image is not reset between
 * rows, so a fresh snapshot is taken before each call and earlier dumps do not disturb later
 * comparisons.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;
using synthtest::ModelTest;

namespace {

using Bytes = std::vector<uint8_t>;
using Handler = std::function<int(CRemoteSynthImpl&, const void*, unsigned)>;

struct DumpCase {
  const char* what;
  // The adapter hides the different handler signatures: bank, number or song are already bound, so
  // the test varies just the data pointer and the length.
  Handler handle;
  size_t offset;  // where the dump lands in the image
  unsigned size;  // the bytes it lands
};

// Copies the struct as raw bytes, so an index into the result equals an OFS_ offset, and a stray
// write anywhere in the image shows in a comparison.
Bytes Snapshot(const CHUNK_REMOTESYNTH& image) {
  const auto* p = reinterpret_cast<const uint8_t*>(&image);
  return Bytes(p, p + sizeof image);
}

// The step of 7 repeats every 256 bytes, so i >> 9 adds one more per 512 bytes to tell distant
// blocks apart. With seed 4, bytes 0 and 256 are both 4, while byte 512 is 5.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 9));
  return b;
}

std::vector<DumpCase> DumpCases() {
  // The inner lambdas capture by value because they run long after the factory's own parameters
  // are gone.
  auto prog = [](int bank, int number) {
    return [=](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvProgDump(nullptr, eBankID(bank), number, d, n); };
  };
  auto combi = [](int bank, int number) {
    return [=](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvCombiDump(nullptr, eBankID(bank), number, d, n); };
  };
  auto kit = [](int bank, int number) {
    return [=](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvDrumkitDump(nullptr, eBankID(bank), number, d, n); };
  };
  // A single song lands just its timbre part, SIZE_SEQTIMBRE, although songs lie SIZE_SONG apart;
  // with -1 the dump covers the full SIZE_SONG of all 128.
  auto song = [](int s) {
    return [=](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvSongTimbreDump(nullptr, s, d, n); };
  };
  auto pattern = [](int p) {
    return [=](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvArpPatternDump(nullptr, p, d, n); };
  };
  // A number of -1 means a whole bank and a bank of -1 the whole area, so the expected size
  // follows from the arguments. Kit banks are uneven, 32 kits and then 16, so kit 15 of bank 1
  // lies at 32 + 15 = 47.
  return {
      {"current program", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvCurProgDump(nullptr, d, n); },
       OFS_PROGEDIT, SIZE_PROG},
      {"program F127", prog(5, 127), OFS_PROG + 5 * SIZE_PROGBANK + 127 * SIZE_PROG, SIZE_PROG},
      {"program bank C", prog(2, -1), OFS_PROG + 2 * SIZE_PROGBANK, SIZE_PROGBANK},
      {"all programs", prog(-1, 0), OFS_PROG, 6 * SIZE_PROGBANK},
      {"current combination", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvCurCombiDump(nullptr, d, n); },
       OFS_COMBIEDIT, SIZE_COMBI},
      {"combination D000", combi(3, 0), OFS_COMBI + 3 * SIZE_COMBIBANK, SIZE_COMBI},
      {"combination bank B", combi(1, -1), OFS_COMBI + SIZE_COMBIBANK, SIZE_COMBIBANK},
      {"all combinations", combi(-1, -1), OFS_COMBI, 4 * SIZE_COMBIBANK},
      {"song 127", song(127), OFS_SONG + 127 * SIZE_SONG, SIZE_SEQTIMBRE},
      {"all songs", song(-1), OFS_SONG, 128 * SIZE_SONG},
      {"global", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvGlobalDump(nullptr, d, n); },
       OFS_GLOBAL, SIZE_GLOBAL},
      {"kit 31", kit(0, 31), OFS_DRUMKIT + 31 * SIZE_DRUMKIT, SIZE_DRUMKIT},
      {"kit 47", kit(1, 15), OFS_DRUMKIT + 47 * SIZE_DRUMKIT, SIZE_DRUMKIT},
      {"kit bank 0", kit(0, -1), OFS_DRUMKIT, 32 * SIZE_DRUMKIT},
      {"kit bank 1", kit(1, -1), OFS_DRUMKIT + 32 * SIZE_DRUMKIT, 16 * SIZE_DRUMKIT},
      {"all kits", kit(-1, -1), OFS_DRUMKIT, 48 * SIZE_DRUMKIT},
      {"pattern 1027", pattern(1027), OFS_ARPPATTERN + 1027 * SIZE_ARPPATTERN, SIZE_ARPPATTERN},
      {"all patterns", pattern(-1), OFS_ARPPATTERN, 1028 * SIZE_ARPPATTERN},
  };
}

}  // namespace

// Each dump lands at its place; one byte short it changes nothing; one byte long it lands exactly the
// bytes of its record and not the extra one.
TEST_F(ModelTest, DumpsLandWholeOrNotAtAll) {
  for (const DumpCase& c : DumpCases()) {
    SCOPED_TRACE(c.what);
    for (int delta : {-1, 0, 1}) {
      SCOPED_TRACE("size " + std::to_string(int(c.size) + delta));
      const Bytes before = Snapshot(image);
      // The seed changes with delta (2, 3, 4), so the long dump differs from what the exact one
      // has just left in the image and must really land to pass. The spare byte at the end is the
      // extra one of the long dump.
      Bytes body = Pattern(c.size + 1, uint8_t(delta + 3));
      if (c.offset == OFS_PROGEDIT) {
        // A program the oscillator rules leave as it is, named anew, with other tone-adjust assignments
        // than the edit buffer's, so that the whole dump lands.
        std::copy_n(before.begin() + long(c.offset), c.size, body.begin());
        std::copy_n("Dumped Program", 14, body.begin());
        // Inverting each assignment byte, 0x01 to 0xFE for example, makes it differ from the
        // buffer's whatever it held. Since the snapshot is retaken on each pass, this also holds
        // for the long dump, which follows the exact one.
        for (unsigned i = 0; i < 64; i += 4) body[OFS_PROG_TONEADJUST + i] = uint8_t(~before[c.offset + OFS_PROG_TONEADJUST + i]);
      }
      // The exact-size dump is its own allocation, so an over-read shows.
      const Bytes dump(body.begin(), body.begin() + c.size + delta);
      const int result = c.handle(*model, dump.data(), unsigned(dump.size()));
      const Bytes after = Snapshot(image);
      if (delta < 0) {
        EXPECT_EQ(result, kRemoteFailed);
        EXPECT_TRUE(after == before) << "a short dump changed the image";
        continue;
      }
      EXPECT_EQ(result, kRemoteOK);
      EXPECT_TRUE(std::equal(body.begin(), body.begin() + c.size, after.begin() + long(c.offset)))
          << "the record did not land";
      // The byte behind the record exists only if the record does not end the image. Song 127 is
      // left out because the byte after its timbre part still belongs to the same song's slot, not
      // to a neighbouring record.
      if (c.offset + c.size < after.size() && delta > 0 && c.offset != OFS_SONG + 127 * SIZE_SONG) {
        EXPECT_EQ(after[c.offset + c.size], before[c.offset + c.size]) << "the extra byte landed";
      }
    }
  }
}

TEST_F(ModelTest, DumpsWithAnIndexOutOfRangeChangeNothing) {
  // Overlong dumps are accepted, as the test above shows, so with six banks of data the program
  // rows can fail on their index alone.
  const Bytes big = Pattern(6 * SIZE_PROGBANK, 1);
  // Most indexes are the first past the valid range, such as bank 6 after 0 to 5. Kit 32 of bank 0
  // must fail even though plain addition would reach the first kit of bank 1. The 5-byte control
  // row has a valid song and fails on its length.
  struct Case {
    const char* what;
    Handler handle;
  } cases[] = {
      {"program bank G", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvProgDump(nullptr, eBankID(6), 0, d, n); }},
      {"program 128", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvProgDump(nullptr, eBankA, 128, d, n); }},
      {"combination bank E", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvCombiDump(nullptr, eBankID(4), 0, d, n); }},
      {"song 128", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvSongTimbreDump(nullptr, 128, d, n); }},
      {"kit 32 of bank 0", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvDrumkitDump(nullptr, eBankA, 32, d, n); }},
      {"kit 16 of bank 1", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvDrumkitDump(nullptr, eBankID(1), 16, d, n); }},
      {"kit bank 2", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvDrumkitDump(nullptr, eBankID(2), -1, d, n); }},
      {"pattern 1028", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvArpPatternDump(nullptr, 1028, d, n); }},
      {"control of song 128", [](CRemoteSynthImpl& m, const void* d, unsigned n) { return m.OnRcvSongCtrlDump(nullptr, 128, d, n); }},
      {"control of 5 bytes", [](CRemoteSynthImpl& m, const void* d, unsigned) { return m.OnRcvSongCtrlDump(nullptr, 0, d, 5); }},
      {"kit parameter of kit 48", [](CRemoteSynthImpl& m, const void*, unsigned) { return m.OnRcvDrumkitParamChange(nullptr, 48, 0, 1, 1); }},
      {"pattern parameter of 1028", [](CRemoteSynthImpl& m, const void*, unsigned) { return m.OnRcvArpPatternParamChange(nullptr, 1028, 6, 0, 1, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = Snapshot(image);
    EXPECT_EQ(c.handle(*model, big.data(), unsigned(big.size())), kRemoteFailed);
    // Comparing the whole image also catches a handler that wrote something before it refused.
    EXPECT_TRUE(Snapshot(image) == before);
  }
}
