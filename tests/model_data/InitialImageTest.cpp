// The whole initial image and the preset programs, as a new instrument and the simulated
// instrument hold them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/data/Catalogue.h"
#include "model/data/InitRecords.h"
#include "model/data/InitialImage.h"
#include "FormatCheck.h"
#include "model/data/RawField.h"

using namespace Q52230::data;
using L = ImageLayout;

namespace {

std::string Text(const uint8_t* at, size_t n = 24) { return std::string(reinterpret_cast<const char*>(at), n); }

std::string Padded(const std::string& s) { return s + std::string(24 - s.size(), ' '); }

struct Image {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(L::kSize, 0xAA);
  explicit Image(const ImageVariation* v = nullptr) { ok = FillInitialImage(bytes.data(), bytes.size(), v); }
  const uint8_t* at(size_t offset) const { return bytes.data() + offset; }
  const uint8_t* program(int bank, int n) const { return at(L::kPrograms + bank * L::kProgramBank + size_t(n) * kProgramSize); }
  const uint8_t* song(int n) const { return at(L::kSongs + size_t(n) * L::kSongSize); }
  bool ok = false;
};

}  // namespace

TEST(InitialImage, NamesAndFixedBytesOfANewInstrument) {
  const Image image;
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(Text(image.program(1, 3)), "InitProgram B003        ");
  EXPECT_EQ(Text(image.program(5, 127)), Padded("InitProgram F127"));
  EXPECT_EQ(image.program(5, 127) + kProgramSize, image.at(L::kCombis));
  EXPECT_EQ(Text(image.at(L::kCombis + 3 * L::kCombiBank + 127 * kCombiSize)), Padded("InitCombi D127"));
  EXPECT_EQ(Text(image.at(L::kDrumKits + 47 * kDrumKitSize)), Padded("Drumkit047"));
  EXPECT_EQ(Text(image.at(L::kPatterns + 1027 * kArpPatternSize)), Padded("ArpeggioPat1027"));
  EXPECT_EQ(Text(image.song(0)), Padded("NEW SONG"));
  EXPECT_EQ(image.song(0)[2628], 0);
  for (int s = 1; s < 128; ++s) EXPECT_EQ(image.song(s)[2628], 1) << s;
  EXPECT_EQ(std::memcmp(image.at(L::kSongEdit), image.song(0), 2628), 0);
  EXPECT_EQ(std::memcmp(image.at(L::kProgEdit), INITCHUNK_PROG(), kProgramSize), 0);
  EXPECT_EQ(std::memcmp(image.at(L::kCombiEdit), INITCHUNK_COMBI(), kCombiSize), 0);
  for (size_t i = 0; i < 24; ++i) EXPECT_EQ(image.at(L::kState)[i], 0);
  EXPECT_EQ(image.at(L::kMode)[0], 2);
  // Tempo 120.00 low byte first in every sound record; global channel 0, local control on.
  for (const uint8_t* sound : {INITCHUNK_PROG(), INITCHUNK_COMBI(), INITCHUNK_SEQTIMBRE()}) {
    EXPECT_EQ(sound[792], 0xE0);
    EXPECT_EQ(sound[793], 0x2E);
  }
  EXPECT_EQ(image.at(0)[17334], 0);
  EXPECT_EQ(image.at(0)[17336] & 1, 1);
  EXPECT_EQ(Text(INITCHUNK_PROG()), Padded("InitProgram A000"));
  EXPECT_EQ(Text(INITCHUNK_COMBI()), Padded("InitCombi A000"));
  EXPECT_EQ(Text(INITCHUNK_SEQTIMBRE()), std::string(24, ' '));
  EXPECT_EQ(Text(INITCHUNK_DRUMKIT()), Padded("Drumkit00"));
  EXPECT_EQ(Text(INITCHUNK_ARPPATTERN()), Padded("ArpeggioPat000"));
  EXPECT_EQ(INITCHUNK_ARPPATTERN()[25], 8);  // length
  EXPECT_EQ(INITCHUNK_SEQCTRL()[4], 0xE0);
  EXPECT_EQ(INITCHUNK_SEQCTRL()[5], 0x2E);
}

TEST(InitialImage, WrongSizeIsRefusedAndChangesNothing) {
  std::vector<uint8_t> small(1000, 0x55);
  EXPECT_FALSE(FillInitialImage(small.data(), small.size()));
  for (uint8_t b : small) ASSERT_EQ(b, 0x55);
  EXPECT_FALSE(FillInitialImage(nullptr, L::kSize));
  EXPECT_FALSE(FillPresetPrograms(small.data(), small.size()));
}

TEST(InitialImage, SetupRecordDefaults) {
  const uint8_t* s = INITCHUNK_SETUP();
  EXPECT_EQ(s[0], 1);
  EXPECT_EQ(s[2], 0x3F);
  EXPECT_EQ(int8_t(s[4]), -1);
  EXPECT_EQ(s[6], 0x0F);
  EXPECT_EQ(s[15], 0);
  EXPECT_EQ(s[16], 1);  // automatic local control on, MIDI out and program changes off
  const std::string file = "(no file. Do \"Select Auto Load File\" menu)";
  EXPECT_EQ(Text(s + 18, 256), file + std::string(256 - file.size(), ' '));
  EXPECT_EQ(Text(s + 274, 32), std::string(32, ' '));
  EXPECT_EQ(Text(s + 306, 32), std::string(32, ' '));
  EXPECT_EQ(Text(s + 338, 64), std::string(64, ' '));
  EXPECT_EQ(s[402], 0);
  EXPECT_EQ(s[403], 0);
  const uint8_t* rtc = INITCHUNK_RTCTL();
  EXPECT_EQ(rtc[0], 1);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(rtc[i], 0x40);
  for (int i = 9; i < 17; ++i) EXPECT_EQ(rtc[i], 0);
}

TEST(InitialImage, PresetProgramsAndKits) {
  std::vector<uint8_t> presets(kPresetProgramsSize);
  ASSERT_TRUE(FillPresetPrograms(presets.data(), presets.size()));
  const int8_t* index = VINITINDICES_PROG_GM_VARIATION();
  int variations = 0;
  for (int i = 0; i < 9 * 128; ++i) variations += index[i] >= 0;
  EXPECT_EQ(variations, 128);
  for (int v = 1; v <= 9; ++v)
    for (int n = 0; n < 128; ++n) {
      const uint8_t* p = presets.data() + v * L::kProgramBank + size_t(n) * kProgramSize;
      const uint8_t* gm = VINITCHUNK_PROG_GM_CAPITAL() + size_t(n) * kProgramSize;
      if (index[(v - 1) * 128 + n] >= 0) continue;
      ASSERT_EQ(p[0], '*');
      EXPECT_EQ(Text(p + 1, 23), Text(gm, 23));
    }
  for (int n = 0; n < 128; ++n) {
    EXPECT_LE(VINITINDICES_PROG_GMD()[n], 8);
    const uint8_t* p = presets.data() + 10 * L::kProgramBank + size_t(n) * kProgramSize;
    EXPECT_EQ(p[836] & 7, 2) << "g(d) programs are drum programs";
    EXPECT_EQ(p[846] & 31, 15);
  }
  const char* kits[9] = {"STANDARD", "ROOM", "POWER", "ELECTRONIC", "ANALOG", "JAZZ", "BRUSH", "ORCHESTRA", "SFX"};
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(Text(VINITCHUNK_DRUMKIT_Q52230() + k * kDrumKitSize), Padded(kits[k]));
  const char* patterns[5] = {"UP", "DOWN", "ALT1", "ALT2", "RANDOM"};
  for (size_t p = 0; p < 5; ++p) {
    const uint8_t* r = VINITCHUNK_ARPPATTERN_ROM() + p * kArpPatternSize;
    EXPECT_EQ(Text(r), Padded(patterns[p]));
    for (size_t i = 24; i < kArpPatternSize; ++i) ASSERT_EQ(r[i], 0);
  }
}

TEST(InitialImage, SeededVariationIsRepeatableValidAndKeepsTheLinkSettings) {
  ImageVariation v{7, 0.3};
  const Image a(&v), b(&v);
  ImageVariation other{8, 0.3};
  const Image c(&other), plain;
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_NE(a.bytes, c.bytes);
  EXPECT_NE(a.bytes, plain.bytes);
  EXPECT_EQ(Text(a.program(1, 3)), Text(plain.program(1, 3)));
  EXPECT_EQ(a.at(0)[17334], 0);
  EXPECT_EQ(a.at(0)[17336] & 0x0F, plain.at(0)[17336] & 0x0F);
  EXPECT_EQ(a.at(0)[17340], plain.at(0)[17340]);
  EXPECT_EQ(std::memcmp(a.at(L::kProgEdit), a.program(0, 0), kProgramSize), 0);
  // Varied values stay inside their rows' ranges, and each effect slot holds its type's rows.
  using zemra_test::RecordProblems;
  EXPECT_EQ(RecordProblems(a.at(0), Table(TableId::Global), TableId::Global), std::vector<std::string>{});
  EXPECT_EQ(RecordProblems(a.at(L::kDrumKits + 5 * kDrumKitSize), Table(TableId::DrumKit), TableId::DrumKit),
            std::vector<std::string>{});
  for (int n = 0; n < 128; n += 17) {
    const uint8_t* program = a.program(2, n);
    EXPECT_EQ(RecordProblems(program, Table(TableId::ProgPlay), TableId::ProgPlay), std::vector<std::string>{});
    EXPECT_EQ(RecordProblems(program + 836, Table(TableId::ProgEditPcm), TableId::ProgEditPcm), std::vector<std::string>{});
    for (uint32_t slot : {24u, 100u, 176u, 252u, 328u, 404u, 472u, 544u}) {
      ASSERT_LE(program[slot + 64], 171);
      EXPECT_EQ(RecordProblems(program + slot, EffectTable(program[slot + 64]), TableId::Count), std::vector<std::string>{});
    }
  }
  const uint8_t* combi = a.at(L::kCombis + 200 * kCombiSize);
  EXPECT_EQ(RecordProblems(combi, Table(TableId::CombiPlay), TableId::CombiPlay), std::vector<std::string>{});
  for (int t = 0; t < 16; ++t)
    EXPECT_EQ(RecordProblems(combi + 836 + 112 * t, Table(TableId::CombiPlayTrk), TableId::CombiPlayTrk),
              std::vector<std::string>{});
}

TEST(Catalogue, SizesAndRecords) {
  unsigned long zones = 0;
  for (unsigned long i = 0; i < Q52230::ulMultiSampleSize; ++i) {
    EXPECT_EQ(Q52230::aoMultiSampleInfo[i].firstZone, zones);
    zones += Q52230::aoMultiSampleInfo[i].zoneCount;
  }
  EXPECT_EQ(zones, Q52230::ulSampleRelativeSize);
  zones = 0;
  for (unsigned long i = 0; i < Q52230::ulXLMultiSampleSize; ++i) zones += Q52230::aoXLMultiSampleInfo[i].zoneCount;
  EXPECT_EQ(zones, Q52230::ulXLSampleRelativeSize);
  for (unsigned long z = 0; z < Q52230::ulSampleRelativeSize; ++z)
    EXPECT_LT(Q52230::aoSampleRelativeInfo[z].sample, int(Q52230::ulSampleSize));
  for (unsigned long d = 0; d < Q52230::ulDrumSampleSize; ++d)
    EXPECT_LT(Q52230::aoDrumSampleInfo[d].sample, int(Q52230::ulSampleSize));
  EXPECT_EQ(std::string(Q52230::SAMPLENAMES_DS_Q52230_XLSTEREO[369].name).size(), 24u);
  EXPECT_EQ(std::string(Q52230::PRESETPATTERNNAMES[0]), Padded("Off"));
  EXPECT_EQ(std::string(Q52230::PRESETPATTERNNAMES[1]), Padded("Pop & Ballad 1 [All]"));
  EXPECT_EQ(std::string(Q52230::PRESETPATTERNNAMES[605]).size(), 24u);
}
