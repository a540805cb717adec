// A combination timbre or multi track with "EQ follows program" on takes over the EQ of the program it is given,
// on the editor's side and on the instrument's, whether the change is made at the editor or at the instrument.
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

constexpr size_t kTimbres = 836, kTimbreSize = 112;
constexpr int kProgram = 10;        // bank A, number 10, as stored
constexpr int kCurrentProgram = 0;  // A000, the current program: its edit buffer holds other EQ
constexpr int kFollows = 0x2A, kFirstEq = 0x2B;
// Input trim 50 with its switch on, a second byte the timbre has no use for, mid frequency 7, gains -12, 5, -24.
constexpr uint8_t kStoredEq[6] = {0x80 | 50, 0x33, 7, 0xF4, 5, 0xE8};
constexpr uint8_t kEditedEq[6] = {20, 0x44, 3, 9, 0xFD, 1};

// The six EQ values of a program's bytes, as a timbre holds them.
std::vector<int> EqValues(const uint8_t* eq) {
  return {eq[0] & 0x7F, eq[0] >> 7, eq[2], int8_t(eq[3]), int8_t(eq[4]), int8_t(eq[5])};
}

class SimFidelityEq : public synthtest::SimModelTest {
 protected:
  void SetUp() override {
    sim.WithMemory([](zemra::sim::SimMemory& m) {
      std::memcpy(m.image.prog[0][kProgram].b + OFS_PROG_EQ, kStoredEq, sizeof kStoredEq);
    });
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, true));
    // The current program edited on both sides: its EQ no longer as stored.
    ASSERT_EQ(sim.Read(OFS_CURSTATE, 2), Bytes({0, kCurrentProgram}));
    sim.WithMemory(
        [](zemra::sim::SimMemory& m) { std::memcpy(m.image.progEdit.b + OFS_PROG_EQ, kEditedEq, sizeof kEditedEq); });
    std::memcpy(model->GetRawChunkPtr()->progEdit.b + OFS_PROG_EQ, kEditedEq, sizeof kEditedEq);
  }
};

TEST_F(SimFidelityEq, ATimbreGivenAProgramTakesItsEqOnBothSides) {
  const struct {
    const char* name;
    uint8_t mode;
    int timbre0, loadSwitch;
    size_t record, size;
    const TABLEDESC& timbres;
  } sounds[] = {{"combination", 0, 0x0C00, 0x0112, OFS_COMBIEDIT, SIZE_COMBI, TABLEDESC_COMBIPLAYTRK},
                {"multi", 4, 0x0B00, 0x000F, OFS_SEQEDIT, SIZE_SEQTIMBRE, TABLEDESC_MULTITRK}};
  for (const auto& sound : sounds) {
    SCOPED_TRACE(sound.name);
    InSoundMode(sound.mode);
    const uint8_t* editors = reinterpret_cast<const uint8_t*>(model->GetRawChunkPtr()) + sound.record;
    auto alike = [&] { return RecordDifferences(sound.record, sound.size); };
    auto eqOf = [&](int t) {
      std::vector<int> values;
      for (int k = kFirstEq; k < kFirstEq + 6; ++k) {
        const PARAMDESC* row = zemra::sim::FindRow(sound.timbres, k);
        values.push_back(row ? zemra::sim::ReadRaw(editors + kTimbres + kTimbreSize * size_t(t), kTimbreSize, *row)
                             : -999);
      }
      return values;
    };
    ASSERT_EQ(alike(), "");
    const std::vector<int> eq2 = eqOf(2);
    const int timbre = 0x100;
    const struct {
      const char* what;
      bool atInstrument;
      int id, value;
    } edits[] = {
        {"the program's tone adjust stays out of it", false, sound.loadSwitch, 0},
        {"timbre 0 follows", false, sound.timbre0 + kFollows, 1},
        {"at the instrument: timbre 1 follows", true, sound.timbre0 + timbre + kFollows, 1},
        {"timbre 2 does not", false, sound.timbre0 + 2 * timbre + kFollows, 0},
        {"at the instrument: timbre 3 follows", true, sound.timbre0 + 3 * timbre + kFollows, 1},
        {"timbre 4 follows", false, sound.timbre0 + 4 * timbre + kFollows, 1},
        {"timbre 0 plays the program", false, sound.timbre0, kProgram},
        {"at the instrument: timbre 1 plays the program", true, sound.timbre0 + timbre, kProgram},
        {"timbre 2 plays the program", false, sound.timbre0 + 2 * timbre, kProgram},
        // The instrument keeps the program without the bank's high bits and says so; the editor follows what it says.
        {"at the instrument: timbre 3 plays the program, bank beyond its byte", true, sound.timbre0 + 3 * timbre,
         1 << 15 | kProgram},
        {"timbre 4 plays the current program", false, sound.timbre0 + 4 * timbre, kCurrentProgram},
    };
    for (const auto& e : edits) {
      SCOPED_TRACE(e.what);
      Edit(e.atInstrument, sound.mode, e.id, e.value);
      compat::PumpEventsUntil([&] { return alike().empty(); }, testsupport::kGenerousMillis);
      EXPECT_EQ(alike(), "");
    }
    for (int t : {0, 1, 3}) EXPECT_EQ(eqOf(t), EqValues(kStoredEq)) << "timbre " << t;
    EXPECT_EQ(eqOf(2), eq2) << "timbre 2 keeps its EQ";
    EXPECT_EQ(eqOf(4), EqValues(kEditedEq)) << "timbre 4 takes the edit buffer's";
  }
}

}  // namespace
