// The LFO's wave equations, its shape table (with amounts past the depth's maximum) and the graph's traces.
#include <memory>
#include <vector>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "tests/controls/GraphFixture.h"

namespace {

using Template = CLFOWaveformTemplate;

// Checks the LFO picture in layers: the wave template's points, the shape table that bends them,
// and the traces the graph makes from both. The template tests use amplitude 70 over 140 points,
// which puts values between -35 and 35, and the graph tests meet the same numbers again as rows
// around the middle line. A graph takes type, shape and phase first and Calc afterwards, since a
// new type leaves its points invalid. Traces are read as points and also counted as drawing
// operations.
TEST(LFOWaveforms, EachEquationAtChosenPhases) {
  struct Case {
    int type;
    std::vector<std::pair<int, int>> points;  // (i, value) with amplitude 70 over 140 points
  };
  // The amplitude is the full height, so a wave reaches half of it either way. In the waves of six
  // steps, points 23, 46, 93 and 116 are sixths of 140 rounded down, and the new step has begun
  // there. The last two rows are types without a wave, which give zeros.
  const Case cases[] = {
      {Template::kTriangle, {{0, 0}, {35, 35}, {70, 0}, {105, -35}}},
      {Template::kSaw, {{0, 35}, {70, 0}, {139, -35}}},
      {Template::kSquare, {{0, 35}, {69, 35}, {70, -35}, {139, -35}}},
      {Template::kSine, {{0, 0}, {35, 35}, {70, 0}, {105, -35}}},
      {Template::kGuitar, {{0, 0}, {93, 35}, {139, 0}}},
      {Template::kExpTriangle, {{0, -35}, {70, 35}}},
      {Template::kExpSawDown, {{0, 35}, {139, -35}}},
      {Template::kExpSawUp, {{0, -35}, {139, 35}}},
      {Template::kStepTri4, {{0, -35}, {35, 0}, {70, 35}, {105, 0}}},
      {Template::kStepTri6, {{0, -35}, {23, -11}, {46, 11}, {70, 35}, {93, 11}, {116, -11}}},
      {Template::kStepSaw4, {{0, 35}, {35, 11}, {70, -11}, {105, -35}}},
      {Template::kStepSaw6, {{0, 35}, {23, 21}, {46, 7}, {70, -7}, {93, -21}, {116, -35}}},
      {Template::kRandomSH1, {{0, 16}, {23, 35}, {46, -7}, {70, -23}, {93, 28}, {116, -35}, {140, 9}}},
      {Template::kRandomSH2, {{0, 16}, {11, -7}, {39, 35}, {46, 14}, {67, 23}, {84, -23}, {93, 23}, {116, 7}, {133, 35}, {140, -11}}},
      {Template::kRandomSH3, {{0, 35}, {11, -35}, {39, 35}, {46, -35}, {67, 35}, {116, -35}, {133, 35}, {140, -35}}},
      {Template::kRandomCnt1, {{0, 30}, {11, 4}, {23, -25}, {140, -4}}},
      {Template::kRandomCnt2, {{0, 16}, {140, -18}}},
      {Template::kRandomCnt3, {{0, 35}, {11, -35}, {140, -35}}},
      {Template::kSquarePlus, {{0, 35}, {70, 0}}},
      {Template::kSorrelTriangle, {{0, -34}, {35, 0}, {70, 34}}},
      {Template::kNone, {{0, 0}, {70, 0}}},
      {25, {{0, 0}, {35, 0}}},
      {-3, {{35, 0}}},
  };
  for (const Case& c : cases) {
    const Template t(c.type, 70, 140, 0);
    // The longer waves keep a point 140 of their own: kRandomSH1 has 9 there and 16 at point 0.
    // With a length of 140 that index would wrap to the start and give 16.
    EXPECT_EQ(t.Length(), c.type > 11 || c.type < 0 ? 141 : 140) << "type " << c.type;
    for (auto [i, v] : c.points) EXPECT_EQ(t.GetData(i), v) << "type " << c.type << " at " << i;
  }
  const Template sine(Template::kSine, 70, 140, 0);
  EXPECT_EQ(sine.GetData(140 + 35), 35) << "indices wrap";
  // -35 wraps to point 105, the sine's lowest.
  EXPECT_EQ(sine.GetData(-35), -35);
}

TEST(LFOWaveforms, ShapeBendsTheMiddleAndMirrorsForNegativeAmounts) {
  struct Case {
    int amount;
    std::vector<std::pair<int, int>> points;
  };
  // Positive amounts lift the middle and negative ones lower it, with both ends held: 99 takes 0
  // to 17. Inputs beyond the wave, such as 100, count as its end.
  const Case cases[] = {
      {0, {{-35, -35}, {0, 0}, {35, 35}, {-100, -35}, {100, 35}}},
      {99, {{-35, -35}, {0, 17}, {35, 35}}},
      {-99, {{-35, -35}, {0, -17}, {35, 35}}},
  };
  for (const Case& c : cases) {
    const Template t(Template::kSine, 70, 140, c.amount);
    for (auto [v, expected] : c.points) EXPECT_EQ(t.Shape(static_cast<signed char>(v)), expected) << c.amount << " of " << v;
  }
  for (int amount : {40, 99, 107}) {
    const Template up(Template::kSine, 70, 140, amount), down(Template::kSine, 70, 140, -amount);
    // Turning both the amount and the input round must turn the result round, so the two
    // directions cannot drift apart. 107 lies past 99 but still bends within the wave.
    for (int v = -35; v <= 35; ++v) {
      EXPECT_EQ(up.Shape(static_cast<signed char>(v)), -down.Shape(static_cast<signed char>(-v))) << amount << " " << v;
      EXPECT_LE(std::abs(up.Shape(static_cast<signed char>(v))), 35) << amount << " keeps within the wave";
    }
  }
}

TEST(LFOWaveforms, AmountsPastTheDepthsMaximumRunToTheCurvesLimit) {
  // From 174 the entries leave a byte, from 198 the divisor is zero or negative: every entry is held at
  // the end it runs to, and the largest amounts all give the limit.
  const Template limit(Template::kSine, 70, 140, 198);
  // The negative amounts are held to the byte limit alone; the comparison with 198 is for amounts
  // from 198 up.
  for (int amount : {174, 197, 198, 250, 100000, -198, -5000}) {
    const Template t(Template::kSine, 70, 140, amount);
    for (int v = -35; v <= 35; ++v) {
      const int s = t.Shape(static_cast<signed char>(v));
      EXPECT_LE(std::abs(s), 127) << amount << " at " << v;
      if (amount >= 198) { EXPECT_EQ(s, limit.Shape(static_cast<signed char>(v))) << amount << " at " << v; }
    }
  }
  // Just below the switch to the fixed limit: a low value here would make the curve jump between
  // 197 and 198.
  const Template near(Template::kSine, 70, 140, 197);
  EXPECT_EQ(limit.Shape(0), 127);
  EXPECT_GT(near.Shape(0), 100) << "197 is close to the limit already";
  EXPECT_EQ(limit.Shape(-35), -35) << "the lower end stays";
}

class LFOGraphTest : public graphtest::GraphTest {
 protected:
  CLumCtrlLFOGraph& Make(int type, int shape, int phase) {
    graph = std::make_unique<CLumCtrlLFOGraph>();
    // 142 by 77 leaves a pixel on either side of the 140 points, so point 0 is at x = 11. The
    // middle row is 58, and a wave of 35 either way covers rows 23 to 93.
    const tagLumCtrlLFOGraphParam p{10, 20, 142, 77, nullptr, 0, 0, 0, 0x55000000u, 0xDD0000FFu, 0x99222222u};
    EXPECT_EQ(graph->Create(&p, 3, 0), 1);
    graph->SetLFOType(type);
    graph->SetShape(shape);
    // The second argument is the phase as a count of points: 18 * 700 / 360 gives 35.
    graph->SetPhase(phase, phase * 700 / 360);
    // Comes after the three setters, because the points are made from all of them.
    graph->Calc(false);
    AddGraph(*graph);
    return *graph;
  }
  std::unique_ptr<CLumCtrlLFOGraph> graph;
  static constexpr int kMid = 20 + 77 / 2;
};

TEST_F(LFOGraphTest, TracesFollowTypeShapeAndPhase) {
  struct Case {
    const char* name;
    int type, shape, phase;
    size_t shaded, thick;  // columns of the plain wave's light area, segments drawn 3 pixels wide
  };
  const Case cases[] = {
      {"plain square: once, thick", Template::kSquare, 0, 0, 0, 139},
      {"shaped: the plain wave's area and the thick wave", Template::kSine, 60, 0, 140, 139},
      {"random phase: two shifted thick waves", Template::kSine, 0, CLumCtrlLFOGraph::kRandomPhase, 140, 278},
      {"random phase of a random wave: one unshifted wave", Template::kRandomSH1, 0, CLumCtrlLFOGraph::kRandomPhase,
       140, 139},
  };
  for (const Case& c : cases) {
    CLumCtrlLFOGraph& g = Make(c.type, c.shape, c.phase);
    graphtest::RecordingContext& rec = Record(g);
    // The light area is filled column by column, so 140 fills are one wave. A line through 140
    // points has 139 segments, and two waves have 278.
    const size_t fills = size_t(std::count_if(rec.ops.begin(), rec.ops.end(), [](const auto& op) { return op.what == "fill"; }));
    EXPECT_EQ(fills, c.shaded) << c.name;
    EXPECT_EQ(rec.Lines(1.0f).size(), 0u) << c.name;
    EXPECT_EQ(rec.Lines(3.0f).size(), c.thick) << c.name;
  }
  CLumCtrlLFOGraph& square = Make(Template::kSquare, 0, 0);
  // Rows grow downwards, so a positive value lies above the middle: 35 is row 58 - 35 = 23.
  EXPECT_EQ(square.TraceA()[0].y, kMid - 35);
  EXPECT_EQ(square.TraceA()[69].y, kMid - 35);
  EXPECT_EQ(square.TraceA()[70].y, kMid + 35);
  EXPECT_EQ(square.TraceA()[0].x, 11);
  CLumCtrlLFOGraph& quarter = Make(Template::kSine, 0, 18);
  EXPECT_EQ(quarter.TraceB()[0].y, kMid - 35) << "phase 18 shows point 35 first";
  CLumCtrlLFOGraph& random = Make(Template::kRandomSH1, 0, CLumCtrlLFOGraph::kRandomPhase);
  EXPECT_EQ(random.TraceB()[0].y, kMid - 16) << "no offset for random waves";
  EXPECT_EQ(random.GetTemplate()->GetData(140), 9);
  // The saw has its peak at point 0. Finding it in column 10 of one trace and column 130 of the
  // other shows shifts of ten points in opposite directions.
  CLumCtrlLFOGraph& shifted = Make(Template::kSaw, 0, CLumCtrlLFOGraph::kRandomPhase);
  EXPECT_EQ(shifted.TraceC()[10].y, kMid - 35);
  EXPECT_EQ(shifted.TraceD()[130].y, kMid - 35);
}

TEST_F(LFOGraphTest, TheTemplateIsRebuiltOnlyForANewType) {
  CLumCtrlLFOGraph& g = Make(Template::kSaw, 0, 0);
  const Template* saw = g.GetTemplate();
  // The same type again must keep the template; type 0 below is the exception and makes a new one
  // even when nothing changed.
  g.SetLFOType(Template::kSaw);
  EXPECT_EQ(g.GetTemplate(), saw);
  g.SetLFOType(Template::kTriangle);
  const Template* triangle = g.GetTemplate();
  EXPECT_NE(triangle, saw);
  g.SetLFOType(Template::kTriangle);
  EXPECT_NE(g.GetTemplate(), triangle) << "type 0 again rebuilds";
  EXPECT_FALSE(g.PointsValid());
}

TEST_F(LFOGraphTest, ExtremeShapesAndTinyGraphsDrawInside) {
  for (int shape : {300, -300, 198}) {
    CLumCtrlLFOGraph& g = Make(Template::kSine, shape, 5);
    Record(g);
    EXPECT_TRUE(BlankOutside(g.GetRect())) << shape;
  }
  CLumCtrlLFOGraph tiny;
  // Width and height 0 are accepted by Create, so drawing has to cope with a graph that has no
  // room for its points.
  const tagLumCtrlLFOGraphParam p{50, 50, 0, 0, nullptr, 0, 0, 0, 0, 0xFF0000FFu, 0xFF000000u};
  ASSERT_EQ(tiny.Create(&p, 4, 0), 1);
  AddGraph(tiny);
  tiny.SetShape(80);
  Record(tiny);
  EXPECT_TRUE(BlankOutside(tiny.GetRect()));
  // The graph is a local and the layer belongs to the fixture, so it has to leave the layer before
  // it goes out of scope.
  layer->RemoveControl(&tiny, false);
}

}  // namespace
