// The simulated instrument as a check on the editor: each parameter change the editor can send lands in the
// record field the instrument keeps it in, and after a program change both hold the same program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "model/Tables.h"
#include "sim/SimParams.h"
#include "tests/synth/SimModelTest.h"

using namespace Q52230;

namespace {

using Bytes = std::vector<uint8_t>;

// The offsets at which the editor's record (by default its program edit buffer) and the instrument's differ.
std::string Differences(const uint8_t* editors, const Bytes& instruments, size_t size = SIZE_PROG) {
  std::string out;
  for (size_t i = 0; i < size; ++i)
    if (editors[i] != instruments.at(i)) out += " " + std::to_string(i);
  return out;
}

constexpr size_t kTimbre = 836, kTimbreSize = 112, kOscillator1 = 836 + 168, kOscillator2 = 836 + 608;

class SimFidelity : public synthtest::SimModelTest {
 protected:
  // Sends one change over the editor's link and waits until the instrument has taken it.
  void Send(int mode, int id, int value) {
    const uint32_t before = sim.MessagesHandled();
    ASSERT_EQ(model->GetRemoteMidi()->SendParamChange(uint8_t(mode), id, value), 0);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis));
  }
  void SendPatternChoice(int arpeggiator) {
    const uint32_t before = sim.MessagesHandled();
    model->GetRemoteMidi()->SendArpPatternParamChange(0, 0x16, 0, arpeggiator, arpeggiator);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis));
  }
};

TEST_F(SimFidelity, EachKindOfParameterLandsInItsField) {
  struct Case {
    const char* what;
    uint8_t soundMode;  // the instrument's sound mode before the change
    int arpeggiator;    // the arpeggiator the pattern page last named (-1: none sent)
    int mode, id, value;
    size_t at;          // image offset of the field
    Bytes before;       // the field's bytes before (all 0xFF: leave them)
    Bytes after;
  };
  const size_t prog = OFS_PROGEDIT, combi = OFS_COMBIEDIT, multi = OFS_SEQEDIT;
  const Case cases[] = {
      {"program play byte: drum track volume", 2, -1, 2, 0x0C01, 99, prog + 812, {0}, {99}},
      {"bit of a shared byte: SW1 state", 2, -1, 2, 0x0008, 1, prog + 850, {0x15}, {0x95}},
      {"bits of a shared byte: IFX1 control bus", 2, -1, 2, 0x0D1E, 2, prog + 93, {0x0F}, {0x2F}},
      {"16 bits, low byte first: tempo", 2, -1, 2, 0x0600, 12345, prog + 792, {0, 0}, {0x39, 0x30}},
      {"bank and number: drum track program", 2, -1, 2, 0x0C00, 3 << 7 | 17, prog + 830, {0x80, 0}, {17, 3}},
      {"signed 16 bits: drum track detune", 2, -1, 2, 0x0C03, -2, prog + 820, {0, 0}, {0xFE, 0xFF}},
      {"stored code: drum track bus Off", 2, -1, 2, 0x0C0B, 13, prog + 827, {0}, {13}},
      {"chain target, sent relative to the slot", 2, -1, 2, 0x0D2C, 2, prog + 90, {2}, {4}},
      {"program tone adjust: knob 8 value", 2, -1, 2, 0x0119, -5, prog + 866, {0, 0}, {0xFB, 0xFF}},
      {"past the record: OSC1 amp level", 3, -1, 3, 0x0C00, 77, prog + kOscillator1 + 304, {0}, {77}},
      {"past the record: OSC2 amp level", 3, -1, 3, 0x1C00, 66, prog + kOscillator2 + 304, {0}, {66}},
      {"oscillator mode Double Drums", 3, -1, 3, 0x0000, 3, prog + 836, {0xF8}, {0xFD}},
      {"trigger sample, 14 bits", 3, -1, 3, 0x0302, 0x1ABC, prog + kOscillator1 + 2, {0, 0xC0}, {0xBC, 0xDA}},
      {"combination timbre 2: status EXT", 0, -1, 0, 0x0E03, 2, combi + kTimbre + 2 * kTimbreSize + 2, {0x1F},
       {0x7F}},
      {"combination timbre 15: transpose", 0, -1, 0, 0x1B0B, -3, combi + kTimbre + 15 * kTimbreSize + 7, {0}, {0xFD}},
      {"combination edit track 4: volume", 1, -1, 1, 0x1002, 55, combi + kTimbre + 4 * kTimbreSize + 5, {0}, {55}},
      {"combination timbre 1 tone adjust", 0, -1, 0, 0x1D19, 300, combi + kTimbre + kTimbreSize + 48 + 2, {0, 0},
       {0x2C, 0x01}},
      {"combination chain target", 0, -1, 0, 0x2C2D, 1, combi + 166, {0}, {4}},
      {"multi track 3: volume", 4, -1, 4, 0x0E02, 101, multi + kTimbre + 3 * kTimbreSize + 5, {0}, {101}},
      {"multi track 0 tone adjust assign, folded", 4, -1, 4, 0x2B18, 60, multi + kTimbre + 48, {0}, {0x80 | 53}},
      {"global pattern, program", 2, -1, 6, 0x7300, 700, prog + 800, {0, 0}, {0xBC, 0x02}},
      {"global octave, program edit", 3, -1, 6, 0x7302, 3, prog + 802, {0x04}, {0x34}},
      {"global swing offset, combination arpeggiator B", 0, 1, 6, 0x7311, -7, combi + 798, {0}, {0xF9}},
      {"global pattern, combination arpeggiator B", 1, 1, 6, 0x7300, 9, combi + 812, {0, 0}, {9, 0}},
      {"global gate, multi arpeggiator A", 4, 0, 6, 0x7306, 1, multi + 807, {0x00}, {0x01}},
      {"global tempo, multi", 4, 0, 6, 0x7313, 14000, multi + 792, {0, 0}, {0xB0, 0x36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + c.at, c.before.data(), c.before.size()); });
    InSoundMode(c.soundMode);
    if (c.arpeggiator >= 0) SendPatternChoice(c.arpeggiator);
    Send(c.mode, c.id, c.value);
    EXPECT_EQ(sim.Read(c.at, c.after.size()), c.after);
  }
}

TEST_F(SimFidelity, AnEffectSlotParameterLandsByItsSlotsType) {
  // The first parameter of a few effect types, in each kind of slot; the slot's type comes first.
  struct Case {
    int mode, typeId, base;
    size_t data;
  } cases[] = {{2, 0x0D01, 0x0F00, OFS_PROGEDIT + 100}, {2, 0x1301, 0x1500, OFS_PROGEDIT + 472},
               {0, 0x2C04, 0x3100, OFS_COMBIEDIT + 328}, {4, 0x6E00, 0x6F00, OFS_SEQEDIT + 544}};
  for (const Case& c : cases) {
    for (int type : {1, 40, 150}) {
      SCOPED_TRACE(std::to_string(c.base) + " type " + std::to_string(type));
      const TABLEDESC& table = TABLEARRAY_FX[type];
      const PARAMDESC* row = nullptr;
      for (uint32_t i = 0; i < table.count && !row; ++i)
        if (table.entries[i].pid >= 0 && table.entries[i].atype == ATYPE_UBF8 && table.entries[i].firstBit == 0 &&
            table.entries[i].lastBit == 7)
          row = &table.entries[i];
      ASSERT_NE(row, nullptr);
      Send(c.mode, c.typeId, type);
      Send(c.mode, c.base + row->pid, 0x5A);
      EXPECT_EQ(sim.Read(c.data + row->offset, 1), Bytes{0x5A});
    }
  }
}

TEST_F(SimFidelity, IdsTheInstrumentDoesNotKeepChangeNothing) {
  const struct {
    const char* what;
    int mode, id;
  } cases[] = {
      {"no program play id", 2, 0x0064},      {"oscillator solo, held beside the record", 2, 0x0016},
      {"beyond the oscillator ids", 3, 0x2300}, {"combination edit beyond its tracks", 1, 0x1C00},
      {"multi track extension", 4, 0x1B00},    {"multi current track", 4, 0x3B00},
      {"a global id without a sound's field", 6, 0x7303}, {"global arpeggiator id in Global mode only", 6, 0x7400},
      {"a mode without sounds", 5, 0x0001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = sim.ImageCopy();
    Send(c.mode, c.id, 0x55);
    EXPECT_EQ(sim.FirstDifference(before.data(), before.size()), -1);
  }
}

// After a program change the editor loads the program as stored and resets its tone adjust without sending
// anything; the instrument does the same on its side, so both edit buffers agree byte for byte.
class SimFidelityReceived : public SimFidelity {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, true));
  }
};

TEST_F(SimFidelityReceived, AfterAProgramChangeBothEditBuffersAgree) {
  for (uint8_t bank = 0; bank < NUM_PROGBANKS; ++bank) {
    for (uint8_t n = 0; n < 128; n += bank == 0 ? 1 : 9) {
      SCOPED_TRACE(std::to_string(bank) + ":" + std::to_string(n));
      model->PutCurSound(SSoundIndex{bank, n});
      const auto selected = [&] { return sim.Read(OFS_CURSTATE, 2) == Bytes({bank, n}); };
      ASSERT_TRUE(compat::PumpEventsUntil(selected, testsupport::kGenerousMillis));
      EXPECT_EQ(Differences(model->GetRawChunkPtr()->progEdit.b, sim.Read(OFS_PROGEDIT, SIZE_PROG)), "");
    }
  }
}

// Edits the editor follows up on its own side without sending more: a new effect type starts from its initial
// parameters, and a tempo delay's "time over" indicators follow its settings.
TEST_F(SimFidelityReceived, EffectEditsLeaveBothEditBuffersAlike) {
  ISoundSection* play = model->GetEditBuffer(2);
  ASSERT_NE(play, nullptr);
  constexpr int kIfx1Type = 0x0D00, kIfx1 = 0x0E00, kStereoBpmDelay = 79;
  const struct {
    const char* what;
    int id, value;
  } edits[] = {{"IFX1 type", kIfx1Type, kStereoBpmDelay},
               {"its BPM, slow", kIfx1 + 0, 4000},
               {"tap 1 times", kIfx1 + 3, 32},
               {"tap 2 times", kIfx1 + 7, 1},
               {"its BPM, fast", kIfx1 + 0, 30000}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    const uint32_t before = sim.MessagesHandled();
    ISection* owner = nullptr;
    ASSERT_TRUE(play->FindSectionByPID(e.id, &owner));
    owner->PutParamI(e.id, e.value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis));
    EXPECT_EQ(Differences(model->GetRawChunkPtr()->progEdit.b, sim.Read(OFS_PROGEDIT, SIZE_PROG)), "");
  }
}

// Tone-adjust edits the editor follows up on its own side without sending more: a slot given an assign starts
// from its reset value, an absolute slot's value (while it counts) replaces its parameter in the program, and an
// edit of that parameter goes back to the slot or is kept aside while the slot's switch is off. Made at the
// editor or at the instrument, the edits leave both edit buffers alike.
TEST_F(SimFidelityReceived, ToneAdjustFollowUpsLeaveBothEditBuffersAlike) {
  model->PutCurSound(SSoundIndex{0, 3});
  const auto selected = [&] { return sim.Read(OFS_CURSTATE, 2) == Bytes({0, 3}); };
  ASSERT_TRUE(compat::PumpEventsUntil(selected, testsupport::kGenerousMillis));
  auto alike = [&] { return Differences(model->GetRawChunkPtr()->progEdit.b, sim.Read(OFS_PROGEDIT, SIZE_PROG)); };
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return alike().empty(); }, testsupport::kGenerousMillis)) << alike();
  const struct {
    const char* what;
    bool atInstrument;
    int mode, id, value;
  } edits[] = {
      {"Mono, so that the voice count counts", false, 3, 0x0002, 1},
      {"knob 8 on Number of Voices", false, 2, 0x0118, 32},
      {"its value", false, 2, 0x0119, 5},
      {"the voice count in the program", false, 3, 0x0008, 0},
      {"switch 0 on [OSC1] Drive", false, 2, 0x0100, 45},
      {"its switch on", false, 2, 0x0101, 1},
      {"its value", false, 2, 0x0102, 12},
      {"the drive in the program", false, 3, 0x0C01, 70},
      {"its switch off: the drive kept aside comes back", false, 2, 0x0101, 0},
      {"the drive in the program while the switch is off", false, 3, 0x0C01, 20},
      {"its switch on again", false, 2, 0x0101, 1},
      {"its switch off again: the drive kept aside meanwhile comes back", false, 2, 0x0101, 0},
      {"switch 1 on Unison", false, 2, 0x0103, 31},
      {"knob 9 on [OSC1] Max #", false, 2, 0x011A, 43},
      {"knob 10 on [OSC1] Min #", false, 2, 0x011C, 42},
      {"its value", false, 2, 0x011D, 10},
      {"knob 11 on [OSC1] Select, from Min # - 1 as the program", false, 2, 0x011E, 40},
      {"switch 2 on [OSC1] MS Bank", false, 2, 0x0106, 41},
      {"at the instrument: knob 12 on [OSC2] Pitch Slope", true, 2, 0x0120, 67},
      {"at the instrument: its value", true, 2, 0x0121, -4},
      {"at the instrument: the voice count", true, 3, 0x0008, 3},
      {"at the instrument: switch 0 off", true, 2, 0x0101, 0},
      {"at the instrument: knob 8 on Filter Cutoff", true, 2, 0x0118, 1},
      {"knob 13 on [OSC1] Pitch LFO1 AMS", false, 2, 0x0122, 56},
      {"its value, beyond the other intensities' reach", false, 2, 0x0123, 110},
      {"at the instrument: its value", true, 2, 0x0123, -112},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    Edit(e.atInstrument, e.mode, e.id, e.value);
    compat::PumpEventsUntil([&] { return alike().empty(); }, testsupport::kGenerousMillis);
    EXPECT_EQ(alike(), "");
  }
}

// A combination timbre's or multi track's slot given an assign starts from its reset value, read from the
// program the timbre plays, on both sides.
TEST_F(SimFidelityReceived, TimbreToneAdjustAssignsLeaveBothSoundsAlike) {
  const struct {
    uint8_t mode;
    int block0;  // tone adjust of timbre 0
    size_t record, size;
  } sounds[] = {{0, 0x1C00, OFS_COMBIEDIT, SIZE_COMBI}, {4, 0x2B00, OFS_SEQEDIT, SIZE_SEQTIMBRE}};
  for (const auto& sound : sounds) {
    SCOPED_TRACE("mode " + std::to_string(sound.mode));
    InSoundMode(sound.mode);
    auto alike = [&] { return RecordDifferences(sound.record, sound.size); };
    ASSERT_EQ(alike(), "");
    const struct {
      const char* what;
      bool atInstrument;
      int timbre, sub, assign;
    } edits[] = {
        {"knob 8 on Number of Voices", false, 2, 24, 32},  {"knob 9 on [OSC1] Max #", false, 2, 26, 43},
        {"switch 0 on [OSC1] Drive", false, 2, 0, 45},     {"knob 10 on [OSC1] Select", false, 2, 28, 40},
        {"at the instrument: knob 8 on [OSC2] Pitch Slope", true, 5, 24, 67},
        {"at the instrument: switch 1 on Unison", true, 5, 3, 31},
    };
    for (const auto& e : edits) {
      SCOPED_TRACE(e.what);
      Edit(e.atInstrument, sound.mode, sound.block0 + 0x100 * e.timbre + e.sub, e.assign);
      compat::PumpEventsUntil([&] { return alike().empty(); }, testsupport::kGenerousMillis);
      EXPECT_EQ(alike(), "");
    }
  }
}

// An option bank whose sample numbers do not follow its list (100, 101, 102): a Max # slot starts from the number
// of the bank's last multisample, whether it takes its assign at the editor or at the instrument, and both sides
// keep the same number.
class SimFidelityOptionBank : public SimFidelity {
 protected:
  void SetUp() override {
    sim.SetOptionBanks({{0x20, true, "EXB1", "Expansion One", {"Alpha", "Beta", "Gamma"}, 100}});
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, true));
  }
};

TEST_F(SimFidelityOptionBank, MaxStartsFromTheBanksLastNumberOnBothSides) {
  ASSERT_EQ(model->GetExBankManager()->GetMSBankList()->GetNumOfBanks(), 1);
  auto alike = [&] { return Differences(model->GetRawChunkPtr()->progEdit.b, sim.Read(OFS_PROGEDIT, SIZE_PROG)); };
  const struct {
    const char* what;
    bool atInstrument;
    int mode, id, value;
  } edits[] = {
      {"Single", false, 3, 0x0000, 0},
      {"OSC1's first multisample from the option bank (its list position)", false, 3, 0x0301, 4},
      {"knob 9 on [OSC1] Max #", false, 2, 0x011A, 43},
      {"at the instrument: knob 10 on [OSC1] Max #", true, 2, 0x011C, 43},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    Edit(e.atInstrument, e.mode, e.id, e.value);
    compat::PumpEventsUntil([&] { return alike().empty(); }, testsupport::kGenerousMillis);
    EXPECT_EQ(alike(), "");
  }
  const uint8_t* knobs = model->GetRawChunkPtr()->progEdit.b + 864;
  EXPECT_EQ(knobs[4 + 2] | knobs[4 + 3] << 8, 102) << "knob 9";
  EXPECT_EQ(knobs[8 + 2] | knobs[8 + 3] << 8, 102) << "knob 10";
}

// Two option banks whose sample numbers do not follow their lists (100 to 102, 200 and 201). A stored program's tone
// adjust names them by id and their samples by number; a combination timbre or multi track given that program with
// the sound's load switch on takes the program's tone adjust over, whether the program change is made at the editor
// or at the instrument, and both sides keep the program's ids and numbers.
class SimFidelityTwoOptionBanks : public SimFidelity {
 protected:
  static constexpr int kProgram = 10;  // bank A, number 10
  void SetUp() override {
    sim.SetOptionBanks({{0x20, true, "EXB1", "Expansion One", {"Alpha", "Beta", "Gamma"}, 100},
                        {0x21, true, "EXB2", "Expansion Two", {"Delta", "Epsilon"}, 200}});
    sim.WithMemory([](zemra::sim::SimMemory& m) {
      uint8_t* program = m.image.prog[0][kProgram].b;
      auto put = [&](const TABLEDESC& table, size_t at, int id, int value) {
        const PARAMDESC* row = zemra::sim::FindRow(table, id);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(zemra::sim::PutField(program + at, SIZE_PROG - at, *row, value));
      };
      // Single, OSC1 from the first option bank, OSC2 from the second.
      for (auto [id, value] : {std::pair{0x0000, 0}, {0x0301, 0x20}, {0x1301, 0x21}})
        put(TABLEDESC_PROGEDITPCM, OFS_PROG_OSC, id, value);
      // Switch slots: assign, switch, value; knob slots: assign (the value follows the assign).
      const int switches[8][3] = {{41, 1, 0x20}, {42, 1, 101}, {43, 1, 102}, {40, 1, 101},
                                  {61, 1, 0x21}, {62, 1, 201}, {60, 1, 201}, {45, 0, 50}};
      for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) put(TABLEDESC_PROGPLAY, 0, 0x0100 + 3 * i + k, switches[i][k]);
      const int knobs[8] = {61, 63, 60, 1, 0, 0, 0, 0};
      for (int i = 0; i < 8; ++i) put(TABLEDESC_PROGPLAY, 0, 0x0118 + 2 * i, knobs[i]);
    });
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, true));
  }
};

TEST_F(SimFidelityTwoOptionBanks, ATimbreTakesItsProgramsToneAdjustOverAsStoredOnBothSides) {
  ASSERT_EQ(model->GetExBankManager()->GetMSBankList()->GetNumOfBanks(), 2);
  const struct {
    const char* name;
    uint8_t mode;
    int timbre0, block0, loadSwitch;
    size_t record, size;
  } sounds[] = {{"combination", 0, 0x0C00, 0x1C00, 0x0112, OFS_COMBIEDIT, SIZE_COMBI},
                {"multi", 4, 0x0B00, 0x2B00, 0x000F, OFS_SEQEDIT, SIZE_SEQTIMBRE}};
  for (const auto& sound : sounds) {
    SCOPED_TRACE(sound.name);
    InSoundMode(sound.mode);
    const uint8_t* editors = reinterpret_cast<const uint8_t*>(model->GetRawChunkPtr()) + sound.record;
    auto alike = [&] { return RecordDifferences(sound.record, sound.size); };
    const struct {
      const char* what;
      bool atInstrument;
      int id, value;
    } edits[] = {
        {"the load switch on", false, sound.loadSwitch, 1},
        {"timbre 0 leaves its EQ alone", false, sound.timbre0 + 42, 0},
        {"timbre 1 leaves its EQ alone", false, sound.timbre0 + 0x100 + 42, 0},
        {"timbre 0 plays the program", false, sound.timbre0, kProgram},
        {"at the instrument: timbre 1 plays the program", true, sound.timbre0 + 0x100, kProgram},
    };
    for (const auto& e : edits) {
      SCOPED_TRACE(e.what);
      Edit(e.atInstrument, sound.mode, e.id, e.value);
      compat::PumpEventsUntil([&] { return alike().empty(); }, testsupport::kGenerousMillis);
      EXPECT_EQ(alike(), "");
    }
    for (int t : {0, 1}) {
      SCOPED_TRACE("timbre " + std::to_string(t));
      const uint8_t* block = editors + kTimbre + kTimbreSize * size_t(t) + 48;
      auto value = [&](size_t at) { return int(int16_t(block[at] | block[at + 1] << 8)); };
      const int switchValues[] = {0x20, 101, 102, 101, 0x21, 201, 201, 50};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(value(32 + 4 * size_t(i) + 2), switchValues[i]) << "switch " << i;
      // Knobs start from their assigns' reset values: the program's OSC2 bank, its last number, and Select
      // "as the program" (Min # - 1).
      const int knobValues[] = {0x21, 201, -1};
      for (int i = 0; i < 3; ++i) EXPECT_EQ(value(4 * size_t(i) + 2), knobValues[i]) << "knob " << 8 + i;
    }
  }
}

}  // namespace
