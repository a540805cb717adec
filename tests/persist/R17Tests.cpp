// Conversion of the sibling model's records, on synthetic R17 records.
#include <gtest/gtest.h>

#include <functional>

#include "persist/BigEndian.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Pcg.h"
#include "persist/R17Storage.h"
#include "tests/persist/PcgBuilder.h"
#include "tests/persist/TestData.h"

using namespace Q52230;
using namespace persist_test;

namespace {

// A neutral R17 program: zeros with valid mono multisamples in every slot.
Bytes R17Program() {
  Bytes r(kR17ProgramSize, 0);
  // The two groups start 392 bytes apart, and each has four slots of 8 bytes: 1004, 1012, 1020 and
  // 1028, then 1396 to 1420.
  for (int osc : {1004, 1396})
    for (int slot = 0; slot < 4; ++slot) {
      r[size_t(osc + 8 * slot + 1)] = 0;
      // The number is stored big-endian in the R17 record, here 20 to 23, so that the slots can be
      // told apart.
      PutBE16(&r[size_t(osc + 8 * slot + 2)], uint16_t(20 + slot));
    }
  return r;
}

// An empty result means that the conversion refused the record's size; the tests rely on this
// instead of a return code.
Bytes Convert(const Bytes& r17) {
  std::vector<unsigned char> out;
  Q80440PcmProgramStorage(r17.data(), unsigned(r17.size())).convertToQ52230Storage(out);
  return out;
}

// Converted records hold their 16-bit values with the low byte first: E0 2E reads as 0x2EE0, which
// is 12000.
uint16_t LE16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace

TEST(R17Program, MovesBlocksAndLeavesTheNewFieldsZero) {
  Bytes r = RandomBytes(kR17ProgramSize, 31);
  const Bytes out = Convert(r);
  ASSERT_EQ(out.size(), 1884u);
  // The distance grows with each inserted block: 0 up to 1036, then 32, 48, 80 and finally 96,
  // which makes 1788 bytes into 1884.
  for (auto [from, to] : {std::pair{0, 0}, {500, 500}, {1036, 1068}, {1048, 1096}, {1060, 1108}, {1428, 1508}, {1440, 1536}, {1700, 1796}})
    EXPECT_EQ(r[size_t(from)], out[size_t(to)]) << from << " -> " << to;
  // These four ranges are the inserted bytes, 32 + 16 + 32 + 16 = 96. The input is random, so
  // zeros here cannot be copied data.
  for (auto [first, last] : {std::pair{1036, 1067}, {1080, 1095}, {1476, 1507}, {1520, 1535}})
    for (int i = first; i <= last; ++i) EXPECT_EQ(0, out[size_t(i)]) << i;
  // The sizes next to 1788 and the converted size itself are refused, so a record that is already
  // converted is not converted again.
  for (unsigned size : {0u, 1787u, 1789u, 1884u}) {
    Bytes other(size, 1);
    EXPECT_TRUE(Convert(other).empty()) << size;
  }
}

TEST(R17Program, MapsValuesAndSwapsByteOrder) {
  // edit works on R17 offsets and check on converted ones, so offsets behind the inserted blocks
  // differ: a slot at 1396 is looked up at 1444. Packed fields change only in their low bits, as
  // in 0xE7 to 0xEC, where 7 becomes 12 and the E stays.
  struct Case {
    const char* name;
    std::function<void(Bytes&)> edit;
    std::function<void(const Bytes&)> check;
  } cases[] = {
      {"effect types 159 and 160", [](Bytes& r) { r[24 + 64] = 159; r[544 + 64] = 160; r[404 + 64] = 80; },
       [](const Bytes& o) { EXPECT_EQ(181, o[88]); EXPECT_EQ(183, o[608]); EXPECT_EQ(98, o[468]); }},
      {"insert bus keeps its high bits", [](Bytes& r) { r[100 + 69] = 0xA3; }, [](const Bytes& o) { EXPECT_EQ(0xA7, o[169]); }},
      {"tempo and pattern swapped", [](Bytes& r) { PutBE16(&r[792], 12000); PutBE16(&r[800], 300); },
       [](const Bytes& o) { EXPECT_EQ(12000, LE16(o, 792)); EXPECT_EQ(300, LE16(o, 800)); }},
      {"control assignment 3", [](Bytes& r) { r[632] = 0xF3; }, [](const Bytes& o) { EXPECT_EQ(1, o[632]); }},
      {"bus select 7 of the program", [](Bytes& r) { r[843] = 0xE7; }, [](const Bytes& o) { EXPECT_EQ(0xEC, o[843]); }},
      {"switch assignment 9", [](Bytes& r) { r[850] = 0x29; r[851] = 0x28; }, [](const Bytes& o) { EXPECT_EQ(0x20, o[850]); EXPECT_EQ(0x28, o[851]); }},
      {"drum track bank 5", [](Bytes& r) { r[830] = 12; r[831] = 5; }, [](const Bytes& o) { EXPECT_EQ(0, o[830]); EXPECT_EQ(16, o[831]); }},
      {"drum track user pattern 12", [](Bytes& r) { PutBE16(&r[636], 12); r[638] = 1; },
       [](const Bytes& o) { EXPECT_EQ(0, LE16(o, 636)); EXPECT_EQ(0, o[638]); }},
      {"drum track preset pattern 100", [](Bytes& r) { PutBE16(&r[636], 100); },
       [](const Bytes& o) { EXPECT_EQ(126, LE16(o, 636)); }},
      {"two-bit field 3 becomes 0", [](Bytes& r) { r[639] = 0x87; }, [](const Bytes& o) { EXPECT_EQ(0x81, o[639]); }},
      {"stereo multisample 0 and 5", [](Bytes& r) { r[1005] = 1; PutBE16(&r[1006], 0); r[1013] = 1; PutBE16(&r[1014], 5); },
       [](const Bytes& o) {
         // Stereo 0 arrives as number 2 with 3 in the byte before it, while stereo 5 on the next
         // line arrives as number 1 with 1 there, so both the number and that byte are mapped.
         EXPECT_EQ(3, o[1005]); EXPECT_EQ(2, LE16(o, 1006));
         EXPECT_EQ(1, o[1013]); EXPECT_EQ(1, LE16(o, 1014));
         EXPECT_EQ(1, o[934]);  // picture of R17 stereo 0
       }},
      {"pictures of stereo multisamples 5 and 6",
       [](Bytes& r) { r[1005] = 1; PutBE16(&r[1006], 5); r[1397] = 1; PutBE16(&r[1398], 6); },
       [](const Bytes& o) { EXPECT_EQ(24, o[934]); EXPECT_EQ(30, o[935]); }},
      {"mono multisample without counterpart", [](Bytes& r) { PutBE16(&r[1396 + 2], 3); },
       [](const Bytes& o) { EXPECT_EQ(0, o[1445]); EXPECT_EQ(0, LE16(o, 1446)); }},
      {"drum program keeps its kit slot", [](Bytes& r) { r[836] = 0x0A; r[1004] = 7; r[1005] = 9; r[1006] = 1; r[1007] = 2; },
       [](const Bytes& o) { EXPECT_EQ(7, o[1004]); EXPECT_EQ(9, o[1005]); EXPECT_EQ(1, o[1006]); EXPECT_EQ(2, o[1007]); }},
      {"tone adjust", [](Bytes& r) { r[864] = 1; r[865] = 2; r[898] = 3; r[899] = 4; r[1126] = 5; r[1127] = 6; },
       [](const Bytes& o) { EXPECT_EQ(2, o[864]); EXPECT_EQ(1, o[865]); EXPECT_EQ(4, o[898]); EXPECT_EQ(3, o[899]);
                            // This pair is both swapped and moved, from 1126 to 1174, because it
                            // lies behind the first two inserted blocks (32 + 16 bytes).
                            EXPECT_EQ(6, o[1174]); EXPECT_EQ(5, o[1175]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from the neutral program, so an edit cannot affect the rows after it.
    Bytes r = R17Program();
    c.edit(r);
    const Bytes out = Convert(r);
    // Stops before the check runs, which would otherwise index into an empty or short result.
    ASSERT_EQ(out.size(), 1884u);
    c.check(out);
  }
}

TEST(R17Combination, ConvertsTimbresAndCommonFields) {
  Bytes r = RandomBytes(kR17CombinationSize, 41);
  r[632] = 4;
  // Timbres are 112 bytes each from 836 on, so the one with index 3 starts at 1172.
  const int t3 = 836 + 112 * 3;
  r[size_t(t3)] = 55;
  r[size_t(t3 + 1)] = 17;
  r[size_t(t3 + 22)] = 0xE8;
  r[size_t(t3 + 17)] = 9;
  PutBE16(&r[size_t(t3 + 8)], 0x1234);
  // The last two bytes of the timbre, to show that the byte swap reaches its end.
  PutBE16(&r[size_t(t3 + 110)], 0x5678);
  std::vector<unsigned char> out;
  Q80440CombinationStorage(r.data(), unsigned(r.size())).convertToQ52230Storage(out);
  ASSERT_EQ(out.size(), 2628u);
  EXPECT_EQ(1, out[632]);
  EXPECT_EQ(0, out[size_t(t3)]);
  EXPECT_EQ(0, out[size_t(t3 + 1)]);
  // Only the low part is mapped, 8 to 13, and the upper bits of 0xE8 stay.
  EXPECT_EQ(0xED, out[size_t(t3 + 22)]);
  EXPECT_EQ(12, out[size_t(t3 + 17)]);
  EXPECT_EQ(0x1234, LE16(out, size_t(t3 + 8)));
  EXPECT_EQ(0x5678, LE16(out, size_t(t3 + 110)));
  // The source is random here, so the zeros show that the range is cleared and not copied.
  for (int i = 648; i < 792; ++i) EXPECT_EQ(0, out[size_t(i)]) << i;
  // Offset 2000 is byte 44 of the timbre with index 10 (836 + 112 * 10 + 44). It keeps its place,
  // since a combination does not grow by inserted blocks before it.
  EXPECT_EQ(r[2000], out[2000]);
}

TEST(R17DrumKit, ConvertsKeysAndSamples) {
  Bytes r(kR17DrumKitSize, 0);
  std::memcpy(r.data(), "R17 Kit", 7);
  // An R17 key takes 100 bytes after the 24-byte kit header and starts with four layers of 20
  // bytes.
  auto layer = [&](int key, int l) { return size_t(24 + 100 * key + 20 * l); };
  r[layer(0, 0) + 1] = 1;  // stereo 0
  r[layer(0, 1) + 1] = 1;  // stereo 110: negative entry, mono 10
  PutBE16(&r[layer(0, 1) + 2], 110);
  r[layer(0, 2) + 1] = 0;  // mono 1600: no counterpart
  PutBE16(&r[layer(0, 2) + 2], 1600);
  r[layer(0, 3) + 1] = 3;  // XL stereo: another bank
  PutBE16(&r[layer(0, 3) + 2], 4);
  r[24 + 100 * 5 + 92 + 1] = 0xED;  // bus 13
  // Sets one bit in all bytes of key 7, so that copied bytes can be told from the inserted ones,
  // which must be zero.
  for (int i = 0; i < 100; ++i) r[24 + 100 * 7 + size_t(i)] |= 0x40;
  std::vector<unsigned char> out;
  Q80440DrumKitStorage(r.data(), unsigned(r.size())).convertToQ52230Storage(out);
  ASSERT_EQ(out.size(), SIZE_DRUMKIT);
  // A converted key takes 196 bytes, 96 more than before, which gives 24 + 128 * 196 = 25112 for
  // the kit.
  auto key = [&](int k, int at) { return out[size_t(24 + 196 * k + at)]; };
  EXPECT_EQ(0, std::memcmp(out.data(), "R17 Kit", 7));
  EXPECT_EQ(1, key(0, 1));
  EXPECT_EQ(0, key(0, 2) | key(0, 3));
  EXPECT_EQ(0, key(0, 21));
  // Layer 1 starts at 20, its number at 22 with the low byte first. The stereo mark at 21 is gone
  // because this sample turned into a mono one.
  EXPECT_EQ(10, key(0, 22));
  EXPECT_EQ(0, key(0, 41));
  EXPECT_EQ(0, key(0, 42));
  EXPECT_EQ(1, key(0, 61));  // bank 3 keeps its lowest bit
  EXPECT_EQ(0, key(0, 62));
  // The byte moves from 93 to 189 within its key, and 13 becomes 12 while the upper bits of 0xED
  // stay.
  EXPECT_EQ(0xEC, key(5, 189));
  // The key's old bytes 0 to 79 stay in front, 80 new bytes follow, and 16 more come at 172, so
  // old byte 80 is found at 160 and old byte 99 at 195.
  for (int i = 80; i < 160; ++i) EXPECT_EQ(0, key(7, i)) << i;
  for (int i = 172; i < 188; ++i) EXPECT_EQ(0, key(7, i)) << i;
  EXPECT_EQ(0x40, key(7, 160) & 0x40);
  EXPECT_EQ(0x40, key(7, 195) & 0x40);

  // A kit is 24 + 128 * 100 = 12824 bytes. out still holds the last result, so a refusal has to
  // empty it and not just leave it alone.
  for (unsigned size : {100u, 12823u, 12825u}) {
    Bytes other(size, 1);
    Q80440DrumKitStorage(other.data(), size).convertToQ52230Storage(out);
    EXPECT_TRUE(out.empty()) << size;
  }
}

TEST(R17ArpPattern, OnlyTheStepToneBitsChangeOrder) {
  const Bytes r = RandomBytes(kR17ArpPatternSize, 51);
  std::vector<unsigned char> out;
  Q80440ArpPatternStorage(r.data(), unsigned(r.size())).convertToQ52230Storage(out);
  ASSERT_EQ(out.size(), 424u);
  int differing = 0;
  for (size_t i = 0; i < 424; ++i) {
    // Steps are 8 bytes long from offset 44, and the first two bytes of each trade places: 44
    // takes the value of 45 and the reverse.
    const bool stepBits = i >= 44 && (i - 44) % 8 < 2;
    if (stepBits) EXPECT_EQ(r[(i - 44) % 8 == 0 ? i + 1 : i - 1], out[i]) << i;
    else EXPECT_EQ(r[i], out[i]) << i;
    differing += r[i] != out[i];
  }
  // There are 48 steps up to offset 424, so at most 96 bytes move. Fewer differ when the two
  // random bytes of a step happen to be equal.
  EXPECT_LE(differing, 96);
}

TEST(R17Import, GlobalMergeKeepsWhatTheR17DoesNotHave) {
  Image image = RandomImage(61);
  Image before = CopyOf(*image);
  Bytes g = RandomBytes(kR17GlobalSize, 62);
  // 15 and 30 have no place in the converted global and become 0, whereas 17, tried further down,
  // is kept.
  g[5] = 15;
  g[6] = 30;
  CDirtyFlagSet dirty;
  std::stringstream in = StreamOf(PcgFile(0x85, Chunk("GLB1", 0x20, g)));
  ASSERT_TRUE(CImportPcg(image.get(), dirty).import(in));
  const uint8_t* now = image->global.b;
  const uint8_t* old = before->global.b;
  EXPECT_EQ(0, now[5]);
  EXPECT_EQ(0, now[6]);
  // These offsets keep the image's own values. Of each 72-byte entry from offset 8 on, the first
  // 56 bytes come from the R17 and the last 16 stay; 8 + 72 * 127 + 71 is the last byte of the
  // last entry.
  for (size_t i : {size_t(4), size_t(7), size_t(17336), size_t(17340), size_t(17341), size_t(17342), size_t(17343),
                   size_t(9225), size_t(9237), size_t(8 + 56), size_t(8 + 72 * 127 + 71)})
    EXPECT_EQ(old[i], now[i]) << i;
  for (size_t i : {size_t(0), size_t(3), size_t(8), size_t(8 + 55), size_t(9224), size_t(9238), size_t(13000),
                   size_t(17335), size_t(17337), size_t(17339)})
    EXPECT_EQ(g[i], now[i]) << i;
  EXPECT_TRUE(dirty.globalDirty);

  g[5] = 17;
  std::vector<unsigned char> copy(old, old + SIZE_GLOBAL);
  // The conversion merges into the vector it is given, so that must already hold a full global
  // record.
  Q80440GlobalStorage(g).convertToQ52230Storage(copy);
  EXPECT_EQ(17, copy[5]);
  std::vector<unsigned char> shortGlobal(100, 7);
  Q80440GlobalStorage(g).convertToQ52230Storage(shortGlobal);
  // A target of the wrong size is left as it was and not emptied, unlike in the other conversions,
  // because it holds the caller's data.
  EXPECT_EQ(std::vector<unsigned char>(100, 7), shortGlobal);
}

TEST(R17Import, ProgramsAndKitsOfAnR17FileArriveConverted) {
  Image image = RandomImage(71);
  Bytes prog = R17Program();
  prog[24 + 64] = 159;
  Bytes kits;
  for (int i = 0; i < 3; ++i) {
    // Fills each kit with its own number, so the slot where a kit lands shows which one it was.
    Bytes kit(kR17DrumKitSize, uint8_t(i));
    kits.insert(kits.end(), kit.begin(), kit.end());
  }
  const Bytes file = PcgFile(0x85, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x20, 2, kR17ProgramSize, prog)),
                                           Chunk("DKT1", 0x20, Bank("DBK1", 0x20, 0x20000, kR17DrumKitSize, kits))}));
  CDirtyFlagSet dirty;
  std::stringstream in = StreamOf(file);
  ASSERT_TRUE(CImportPcg(image.get(), dirty).import(in));
  EXPECT_EQ(181, image->prog[2][0].b[88]);
  // Offset 1040 lies in the first inserted block, so the image received the converted record and
  // not the raw one.
  EXPECT_EQ(0, image->prog[2][0].b[1040]);
  // Bank id 0x20000 starts at slot 32, so the third kit, filled with 2, lands in slot 34.
  EXPECT_EQ(2, image->drumkit[34].b[0]);
  EXPECT_EQ(0, image->drumkit[34].b[24 + 100]);  // new key bytes are zero
  // Bit 2 alone: the flag belongs to the bank the programs went to, and the other banks stay
  // unmarked.
  EXPECT_EQ(0x4, dirty.programDirty.to_ulong());
  EXPECT_TRUE(dirty.drumKitDirty);
}
