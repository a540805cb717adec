// The filter graphs: the coefficient table, the two curves on recorded drawings, handle drags and keys.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/controls/GraphFixture.h"

namespace {

using graphtest::Op;

// Checks the filter graph controls from their constants up to their finished pixels. The
// coefficient table is compared directly; the other tests go through Make, which builds one graph,
// gives it a type and a value and empties the owner's log. From there a test either records a
// drawing and inspects its line and fill operations or pixels, or sends mouse and key events and
// compares the reports collected in graphOwner. The derived TG01 graph supplies the two-pole curve
// and its base class the four-pole one. Drawings must be recorded before their operations or
// pixels are read.
TEST(FilterCoefficients, TheGivenRowsStandAndEveryColumnFallsSteadily) {
  const auto& t = CXBCtrlFilterGraph::FilterCoefTBLHighPassWave();
  struct Row {
    int row;
    float plain, pole, loop;
  };
  const Row given[] = {{0, 0.998358011f, 0.998358011f, -0.00039999999f},
                       {50, 0.933620989f, 0.933620989f, -0.0174850002f},
                       {87, 0.369727999f, 0.369767994f, -0.368102014f},
                       {90, 0.298393995f, 0.304655999f, -0.486097008f},
                       {99, 0.0563319996f, 0.178479001f, -0.954657018f}};
  for (const Row& r : given) {
    // Exact float equality is intended: the table must hold these very constants, so recomputing
    // it with slightly different rounding fails here.
    EXPECT_EQ(t[r.row][0], r.plain) << r.row;
    EXPECT_EQ(t[r.row][1], r.pole) << r.row;
    EXPECT_EQ(t[r.row][2], r.loop) << r.row;
  }
  // Starts at 1 because each row is compared with the one before it. The loop column is negative,
  // so falling means growing in size, from -0.0004 to about -0.955.
  for (int row = 1; row < CXBCtrlFilterGraph::kCutoffSteps; ++row)
    for (int col = 0; col < 3; ++col) EXPECT_LT(t[row][col], t[row - 1][col]) << "row " << row << " column " << col;
  // The first two columns agree up to row 86 and part at row 87, where the given values are
  // 0.369728 and 0.369768.
  for (int row = 0; row <= 86; ++row) EXPECT_EQ(t[row][0], t[row][1]) << row;
}

struct TestFilter : CXBCtrlTG01FilterGraph {
  // Moves the stored time of the last mouse event back, so a test can present a pause before the
  // next move without sleeping.
  void Age(uint32_t ms) { m_uLastMouseTime -= ms; }
};

class FilterTest : public graphtest::GraphTest {
 protected:
  // The program filter page's graph: 62 x 39 at (30, 40), handle of 9 over 0..198.
  static tagXBCtrlFilterGraphParam PageRecord(int width = 62, int height = 39) {
    // Works on a copy, so the shared defaults stay as they are for the next graph.
    tagXBCtrlFilterGraphParam p = CXBCtrlFilterGraph::sm_mInitParam;
    p.x = 30;
    p.y = 40;
    p.width = width;
    p.height = height;
    p.pointSize = 9;
    p.maxValue = 198;
    p.lineColor = 0xFF0000FFu;
    p.zoneColor = 0x100000FFu;
    p.pointFillColor = 0xFF000099u;
    p.cutoffKeyStepOffset = 0;
    return p;
  }
  // The fixture owns just the latest graph: another call destroys the previous one and leaves
  // earlier references dangling. Both the type and the value are set without notification.
  template <class Graph = TestFilter>
  Graph& Make(int yValue, int xValue, int type = 0, int bypass = 0, tagXBCtrlFilterGraphParam p = PageRecord()) {
    auto g = std::make_unique<Graph>();
    EXPECT_TRUE(g->Create(&p, 9, 0));
    g->SetFilterType(type, false);
    // The order is index, resonance (yValue), cutoff (xValue), bypass.
    tagFilterValue v{0, yValue, xValue, bypass};
    g->SetFilterValue(&v, false);
    AddGraph(*g);
    // Clears whatever setup logged, so later reports come from the test's own actions.
    graphOwner.log.clear();
    Graph& made = *g;
    graph = std::move(g);
    return made;
  }
  std::vector<Op> Curve(CXBCtrlFilterGraph& g) { return Record(g).Lines(0.5f); }
  std::unique_ptr<CXBCtrlFilterGraph> graph;
};

TEST_F(FilterTest, TheTwoPoleCurveOnItsFlatAndStopBandCases) {
  struct Case {
    const char* name;
    int yValue, xValue, type, bypass;
    bool flat;          // every segment at 0.6 H
    float leftBlankTo;  // no segment starts left of this (relative to the rectangle)
    float rightEndsBy;  // no segment ends right of this
  };
  const Case cases[] = {
      {"bypass: a flat line", 150, 60, 1, 1, true, 0, 62},
      {"low pass open and without resonance: flat", 99, 198, 0, 0, true, 0, 62},
      {"high pass at 50: silent at the left, no segment into the gap", 99, 100, 1, 0, false, 15, 62},
      {"low pass at 50: falls below the floor before the right edge", 99, 100, 0, 0, false, 0, 55},
  };
  for (const Case& c : cases) {
    CXBCtrlFilterGraph& g = Make<CXBCtrlTG01FilterGraph>(c.yValue, c.xValue, c.type, c.bypass);
    const std::vector<Op> lines = Curve(g);
    ASSERT_FALSE(lines.empty()) << c.name;
    const float left = float(g.GetRect().left), top = float(g.GetRect().top);
    for (const Op& op : lines) {
      // The flat level is 0.6 x 39 = 23.4 pixels below the top, with half a pixel allowed.
      if (c.flat) { EXPECT_NEAR(op.y1 - top, 0.6f * 39, 0.5f) << c.name; }
      EXPECT_GE(op.x0 - left, c.leftBlankTo) << c.name;
      EXPECT_LE(op.x1 - left, c.rightEndsBy) << c.name;
    }
    // Record must run first: the lambda reads the recording it leaves behind. The handle is
    // recognised by its fill colour, the pointFillColor set in PageRecord.
    const bool handle = !Record(g).ops.empty() && [&] {
      for (const Op& op : recording->ops)
        if (op.what == "fill" && op.colour == 0xFF000099u) return true;
      return false;
    }();
    EXPECT_EQ(handle, c.bypass == 0) << c.name << ": a bypassed filter shows no handle";
  }
}

TEST_F(FilterTest, TheTwoPoleCurveRisesAndFallsByItsLevelAwayFromTheFlatLine) {
  // Samples of the 62 x 39 page graph worked out by hand from the response (10 ln of the power
  // ratio, 0.005 H per unit below the 0.6 H line): a resonance peak, a falling skirt, a high pass
  // rising into its peak and a band pass.
  struct Case {
    const char* name;
    int yValue, xValue, type;
    // For the first peak, 23.4 - 13.708 = 9.692 pixels above the flat line; at 0.005 x 39 = 0.195
    // pixels per unit that is a level of about 49.7.
    float points[2][2];  // (x, y) where a segment must end, relative to the rectangle
  };
  const Case cases[] = {
      {"low pass, full resonance: peak and skirt", 198, 100, 0, {{35.270f, 13.708f}, {41.171f, 27.929f}}},
      {"low pass, no resonance: the skirt only", 99, 100, 0, {{31.335f, 24.531f}, {41.171f, 29.649f}}},
      {"high pass, full resonance", 198, 100, 1, {{31.335f, 24.367f}, {41.171f, 22.337f}}},
      {"band pass at 60, resonance 80", 179, 120, 2, {{41.171f, 14.221f}, {31.335f, 27.256f}}},
  };
  for (const Case& c : cases) {
    CXBCtrlFilterGraph& g = Make<CXBCtrlTG01FilterGraph>(c.yValue, c.xValue, c.type);
    const std::vector<Op> lines = Curve(g);
    const float left = float(g.GetRect().left), top = float(g.GetRect().top);
    for (const auto& p : c.points) {
      // The large start value makes an empty curve fail the distance check.
      float nearest = 1e9f;
      for (const Op& op : lines) nearest = std::min(nearest, std::hypot(op.x1 - left - p[0], op.y1 - top - p[1]));
      EXPECT_LT(nearest, 0.02f) << c.name << " at x " << p[0];
    }
  }
}

TEST_F(FilterTest, TypesWithoutACurveDrawTheHandleOnly) {
  CXBCtrlFilterGraph& g = Make<CXBCtrlTG01FilterGraph>(99, 100, 4);
  EXPECT_TRUE(Curve(g).empty());
  bool handle = false;
  // Reads the recording made by the Curve call above, so the missing curve and the present handle
  // are judged on the same drawing.
  for (const Op& op : recording->ops) handle = handle || (op.what == "fill" && op.colour == 0xFF000099u);
  EXPECT_TRUE(handle);
}

TEST_F(FilterTest, TheFourPoleCurveStopsAboveItsTopFrequency) {
  // 140 wide: the loop would run to i = 1395, but 440 x 2^((600 - 290) / 60) passes 15625 Hz; the last
  // sample, i = 595, lies at 30 log10(14905) - 28 = 97.2.
  CXBCtrlFilterGraph& g = Make<CXBCtrlFilterGraph>(99, 198, 0, 0, PageRecord(140, 65));
  const std::vector<Op> lines = Curve(g);
  ASSERT_FALSE(lines.empty());
  float right = 0;
  // Takes the furthest segment end; 97.2 lies well short of the 140 pixel width, so a curve
  // running on to the edge would fail.
  for (const Op& op : lines) right = std::max(right, op.x1 - float(g.GetRect().left));
  EXPECT_NEAR(right, 97.2f, 0.1f);
}

TEST_F(FilterTest, DamagedCurvesAndHandlesStayInside) {
  struct Case {
    int width, height, yValue, xValue;
  };
  // Sizes smaller than the 9 pixel handle, and values far outside 0..198 on both sides.
  const Case cases[] = {{1, 1, 99, 100}, {62, 39, -70000, 90000}, {62, 39, 400000, -3}, {10, 3, 198, 198}};
  for (const Case& c : cases)
    for (int base = 0; base < 2; ++base) {
      // Each case runs on both classes, the base as a high pass and the TG01 graph as a band pass.
      CXBCtrlFilterGraph& g = base ? Make<CXBCtrlFilterGraph>(c.yValue, c.xValue, 1, 0, PageRecord(c.width, c.height))
                                   : Make<CXBCtrlTG01FilterGraph>(c.yValue, c.xValue, 2, 0, PageRecord(c.width, c.height));
      Record(g);
      EXPECT_TRUE(BlankOutside(g.GetRect())) << c.width << "x" << c.height << " " << c.yValue << "/" << c.xValue;
    }
}

struct Drag {
  const char* name;
  int pressX, pressY;
  int modifiers;
  // Applied once, between the press and the first move.
  uint32_t pauseMs;
  std::vector<tagLumPoint> moves;
  // Entries read index:yValue/xValue. In these cases the entry after release repeats the value at
  // the press, even when moves changed it in between.
  const char* reports;
};

// The handle at yValue 99, xValue 0 sits at (4, 19); its box reaches from -4 to 13 across.
TEST_F(FilterTest, DragsMoveCutoffAndResonance) {
  // Travel is the size less the handle: 62 - 9 = 53 across, so x 4 + 53 = 57 reaches 198. Upwards
  // it is 39 - 9 = 30, so three fast pixels give 3 x 198 / 30 = 19.8, rounded to 20 (99 to 119),
  // while after a 400 ms pause the same move adds just 2.
  const Drag cases[] = {
      {"a press outside the box", 14, 19, 0, 0, {}, ""},
      {"6 pixels left of the square still hits", -4, 19, 0, 0, {}, "begin 0:99/0 0:99/0"},
      {"the width less the handle covers the range", 4, 19, 0, 0, {{57, 19}}, "begin 0:99/0 0:99/198 0:99/0"},
      {"shift: two pixels a step", 4, 19, kLumModShift, 0, {{5, 19}, {6, 19}, {6, 17}},
       "begin 0:99/0 0:99/1 0:100/1 0:99/0"},
      {"fast up three pixels", 4, 19, 0, 0, {{4, 16}}, "begin 0:99/0 0:119/0 0:99/0"},
      {"slowly up three pixels", 4, 19, 0, 400, {{4, 16}}, "begin 0:99/0 0:101/0 0:99/0"},
      {"past the corner clamps both", 4, 19, 0, 0, {{900, -900}}, "begin 0:99/0 0:198/198 0:99/0"},
  };
  for (const Drag& c : cases) {
    TestFilter& g = Make(99, 0);
    // A press returns 1 exactly in the cases that expect reports.
    EXPECT_EQ(g.OnLumMouseLButtonDown(nullptr, c.pressX, c.pressY, c.modifiers),
              std::string(c.reports).empty() ? 0 : 1) << c.name;
    g.Age(c.pauseMs);
    for (auto pt : c.moves) g.OnLumMouseMove(nullptr, pt.x, pt.y, c.modifiers);
    // Sent after a missed press too, which must still report nothing.
    g.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    EXPECT_EQ(graphOwner.Reports(), c.reports) << c.name;
    EXPECT_EQ(g.DraggedPoint(), CXBCtrlFilterGraph::kNone) << c.name;
  }
  TestFilter& bypassed = Make(99, 0, 0, 1);
  EXPECT_EQ(bypassed.OnLumMouseLButtonDown(nullptr, 4, 19, 0), 0);
  TestFilter& readOnly = Make(99, 0);
  readOnly.SetReadOnly(true);
  EXPECT_EQ(readOnly.OnLumMouseLButtonDown(nullptr, 4, 19, 0), 0);
  EXPECT_TRUE(graphOwner.log.empty());
}

TEST_F(FilterTest, ArrowsActOnTheHandleAfterItsFirstDrag) {
  struct Case {
    const char* name;
    int yValue, xValue, key;
    const char* report;
  };
  const Case cases[] = {
      {"right: one cutoff step of 2", 99, 40, 29, "0:99/42"}, {"left", 99, 40, 28, "0:99/38"},
      {"up: resonance + 1", 99, 40, 30, "0:100/40"},         {"left at 0 reports nothing", 99, 0, 28, ""},
      {"up at the top reports nothing", 198, 40, 30, ""},
  };
  for (const Case& c : cases) {
    TestFilter& g = Make(c.yValue, c.xValue);
    EXPECT_EQ(g.OnKeyDown(c.key, 0, 0), 0) << c.name << ": nothing is focused before a drag";
    // Asks the graph where its handle is, so the press hits it whatever the case's values are.
    const tagLumPoint at = g.PixelPoint(0);
    ASSERT_EQ(g.OnLumMouseLButtonDown(nullptr, at.x, at.y, 0), 1) << c.name;
    EXPECT_EQ(g.OnKeyDown(c.key, 0, 0), 0) << c.name << ": not during the drag";
    g.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    // Drops the reports of the press and release, leaving just what the key causes.
    graphOwner.log.clear();
    // The key counts as handled even at a limit, where the value cannot change and the report is
    // empty.
    EXPECT_EQ(g.OnKeyDown(c.key, 0, 0), 1) << c.name;
    EXPECT_EQ(graphOwner.Reports(), c.report) << c.name;
  }
}

TEST_F(FilterTest, TheSecondEntryIsStoredButNotShown) {
  TestFilter& g = Make(99, 0);
  const tagLumPoint before = g.PixelPoint(0);
  // Cleared first, so the later check shows that neither storing entry 1 nor the out-of-range
  // indices 2 and -1 asked for a repaint.
  g.SetDirty(false);
  tagFilterValue second{1, 0, 50, 0};
  g.SetFilterValue(&second, false);
  EXPECT_EQ(g.PixelPoint(0).x, before.x);
  for (int index : {2, -1}) {
    tagFilterValue v{index, 5, 5, 0};
    g.SetFilterValue(&v, true);
  }
  EXPECT_FALSE(g.IsDirty());
  tagFilterValue out{};
  EXPECT_FALSE(g.GetFilterValue(&out, 1)) << "one point is reported";
  ASSERT_TRUE(g.GetFilterValue(&out, 0));
  // Entry 0 keeps its 99, untouched by the 0 stored in entry 1 or the refused 5s.
  EXPECT_EQ(out.yValue, 99);
}

TEST_F(FilterTest, TheFrameShowsTheHandleAndTheCurve) {
  CXBCtrlFilterGraph& g = Make<CXBCtrlTG01FilterGraph>(99, 198);
  Record(g);
  CLumBmp* px = Pixels();
  const tagLumRect& rc = g.GetRect();
  // Open low pass: the curve runs flat at 0.6 H.
  const int curveY = rc.top + int(0.6f * 39 + 0.5f);
  // Line and zone colours both have full blue, so blue alone cannot tell them apart. The alpha
  // check does: the zone has 0x10, below the 0x40 limit, while a partly covered line pixel can
  // still pass.
  EXPECT_EQ(ctltest::Blue(px->GetPixel(rc.left + 20, curveY)), 0xFF);
  EXPECT_GT(ctltest::Alpha(px->GetPixel(rc.left + 20, curveY)), 0x40);
  const tagLumPoint h = g.PixelPoint(0);
  // PixelPoint is relative to the graph, so its page position (30, 40) is added to reach the
  // bitmap pixel.
  EXPECT_TRUE(ctltest::Near(px->GetPixel(30 + h.x, 40 + h.y), 0xFF000099u, 8)) << "the handle's square";
  EXPECT_TRUE(BlankOutside(rc));
}

}  // namespace
