// The initial records' contents, the preset programs and the seeded variation of the whole
// image that the simulated instrument starts from.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FormatCheck.h"
#include "model/InitChunks.h"
#include "model/data/Catalogue.h"
#include "model/data/InitRecords.h"
#include "model/data/InitialImage.h"
#include "model/data/RawField.h"

using namespace Q52230;
using namespace Q52230::data;
using zemra_test::RecordProblems;

namespace {

// The length is given explicitly because names fill their field with spaces and need no
// terminator. A stray zero byte stays in the string and shows up as a difference.
std::string Text(const uint8_t* at, size_t n = 24) { return std::string(reinterpret_cast<const char*>(at), n); }
// Names are at most 24 characters, since the pad length is an unsigned difference. "InitProgram
// A000" has 16 and gets 8 spaces.
std::string Padded(const std::string& s) { return s + std::string(24 - s.size(), ' '); }
// Comparing with an empty list, instead of testing for emptiness, makes a failure print the
// problems themselves.
const std::vector<std::string> kNoProblems;

}  // namespace

// The model and the generated data reach the same records under two sets of names. Comparing whole
// records byte by byte shows that both hold the same contents.
TEST(InitialRecords, ModelNamesHoldTheGeneratedRecords) {
  EXPECT_EQ(std::memcmp(INITCHUNK_PROG.b, InitProgRecord(), SIZE_PROG), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_COMBI.b, InitCombiRecord(), SIZE_COMBI), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_SEQTIMBRE.b, InitSeqTimbreRecord(), SIZE_SEQTIMBRE), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_GLOBAL.b, InitGlobalRecord(), SIZE_GLOBAL), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_DRUMKIT.b, InitDrumKitRecord(), SIZE_DRUMKIT), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_ARPPATTERN.b, InitArpPatternRecord(), SIZE_ARPPATTERN), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_SETUP.b, InitSetupRecord(), SIZE_SETUP), 0);
  EXPECT_EQ(std::memcmp(INITCHUNK_SEQCTRL.b, InitSeqCtrlRecord(), SIZE_SEQCTRL), 0);
  EXPECT_EQ(std::memcmp(VINITCHUNK_FX, EffectInitBlocks(), 194 * 64), 0);
  EXPECT_EQ(std::memcmp(VINITCHUNK_PROG_GM_CAPITAL, GmPrograms(), 128 * SIZE_PROG), 0);
  // Nine groups of 128 one-byte indices, 1152 bytes in all.
  EXPECT_EQ(std::memcmp(VINITINDICES_PROG_GM_VARIATION, GmVariationIndices(), 9 * 128), 0);
  EXPECT_EQ(std::memcmp(VINITCHUNK_DRUMKIT_Q52230, PresetDrumKits(), NUM_PRESET_DRUMKITS * SIZE_DRUMKIT), 0);
}

TEST(InitialRecords, NamedBytes) {
  EXPECT_EQ(Text(InitProgRecord()), Padded("InitProgram A000"));
  EXPECT_EQ(Text(InitCombiRecord()), Padded("InitCombi A000"));
  EXPECT_EQ(Text(InitSeqTimbreRecord()), std::string(24, ' '));
  EXPECT_EQ(Text(InitDrumKitRecord()), Padded("Drumkit00"));
  EXPECT_EQ(Text(InitArpPatternRecord()), Padded("ArpeggioPat000"));
  EXPECT_EQ(InitArpPatternRecord()[25], 8);  // length
  // Tempo 120.00 low byte first in every sound record; global channel 0, local control on.
  for (const uint8_t* sound : {InitProgRecord(), InitCombiRecord(), InitSeqTimbreRecord()}) {
    // 120.00 is stored as 12000, which is 0x2EE0.
    EXPECT_EQ(sound[792], 0xE0);
    EXPECT_EQ(sound[793], 0x2E);
  }
  EXPECT_EQ(InitSeqCtrlRecord()[4], 0xE0);
  EXPECT_EQ(InitSeqCtrlRecord()[5], 0x2E);
  EXPECT_EQ(InitGlobalRecord()[OFS_GLOBAL_MIDICH], 0);
  EXPECT_EQ(InitGlobalRecord()[OFS_GLOBAL_CTRL] & 1, 1);
  EXPECT_EQ(InitGlobalRecord()[OFS_GLOBAL_PROTECT], 0);
  const uint8_t* s = InitSetupRecord();
  EXPECT_EQ(s[0], 1);
  // Bits 0 to 5 are the switches of program banks A to F, all on.
  EXPECT_EQ(s[2], 0x3F);
  // The byte is read as signed because -1, stored as 0xFF, is the filter number that means "All".
  EXPECT_EQ(int8_t(s[4]), -1);
  // The same for the four combination banks, in bits 0 to 3.
  EXPECT_EQ(s[6], 0x0F);
  EXPECT_EQ(s[15], 0);
  EXPECT_EQ(s[16], 1);  // automatic local control on, MIDI out and program changes off
  const std::string file = "(no file. Do \"Select Auto Load File\" menu)";
  // The file name fills 256 bytes from 18, so the next field starts at 274.
  EXPECT_EQ(Text(s + 18, 256), file + std::string(256 - file.size(), ' '));
  // These 64 bytes span two fields, the MIDI input port name at 274 and the output port name at
  // 306.
  EXPECT_EQ(Text(s + 274, 64), std::string(64, ' '));
  EXPECT_EQ(Text(s + 338, 64), std::string(64, ' '));
  EXPECT_EQ(s[402], 0);
  EXPECT_EQ(s[403], 0);
  const uint8_t* rtc = InitRtcImage();
  EXPECT_EQ(rtc[0], 1);
  // 0x40 is 64, the middle of a controller's range of 0 to 127.
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(rtc[i], 0x40);
  for (int i = 9; i < 17; ++i) EXPECT_EQ(rtc[i], 0);
}

TEST(InitialRecords, PresetProgramsKitsAndPatterns) {
  // Kept on the heap because the chunk holds at least eleven banks of 128 programs.
  auto presets = std::make_unique<CHUNK_REMOTESYNTH_ROM>();
  InitPresetChunk(presets.get());
  const int8_t* index = GmVariationIndices();
  int variations = 0;
  // A negative index marks a slot without a variation. Of the 1152 slots, 128 must be filled.
  for (int i = 0; i < 9 * 128; ++i) variations += index[i] >= 0;
  EXPECT_EQ(variations, 128);
  for (int n = 0; n < 128; ++n) {
    EXPECT_LE(GmDrumIndices()[n], 8);
    const CHUNK_PROG& drum = presets->prog[10][n];
    // Mode 2 is the "Drums" entry of the oscillator mode list.
    EXPECT_EQ(drum.GetOSCMode(), 2) << "g(d) programs are drum programs";
    EXPECT_EQ(drum.GetCategory(), 15);
    EXPECT_NE(Text(presets->prog[0][n].b), std::string(24, ' '));
  }
  const char* kits[9] = {"STANDARD", "ROOM", "POWER", "ELECTRONIC", "ANALOG", "JAZZ", "BRUSH", "ORCHESTRA", "SFX"};
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(Text(PresetDrumKits() + k * SIZE_DRUMKIT), Padded(kits[k]));
  // Every kit but the first sends keys to insert effects, so the drum-kit usage test finds some.
  int routed = 0;
  // The sum counts the keys of kit 2 whose bus select is not zero.
  for (int key = 0; key < 128; ++key) routed += VINITCHUNK_DRUMKIT_Q52230[2].GetBusSelect(key) != 0;
  EXPECT_GT(routed, 0);
  const char* patterns[5] = {"UP", "DOWN", "ALT1", "ALT2", "RANDOM"};
  for (size_t p = 0; p < 5; ++p) {
    const uint8_t* r = PresetArpPatterns() + p * SIZE_ARPPATTERN;
    EXPECT_EQ(Text(r), Padded(patterns[p]));
    // Behind the 24-character name a preset pattern is all zeros. The assertion stops at the first
    // other byte, so one bad record does not flood the output.
    for (size_t i = 24; i < SIZE_ARPPATTERN; ++i) ASSERT_EQ(r[i], 0);
  }
}

TEST(InitialImage, SeededVariationIsRepeatableValidAndKeepsTheLinkSettings) {
  // Builds a fresh image for each call. A null variation gives the plain image that the varied
  // ones are compared with.
  auto make = [](const ImageVariation* v) {
    auto image = std::make_unique<CHUNK_REMOTESYNTH>();
    FillInitialImage(*image, nullptr, v);
    return image;
  };
  // The two variations differ in their first value alone, so any difference between their images
  // comes from the seed.
  ImageVariation v{7, 0.3}, other{8, 0.3};
  auto a = make(&v), b = make(&v), c = make(&other), plain = make(nullptr);
  auto bytes = [](const std::unique_ptr<CHUNK_REMOTESYNTH>& i) { return reinterpret_cast<const uint8_t*>(i.get()); };
  // Equal settings must give equal bytes over the whole image, another seed must give different
  // ones, and a varied image must differ from the plain one.
  EXPECT_EQ(std::memcmp(bytes(a), bytes(b), SIZE_REMOTESYNTH), 0);
  EXPECT_NE(std::memcmp(bytes(a), bytes(c), SIZE_REMOTESYNTH), 0);
  EXPECT_NE(std::memcmp(bytes(a), bytes(plain), SIZE_REMOTESYNTH), 0);
  // Names are left out of the variation, so a program can still be recognised by its name.
  EXPECT_EQ(Text(a->prog[1][3].b), Text(plain->prog[1][3].b));
  EXPECT_EQ(a->global.b[OFS_GLOBAL_MIDICH], 0);
  // Just the low four bits are compared; the upper four may vary.
  EXPECT_EQ(a->global.b[OFS_GLOBAL_CTRL] & 0x0F, plain->global.b[OFS_GLOBAL_CTRL] & 0x0F);
  EXPECT_EQ(a->global.b[OFS_GLOBAL_PROTECT], 0);
  // The edit buffers start as exact copies of the first program and the first song. They have to
  // be filled after the variation or with the same values, or this comparison breaks.
  EXPECT_EQ(std::memcmp(a->progEdit.b, a->prog[0][0].b, SIZE_PROG), 0);
  EXPECT_EQ(std::memcmp(a->seqEdit.b, a->song[0].timbre.b, SIZE_SEQTIMBRE), 0);
  // Varied values stay inside their rows' ranges, and each effect slot holds its type's rows.
  EXPECT_EQ(RecordProblems(a->global.b, Table(TableId::Global), TableId::Global), kNoProblems);
  EXPECT_EQ(RecordProblems(a->drumkit[5].b, Table(TableId::DrumKit), TableId::DrumKit), kNoProblems);
  EXPECT_EQ(RecordProblems(a->arppattern[9].b, Table(TableId::ArpPattern), TableId::ArpPattern), kNoProblems);
  // Steps of 17 take eight programs, 0 to 119, as a sample of the bank.
  for (int n = 0; n < 128; n += 17) {
    const CHUNK_PROG& program = a->prog[2][n];
    EXPECT_EQ(RecordProblems(program.b, Table(TableId::ProgPlay), TableId::ProgPlay), kNoProblems);
    // The oscillator rows count their offsets from the start of the oscillator part, so the
    // pointer moves there first.
    EXPECT_EQ(RecordProblems(program.b + OFS_PROG_OSC, Table(TableId::ProgEditPcm), TableId::ProgEditPcm), kNoProblems);
    for (int slot = eFX_IFX1; slot <= eFX_TFX; ++slot) {
      const CHUNK_FXSET* fx = program.GetFX(eFX(slot));
      // An assertion because the type selects the table on the next line.
      ASSERT_LE(fx->b[OFS_FXSET_TYPE], 171);
      // Effect tables are looked up by type and have no TableId, so Count is passed as an id that
      // names no table.
      EXPECT_EQ(RecordProblems(fx->b, EffectTable(fx->b[OFS_FXSET_TYPE]), TableId::Count), kNoProblems);
    }
  }
  const CHUNK_COMBI& combi = a->combi[1][72];
  EXPECT_EQ(RecordProblems(combi.b, Table(TableId::CombiPlay), TableId::CombiPlay), kNoProblems);
  // Sixteen timbre records of 112 bytes follow from byte 836, so the last one starts at 836 + 112
  // * 15 = 2516.
  for (int t = 0; t < 16; ++t)
    EXPECT_EQ(RecordProblems(combi.b + 836 + 112 * t, Table(TableId::CombiPlayTrk), TableId::CombiPlayTrk), kNoProblems);
  EXPECT_EQ(RecordProblems(a->song[0].timbre.b, Table(TableId::Multi), TableId::Multi), kNoProblems);
}

TEST(Catalogue, SizesAndRecords) {
  unsigned long zones = 0;
  for (unsigned long i = 0; i < ulMultiSampleSize; ++i) {
    // Each entry's first zone must equal the sum of the zone counts before it, so the zones lie
    // end to end: after an entry with three zones starting at 0, the next starts at 3.
    EXPECT_EQ(aoMultiSampleInfo[i].firstZone, zones);
    zones += aoMultiSampleInfo[i].zoneCount;
  }
  EXPECT_EQ(zones, ulSampleRelativeSize);
  zones = 0;
  for (unsigned long i = 0; i < ulXLMultiSampleSize; ++i) zones += aoXLMultiSampleInfo[i].zoneCount;
  EXPECT_EQ(zones, ulXLSampleRelativeSize);
  // Sample numbers are signed, so the size is converted to int to keep the comparison signed.
  for (unsigned long z = 0; z < ulSampleRelativeSize; ++z) EXPECT_LT(aoSampleRelativeInfo[z].sample, int(ulSampleSize));
  for (unsigned long d = 0; d < ulDrumSampleSize; ++d) EXPECT_LT(aoDrumSampleInfo[d].sample, int(ulSampleSize));
  EXPECT_EQ(std::string(SAMPLENAMES_DS_Q52230_XLSTEREO[369].name).size(), 24u);
  // Entry 0 is "Off", so the real patterns are numbered from 1.
  EXPECT_EQ(std::string(PRESETPATTERNNAMES[0]), Padded("Off"));
  EXPECT_EQ(std::string(PRESETPATTERNNAMES[1]), Padded("Pop & Ballad 1 [All]"));
  EXPECT_EQ(std::string(PRESETPATTERNNAMES[605]).size(), 24u);
}
