#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "highlevel/HighLevelParameter.h"
#include "tests/highlevel/SectionDouble.h"

using namespace Q52230;

namespace {

// Parameter ids of their own per test: the registry lives for the whole process.
std::unique_ptr<ValueTranslator> Relative() { return MakeValueTranslator(eTRANS_Relative, 0, 0, 0, nullptr); }
std::unique_ptr<ValueTranslator> Thru() { return MakeValueTranslator(eTRANS_Default, 0, 0, 0, nullptr); }

struct Graph {
  hl::ValueSection edit;
  hl::ValueSection stored;
  HighLevelParameter a, b;
};

TEST(MacroGraph, KnobsAverageTheirResultsTruncatingTowardZero) {
  // Stored value 0 with Direct(val+knob): each knob contributes its own position.
  struct Case {
    int a, b, expected;
  } const cases[] = {{5, -2, 1}, {-3, 0, -1}, {-7, 2, -2}, {20, 0, 10}};
  for (const Case& c : cases) {
    Graph g;
    const int pid = 0x7100;
    g.a.addSynthParam(pid, Relative(), &g.edit, &g.stored);
    g.b.addSynthParam(pid, Relative(), &g.edit, &g.stored);
    g.b.changeValue(c.b);
    g.a.changeValue(c.a);
    ASSERT_FALSE(g.edit.puts.empty());
    EXPECT_EQ(g.edit.puts.back(), std::make_pair(pid, c.expected)) << c.a << " and " << c.b;
  }
}

TEST(MacroGraph, EachKnobStartsFromTheStoredValue) {
  Graph g;
  const int pid = 0x7101;
  g.stored.values[pid] = 40;
  g.a.addSynthParam(pid, MakeValueTranslator(eTRANS_LinearA, 0, 127, 10, nullptr), &g.edit, &g.stored);
  g.b.addSynthParam(pid, Thru(), &g.edit, &g.stored);
  g.a.changeValue(23);  // 40 + 87 * 0.23 = 60.01 -> 60; the other knob leaves 40
  EXPECT_EQ(g.edit.puts.back(), std::make_pair(pid, 50));
  g.a.changeValue(0);  // back to the stored value, not a step from the last write
  EXPECT_EQ(g.edit.puts.back(), std::make_pair(pid, 40));
}

TEST(MacroGraph, OneChainPerParameterAndEraseDropsIt) {
  Graph g;
  const int pid = 0x7102;
  g.stored.values[pid] = 10;
  g.a.addSynthParam(pid, Relative(), &g.edit, &g.stored);
  g.a.addSynthParam(pid, Thru(), &g.edit, &g.stored);  // second slot on the same target: dropped
  ASSERT_NE(g.a.getValueTranslator(pid, 0), nullptr);
  EXPECT_EQ(g.a.getValueTranslator(pid, 1), nullptr);
  g.a.changeValue(5);
  EXPECT_EQ(g.edit.puts.back(), std::make_pair(pid, 15));

  g.b.addSynthParam(pid, Relative(), &g.edit, &g.stored);
  g.a.eraseSynthParambyPID(pid);
  EXPECT_FALSE(g.a.drives(pid));
  EXPECT_EQ(SynthParameter::getInstance(pid).knobs().size(), 1u);
  g.b.changeValue(3);  // averaged over the remaining knob alone
  EXPECT_EQ(g.edit.puts.back(), std::make_pair(pid, 13));
  g.a.eraseSynthParambyPID(pid);  // not driven: nothing happens
}

TEST(MacroGraph, AKnobThatDrivesNothingWritesNothing) {
  Graph g;
  g.a.changeValue(50);
  EXPECT_TRUE(g.edit.puts.empty());
  EXPECT_EQ(g.a.value(), 50);
}

TEST(MacroGraph, ADestroyedKnobLeavesItsParameters) {
  hl::ValueSection edit, stored;
  const int pid = 0x7103;
  HighLevelParameter keep;
  keep.addSynthParam(pid, Relative(), &edit, &stored);
  {
    HighLevelParameter gone;
    gone.addSynthParam(pid, Relative(), &edit, &stored);
    gone.changeValue(100);
  }
  keep.changeValue(4);
  EXPECT_EQ(edit.puts.back(), std::make_pair(pid, 4));
}

// Two editor instances share the registry: each knob writes and averages within its own program,
// and an instance that goes away leaves nothing the other one could still write to.
TEST(MacroGraph, KnobsOfAnotherInstanceNeitherMixInNorReceiveTheWrite) {
  const int pid = 0x7106;
  Graph first;
  first.stored.values[pid] = 10;
  first.a.addSynthParam(pid, Relative(), &first.edit, &first.stored);
  {
    auto second = std::make_unique<Graph>();
    second->stored.values[pid] = 100;
    second->a.addSynthParam(pid, Relative(), &second->edit, &second->stored);
    second->a.changeValue(7);
    first.a.changeValue(5);
    EXPECT_EQ(first.edit.puts, (std::vector<std::pair<int, int>>{{pid, 15}}));
    EXPECT_EQ(second->edit.puts, (std::vector<std::pair<int, int>>{{pid, 107}}));
  }
  first.a.changeValue(6);
  EXPECT_EQ(first.edit.puts.back(), std::make_pair(pid, 16));
}

TEST(MacroGraph, RegistryHoldsOneParameterPerId) {
  EXPECT_EQ(&SynthParameter::getInstance(0x7104), &SynthParameter::getInstance(0x7104));
  EXPECT_NE(&SynthParameter::getInstance(0x7104), &SynthParameter::getInstance(0x7105));
}

}  // namespace
