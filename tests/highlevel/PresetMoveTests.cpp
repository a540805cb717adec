/*
 * Drives the functions that move knob presets between storage and the live macro section, and
 * checks the exact writes they cause. Each test turns recording on, calls one move, then compares
 * the recorded puts by id, order, value and whether they landed. Order matters because a link's
 * parameters are read-only while the chain switch before it is off, so the same preset can land
 * fully or only in part depending on the section's earlier state. Tests that expect every write to
 * land therefore switch the chains on first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "highlevel/HiLevelPresetMoves.h"
#include "tests/highlevel/MacroFixture.h"

using namespace hl;
namespace id = Q52230::hlid;

namespace {

// Ids of one slot's parameters, by link n = 1..4.
int Type(int t, int n) { return t + 0x100 * n; }
// The chain switch sits at offset 0x1800 from the link's type id, so with t = 0x91000010 link 1
// has its type at 0x91000110 and its chain at 0x91001910.
int Chain(int t, int n) { return t + 0x1800 + 0x100 * n; }

// Lists a link's seven ids in the order a load must write them. The step from 0x1000 to 0x2000
// leaves out 0x1800, the chain switch, which the loads write separately.
std::vector<int> LinkIds(int t, int n) {
  const int l = Type(t, n);
  return {l, l + 0x800, l + 0x1000, l + 0x2000, l + 0x2800, l + 0x3000, l + 0x3800};
}

std::vector<int> Ids(const std::vector<Put>& puts) {
  std::vector<int> ids;
  for (const Put& p : puts) ids.push_back(p.pid);
  return ids;
}

// Builds a preset whose slot 0 has a target and four links with differing types. Link 4 keeps
// chain = 1, so a test can see that a load does not copy that last switch as it stands.
SHilevelParamSet PresetWithChains(uint8_t c1, uint8_t c2, uint8_t c3, uint32_t target = 5) {
  SHilevelParamSet preset = INIT_PRESET_HILVLPARAMSET;
  STranslatorSet& slot = preset.slot[0];
  slot.SetTarget(target);
  for (int n = 0; n < 4; ++n) slot.link[n] = {.type = uint8_t(n), .option = {1, 2, 3, 0, 0, 0}, .chain = 1};
  slot.link[0].chain = c1;
  slot.link[1].chain = c2;
  slot.link[2].chain = c3;
  return preset;
}

struct MoveTest : ::testing::Test {
  Macro m;
  const int t = id::TargetPID(0, 0);
  void Record() {
    m.section.puts.clear();
    m.section.recording = true;
  }
  // The writes for slot 0 of knob 1 (the other slots of the init record write only their target).
  std::vector<Put> Slot0() {
    // Link offsets are multiples of 0x100, so the low byte of an id tells knob and slot: 0x10 is
    // slot 0 of the first knob, for its target and all its links alike.
    std::vector<Put> out;
    for (const Put& p : m.section.puts)
      if ((uint32_t(p.pid) & 0xFF) == 0x10 || (uint32_t(p.pid) & 0xFF) == 0x00) out.push_back(p);
    return out;
  }
};

// The first chain value of 0 ends the walk. With chains 1, 0, 9 links 1 and 2 are written and the
// 9 is never reached; with 1, 1, 1 all four are written and link 4's stored 1 goes out as 0.
TEST_F(MoveTest, FullLoadWalksTheChainDeepestFirstThenItsSwitchesBack) {
  const struct {
    uint8_t c1, c2, c3;
    int links;
    std::vector<std::pair<int, int>> chains;  // (link n, value) in order
  } cases[] = {
      {1, 0, 9, 2, {{2, 0}, {1, 1}}},
      {1, 1, 1, 4, {{4, 0}, {3, 1}, {2, 1}, {1, 1}}},
      {0, 1, 1, 1, {{1, 0}}},
  };
  for (const auto& c : cases) {
    // Every chain on first, so that no write is refused.
    for (int l = 0; l < 7; ++l) m.Set(id::LinkPID(id::kChain, 0, 0, l), 1);
    Record();
    LoadPresetParam2Editor(&m.host, PresetWithChains(c.c1, c.c2, c.c3));
    std::vector<int> expected{t};
    for (int n = 1; n <= c.links; ++n)
      for (int pid : LinkIds(t, n)) expected.push_back(pid);
    for (const auto& [n, v] : c.chains) expected.push_back(Chain(t, n));
    const std::vector<Put> got = Slot0();
    EXPECT_EQ(Ids(got), expected) << "chains " << int(c.c1) << int(c.c2) << int(c.c3);
    // The chain writes come last, so their values are compared against the tail of the recorded
    // puts.
    for (size_t i = 0; i < c.chains.size(); ++i)
      EXPECT_EQ(got[got.size() - c.chains.size() + i].value, c.chains[i].second);
  }
}

// Switches are written deepest first, so those of links 3 and 2 arrive while the one before them
// is still off and are refused. Only chain 1, written last, lands.
TEST_F(MoveTest, FullLoadOntoAKnobWithChainsOffLandsOnlyTheFirstLink) {
  Record();
  LoadPresetParam2Editor(&m.host, PresetWithChains(1, 1, 1));
  for (const Put& p : Slot0()) {
    // Of link 1's own seven ids the last three, at 0x2800, 0x3000 and 0x3800, are expected to be
    // refused too.
    const bool firstLink = p.pid == t || p.pid == Chain(t, 1) || p.pid == Type(t, 1) || p.pid == Type(t, 1) + 0x800 ||
                           p.pid == Type(t, 1) + 0x1000 || p.pid == Type(t, 1) + 0x2000;
    EXPECT_EQ(p.landed, firstLink) << std::hex << p.pid;
  }
  EXPECT_EQ(m.Get(Chain(t, 1)), 1);
  EXPECT_EQ(m.Get(Type(t, 2)), 0) << "link 2 was read-only while the chain before it was off";
}

// Zero, all bits set and 765, one past the last target, must all reach the section as a single
// write of 0, with no link or chain following.
TEST_F(MoveTest, SlotsWithoutATargetWriteOnlyTheTarget) {
  for (uint32_t target : {0u, 0xFFFFFFFFu, 765u}) {
    Record();
    LoadPresetParam2Editor(&m.host, PresetWithChains(1, 1, 1, target));
    EXPECT_EQ(Slot0(), (std::vector<Put>{{t, 0, true}})) << target;
  }
}

// The target is written twice: first ahead of the chain clearing, and again with the preset's
// value once link 1 is complete.
TEST_F(MoveTest, FastLoadClearsTheChainsAndWritesTheTargetLast) {
  Record();
  LoadPresetParam2Editor_Fast(&m.host, PresetWithChains(1, 1, 1));
  std::vector<int> expected{t, Chain(t, 4), Chain(t, 3), Chain(t, 2), Chain(t, 1)};
  for (int pid : LinkIds(t, 1)) expected.push_back(pid);
  expected.push_back(t);
  const std::vector<Put> got = Slot0();
  EXPECT_EQ(Ids(got), expected);
  EXPECT_EQ(got.back().value, 5);
  EXPECT_EQ(m.Knob(0).getValueTranslator(AssignPID(5), 1), nullptr) << "a single link";
}

TEST_F(MoveTest, StoreThenLoadGivesTheTargetsAndEveryLinkBack) {
  // The switches go on from the first link inward, since each one is writable only when the one
  // before it is on. Link index 3, the fourth, can then be set below.
  for (int l = 0; l < 3; ++l) m.Set(id::LinkPID(id::kChain, 0, 2, l), 1);
  m.Set(id::TargetPID(0, 2), 300);
  m.Set(id::LinkPID(id::kType, 0, 2, 3), eTRANS_CCurveB);
  m.Set(id::LinkPID(id::kOpt3, 0, 2, 3), -40);
  m.Set(id::LinkPID(id::kChain, 0, 2, 2), 0);  // link 4 stays stored though the chain ends before it
  SHilevelParamSet preset = INIT_PRESET_HILVLPARAMSET;
  std::memcpy(preset.name, "Kept", 4);
  StoreEditorParam2Preset(&m.host, &preset);
  // 300 is 0x12C, stored low byte first as 2C 01 00 00.
  EXPECT_EQ(std::vector<int>(preset.slot[2].target, preset.slot[2].target + 4), (std::vector<int>{0x2C, 1, 0, 0}));
  EXPECT_EQ(preset.slot[2].link[3].type, eTRANS_CCurveB);
  EXPECT_EQ(preset.slot[2].link[3].option[2], -40);
  EXPECT_EQ(preset.slot[0].GetTarget(), 0u) << "an Off slot stores 0 with its link values";
  EXPECT_EQ(preset.slot[0].link[0].option[1], 127);
  EXPECT_EQ(std::string(preset.name, 4), "Kept");

  Macro other;
  LoadPresetParam2Editor(&other.host, preset);
  EXPECT_EQ(other.Get(id::TargetPID(0, 2)), 300);
  EXPECT_EQ(other.Get(id::LinkPID(id::kChain, 0, 2, 0)), 1);  // deeper chains stay off on a fresh knob
}

TEST_F(MoveTest, ResetsAndKnobNumbersTouchOnlyTheirParameters) {
  Record();
  Reset2Knob(&m.host, id::KnobPresetPID(2));
  std::vector<int> expected;
  for (int s = 0; s < 16; ++s) expected.push_back(id::TargetPID(2, s));
  EXPECT_EQ(Ids(m.section.puts), expected);

  // Neither of these ids may cause a single write.
  for (int pid : {int(0x98000011u), 0}) {
    Record();
    Reset2Knob(&m.host, pid);
    EXPECT_TRUE(m.section.puts.empty());
  }
  // Knob numbers run from 0 to 3, so 4 and -1 lie just outside at either end.
  for (int knob : {4, -1}) {
    Record();
    LoadParamSet2Knob(&m.host, knob, PresetWithChains(1, 1, 1));
    EXPECT_TRUE(m.section.puts.empty());
  }
  Record();
  ResetPlayModeKnob(&m.host, eModeProgPlay);
  for (const Put& p : m.section.puts)
    EXPECT_FALSE(uint32_t(p.pid) >= 0x91000010u && uint32_t(p.pid) <= 0x91000013u) << std::hex << p.pid;
  EXPECT_EQ(m.section.puts.back().pid, id::KnobPID(3));
}

TEST_F(MoveTest, SlotLoadAimsAtItsKnobAndSlot) {
  for (int l = 0; l < 3; ++l) m.Set(id::LinkPID(id::kChain, 1, 2, l), 1);
  Record();
  // The arguments are slot then knob, both from zero, the reverse of TargetPID(knob, slot). Slot 2
  // of knob 1 gives the low byte 0x22.
  LoadPresetParam2Editor(&m.host, PresetWithChains(1, 0, 0).slot[0], 2, 1);  // "KNOB2 PID3"
  const std::vector<int> ids = Ids(m.section.puts);
  // Index 8 is read below: the target takes index 0, link 1's seven ids take 1 to 7, and link 2's
  // type comes next.
  ASSERT_GE(ids.size(), 9u);
  EXPECT_EQ(ids[0], int(0x91000022u));
  EXPECT_EQ(ids[1], int(0x91000122u));
  EXPECT_EQ(ids[8], int(0x91000222u));
}

}  // namespace
