/*
 * Checks the section that lists macro presets by name and remembers which one is selected. The
 * names come from the process-wide store, and value 0 of the edit section decides which half of it
 * is shown. The section has no parameters of its own, so reads give neutral answers and writes
 * must leave the store alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "highlevel/HiLevelStorage.h"
#include "highlevel/HiLvlStorageSection.h"
#include "model/Sound.h"
#include "tests/highlevel/SectionDouble.h"

using namespace Q52230;

namespace {

struct PresetList : ::testing::Test {
  // Declared before the section that is given its address, so it is destroyed after it.
  hl::ValueSection edit;
  CHiLvlStorageSectionImpl section;
  void SetUp() override {
    InitHighLevelChunk();
    section.Init(nullptr, nullptr, &edit);
  }
};

TEST_F(PresetList, SelectionIsClampedToTheLastPresetAndKeepsTheSecondValue) {
  EXPECT_EQ(section.GetSelection(), std::make_pair(0u, 0u));
  EXPECT_EQ(section.Select(70, 2), std::make_pair(63u, 2u));
  EXPECT_EQ(section.Select(0xFFFFFFFFu, 0), std::make_pair(63u, 0u));
  EXPECT_EQ(section.Select(5, 9), std::make_pair(5u, 9u));
  EXPECT_EQ(section.GetSelection(), std::make_pair(5u, 9u));
  // Unlike Select, this takes no second value and resets it: (5, 9) becomes (12, 0).
  EXPECT_EQ(section.PutCurSel(12), 12u);
  EXPECT_EQ(section.GetSelection(), std::make_pair(12u, 0u));
  EXPECT_EQ(section.GetCurSel(), 12u);
}

// The oscillator mode of the program being edited picks the half whose names are listed.
TEST_F(PresetList, NamesFollowTheOscillatorMode) {
  const struct {
    int mode;
    const char* bank;
    const char* first;
  } cases[] = {{0, "Single", "S00"}, {1, "Double", "D00"}, {2, "Single", "S00"}, {3, "Double", "D00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Set after Init, so the list has to follow the mode as it changes, not as it was at Init.
    edit.values[0] = c.mode;
    IBank* names = section.GetNames();
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names->GetName(), c.bank);
    EXPECT_EQ(names->GetCount(), 64u);
    EXPECT_EQ(names->GetAt(0)->GetName(), std::string(c.first) + std::string(21, ' '));
    EXPECT_EQ(names->GetAt(64), nullptr);
  }
}

TEST_F(PresetList, ANameEndsAtItsFirstControlByte) {
  std::memcpy(theHiLevelParamStorage[64 + 7].name, "Brass\x01Swell", 11);
  edit.values[0] = 1;
  EXPECT_EQ(section.GetNames()->GetAt(7)->GetName(), "Brass");
}

TEST_F(PresetList, HasNoParametersAndTakesNoWrites) {
  EXPECT_EQ(section.GetParamCount(), 0u);
  EXPECT_EQ(section.GetIndexByParamID(0), -1);
  EXPECT_EQ(section.GetParamIDByIndex(0), -1);
  EXPECT_EQ(section.PutParamI(0, 5), 0);
  EXPECT_EQ(section.GetParamI(0), 0);
  EXPECT_EQ(section.RawSize(), 0u);
  // A write that got through to record 0 would show against this copy.
  const SHilevelParamSet before = theHiLevelParamStorage[0];
  EXPECT_EQ(section.RawPut("XYZ", 0, 3), 0u);
  EXPECT_EQ(std::memcmp(&before, &theHiLevelParamStorage[0], sizeof before), 0);
}

}  // namespace
