// The envelope graph: geometry, hit testing, drags and keys reported to the owner, and the drawn frame.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/controls/GraphFixture.h"

namespace {

using graphtest::GraphTest;

// Point 4 is the only fixed one. The array has static storage because the record holds just a
// pointer to it, which has to stay valid after PageRecord returns.
const int32_t kEditable[6] = {1, 1, 1, 1, 0, 1};

// The program page's graph: 140 x 65 at (20, 30), six points of 11 pixels over 0..198.
tagXBCtrlEnvelopeGraphParam PageRecord() {
  tagXBCtrlEnvelopeGraphParam p = CXBCtrlEnvelopeGraph::sm_mInitParam;
  p.x = 20;
  p.y = 30;
  p.width = 140;
  p.height = 65;
  p.pointCount = 6;
  p.pointSize = 11;
  p.maxValue = 198;
  p.lineColor = 0xFF0000FFu;
  p.zoneColor = 0x7E0000FFu;
  p.pointFillColor = 0xFF000099u;
  p.timeKeyStepOffset = 0;
  p.zoneBase = 1;
  p.enablePoints = kEditable;
  return p;
}

class EnvelopeTest : public GraphTest {
 protected:
  // Builds a fresh graph with six points at level 99 and time 198, then lays the case's own values
  // over them. A further call destroys the previous graph, so a reference from an earlier Make
  // must not be used after it.
  CXBCtrlEnvelopeGraph& Make(std::vector<tagEnvelopeValue> values = {}) {
    graph = std::make_unique<CXBCtrlEnvelopeGraph>();
    const tagXBCtrlEnvelopeGraphParam p = PageRecord();
    EXPECT_TRUE(graph->Create(&p, 7, 0));
    for (int i = 0; i < 6; ++i) {
      tagEnvelopeValue v{i, 99, 198};
      graph->SetEnvelopeValue(&v, false);
    }
    for (const auto& v : values) graph->SetEnvelopeValue(&v, false);
    AddGraph(*graph);
    graphOwner.log.clear();
    return *graph;
  }
  std::unique_ptr<CXBCtrlEnvelopeGraph> graph;
};

// Each case spoils one field of a good record. A single point has no interval: the step divides by
// the point count less one, which would be zero.
TEST_F(EnvelopeTest, CreateRefusesRecordsItCannotDraw) {
  struct Case {
    const char* name;
    int width, height, points;
  };
  const Case cases[] = {{"no width", 0, 65, 6}, {"negative height", 140, -1, 6}, {"one point", 140, 65, 1}};
  for (const Case& c : cases) {
    CXBCtrlEnvelopeGraph g;
    tagXBCtrlEnvelopeGraphParam p = PageRecord();
    p.width = c.width;
    p.height = c.height;
    p.pointCount = c.points;
    EXPECT_FALSE(g.Create(&p, 1, 0)) << c.name;
    EXPECT_FALSE(g.IsCreated()) << c.name;
    EXPECT_EQ(g.PointCount(), 0) << c.name;
  }
  CXBCtrlEnvelopeGraph g;
  EXPECT_FALSE(g.Create(nullptr, 1, 0));
}

// half 5, step (140 - 11) / 5 = 25, span 54, base 59.
TEST_F(EnvelopeTest, PointsFollowLevelsAndTimes) {
  struct Case {
    const char* name;
    std::vector<tagEnvelopeValue> values;
    int point;
    tagLumPoint expected;
  };
  // Level 99 gives 99 * 54 / 198 = 27, so the point is at y 59 - 27 = 32. Time 99 gives 99 * 25 /
  // 198 = 12, so x is 5 + 12 = 17; dividing 99 by 198 first would give 0 and leave the point at 5.
  const Case cases[] = {
      {"point 0 sits at half a point whatever its time", {{0, 99, 0}}, 0, {5, 32}},
      {"full times step 25 pixels", {}, 3, {80, 32}},
      {"the top level at the top", {{2, 198, 198}}, 2, {55, 5}},
      {"level 0 at the base", {{2, 0, 198}}, 2, {55, 59}},
      {"half a time: the product before the division", {{1, 99, 99}}, 1, {17, 32}},
      {"time 0 stands above the predecessor", {{1, 0, 0}}, 1, {5, 59}},
      {"a damaged level stays at the top edge", {{2, 5000, 198}}, 2, {55, 5}},
      {"a damaged negative time does not step back", {{1, 99, -400}}, 1, {5, 32}},
  };
  for (const Case& c : cases) {
    CXBCtrlEnvelopeGraph& g = Make(c.values);
    EXPECT_EQ(g.PixelPoint(c.point).x, c.expected.x) << c.name;
    EXPECT_EQ(g.PixelPoint(c.point).y, c.expected.y) << c.name;
  }
}

TEST_F(EnvelopeTest, SettersIgnorePointsOutsideTheGraph) {
  CXBCtrlEnvelopeGraph& g = Make();
  // Filling the graph in Make may have marked it dirty, so the flag is cleared first; after that a
  // refused index must not raise it again.
  g.SetDirty(false);
  for (int index : {6, -1}) {
    tagEnvelopeValue v{index, 10, 10};
    g.SetEnvelopeValue(&v, true);
    tagEnvelopeValue out{};
    EXPECT_FALSE(g.GetEnvelopeValue(&out, index));
  }
  EXPECT_FALSE(g.IsDirty());
  tagEnvelopeValue out{};
  ASSERT_TRUE(g.GetEnvelopeValue(&out, 5));
  EXPECT_EQ(out.level, 99);
  EXPECT_EQ(out.time, 198);
}

TEST_F(EnvelopeTest, HitTestTakesTheLastEditablePointAndNeverAFixedOne) {
  struct Case {
    const char* name;
    std::vector<tagEnvelopeValue> values;
    tagLumPoint at;
    int expected;
  };
  // Point 2 is centred at x 55: 48 still hits and 47 is the first column that misses. With time 0
  // point 2 falls on point 1 at x 30, and the higher index wins. Point 4 stands at 5 + 4 * 25 =
  // 105 but is not editable.
  const Case cases[] = {
      {"on point 2", {}, {55, 32}, 2},
      {"the box reaches 8 pixels left of the centre", {}, {48, 32}, 2},
      {"but not 9", {}, {47, 32}, CXBCtrlEnvelopeGraph::kNone},
      {"overlapping points: the higher one", {{2, 99, 0}}, {30, 32}, 2},
      {"the fixed point 4 is never hit", {}, {105, 32}, CXBCtrlEnvelopeGraph::kNone},
      {"empty space", {}, {70, 5}, CXBCtrlEnvelopeGraph::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(Make(c.values).GetPointNumberFromPosition(&c.at), c.expected) << c.name;
}

// The modifiers go with the press and the moves, not with the release. Reports are written
// index:level/time, with begin in front of the first.
struct Drag {
  const char* name;
  tagLumPoint press;
  int modifiers;
  std::vector<tagLumPoint> moves;
  const char* reports;
};

// The owner sets no value back here, as a page that takes its values at its next idle tick would not during
// a quick drag: the end repeats the last value asked for, not the point's stale one.
TEST_F(EnvelopeTest, DragsReportValuesAndTheLastOfThemAgainAtTheEnd) {
  // A drag to x 25 leaves the point 20 pixels after point 0, which gives 20 * 198 / 25 = 158.
  // Without shift, 20 pixels down would be 20 * 198 / 54 = 73 levels; with it they are one, and
  // the first 10 pixels report nothing.
  const Drag cases[] = {
      {"a press outside every point", {70, 5}, 0, {{80, 5}}, ""},
      {"left five pixels shortens the time", {30, 32}, 0, {{25, 32}}, "begin 1:99/198 1:99/158 1:99/158"},
      {"a move that changes nothing reports nothing", {30, 32}, 0, {{31, 32}}, "begin 1:99/198 1:99/198"},
      {"past the top clamps the level", {30, 32}, 0, {{30, -300}}, "begin 1:99/198 1:198/198 1:198/198"},
      {"past the bottom and the left clamp both", {30, 32}, 0, {{-400, 400}}, "begin 1:99/198 1:0/0 1:0/0"},
      {"shift: 20 pixels down lower the level by one", {30, 32}, kLumModShift, {{30, 42}, {30, 52}},
       "begin 1:99/198 1:98/198 1:98/198"},
  };
  for (const Drag& c : cases) {
    CXBCtrlEnvelopeGraph& g = Make();
    const int pressed = g.OnLumMouseLButtonDown(nullptr, c.press.x, c.press.y, c.modifiers);
    EXPECT_EQ(pressed, std::string(c.reports).empty() ? 0 : 1) << c.name;
    for (auto pt : c.moves) g.OnLumMouseMove(nullptr, pt.x, pt.y, c.modifiers);
    // The release comes at the press position and not at the last move, so the closing report has
    // to come from the value kept during the drag, not from the release coordinates.
    g.OnLumMouseLButtonUp(nullptr, c.press.x, c.press.y, 0);
    EXPECT_EQ(graphOwner.Reports(), c.reports) << c.name;
    EXPECT_EQ(g.DraggedPoint(), CXBCtrlEnvelopeGraph::kNone) << c.name;
  }
}

TEST_F(EnvelopeTest, ReadOnlyGraphsIgnoreTheMouse) {
  CXBCtrlEnvelopeGraph& g = Make();
  g.SetReadOnly(true);
  EXPECT_EQ(g.OnLumMouseLButtonDown(nullptr, 30, 32, 0), 0);
  EXPECT_EQ(g.OnLumMouseLButtonDoubleClick(nullptr, 30, 32, 0), 0);
  EXPECT_EQ(g.OnLumMouseMove(nullptr, 10, 32, 0), 1);
  EXPECT_TRUE(graphOwner.log.empty());
}

TEST_F(EnvelopeTest, ArrowsMoveThePointOfTheLastDrag) {
  struct Case {
    const char* name;
    tagEnvelopeValue start;
    int key;
    const char* report;
  };
  // The keys are 28 left, 29 right, 30 up and 31 down. Time 1 less 2 clamps to 0, which is still a
  // change and is reported; a value already at its limit reports nothing, yet the key returns 1 as
  // handled.
  const Case cases[] = {
      {"left shortens the time by 2", {1, 99, 100}, 28, "1:99/98"},
      {"right lengthens it by 2", {1, 99, 100}, 29, "1:99/102"},
      {"up raises the level by 1", {1, 99, 100}, 30, "1:100/100"},
      {"down at the bottom reports nothing", {1, 0, 100}, 31, ""},
      {"right at the end reports nothing", {1, 99, 198}, 29, ""},
      {"left near the start clamps at 0", {1, 99, 1}, 28, "1:99/0"},
  };
  for (const Case& c : cases) {
    CXBCtrlEnvelopeGraph& g = Make({c.start});
    EXPECT_EQ(g.OnKeyDown(28, 0, 0), 0) << c.name << ": no point is focused before a drag";
    // The point is pressed where its start value puts it: time 100 gives x 5 + 100 * 25 / 198 =
    // 17. A press and release without a move must leave 100 alone, though 12 pixels would convert
    // back to 95.
    const tagLumPoint at = g.PixelPoint(1);
    ASSERT_EQ(g.OnLumMouseLButtonDown(nullptr, at.x, at.y, 0), 1) << c.name;
    EXPECT_EQ(g.OnKeyDown(c.key, 0, 0), 0) << c.name << ": not while the drag holds the mouse";
    g.OnLumMouseLButtonUp(nullptr, at.x, at.y, 0);
    graphOwner.log.clear();
    EXPECT_EQ(g.FocusedPoint(), 1) << c.name;
    EXPECT_EQ(g.OnKeyDown(c.key, 0, 0), 1) << c.name;
    EXPECT_EQ(graphOwner.Reports(), c.report) << c.name;
  }
}

TEST_F(EnvelopeTest, TheFrameShowsLineZoneAndPoints) {
  // Points 1..3 at the top, the rest at the middle: the zone runs from the line down to the middle line.
  CXBCtrlEnvelopeGraph& g = Make({{1, 198, 198}, {2, 198, 198}, {3, 198, 198}});
  Record(g);
  CLumBmp* px = Pixels();
  // Column 67 lies between points 2 and 3, at 55 and 80, clear of their squares. Along it the line
  // is at row 5, the zone ends at row 32, and row 50 is below both.
  const int X = 20, Y = 30;
  EXPECT_TRUE(ctltest::Near(px->GetPixel(X + 67, Y + 5), 0xFF0000FFu, 40)) << "the line along the top";
  EXPECT_EQ(ctltest::Blue(px->GetPixel(X + 67, Y + 20)), 0xFF) << "the zone under it";
  EXPECT_GT(ctltest::Alpha(px->GetPixel(X + 67, Y + 20)), 0x60);
  EXPECT_TRUE(ctltest::Blank(px->GetPixel(X + 67, Y + 50))) << "nothing under the middle line";
  EXPECT_TRUE(ctltest::Near(px->GetPixel(X + 30 + 2, Y + 5 + 2), 0xFF000099u, 8)) << "point 1's square";
  EXPECT_TRUE(BlankOutside(g.GetRect()));
  const int enabledAlpha = ctltest::Alpha(px->GetPixel(X + 67, Y + 5));
  g.Disable(false);
  Record(g);
  EXPECT_LT(ctltest::Alpha(px->GetPixel(X + 67, Y + 5)), enabledAlpha * 3 / 4) << "a disabled graph is dimmed";
}

TEST_F(EnvelopeTest, DamagedValuesAndTinyGraphsStayInside) {
  tagXBCtrlEnvelopeGraphParam p = PageRecord();
  struct Case {
    const char* name;
    int width, height, pointSize, maxValue;
  };
  // A point of 11 pixels leaves a span of 8 - 11 = -3 in the narrow graph, and a range of 0 would
  // be a zero divisor where levels are scaled.
  const Case cases[] = {{"one pixel", 1, 1, 11, 198}, {"points wider than the graph", 8, 6, 11, 198},
                        {"no range", 140, 65, 11, 0}, {"a negative range", 140, 65, 11, -5}};
  for (const Case& c : cases) {
    CXBCtrlEnvelopeGraph g;
    p.width = c.width;
    p.height = c.height;
    p.pointSize = c.pointSize;
    p.maxValue = c.maxValue;
    ASSERT_TRUE(g.Create(&p, 1, 0)) << c.name;
    for (int i = 0; i < 6; ++i) {
      tagEnvelopeValue v{i, 100000 * (i % 2 ? 1 : -1), 100000};
      g.SetEnvelopeValue(&v, false);
    }
    AddGraph(g);
    g.SetActivePoint(1, false);
    g.OnLumMouseMove(nullptr, 500, 500, 0);
    graphtest::RecordingContext& rec = Record(g);
    EXPECT_TRUE(BlankOutside(g.GetRect())) << c.name;
    for (const auto& op : rec.ops)
      if (op.what == "fill") { EXPECT_TRUE(op.x0 >= g.GetRect().left && op.x1 <= g.GetRect().right) << c.name; }
    // The graph lives on the stack, so it has to leave the layer before the iteration ends, or the
    // layer would hold a pointer to a destroyed control.
    layer->RemoveControl(&g, false);
  }
}

}  // namespace

namespace {

TEST_F(EnvelopeTest, TheFocusMarkFramesThePointOfTheLastDrag) {
  CXBCtrlEnvelopeGraph& g = Make();
  graphtest::RecordingContext rec(Pixels());
  g.DrawFocus(&rec);
  EXPECT_TRUE(rec.ops.empty()) << "no point is focused yet";
  g.OnLumMouseLButtonDown(nullptr, 30, 32, 0);
  g.OnLumMouseLButtonUp(nullptr, 30, 32, 0);
  g.DrawFocus(&rec);
  // Two strokes at each of the four corners, one along each axis. The count has to be exact, as
  // the loop below tests only the strokes that were drawn.
  ASSERT_EQ(rec.ops.size(), 8u);
  // Point 1 at (20 + 30, 30 + 32): strokes from 6 to 4 pixels off at each corner of a 12-pixel square.
  for (const auto& op : rec.ops) {
    EXPECT_EQ(std::abs(op.x0 - 50), 6.0f);
    EXPECT_EQ(std::abs(op.y0 - 62), 6.0f);
    EXPECT_EQ(std::abs(op.x1 - op.x0) + std::abs(op.y1 - op.y0), 2.0f);
  }
}

}  // namespace
