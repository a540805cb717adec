/*
 * Checks the memory images that the model fills with initial and preset contents, and the typed
 * record views laid over them. Each InitImage test gets a fresh CHUNK_REMOTESYNTH filled with 0xAA
 * and then passed to InitAllChunk, so an expected zero proves that the initializer wrote it.
 * Expectations address the image by byte offset and by array member, which ties the OFS_ and SIZE_
 * constants to the struct layout. The remaining tests work on single records, on the preset image,
 * and on converters that move fields of one record kind into another by byte position.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "model/InitChunks.h"
#include "model/RemoteSynthChunk.h"

using namespace Q52230;

namespace {

// Takes exactly SIZE_NAME bytes, padding included and with no search for a terminator, so expected
// names are written at full width or compared through substr.
std::string Name(const void* record) { return std::string(static_cast<const char*>(record), SIZE_NAME); }

struct InitImage : ::testing::Test {
  std::unique_ptr<CHUNK_REMOTESYNTH> image = std::make_unique<CHUNK_REMOTESYNTH>();
  void SetUp() override {
    std::memset(image.get(), 0xAA, sizeof *image);
    InitAllChunk(image.get());
  }
  const uint8_t* At(uint32_t offset) const { return reinterpret_cast<const uint8_t*>(image.get()) + offset; }
};

}  // namespace

TEST_F(InitImage, NamesRecordsByBankAndNumber) {
  // The bank letter counts from A and the slot counts from 0 in three digits, so bank 1, slot 3 is
  // B003.
  EXPECT_EQ(Name(At(OFS_PROG + 1 * SIZE_PROGBANK + 3 * SIZE_PROG)), "InitProgram B003        ");
  EXPECT_EQ(Name(&image->prog[5][127]), "InitProgram F127        ");
  EXPECT_EQ(Name(&image->combi[3][127]), "InitCombi D127          ");
  EXPECT_EQ(Name(&image->drumkit[47]).substr(0, 10), "Drumkit047");
  EXPECT_EQ(Name(&image->arppattern[1027]).substr(0, 15), "ArpeggioPat1027");
}

TEST_F(InitImage, ProgramF127EndsWhereCombiA000Begins) {
  // One record past bank 5, slot 127 must already be the first combi: no gap may open between the
  // two areas, and a change of record size would move the fixed byte position checked next.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&image->prog[5][127]) + SIZE_PROG, At(OFS_COMBI));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&image->combi[0][0]), At(3105504));
}

TEST_F(InitImage, SongsModeAndCurrentState) {
  EXPECT_EQ(Name(&image->song[0]), "NEW SONG                ");
  EXPECT_EQ(image->song[0].trailer[0], 0);
  for (unsigned s = 1; s < NUM_SONGS; ++s) ASSERT_EQ(image->song[s].trailer[0], 1) << "song " << s;
  EXPECT_EQ(std::memcmp(&image->seqEdit, &image->song[0].timbre, SIZE_SEQTIMBRE), 0);
  EXPECT_EQ(std::memcmp(&image->progEdit, &INITCHUNK_PROG, SIZE_PROG), 0);
  for (uint32_t i = 0; i < SIZE_CURSTATE; ++i) ASSERT_EQ(*At(OFS_CURSTATE + i), 0);
  EXPECT_EQ(*At(OFS_MODE), 2);
  EXPECT_EQ(*At(OFS_RESERVED), 0);
}

TEST(RecordViews, EffectSlotsAndBusSelect) {
  CHUNK_PROG prog{};
  EXPECT_EQ(reinterpret_cast<uint8_t*>(prog.GetFX(eFX_MFX2)), prog.b + 472);
  EXPECT_EQ(prog.GetFX(static_cast<eFX>(8)), nullptr);
  CHUNK_FXSET fx;
  std::memset(fx.b, 7, sizeof fx.b);
  EXPECT_FALSE(prog.SetFX(static_cast<eFX>(8), fx));
  EXPECT_TRUE(prog.SetFX(eFX_IFX5, fx));
  // IFX5 starts at byte 328 and its last byte is 328 + 75 = 403; byte 404 must keep the zero from
  // the value initialization above.
  EXPECT_EQ(prog.b[328 + 75], 7);
  EXPECT_EQ(prog.b[404], 0) << "an insert slot takes exactly one record";
  EXPECT_TRUE(prog.SetFX(eFX_TFX, fx));
  EXPECT_EQ(prog.b[544 + OFS_FXSET_TYPE], 7);

  prog.b[OFS_PROG_OSC] = 0x0D;
  // 0x0D is binary 1101. Bits 2 and 3 give the expected 3, and the set bit 0 must not leak into
  // it.
  EXPECT_EQ(prog.GetOSCMode(), 3);
  prog.b[OFS_PROG_CATEGORY] = 0xEF;
  // The three top bits of 0xEF are set and have to be masked off; the remaining 01111 is 15.
  EXPECT_EQ(prog.GetCategory(), 15);

  auto kit = std::make_unique<CHUNK_DRUMKIT>();
  std::memset(kit->b, 0, sizeof kit->b);
  // Key 127's entry starts after 24 leading bytes and 127 entries of 196 bytes, and the bus is in
  // its byte 189: 24 + 24892 + 189 = 25105. The high half of 0xF3 must not show in the result, and
  // key 128 is past the end and answers 0.
  kit->b[24 + 196 * 127 + 189] = 0xF3;
  EXPECT_EQ(kit->GetBusSelect(127), 3);
  EXPECT_EQ(kit->GetBusSelect(128), 0);
}

TEST(PresetImage, GMBanksVariationsAndStarredCopies) {
  auto rom = std::make_unique<CHUNK_REMOTESYNTH_ROM>();
  InitPresetChunk(rom.get());
  for (unsigned n = 0; n < NUM_PER_BANK; ++n) {
    ASSERT_EQ(std::memcmp(&rom->prog[0][n], &VINITCHUNK_PROG_GM_CAPITAL[n], SIZE_PROG), 0) << n;
    ASSERT_EQ(std::memcmp(&rom->prog[10][n], &VINITCHUNK_PROG_GMD[VINITINDICES_PROG_GMD[n]], SIZE_PROG), 0) << n;
  }
  for (unsigned v = 1; v <= 9; ++v)
    for (unsigned n = 0; n < NUM_PER_BANK; ++n) {
      // The index table has no row for bank 0, hence v - 1: bank 2, slot 3 reads entry
      // NUM_PER_BANK + 3. A negative entry means that the slot has no variation of its own and
      // holds a renamed copy of the capital program.
      int index = VINITINDICES_PROG_GM_VARIATION[(v - 1) * NUM_PER_BANK + n];
      const CHUNK_PROG& p = rom->prog[v][n];
      if (index >= 0) {
        ASSERT_EQ(std::memcmp(&p, &VINITCHUNK_PROG_GM_VARIATION[index], SIZE_PROG), 0) << v << ":" << n;
        continue;
      }
      // The star takes the first place and pushes the last character out, so the name stays 24
      // characters long; everything behind the name must equal the capital program.
      ASSERT_EQ(Name(&p), "*" + Name(&VINITCHUNK_PROG_GM_CAPITAL[n]).substr(0, 23)) << v << ":" << n;
      ASSERT_EQ(std::memcmp(p.b + SIZE_NAME, VINITCHUNK_PROG_GM_CAPITAL[n].b + SIZE_NAME, SIZE_PROG - SIZE_NAME), 0);
    }
}

namespace {

template <typename T>
T Counting() {
  T t;
  // Byte i holds 100 + i, so a value found in the destination names its source: 118 came from byte
  // 18.
  for (size_t i = 0; i < sizeof t.b; ++i) t.b[i] = static_cast<uint8_t>(100 + i);
  return t;
}

}  // namespace

TEST(RecordConverters, EnvelopeAndLFOMaps) {
  struct Check {
    int dst;
    int expect;
  };
  auto common = std::make_unique<CHUNK_PCMOSCCOMMON>();
  // 0xEE marks bytes that the converter must leave alone, which keeps them apart from bytes it
  // clears to 0. In the table below, source byte 18 lands in both 22 and 23, and byte 26 stays
  // untouched.
  std::memset(common->b, 0xEE, sizeof common->b);
  common->SetPitchEG(Counting<CHUNK_AMPEG>());
  for (Check c : {Check{0, 100}, {6, 107}, {7, 0}, {16, 0}, {20, 116}, {22, 118}, {23, 118}, {25, 132}, {26, 0xEE}})
    EXPECT_EQ(common->b[c.dst], c.expect) << "pitch EG from amp EG, byte " << c.dst;
  common->SetCommonLFO(Counting<CHUNK_LFO>());
  for (Check c : {Check{28, 108}, {30, 0xEE}, {44, 100}, {46, 0xEE}, {47, 103}, {49, 105}, {50, 0}})
    EXPECT_EQ(common->b[c.dst], c.expect) << "common LFO, byte " << c.dst;

  auto osc = std::make_unique<CHUNK_SINGLEPCMOSC>();
  std::memset(osc->b, 0xEE, sizeof osc->b);
  osc->SetLFO1(Counting<CHUNK_COMMONLFO>());
  // The second LFO lies 28 bytes behind the first: source byte 12 goes to 105 and 116 for LFO1 and
  // to 133 and 144 for LFO2.
  osc->SetLFO2(Counting<CHUNK_COMMONLFO>());
  for (Check c : {Check{96, 116}, {98, 0}, {105, 112}, {116, 112}, {133, 112}, {144, 112}, {106, 0xEE}, {149, 0}})
    EXPECT_EQ(osc->b[c.dst], c.expect) << "LFO, byte " << c.dst;

  CHUNK_PITCHEG pitch = Counting<CHUNK_PITCHEG>();
  // Read as signed bytes, 0x80 is -128 and 0xFF is -1. Both must arrive in the amp EG as 0, while
  // the positive 5 passes unchanged.
  pitch.b[0] = 0x80, pitch.b[2] = 0xFF, pitch.b[4] = 5;
  osc->SetAmpEG(pitch);
  for (Check c : {Check{340, 0}, {341, 101}, {342, 0}, {344, 5}, {346, 0}, {348, 108}, {360, 0}, {365, 0xEE}, {372, 125}})
    EXPECT_EQ(osc->b[c.dst], c.expect) << "amp EG from pitch EG, byte " << c.dst;
  osc->SetFilterEG(Counting<CHUNK_AMPEG>());
  for (Check c : {Check{268, 108}, {272, 100}, {280, 0}, {281, 112}, {301, 132}})
    EXPECT_EQ(osc->b[c.dst], c.expect) << "filter EG from amp EG, byte " << c.dst;
}
