#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "sim/SimMemory.h"
#include "tests/synth/SimModelTest.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;
using namespace synthtest;
namespace id = Q52230::hlid;

namespace {

// The assign-list index of oscillator 1's amp level, a parameter of 0..127.
constexpr int kAmpLevelPID = 0x0C00;
int AmpLevelIndex() {
  const auto& ids = CHighLevelParamSectionImpl::m_PID_convert_tbl;
  return int(std::find(ids.begin(), ids.end(), kAmpLevelPID) - ids.begin());
}

// The macro knobs over the model's own program sections.
class MacroModelTest : public ModelTest {
 protected:
  ISection& macro = *model->GetHighLevelParams();
  ISection& edit = *model->GetEditBuffer(eModeProgEdit);
  IGlobalArraySection& stored = *model->GetProgStorages();
  int target = kAmpLevelPID;
  int index = AmpLevelIndex();

  // Puts `value` into the stored program (bank, number) through the storage's oscillator part.
  void Store(unsigned bank, unsigned number, int value) {
    const auto keep = stored.GetSelection();
    stored.Select(bank, number);
    ISection* osc = nullptr;
    ASSERT_TRUE(dynamic_cast<CProgStorageSectionImpl&>(stored).FindSectionByPID(target, &osc));
    osc->PutParamIEx(target, value, PUTFLAG_NOTIFY, eChgEdit);
    stored.Select(keep.first, keep.second);
  }
  std::vector<fake::SentChange>& Sent() { return link->fake::RemoteMIDI::sent; }
};

TEST_F(MacroModelTest, AKnobMoveInProgramEditWritesTheEditedProgramAndTheInstrument) {
  PARAMDESC d;
  ASSERT_TRUE(edit.GetParamDesc(target, &d));
  ASSERT_LE(d.minValue, 64);
  ASSERT_GE(d.maxValue, 70);
  Store(0, 0, 64);
  model->OnRcvModeChange(link, eModeProgEdit);
  macro.PutParamI(id::TargetPID(0, 0), index);
  Sent().clear();
  macro.PutParamI(id::KnobPID(0), 10);  // Linear 1 over 0..127, amount 10: stored 64 -> 70
  EXPECT_EQ(edit.GetParamI(target), 70);
  ASSERT_FALSE(Sent().empty());
  EXPECT_EQ(Sent().back().mode, eModeProgEdit);
  EXPECT_EQ(Sent().back().pid, target);
  // The stored program is never what the knob writes.
  EXPECT_EQ(stored.GetParamI(target), 64);
}

// Selecting a program in Program play points the storage at it, so the knobs compute from the
// program now being edited, whether the editor or the instrument chose it.
TEST_F(MacroModelTest, TheStorageFollowsTheCurrentProgram) {
  Store(0, 0, 64);
  Store(2, 7, 30);
  model->PutCurSound(SSoundIndex{2, 7});
  EXPECT_EQ(stored.GetSelection(), std::make_pair(2u, 7u));
  model->OnRcvProgramChange(link, eBankID(6), 1);
  EXPECT_EQ(stored.GetSelection(), std::make_pair(6u, 1u));
  model->OnRcvProgramChange(link, eBankID(2), 7);

  model->OnRcvModeChange(link, eModeProgEdit);
  macro.PutParamI(id::TargetPID(0, 0), index);
  macro.PutParamI(id::KnobPID(0), 10);
  EXPECT_EQ(edit.GetParamI(target), 39);  // from the stored 30; A000's 64 would give 70
}

// The preset selector first reloads the current program (as if the instrument had changed to it),
// then puts the stored preset's targets and first links onto knob 1.
TEST_F(MacroModelTest, ThePresetSelectorReloadsTheProgramThenLoadsThePresetOntoKnobOne) {
  model->PutCurSound(SSoundIndex{1, 3});
  Store(1, 3, 50);
  model->OnRcvModeChange(link, eModeProgEdit);
  edit.PutParamI(target, 99);  // an edit the reload drops

  // The preset's knob drives another parameter, so only the reload can bring the level back.
  const int other = index + 1;
  ASSERT_NE(CHighLevelParamSectionImpl::m_PID_convert_tbl[size_t(other)], kAmpLevelPID);
  SHilevelParamSet& preset = theHiLevelParamStorage[4];
  preset.slot[0].SetTarget(uint32_t(other));
  preset.slot[0].link[0] = {.type = 0, .option = {0, 127, 10}, .chain = 0};
  preset.slot[2].SetTarget(2);
  macro.PutParamI(int(id::kPresetSelector), 4);

  EXPECT_EQ(edit.GetParamI(target), 50);
  EXPECT_EQ(macro.GetParamI(id::TargetPID(0, 0)), other);
  EXPECT_EQ(macro.GetParamI(id::TargetPID(0, 2)), 2);
  EXPECT_EQ(macro.GetParamI(id::TargetPID(0, 1)), 0);
  EXPECT_EQ(stored.GetSelection(), std::make_pair(1u, 3u));
}

TEST_F(MacroModelTest, PresetNamesFollowTheEditedProgramsOscillatorMode) {
  IGlobalArraySection& presets = *model->GetHighLevelStorage();
  EXPECT_EQ(presets.GetNames()->GetAt(5)->GetName(), "S05" + std::string(21, ' '));
  edit.PutParamI(0, 1);  // double
  EXPECT_EQ(presets.GetNames()->GetAt(5)->GetName(), "D05" + std::string(21, ' '));
}

// The preset file sits in the data folder: read at start-up when whole, written on request.
TEST_F(MacroModelTest, PresetFileIsReadAtStartUpAndSavedIntoItsFolder) {
  const std::filesystem::path file = HiLevelDataPath();
  ASSERT_EQ(file.parent_path().parent_path(), preferences.dir.path);
  std::memcpy(theHiLevelParamStorage[64 + 9].name, "Saved Preset", 12);
  ASSERT_TRUE(model->SaveHiLevelPresets());
  EXPECT_EQ(std::filesystem::file_size(file), kHiLevelFileSize);

  model.reset();
  model = std::make_unique<CRemoteSynthImpl>(nullptr, link = new RecordingLink);
  EXPECT_EQ(theHiLevelParamStorage[64 + 9].GetName(), "Saved Preset" + std::string(12, ' '));

  std::filesystem::resize_file(file, kHiLevelFileSize - 1);
  model.reset();
  model = std::make_unique<CRemoteSynthImpl>(nullptr, link = new RecordingLink);
  EXPECT_EQ(theHiLevelParamStorage[64 + 9].GetName(), "D09" + std::string(21, ' '));
}

// Over the link, the preset selector's reload reaches the instrument too: it drops the edits the
// editor drops, and both go on from one program edit buffer.
class MacroSimTest : public SimModelTest {
 protected:
  using Bytes = std::vector<uint8_t>;
  void SetUp() override {
    SimModelTest::SetUp();
    PARAMDESC d;
    ASSERT_TRUE(edit.GetParamDesc(kAmpLevelPID, &d));
    levelAt = OFS_PROG_OSC + d.offset;
    ASSERT_LT(levelAt, SIZE_PROG);
  }
  Bytes EditorsBuffer() const {
    const uint8_t* b = model->GetRawChunkPtr()->progEdit.b;
    return {b, b + SIZE_PROG};
  }
  Bytes InstrumentsBuffer() const { return sim.Read(OFS_PROGEDIT, SIZE_PROG); }

  ISection& edit = *model->GetEditBuffer(eModeProgEdit);
  size_t levelAt = 0;
};

TEST_F(MacroSimTest, ThePresetSelectorLeavesTheInstrumentWithTheEditorsProgram) {
  model->PutCurSound(SSoundIndex{1, 3});
  sim.SendModeChange(uint8_t(eModeProgEdit));
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetMode() == eModeProgEdit; }, testsupport::kGenerousMillis));
  const int level = edit.GetParamI(kAmpLevelPID);
  const int edited = level == 99 ? 98 : 99;
  edit.PutParamI(kAmpLevelPID, edited);
  ASSERT_TRUE(
      compat::PumpEventsUntil([&] { return InstrumentsBuffer()[levelAt] == edited; }, testsupport::kGenerousMillis));

  model->GetHighLevelParams()->PutParamI(int(id::kPresetSelector), 4);
  EXPECT_EQ(edit.GetParamI(kAmpLevelPID), level);
  EXPECT_TRUE(
      compat::PumpEventsUntil([&] { return InstrumentsBuffer() == EditorsBuffer(); }, testsupport::kGenerousMillis))
      << "the instrument kept its edit buffer";
}

}  // namespace
