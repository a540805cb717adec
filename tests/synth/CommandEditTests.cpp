// The sound-edit commands on the image: which bytes land where, what goes out, and when they refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "model/InitChunks.h"
#include "tests/synth/CommandTestSupport.h"

using namespace Q52230;
using synthtest::Log;

namespace {

using Bytes = std::vector<uint8_t>;
// Returns a copy, so a slice taken before a command still holds the old bytes after it. Nothing
// checks the range: `at + size` must stay within the record.
Bytes Slice(const uint8_t* record, unsigned at, unsigned size) { return Bytes(record + at, record + at + size); }

// The expected bytes of a copy between kinds: the source block at `from` read as From, written onto the
// destination's sub-record at `to` by the record converter `set`.
template <typename From, typename To>
std::function<void(uint8_t*)> Converted(const uint8_t* src, unsigned from, unsigned to, void (To::*set)(const From&)) {
  // The returned function holds the pointer `src`, not the bytes, so it reads the source when it
  // is called. `to` is where the enclosing sub-record starts, not the field itself: the setter
  // finds the field.
  return [=](uint8_t* expected) {
    From block;
    std::memcpy(block.b, src + from, sizeof block.b);
    (reinterpret_cast<To*>(expected + to)->*set)(block);
  };
}

// Counts only whole-section refreshes, the sign that an edit was shown; single parameter changes
// are ignored.
class SectionCounter : public ISectionSink {
 public:
  int reinitialized = 0;
  void OnSectionReinitialized(ISection*) override { ++reinitialized; }
  void OnSectionParamChanged(ISection*, int) override {}
  void OnSectionParamPropsChanged(ISection*, int) override {}
};

class EditCommandTest : public synthtest::CommandTest {
 protected:
  void SetUp() override {
    InMode(eModeProgPlay);
    SetCurrentProgram(0, 0);
    model->AdviseSink(&sink);
    // Cleared last, so a test's log starts without whatever the set-up sent.
    link->log.clear();
  }
  uint8_t* progEdit() { return image.progEdit.b; }
  uint8_t* combiEdit() { return image.combiEdit.b; }
};

// The two oscillator blocks are 440 bytes each, at 1004 and 1444, and end the 1884-byte record;
// their picture bytes are 934 and 935. The arguments are bank, program, source oscillator and
// destination oscillator, both counted from 0.
TEST_F(EditCommandTest, CopyOscillatorTakesTheStoredProgramsOscillatorAndPicture) {
  uint8_t* a005 = image.prog[0][5].b;
  Mark(a005 + 1444, 440, 7);
  a005[935] = 42;
  const Bytes before(progEdit(), progEdit() + SIZE_PROG);

  // Program 128 is refused, and a refusal must leave both the edit buffer and the link alone.
  EXPECT_FALSE(Exec(RSCMD_COPYOSC, 0, 128, 1, 0));
  EXPECT_EQ(Bytes(progEdit(), progEdit() + SIZE_PROG), before);
  EXPECT_TRUE(link->log.empty());

  EXPECT_TRUE(Exec(RSCMD_COPYOSC, 0, 5, 1, 0));
  const uint8_t* sent = link->bodies["SendCurProgDump"].data();
  // What was sent is checked rather than the buffer: the source's second block (1444) has to
  // arrive as the first (1004).
  EXPECT_EQ(Slice(sent, 1004, 440), Slice(a005, 1444, 440));
  EXPECT_EQ(sent[934], 42);
  EXPECT_EQ(Slice(sent, 1444, 440), Slice(before.data(), 1444, 440)) << "oscillator 2 stays";
  EXPECT_EQ(link->log, Log{"SendCurProgDump 1884"});
  EXPECT_EQ(status, kUntouched);
}

TEST_F(EditCommandTest, SwapOscillatorsNeedsTwoOscillators) {
  Mark(progEdit() + 1004, 880, 1);
  progEdit()[934] = 3, progEdit()[935] = 9;
  progEdit()[OFS_PROG_OSC] = 0;  // single
  EXPECT_FALSE(Exec(RSCMD_SWAPOSC));
  EXPECT_TRUE(link->log.empty());

  // Only this byte differs from the refused call, so it alone decides whether the swap is allowed.
  progEdit()[OFS_PROG_OSC] = 1;  // double
  const Bytes before(progEdit(), progEdit() + SIZE_PROG);
  EXPECT_TRUE(Exec(RSCMD_SWAPOSC));
  const uint8_t* sent = link->bodies["SendCurProgDump"].data();
  EXPECT_EQ(Slice(sent, 1004, 440), Slice(before.data(), 1444, 440));
  EXPECT_EQ(Slice(sent, 1444, 440), Slice(before.data(), 1004, 440));
  EXPECT_EQ(sent[934], 9);
  EXPECT_EQ(sent[935], 3);
}

// Envelopes and LFOs: the same kind is copied byte for byte, another kind goes through the record
// converters onto the destination's sub-record.
TEST_F(EditCommandTest, CopyEnvelopesAndLFOsConvertBetweenKinds) {
  uint8_t* src = image.prog[1][3].b;
  // Covers everything from 900 to the record's end at 1884, and so each source block used below.
  Mark(src + 900, 984, 11);
  struct Case {
    int command, from, to;
    std::function<void(uint8_t* expected)> convert;
  };
  // Envelope 0 is the pitch envelope; 1 and 2 belong to oscillator 1, 3 and 4 to oscillator 2. So
  // 3 to 1 stays within one kind, and 1712 - 1272 = 440 is the distance between the oscillator
  // blocks. LFOs 0 and 1 are oscillator 1's (1100, 1128), 2 and 3 oscillator 2's (1540, 1568), and
  // 4 is the common LFO at 964.
  const Case cases[] = {
      {RSCMD_COPYEG, 3, 1, [&](uint8_t* e) { std::memcpy(e + 1272, src + 1712, 36); }},
      {RSCMD_COPYEG, 2, 0, Converted<CHUNK_AMPEG>(src, 1344, 936, &CHUNK_PCMOSCCOMMON::SetPitchEG)},
      {RSCMD_COPYEG, 0, 4, Converted<CHUNK_PITCHEG>(src, 936, 1444, &CHUNK_SINGLEPCMOSC::SetAmpEG)},
      {RSCMD_COPYLFO, 4, 3, Converted<CHUNK_COMMONLFO>(src, 964, 1444, &CHUNK_SINGLEPCMOSC::SetLFO2)},
      {RSCMD_COPYLFO, 1, 4, Converted<CHUNK_LFO>(src, 1128, 936, &CHUNK_PCMOSCCOMMON::SetCommonLFO)},
      {RSCMD_COPYLFO, 0, 2, [&](uint8_t* e) { std::memcpy(e + 1540, src + 1100, 28); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << " from " << c.from << " to " << c.to);
    // Each case starts from the initial program, so `expected` differs from it by this one copy.
    // The whole record is compared, which also catches a write outside the destination.
    image.progEdit = INITCHUNK_PROG;
    Bytes expected(progEdit(), progEdit() + SIZE_PROG);
    c.convert(expected.data());
    link->log.clear();
    EXPECT_TRUE(Exec(c.command, 1, 3, c.from, c.to));
    EXPECT_EQ(Bytes(progEdit(), progEdit() + SIZE_PROG), expected);
    EXPECT_EQ(link->log, Log{"SendCurProgDump 1884"});
  }
  EXPECT_FALSE(Exec(RSCMD_COPYEG, 17, 3, 0, 1)) << "no program bank 17";
  // LFO 4 is the last one, so source 5 is refused.
  EXPECT_FALSE(Exec(RSCMD_COPYLFO, 1, 3, 5, 1));
}

TEST_F(EditCommandTest, SwapLFOsOfOneOscillator) {
  // Both 28-byte LFOs of oscillator 2, at 1540 and 1568. Oscillator 1's pair at 1100 must not
  // move.
  Mark(progEdit() + 1540, 56, 1);
  const Bytes before(progEdit(), progEdit() + SIZE_PROG);
  EXPECT_TRUE(Exec(RSCMD_SWAPLFO_OSC2));
  EXPECT_EQ(Slice(progEdit(), 1540, 28), Slice(before.data(), 1568, 28));
  EXPECT_EQ(Slice(progEdit(), 1568, 28), Slice(before.data(), 1540, 28));
  EXPECT_EQ(Slice(progEdit(), 1100, 56), Slice(before.data(), 1100, 56));
}

// The arpeggiator block is the 32 bytes from 792, with arpeggiator B's 12 bytes at its end, from
// 812. The last argument's high byte picks the source: 1 is B, 2 is both.
TEST_F(EditCommandTest, CopyArpeggiatorByModeAndSource) {
  uint8_t* program = image.prog[0][9].b;
  Mark(program + 792, 32, 0x40);
  // Marker values: a copy into a program has to step over these two bytes while taking those on
  // either side.
  progEdit()[794] = 0xAA, progEdit()[795] = 0xBB;
  EXPECT_TRUE(Exec(RSCMD_COPYARP, 0, 0, 9, 0));
  EXPECT_EQ(Slice(progEdit(), 792, 2), Slice(program, 792, 2));
  EXPECT_EQ(Slice(progEdit(), 796, 16), Slice(program, 796, 16));
  EXPECT_EQ(progEdit()[794], 0xAA);
  EXPECT_EQ(progEdit()[795], 0xBB);

  uint8_t* combi = image.combi[2][4].b;
  Mark(combi + 792, 32, 0x80);
  EXPECT_FALSE(Exec(RSCMD_COPYARP, 1, 2, 4, 0x0200)) << "both arpeggiators into a program";

  InMode(eModeCombiPlay);
  const Bytes before(combiEdit(), combiEdit() + SIZE_COMBI);
  EXPECT_TRUE(Exec(RSCMD_COPYARP, 1, 2, 4, 0x0103));
  EXPECT_EQ(Slice(combiEdit(), 812, 12), Slice(combi, 812, 12)) << "arpeggiator B of the source into B";
  // Copying B alone leaves the 20 bytes before 812 as they were, the shared ones at the front
  // included.
  EXPECT_EQ(Slice(combiEdit(), 792, 20), Slice(before.data(), 792, 20));
  EXPECT_EQ(link->Transfers().back(), "SendCurCombiDump 2628");

  EXPECT_TRUE(Exec(RSCMD_COPYARP, 1, 2, 4, 0x0200));
  // Between combinations all 32 bytes go over, with 794 and 795, which a program keeps.
  EXPECT_EQ(Slice(combiEdit(), 792, 32), Slice(combi, 792, 32));
}

// Two pieces make up a drum track: 12 bytes at 636, found in programs and combinations, and 24
// bytes at 812, which only a program can supply.
TEST_F(EditCommandTest, CopyDrumTrack) {
  link->log.clear();
  EXPECT_TRUE(Exec(RSCMD_COPYDRUMTRACK, 0, 0, 0, 0)) << "the current program itself";
  EXPECT_TRUE(link->log.empty());

  uint8_t* combi = image.combi[1][1].b;
  Mark(combi + 636, 12, 0x30);
  Mark(progEdit() + 812, 24, 0x90);
  const Bytes block = Slice(progEdit(), 812, 24);
  // Here false does not mean an untouched buffer: the 12 bytes at 636 are taken over, the 24 at
  // 812 stay, and nothing is sent.
  EXPECT_FALSE(Exec(RSCMD_COPYDRUMTRACK, 1, 1, 1, 1)) << "a combination has no drum-track program";
  EXPECT_EQ(Slice(progEdit(), 636, 12), Slice(combi, 636, 12));
  EXPECT_EQ(Slice(progEdit(), 812, 24), block);
  EXPECT_TRUE(link->log.empty());

  uint8_t* program = image.prog[3][7].b;
  // 200 bytes from 636 reach to 836, just past the second piece (812 + 24).
  Mark(program + 636, 200, 0x11);
  EXPECT_TRUE(Exec(RSCMD_COPYDRUMTRACK, 0, 3, 7, 1));
  EXPECT_EQ(Slice(progEdit(), 636, 12), Slice(program, 636, 12));
  EXPECT_EQ(Slice(progEdit(), 812, 24), Slice(program, 812, 24));
  EXPECT_FALSE(Exec(RSCMD_COPYDRUMTRACK, 1, 4, 0, 0)) << "no combination bank E";
}

TEST_F(EditCommandTest, ToneAdjustCopyClearsValuesAndResetRestoresTheInitialBlock) {
  uint8_t* program = image.prog[2][1].b;
  Mark(program + 864, 64, 1);
  // Bank and program share one argument, the bank in the high byte: (2 << 8) | 1 is bank 2,
  // program 1.
  EXPECT_TRUE(Exec(RSCMD_COPYTONEADJUST, 0, (2 << 8) | 1, 0, 1));
  // The block is 16 entries of 4 bytes. Byte 0, the assignment, is copied; bytes 2 and 3, the
  // value, come out as 0.
  for (unsigned e = 0; e < 16; ++e) {
    EXPECT_EQ(progEdit()[864 + 4 * e], program[864 + 4 * e]) << "assignment " << e;
    EXPECT_EQ(progEdit()[864 + 4 * e + 2], 0);
    EXPECT_EQ(progEdit()[864 + 4 * e + 3], 0);
  }
  link->log.clear();
  EXPECT_TRUE(Exec(RSCMD_COPYTONEADJUST, 0, 0, 0, 0)) << "the current program onto itself";
  EXPECT_TRUE(link->log.empty());

  // Argument 1 loads the initial table, 0 fills the block with zeros, and 2 is refused.
  EXPECT_TRUE(Exec(RSCMD_RESETTONEADJUST, 1));
  EXPECT_EQ(Slice(progEdit(), 864, 64), Bytes(CHUNK_TONEADJUST::init_toneadjust, CHUNK_TONEADJUST::init_toneadjust + 64));
  EXPECT_TRUE(Exec(RSCMD_RESETTONEADJUST, 0));
  EXPECT_EQ(Slice(progEdit(), 864, 64), Bytes(64, 0));
  EXPECT_FALSE(Exec(RSCMD_RESETTONEADJUST, 2));
}

// Five slots of 76 bytes start at 24 and end at 404. The last argument holds the source in its
// high byte, counted from 1 with 0 for all, and the destination slot in its low byte, counted from
// 0.
TEST_F(EditCommandTest, CopyInsertEffects) {
  uint8_t* program = image.prog[4][2].b;
  Mark(program + 24, 380, 5);
  const Bytes before(progEdit(), progEdit() + SIZE_PROG);
  EXPECT_TRUE(Exec(RSCMD_COPYIFX, 0, 4, 2, 0x0003));
  EXPECT_EQ(Slice(progEdit(), 24, 380), Slice(program, 24, 380)) << "all five; the destination is ignored";
  EXPECT_EQ(Slice(progEdit(), 404, SIZE_PROG - 404), Slice(before.data(), 404, SIZE_PROG - 404));

  image.progEdit = INITCHUNK_PROG;
  EXPECT_TRUE(Exec(RSCMD_COPYIFX, 0, 4, 2, 0x0502));
  // 0x0502 reads from 24 + 76 * 4 = 328 and writes to 24 + 76 * 2 = 176.
  EXPECT_EQ(Slice(progEdit(), 176, 76), Slice(program, 328, 76)) << "IFX5 into slot 3";
  EXPECT_FALSE(Exec(RSCMD_COPYIFX, 0, 4, 2, 0x0605));
}

// A slot's effect type is its byte 64, and some types are wide: they take up the next slot too.
// `result` and `swapped` are separate because swapping a slot with itself succeeds but edits and
// sends nothing.
TEST_F(EditCommandTest, SwapInsertEffectsKeepsWideEffectsPlaceable) {
  struct Case {
    int a, b;
    int wideSlot, wideType;
    bool result, swapped;
  };
  const Case cases[] = {
      {0, 4, 0, 180, false, false},  // a wide effect may not go into the last slot
      {4, 0, 0, 180, false, false},
      {1, 2, 0, 172, false, false},  // the slot after a wide effect belongs to it
      {2, 2, -1, 0, true, false},
      {1, 3, 4, 193, true, true},
      {1, 3, -1, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " <-> " << c.b);
    image.progEdit = INITCHUNK_PROG;
    // Types 10 to 14 make the slots differ, so a swap can be seen in the bytes. A wideSlot of -1
    // leaves them all narrow.
    for (unsigned s = 0; s < 5; ++s) progEdit()[24 + 76 * s + 64] = uint8_t(10 + s);
    if (c.wideSlot >= 0) progEdit()[24 + 76 * c.wideSlot + 64] = uint8_t(c.wideType);
    const Bytes before(progEdit(), progEdit() + SIZE_PROG);
    link->log.clear();
    EXPECT_EQ(Exec(RSCMD_SWAPIFX, c.a, c.b), c.result);
    // For 1 and 3, slot 1 at 100 must now hold what slot 3 had at 252; with no swap it must hold
    // its own old bytes.
    EXPECT_EQ(Slice(progEdit(), 24 + 76 * c.a, 76), Slice(before.data(), 24 + 76 * (c.swapped ? c.b : c.a), 76));
    EXPECT_EQ(link->log.empty(), !c.swapped);
  }
}

// The master and total effect slots are 68, 72 and 72 bytes long, followed by the effect LFOs.
TEST_F(EditCommandTest, MasterEffectCopiesStayInsideTheirSlots) {
  // The slots start at 404, 472 and 544 and end at 616, where the effect LFOs begin. In the last
  // argument the high byte is the source (0 all three, 1 and 3 the insert effects of that number,
  // 8 the total effect) and the low byte the destination, counted from 0.
  uint8_t* program = image.prog[0][1].b;
  Mark(program + 24, 620, 3);
  program[176 + 64] = 185;  // IFX3 wide
  program[24 + 64] = 12;    // IFX1 not
  // Zeroed before each copy, so a byte still 0 afterwards was not written.
  std::memset(progEdit() + 24, 0, 620);

  EXPECT_TRUE(Exec(RSCMD_COPYMFX, 0, 0, 1, 0x0000));
  EXPECT_EQ(Slice(progEdit(), 404, 212), Slice(program, 404, 212));
  EXPECT_EQ(Slice(progEdit(), 616, 16), Bytes(16, 0)) << "the effect LFOs stay";

  std::memset(progEdit() + 24, 0, 620);
  EXPECT_TRUE(Exec(RSCMD_COPYMFX, 0, 0, 1, 0x0100));  // IFX1 into MFX1
  EXPECT_EQ(Slice(progEdit(), 404, 68), Slice(program, 24, 68));
  // An insert slot has 76 bytes and MFX1 only 68, so a copy of full length would spill 8 bytes
  // into MFX2.
  EXPECT_EQ(Slice(progEdit(), 472, 8), Bytes(8, 0)) << "MFX2 untouched";

  std::memset(progEdit() + 24, 0, 620);
  EXPECT_TRUE(Exec(RSCMD_COPYMFX, 0, 0, 1, 0x0802));  // TFX into TFX
  EXPECT_EQ(Slice(progEdit(), 544, 72), Slice(program, 544, 72));
  EXPECT_EQ(Slice(progEdit(), 616, 16), Bytes(16, 0));

  // A wide effect needs the slot after it as well; the same source is accepted with destination 0.
  EXPECT_FALSE(Exec(RSCMD_COPYMFX, 0, 0, 1, 0x0301)) << "a wide effect only into MFX1";
  EXPECT_TRUE(Exec(RSCMD_COPYMFX, 0, 0, 1, 0x0300));
  EXPECT_FALSE(Exec(RSCMD_COPYMFX, 0, 0, 1, 0x0903));
}

TEST_F(EditCommandTest, SwapMasterEffectsMovesParametersAndTypeOnly) {
  Mark(progEdit() + 404, 212, 1);
  progEdit()[404 + 64] = 5, progEdit()[472 + 64] = 6, progEdit()[544 + 64] = 7;
  const Bytes before(progEdit(), progEdit() + SIZE_PROG);
  EXPECT_TRUE(Exec(RSCMD_SWAPMFX, 1, 2));
  // 65 bytes are the 64 of parameters and the type behind them. The last 7 of the 72-byte slot
  // belong to the place, not the effect, and don't travel.
  EXPECT_EQ(Slice(progEdit(), 472, 65), Slice(before.data(), 544, 65));
  EXPECT_EQ(Slice(progEdit(), 544, 65), Slice(before.data(), 472, 65));
  EXPECT_EQ(Slice(progEdit(), 472 + 65, 7), Slice(before.data(), 472 + 65, 7));
  EXPECT_EQ(Slice(progEdit(), 544 + 65, 7), Slice(before.data(), 544 + 65, 7));

  // With a wide effect in MFX1, MFX2 is not free to trade, neither with the total effect nor with
  // MFX1.
  progEdit()[404 + 64] = 193;
  EXPECT_FALSE(Exec(RSCMD_SWAPMFX, 1, 2));
  EXPECT_FALSE(Exec(RSCMD_SWAPMFX, 0, 1));
  EXPECT_FALSE(Exec(RSCMD_SWAPMFX, 0, 3));
}

TEST_F(EditCommandTest, AFailedDumpKeepsTheEditButTellsNoSection) {
  SectionCounter counter;
  model->GetEditBuffer(eModeProgPlay)->AdviseSink(&counter);
  // Makes the link answer each program dump with a time-out, as if the instrument were not there.
  link->results["SendCurProgDump"] = kRemoteTimeout;
  progEdit()[OFS_PROG_OSC] = 1;
  Mark(progEdit() + 1004, 880, 1);
  const Bytes before(progEdit(), progEdit() + SIZE_PROG);
  EXPECT_FALSE(Exec(RSCMD_SWAPOSC));
  // The swap is not rolled back when the dump fails: the buffer keeps it, though the call returns
  // false and the section is not told.
  EXPECT_NE(Bytes(progEdit(), progEdit() + SIZE_PROG), before);
  EXPECT_EQ(counter.reinitialized, 0);

  // Offline, an insert-effect edit is still shown.
  EXPECT_FALSE(Exec(RSCMD_SWAPIFX, 0, 1));
  EXPECT_EQ(counter.reinitialized, 1);
  link->results.clear();
  EXPECT_TRUE(Exec(RSCMD_SWAPIFX, 0, 1));
  EXPECT_EQ(counter.reinitialized, 2);
  // The counter lives on this stack frame, so the section has to let go of it before the test
  // returns.
  model->GetEditBuffer(eModeProgPlay)->UnadviseSink(&counter);
}

TEST_F(EditCommandTest, InitialiseCombinationNamesItAfterItsLocation) {
  InMode(eModeCombiPlay);
  SetCurrentCombi(2, 17);
  // Fills the whole record first, so anything the initialisation leaves out shows up.
  Mark(combiEdit(), SIZE_COMBI, 1);
  sink.events.clear();
  EXPECT_TRUE(Exec(RSCMD_INITCOMBI));
  // Bank 2 is written as C and the number with three digits, which makes 14 characters. From byte
  // 24 on, the record must equal the initial one.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(combiEdit()), 14), "InitCombi C017");
  EXPECT_EQ(Slice(combiEdit(), 24, SIZE_COMBI - 24), Slice(INITCHUNK_COMBI.b, 24, SIZE_COMBI - 24));
  EXPECT_EQ(link->Transfers(), Log{"SendCurCombiDump 2628"});
  EXPECT_EQ(sink.events, Log{"banks 0 2/17"});
}

TEST_F(EditCommandTest, CopyFromProgramBuildsTheTimbreAndItsDrumTrack) {
  InMode(eModeCombiPlay);
  uint8_t* p = image.prog[1][20].b;
  Mark(p + 600, 300, 0x21);
  p[843] = 0x23;  // IFX3, other bits set
  // Timbres are 112 bytes each from 836; sixteen of them end at 2628, the size of the combination.
  uint8_t* timbre3 = combiEdit() + 836 + 112 * 3;
  uint8_t* timbre5 = combiEdit() + 836 + 112 * 5;
  // The channel sits in the low bits, so 0x49 has to give 9 at byte 645, without the 0x40.
  timbre3[2] = 0x40 | 9;  // channel 10
  // The upper three bits have to survive when the bus is written below them: 0xE0 becomes 0xE4.
  timbre5[22] = 0xE0;

  // The first argument is bank 1, program 20. In 0x0305 the low byte is the timbre for the
  // program, 5, and the high byte the one for its drum track, 3.
  EXPECT_TRUE(Exec(RSCMD_COPYFROMPROG, (1 << 8) | 20, 0x0101, 0x0305, 0));
  EXPECT_EQ(timbre5[0], 20);
  EXPECT_EQ(timbre5[1], 1);
  EXPECT_EQ(timbre5[22], 0xE0 | 4) << "program bus IFX3 is timbre bus IFX3";
  // 24 + 592 = 616: all insert, master and total effects come along, and the copy ends where the
  // effect LFOs begin.
  EXPECT_EQ(Slice(combiEdit(), 24, 592), Slice(p, 24, 592));
  EXPECT_EQ(combiEdit()[645], 9) << "the drum track plays on timbre 3's channel";
  EXPECT_EQ(Slice(combiEdit(), 636, 9), Slice(p, 636, 9));
  // Timbre 3 gets the drum track's own program from bytes 830 and 831, while timbre 5 got the
  // number and bank of the source itself.
  EXPECT_EQ(timbre3[0], p[830]);
  EXPECT_EQ(timbre3[1], p[831]);
  EXPECT_EQ(timbre3[22], p[827]);
  EXPECT_EQ(Slice(timbre3, 17, 5), Slice(p, 822, 5));
  EXPECT_EQ(Slice(combiEdit(), 792, 2), Slice(p, 792, 2));
  EXPECT_EQ(link->Transfers(), Log{"SendCurCombiDump 2628"});

  EXPECT_TRUE(Exec(RSCMD_COPYFROMPROG, (1 << 8) | 20, 0, 5, 0x0101));
  // The program's 12 arpeggiator bytes at 800 land at 812, the place of arpeggiator B in a
  // combination, and bits 5 and 6 of the timbre's byte 28 become 2.
  EXPECT_EQ(Slice(combiEdit(), 812, 12), Slice(p, 800, 12));
  EXPECT_EQ((timbre5[28] >> 5) & 3, 2);

  InMode(eModeProgPlay);
  EXPECT_FALSE(Exec(RSCMD_COPYFROMPROG, (1 << 8) | 20, 0, 5, 0));
}

}  // namespace
