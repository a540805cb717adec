// The key-tracking graph: segment ends and their clipping, the amplifier's ramp divisors, the veil.
#include <memory>
#include <vector>

#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "tests/controls/GraphFixture.h"

namespace {

// Builds key-tracking graphs from three keys and four ramps and checks the curve in two ways: as
// segment ends in key and value units, asked of the graph directly, and as pixels on the layer
// after a recorded draw. Make is the common entry: it creates the graph, writes the four entries
// without notifying and then adds it to the layer. The veil test changes the graph's mode by
// writing entry 0 again. A further Make replaces the graph the fixture holds, so a reference from
// an earlier call must not be used after it.
class KeyTrkTest : public graphtest::GraphTest {
 protected:
  // 127 x 60 at (10, 20): one pixel per key.
  CXBCtrlKeyTrkGraph& Make(int low, int centre, int high, std::vector<int> ramps, int scaleMode = 1, int id = 0x12502) {
    graph = std::make_unique<CXBCtrlKeyTrkGraph>();
    tagXBCtrlKeyTrkGraphParam p = CXBCtrlKeyTrkGraph::sm_mInitParam;
    p.x = 10;
    p.y = 20;
    p.width = 127;
    p.height = 60;
    p.pointCount = 4;
    p.maxValue = 255;
    p.rampScaleMode = scaleMode;
    p.lineColor = 0xFF0000FFu;
    EXPECT_TRUE(graph->Create(&p, id, 0));
    // The fourth entry carries a ramp but no key, hence the 0. The ramps run from left to right:
    // below the low key, low to centre, centre to high, above the high key. `ramps` must have four
    // elements, since the loop indexes it unchecked.
    const int keys[4] = {low, centre, high, 0};
    for (int i = 0; i < 4; ++i) {
      tagKeyTrkValue v{i, keys[i], ramps[size_t(i)], 1};
      graph->SetKeyTrkValue(&v, false);
    }
    AddGraph(*graph);
    return *graph;
  }
  std::unique_ptr<CXBCtrlKeyTrkGraph> graph;
};

// Points hold a key in x and a value in y, not pixels. Segments 1 and 3 lie left and right of the
// centre key, 0 and 4 are the outer parts.
struct Segments {
  const char* name;
  int low, centre, high;
  std::vector<int> ramps;
  int segment;
  tagLumPoint start, end;
  bool drawn;
};

TEST_F(KeyTrkTest, SegmentsRunThroughTheKeysAndStopAtTheRangeEnds) {
  const Segments cases[] = {
      {"flat: below the low key", 30, 60, 90, {0, 0, 0, 0}, 0, {0, 0}, {30, 0}, true},
      {"flat: above the high key", 30, 60, 90, {0, 0, 0, 0}, 4, {90, 0}, {127, 0}, true},
      {"centre-low +100: vertical to the top", 30, 60, 90, {20, 100, 0, 0}, 1, {60, 0}, {60, 100}, true},
      {"centre-low +100: nothing below the low key", 30, 60, 90, {20, 100, 0, 0}, 0, {0, 0}, {0, 0}, false},
      {"low ramp: (60 - 30) * 60 / 60 = 30 at the low key", 30, 60, 90, {0, 60, 0, 0}, 1, {30, 30}, {60, 0}, true},
      {"a steep low ramp starts where it reaches 99", 10, 100, 110, {0, 90, 0, 0}, 1, {34, 99}, {100, 0}, true},
      {"the outer ramp reaches -99 before key 0", 100, 120, 125, {-99, 60, 0, 0}, 0, {28, -99}, {100, 20}, true},
      {"a high ramp past -99 is cut there", 30, 60, 127, {0, 0, -99, 0}, 3, {60, 0}, {120, -99}, true},
      {"above the high key with an infinite ramp", 30, 60, 90, {0, 0, 30, -100}, 4, {90, 15}, {90, -100}, true},
  };
  // The outer ramp's row, for example: (120 - 100) * 60 / 60 gives 20 at the low key. From there
  // the curve has 119 to fall at 99 / 60 per key, which takes 72 keys, so it meets -99 at key 100
  // - 72 = 28.
  for (const Segments& c : cases) {
    CXBCtrlKeyTrkGraph& g = Make(c.low, c.centre, c.high, c.ramps);
    EXPECT_EQ(g.SegmentDrawn(c.segment), c.drawn) << c.name;
    // The points of a segment that is not drawn are fillers in the table.
    if (!c.drawn) continue;
    EXPECT_EQ(g.SegmentStart(c.segment).x, c.start.x) << c.name;
    EXPECT_EQ(g.SegmentStart(c.segment).y, c.start.y) << c.name;
    EXPECT_EQ(g.SegmentEnd(c.segment).x, c.end.x) << c.name;
    EXPECT_EQ(g.SegmentEnd(c.segment).y, c.end.y) << c.name;
  }
}

TEST_F(KeyTrkTest, TheAmplifierGraphsDivideSteepRampsLess) {
  struct Case {
    int mode, ramp, divisor;
  };
  // A smaller divisor means a steeper curve: over 10 keys a ramp of -96 falls by 106 with divisor
  // 9 but by 16 with 60.
  const Case cases[] = {{2, -99, 2}, {2, -98, 4}, {2, -97, 6}, {2, -96, 9}, {2, 40, 13}, {1, -99, 60}, {1, -96, 60}};
  for (const Case& c : cases)
    EXPECT_EQ(Make(30, 60, 90, {0, 0, 0, 0}, c.mode).RampDivisor(c.ramp), c.divisor) << c.mode << " " << c.ramp;
  // -96 over 10 keys with divisor 9: -106 leaves the range, the segment ends at x = 60 + 9 * -99 / -96.
  CXBCtrlKeyTrkGraph& g = Make(30, 60, 70, {0, 0, -96, 0}, 2);
  EXPECT_EQ(g.SegmentEnd(3).x, 69);
  EXPECT_EQ(g.SegmentEnd(3).y, -99);
}

TEST_F(KeyTrkTest, SettersKeepToTheEntriesAndTheSharedMode) {
  CXBCtrlKeyTrkGraph& g = Make(30, 60, 90, {0, 0, 0, 0});
  // Cleared so that a flag left by Make cannot pass for one set by the write to index 4, the first
  // past the four entries.
  g.SetDirty(false);
  tagKeyTrkValue v{4, 1, 1, 3};
  g.SetKeyTrkValue(&v, true);
  EXPECT_FALSE(g.IsDirty());
  tagKeyTrkValue out{};
  EXPECT_FALSE(g.GetKeyTrkValue(&out, 4));
  tagKeyTrkValue second{2, 80, 5, 3};  // a mode written into entry 2 is not the graph's
  g.SetKeyTrkValue(&second, true);
  ASSERT_TRUE(g.GetKeyTrkValue(&out, 2));
  EXPECT_EQ(out.key, 80);
  EXPECT_EQ(out.oscMode, 1);
}

TEST_F(KeyTrkTest, TheSecondOscillatorsGraphsAreVeiledWhileItIsUnused) {
  struct Case {
    int id, mode;
    bool veiled;
  };
  const Case cases[] = {{0x12503, 0, true}, {0x12505, 2, true}, {0x12503, 1, false}, {0x12505, 3, false},
                        {0x12502, 0, false}};
  for (const Case& c : cases) {
    CXBCtrlKeyTrkGraph& g = Make(30, 60, 90, {0, 40, 40, 0}, 1, c.id);
    // Repeats entry 0's key and ramp, so the mode is all that changes.
    tagKeyTrkValue v{0, 30, 0, c.mode};
    g.SetKeyTrkValue(&v, false);
    EXPECT_EQ(g.IsVeiled(), c.veiled) << std::hex << c.id << " mode " << c.mode;
    Record(g);
    // Above the high key the curve holds 20: row 20 + 60 * 79 / 199 + 1; an unused oscillator's graph draws no
    // curve and fades into the panel.
    const uint32_t onCurve = Pixels()->GetPixel(10 + 100 + 1, 20 + 60 * 79 / 199 + 1);
    EXPECT_EQ(ctltest::Blue(onCurve) == 0xFF && ctltest::Red(onCurve) < 0x40, !c.veiled) << std::hex << c.id;
  }
}

TEST_F(KeyTrkTest, DamagedKeysAndRampsDrawInsideTheGraph) {
  // Keys out of range and out of order, with ramps both far beyond the limits and at the vertical
  // +100 and -100.
  CXBCtrlKeyTrkGraph& g = Make(-500, 900, 40000, {-3000, 100, -100, 7000});
  Record(g);
  EXPECT_TRUE(BlankOutside(g.GetRect()));
}

}  // namespace
