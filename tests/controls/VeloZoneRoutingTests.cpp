// The velocity-zone graph's lanes and cross-fades, and the effect routing graph's routes, chains and
// colours, both checked on recordings of their drawing.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "style/PanelStyle.h"
#include "tests/controls/GraphFixture.h"

namespace {

using graphtest::Op;

// Each test builds its graph through Make, or by hand into the same member, and changes single
// zones through Set. Columns and ColumnsIn then turn a recording into the lane columns to be
// counted.
class VeloZoneTest : public graphtest::GraphTest {
 protected:
  // The factory's graph at (10, 10): lane field 6..84 x 8..171, eight lanes of 10 pixels.
  CXBCtrlVeloZoneGraph& Make(std::vector<int> bottoms, int id = 0x12600) {
    // Assigning a new graph destroys the one from an earlier call, so a reference returned before
    // must not be used after the next Make.
    graph = std::make_unique<CXBCtrlVeloZoneGraph>();
    const tagXBCtrlVeloZoneGraphParam p{10, 10, 102, 175, 90, nullptr, 0, 0, 8, 0, 127, 0xFF0000FFu, 0.0f};
    EXPECT_TRUE(graph->Create(&p, id, 0));
    // Indexes `bottoms` without a check, so callers must pass at least eight values. Going through
    // Set also switches every zone on.
    for (int z = 0; z < 8; ++z) Set(z, [&](tagVeloZoneValue& v) { v.bottomVelocity = bottoms[size_t(z)]; });
    AddGraph(*graph);
    return *graph;
  }
  // Reads the zone's value, edits it and writes it back, which keeps the fields that `change`
  // leaves alone. The setter takes no zone number, so the zone has to travel inside the value.
  // `zoneOn` is set before `change` runs, so a caller can still override it.
  template <class Change>
  void Set(int zone, Change change) {
    tagVeloZoneValue v{};
    graph->GetVeloZoneValue(&v, zone);
    v.zoneOn = 1;
    change(v);
    graph->SetVeloZoneValue(&v, false);
  }
  // The bars' one-pixel columns, each as the rows it covers: fills from half a row below y0 to half below y1.
  static std::vector<Op> Columns(const std::vector<Op>& ops) {
    std::vector<Op> out;
    for (const Op& op : ops)
      if (op.what == "fill" && op.x1 - op.x0 == 1.0f) {
        // Works on a copy, so the recorded operations stay as they were drawn. A fill from 20.5 to
        // 30.5 comes out as rows 20 to 30, which can be compared exactly with lane rows.
        Op column = op;
        column.y0 -= 0.5f;
        column.y1 -= 0.5f;
        out.push_back(column);
      }
    return out;
  }
  // Columns drawn in lane `lane` above row `above` (layer rows).
  size_t ColumnsIn(const std::vector<Op>& columns, int lane, int above) {
    // Graph position 10, plus 6 for the start of the lane field, plus 10 per lane: lane 1 starts
    // at x = 26. The test below takes eight columns, 26 to 33, and leaves out the last two pixels
    // of the lane's ten.
    const int left = 10 + 6 + 10 * lane;
    return size_t(std::count_if(columns.begin(), columns.end(), [&](const Op& op) {
      return op.x0 >= float(left) && op.x0 < float(left + 8) && op.y0 < float(above);
    }));
  }
  std::unique_ptr<CXBCtrlVeloZoneGraph> graph;
  // Strictly falling bottoms, so that each lane has some height; a test that needs an empty lane
  // raises one of them.
  const std::vector<int> kStairs = {112, 96, 80, 64, 48, 32, 16, 1};
};

TEST_F(VeloZoneTest, LanesFormAStaircaseDownTheVelocities) {
  CXBCtrlVeloZoneGraph& g = Make(kStairs);
  // Lays the lanes out from the values just set; this test draws nothing, so the layout has to be
  // asked for before LaneOf is read.
  g.CalculateClientRect();
  EXPECT_EQ(g.LaneOf(0).top, 8);
  EXPECT_EQ(g.LaneOf(0).bottom, g.VerticalScaler(112) + 1);
  for (int z = 1; z < 8; ++z) {
    EXPECT_EQ(g.LaneOf(z).left, 6 + 10 * z) << z;
    // Each lane starts on the row where the previous one ends, so the lanes leave no gap and do
    // not overlap in height.
    EXPECT_EQ(g.LaneOf(z).top, g.LaneOf(z - 1).bottom) << z;
    EXPECT_GT(g.LaneOf(z).bottom, g.LaneOf(z).top) << z;
  }
  EXPECT_EQ(g.LaneOf(7).bottom, 170) << "velocity 1 just above the floor";
  EXPECT_EQ(g.VerticalScaler(127), 8);
  EXPECT_EQ(g.VerticalScaler(500), 8) << "velocities are clamped";
}

TEST_F(VeloZoneTest, LanesForEdgeValues) {
  struct Case {
    const char* name;
    int zone;
    int field, value;  // 1 bottom velocity of the zone, 2 velocity high, 3 oscillator mode
    int lane;
    bool empty;
  };
  // In the first case zone 1 gets bottom 120 while zone 0 ends at 112. Higher velocities lie on
  // smaller rows, so lane 1 would end above its own start; it is expected to collapse to top ==
  // bottom instead.
  const Case cases[] = {
      {"a bottom above the previous zone's: empty", 1, 1, 120, 1, true},
      {"drums: zone 0 covers the whole window", 0, 3, 2, 0, false},
      {"drums: later lanes are empty", 0, 3, 3, 4, true},
  };
  for (const Case& c : cases) {
    // A fresh graph for each case, so that a drum mode or a raised bottom does not carry over into
    // the next one.
    CXBCtrlVeloZoneGraph& g = Make(kStairs);
    Set(c.zone, [&](tagVeloZoneValue& v) {
      if (c.field == 1) v.bottomVelocity = c.value;
      if (c.field == 3) v.oscMode = c.value;
    });
    g.CalculateClientRect();
    EXPECT_EQ(g.LaneOf(c.lane).top == g.LaneOf(c.lane).bottom, c.empty) << c.name;
    // Zone 0's own bottom velocity is still 112 here, yet the lane must reach row 170, the row
    // where velocity 1 ends in the staircase test.
    if (c.field == 3 && c.lane == 0) { EXPECT_EQ(g.LaneOf(0).bottom, 170) << c.name; }
  }
}

TEST_F(VeloZoneTest, BordersBarAndCrossFadesOnTheDrawing) {
  struct Case {
    const char* name;
    int high, range, curve, oscMode, id;  // of zone 0, whose bottom velocity is 96 here
    bool highLine, bar;
    size_t fadeColumns;  // columns of lane 1 coloured above zone 0's bottom
    bool tapered;
  };
  // The fade counts refer to the eight columns of lane 1. With the layer curve all eight rise
  // above zone 0's bottom; with the linear one two of them do not get above the tested row, which
  // leaves 6.
  const Case cases[] = {
      {"a square end: nothing in the next lane", 127, 0, 0, 1, 0x12600, false, true, 0, false},
      {"the layer curve: all columns over the fade", 127, 32, 2, 1, 0x12600, false, true, 8, false},
      {"the linear curve tapers", 127, 32, 0, 1, 0x12600, false, true, 6, true},
      {"velocity high 100: its border line", 100, 0, 0, 1, 0x12600, true, true, 0, false},
      {"no velocity bar on this graph", 127, 0, 0, 1, CXBCtrlVeloZoneGraph::kNoBarId, false, false, 0, false},
  };
  for (const Case& c : cases) {
    CXBCtrlVeloZoneGraph& g = Make({96, 80, 64, 48, 32, 16, 8, 1}, c.id);
    Set(0, [&](tagVeloZoneValue& v) {
      v.bottomVelocity = 96;
      v.velocityHigh = c.high;
      v.xfadeRange = c.range;
      v.xfadeCurve = c.curve;
      v.oscMode = c.oscMode;
    });
    const graphtest::RecordingContext& rec = Record(g);
    const std::vector<Op> lines = rec.Lines(), columns = Columns(rec.ops);
    g.CalculateClientRect();
    // LaneOf gives rows relative to the graph, while the recording holds layer rows, hence the 10
    // for the graph's position.
    const int zone0Bottom = 10 + g.LaneOf(0).bottom;
    bool highLine = false, bar = false;
    for (const Op& op : lines) {
      // The row is that of velocity 100 in each case, not of `c.high`, so the cases with 127 check
      // that no border is drawn there.
      highLine = highLine || (op.colour == panelstyle::ArgbOf(panelstyle::kZoneBorder) && op.y0 == float(10 + g.VerticalScaler(100) - 1));
      // The velocity bar is recognised by its line width of 3 alone; another line of that width on
      // this graph would count as the bar.
      bar = bar || op.width == 3.0f;
    }
    EXPECT_EQ(highLine, c.highLine) << c.name;
    EXPECT_EQ(bar, c.bar) << c.name;
    EXPECT_EQ(g.LaneOf(0).top, g.VerticalScaler(c.high)) << c.name;
    // Lane 1 proper begins at zone 0's bottom, so a column of it that starts higher up can only
    // belong to the cross-fade.
    EXPECT_EQ(ColumnsIn(columns, 1, zone0Bottom - 1), c.fadeColumns) << c.name;
    if (c.fadeColumns > 0) {
      // Gathers the top rows of lane 1's columns (x from 26 up to 34) that end right at zone 0's
      // bottom. Equal tops mean a flat fade, differing tops a tapered one.
      std::vector<float> tops;
      for (const Op& op : columns)
        if (op.x0 >= 10 + 16 && op.x0 < 10 + 24 && op.y1 == float(zone0Bottom - 1)) tops.push_back(op.y0);
      const bool same = std::all_of(tops.begin(), tops.end(), [&](float t) { return t == tops[0]; });
      EXPECT_EQ(!same, c.tapered) << c.name;
    }
    EXPECT_TRUE(BlankOutside(g.GetRect())) << c.name;
  }
}

TEST_F(VeloZoneTest, TheSecondOscillatorsGraphShowsOnlyItsVeiledPicture) {
  CLumBmp* back = Image("Image_VeloZone2");
  for (int mode : {0, 1, 2, 3}) {
    graph = std::make_unique<CXBCtrlVeloZoneGraph>();
    // Built by hand because Make passes no background picture and this test has to find `back` in
    // the recording.
    const tagXBCtrlVeloZoneGraphParam p{10, 10, 102, 175, 90, back, 0, 0, 8, 0, 127, 0, 0.0f};
    ASSERT_TRUE(graph->Create(&p, CXBCtrlVeloZoneGraph::kVeiledId, 0));
    Set(0, [&](tagVeloZoneValue& v) { v.oscMode = mode; });
    AddGraph(*graph);
    graphtest::RecordingContext& rec = Record(*graph);
    const bool veiled = mode == 0 || mode == 2;
    ASSERT_FALSE(rec.Copies(back).empty());
    EXPECT_EQ(rec.Lines().empty(), veiled) << mode;
    // Faded into the panel as a disabled control is.
    ASSERT_FALSE(rec.ops.empty());
    // The veil must be the last thing drawn, or later drawing would show through unfaded. The mask
    // drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(rec.ops.back().what == "fill" && (rec.ops.back().colour & 0xFFFFFFu) == 0x2A2D33u, veiled) << mode;
  }
}

// ---- effect routing -----------------------------------------------------------------------------------------

class RoutingTest : public graphtest::GraphTest {
 protected:
  // The expected coordinates follow from these. Slot s has its input line at Y + 18 * s + 7 and
  // its output line at Y + 18 * s + 13, so slot 2 uses rows 143 and 149. Input lines end at x =
  // 329; outputs run from x = 530 to 652.
  static constexpr int X = 10, Y = 100, W = 660, H = 90;
  CXBCtrlFxRoutingGraph& Make(int sourceMode = -1, CLumBmp* labels = nullptr) {
    graph = std::make_unique<CXBCtrlFxRoutingGraph>();
    const tagXBCtrlFxRoutingGraphParam p{X, Y, W, H, nullptr, labels ? labels : Image("FxSrc"), X, Y, 0};
    EXPECT_TRUE(graph->Create(&p, 1, 0));
    Entry(0, [&](tagFxRoutingValue& e) { e.sourceMode = sourceMode; });
    // Gives all sixteen entries a known start, so a test sees only the routes it adds itself. Each
    // entry is read back before it is written, so the source mode set above is kept.
    for (int e = 0; e < 16; ++e) Entry(e, [](tagFxRoutingValue& v) { v.sourceBus = 1; });  // L/R: no route
    AddGraph(*graph);
    return *graph;
  }
  // The entry number travels in the value's `index`, which the setter relies on; reading the entry
  // first fills in the fields that `change` does not touch.
  template <class Change>
  void Entry(int i, Change change) {
    tagFxRoutingValue v{};
    graph->GetFxRoutingValue(&v, i);
    change(v);
    graph->SetFxRoutingValue(&v, false);
  }
  // A line from (x0, y0) to (x1, y1) in `colour` was drawn.
  static bool HasLine(const std::vector<Op>& ops, float x0, float y0, float x1, float y1, uint32_t colour) {
    // Compares exactly, end points in order: the same line drawn from its other end does not
    // match. Keep that in mind when a check expects no line.
    return std::any_of(ops.begin(), ops.end(), [&](const Op& op) {
      return op.what == "line" && op.x0 == x0 && op.y0 == y0 && op.x1 == x1 && op.y1 == y1 && op.colour == colour;
    });
  }
  size_t Junctions(const std::vector<Op>& ops, const char* picture) {
    CLumBmp* image = Image(picture);
    // Counts only copies taken from row 12 of the picture; other parts of the same picture are
    // left out.
    return size_t(std::count_if(ops.begin(), ops.end(), [&](const Op& op) { return op.image == image && op.sy == 12; }));
  }
  std::unique_ptr<CXBCtrlFxRoutingGraph> graph;
};

TEST_F(RoutingTest, SourcesRouteToTheirSlotsInColour) {
  // The source lines start at row 100 + 90 - 10 - 1 = 179. Sources stand 19 pixels apart from X +
  // 7, which puts source 3 at X + 64 and source 5 at X + 102.
  const float inputEnd = X + W - 341, top = float(Y + H - 10 - 1);
  CXBCtrlFxRoutingGraph& g = Make();
  EXPECT_EQ(g.SourceTop(), int(top)) << "the source lines start above their labels, inside the graph";
  // In this mode a source bus is the slot number plus 2, since 1 stands for L/R: bus 4 is slot 2,
  // whose input row is Y + 43.
  Entry(3, [](tagFxRoutingValue& e) { e.sourceBus = 4; });  // the fourth source to slot 2
  Entry(5, [](tagFxRoutingValue& e) { e.sourceBus = 4; });  // a later one on the same slot
  const std::vector<Op> ops = Record(g).ops;
  EXPECT_TRUE(HasLine(ops, X + 64, top, X + 64, Y + 43, CXBCtrlFxRoutingGraph::kBlue));
  EXPECT_TRUE(HasLine(ops, X + 64, Y + 43, inputEnd, Y + 43, CXBCtrlFxRoutingGraph::kBlue)) << "the row's input line";
  EXPECT_TRUE(HasLine(ops, X + 102, top, X + 102, Y + 43, CXBCtrlFxRoutingGraph::kBlue));
  EXPECT_FALSE(HasLine(ops, X + 102, Y + 43, inputEnd, Y + 43, CXBCtrlFxRoutingGraph::kBlue)) << "only one input line";
  // One mark for each of the two routes where it meets the row, although the row's line is drawn
  // once.
  EXPECT_EQ(Junctions(ops, "FxArrowB"), 2u);
  EXPECT_TRUE(recording->AllInside(g.GetRect()));
}

TEST_F(RoutingTest, ASlotCoveredByADoubleEffectIsRoutedGrey) {
  struct Case {
    const char* name;
    std::vector<int> kitBuses;  // of source 0, through DKit
    uint32_t colour;            // of the route to slot 2
  };
  const Case cases[] = {{"covered only: grey", {3}, CXBCtrlFxRoutingGraph::kGrey},
                        {"also reaching slot 0 normally: blue", {1, 3}, CXBCtrlFxRoutingGraph::kBlue}};
  for (const Case& c : cases) {
    CXBCtrlFxRoutingGraph& g = Make();
    // Effect 172 in slot 1 is a double effect, so it also covers slot 2, the slot that source 0 is
    // sent to below.
    Entry(1, [](tagFxRoutingValue& e) { e.slotEffectType = 172; });
    Entry(0, [&](tagFxRoutingValue& e) {
      // Bus 0 hands the routing to `kitBus`, which counts differently from `sourceBus`: the slot
      // number plus 1, so 3 is slot 2 and 1 is slot 0.
      e.sourceBus = 0;
      for (size_t k = 0; k < c.kitBuses.size(); ++k) e.kitBus[k] = c.kitBuses[k];
    });
    const std::vector<Op> ops = Record(g).ops;
    // The vertical line is shared by all of the source's routes, so one normal route is enough to
    // turn it blue, while the input line of the covered slot stays grey.
    EXPECT_TRUE(HasLine(ops, X + 7, float(g.SourceTop()), X + 7, Y + 43, c.colour)) << c.name;
    EXPECT_TRUE(HasLine(ops, X + 7, Y + 43, X + W - 341, Y + 43, CXBCtrlFxRoutingGraph::kGrey))
        << c.name << ": a covered slot's input line is grey";
    // Covered routes mark no input line: a later normal source to slot 2 draws it blue.
    Entry(4, [](tagFxRoutingValue& e) {
      e.sourceBus = 0;
      e.kitBus[0] = 3;
    });
    // With slot 1's effect back to 0, slot 2 is no longer covered, and the line starting at source
    // 0's x is expected in blue.
    Entry(1, [](tagFxRoutingValue& e) { e.slotEffectType = 0; });
    EXPECT_TRUE(HasLine(Record(g).ops, X + 7, Y + 43, X + W - 341, Y + 43, CXBCtrlFxRoutingGraph::kBlue)) << c.name;
  }
}

TEST_F(RoutingTest, ChainsMergesAndOutputs) {
  const float x0 = X + W - 140;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> chains;  // slot, 1-based target
    std::vector<int> fed;                     // slots fed by sources
    size_t merges;
    std::vector<int> outputs;  // slots that end in an output
  };
  // Targets are 1-based: {0, 3} chains slot 0 into slot 2, and {2, 1} points back from slot 2 to
  // slot 0. A chain that cannot be followed leaves its own slot ending in an output.
  const Case cases[] = {
      {"slot 3 chains into slot 4 by default", {{3, 5}}, {3}, 0, {4}},
      {"two chains into slot 2: one merge mark", {{0, 3}, {1, 3}}, {0, 1}, 1, {2}},
      {"a target covered by a double effect: an output", {{0, 4}}, {0}, 0, {0}},
      {"a target that is not later: an output", {{2, 1}}, {2}, 0, {2}},
  };
  for (const Case& c : cases) {
    CXBCtrlFxRoutingGraph& g = Make();
    for (auto [slot, target] : c.chains)
      Entry(slot, [&](tagFxRoutingValue& e) {
        e.slotChain = 1;
        e.slotChainTo = target;
      });
    // The double effect is switched on by the word "covered" in the case's name, so renaming that
    // case changes what it tests. Effect 200 in slot 2 covers slot 3, the target of {0, 4}.
    if (std::string(c.name).find("covered") != std::string::npos)
      Entry(2, [](tagFxRoutingValue& e) { e.slotEffectType = 200; });
    // The sources are taken in order, source i feeding slot fed[i]; the + 2 turns a slot into its
    // bus number.
    for (size_t i = 0; i < c.fed.size(); ++i) Entry(int(i), [&](tagFxRoutingValue& e) { e.sourceBus = c.fed[i] + 2; });
    const std::vector<Op> ops = Record(g).ops;
    for (int slot : c.outputs) {
      const float y0 = float(Y + 18 * slot + 13);
      EXPECT_TRUE(HasLine(ops, x0, y0, X + W - 18, y0, CXBCtrlFxRoutingGraph::kBlue)) << c.name << " slot " << slot;
    }
    // The chain line drops from slot 3's output row, 100 + 54 + 13 = 167, to row 176 at the top of
    // slot 4.
    if (c.chains[0].second == 5) {
      EXPECT_TRUE(HasLine(ops, x0 + 20, Y + 67, x0 + 20, Y + 76, CXBCtrlFxRoutingGraph::kBlue)) << c.name;
    }
    size_t merges = 0;
    // The input side uses the same arrow picture where sources meet their rows; requiring x beyond
    // `x0` leaves those marks out.
    for (const Op& op : ops)
      if (op.image == Image("FxArrowB") && op.sy == 12 && op.x0 > x0) ++merges;
    EXPECT_EQ(merges, c.merges) << c.name;
  }
}

TEST_F(RoutingTest, TheProgramPagesTwoSourcesAndTheSharedWords) {
  CXBCtrlFxRoutingGraph& g = Make(1, Image("FxSrc_Prog"));
  // With source mode 1 the program's bus is the slot number plus 1, as 0 is L/R; the drum track's
  // bus below is the slot number plus 2.
  Entry(0, [](tagFxRoutingValue& e) { e.sourceBus = 1; });  // the program into slot 0
  Entry(5, [](tagFxRoutingValue& e) {
    e.sourceMode = 1;
    e.secondSourceBus = 3;  // the drum track into slot 1, written through another entry
  });
  tagFxRoutingValue seen{};
  // Entry 9 was not given this bus, so reading 3 from it shows that the second source's bus is
  // shared by the entries.
  ASSERT_TRUE(g.GetFxRoutingValue(&seen, 9));
  EXPECT_EQ(seen.secondSourceBus, 3);
  const std::vector<Op> ops = Record(g).ops;
  EXPECT_TRUE(HasLine(ops, X + 7, float(g.SourceTop()), X + 7, Y + 7, CXBCtrlFxRoutingGraph::kBlue));
  EXPECT_TRUE(HasLine(ops, X + 70, float(g.SourceTop()), X + 70, Y + 25, CXBCtrlFxRoutingGraph::kDrum));
  const float x0 = X + W - 140;
  EXPECT_TRUE(HasLine(ops, x0, Y + 31, X + W - 18, Y + 31, CXBCtrlFxRoutingGraph::kDrum)) << "the drum slot's output";
  EXPECT_TRUE(recording->AllInside(g.GetRect())) << "the labels drawn 12 pixels left are cut at the edge";
  g.Disable(false);
  const std::vector<Op> veiled = Record(g).ops;
  ASSERT_FALSE(veiled.empty());
  EXPECT_EQ(veiled.back().what, "fill");
  EXPECT_EQ(veiled.back().colour & 0xFFFFFFu, 0x2A2D33u) << "faded into the panel, not veiled in white";
}

// The program and its drum track, when they feed no slot, each show a short line from their label to the bus
// they go to; a source that feeds a slot shows its route only.
TEST_F(RoutingTest, TheProgramsSourcesThatFeedNoSlotShowTheirBus) {
  // The two sources number their buses differently: L/R is 0 for the program and 1 for the drum
  // track, off is 6 and 7. Both numberings must lead to the same frames, 0 for L/R and 7 for off.
  struct Case {
    const char* name;
    int programBus, drumBus;
    int programFrame, drumFrame;  // the bus picture's frame beside each label; -1 none
  } cases[] = {{"both to L/R", 0, 1, 0, 0}, {"both off", 6, 7, 7, 7}, {"both into slots", 1, 3, -1, -1},
               {"the program into a slot, the drum track off", 2, 7, -1, 7}};
  CLumBmp* bus = Image("FxBusSelect");
  ASSERT_NE(bus, nullptr);
  // The picture is a strip of eight frames, one below the other, so frame 7 starts at row 7 * h8.
  const int h8 = bus->GetHeight() / 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CXBCtrlFxRoutingGraph& g = Make(1, Image("FxSrc_Prog"));
    Entry(0, [&](tagFxRoutingValue& e) {
      e.sourceBus = c.programBus;
      e.secondSourceBus = c.drumBus;
    });
    const std::vector<Op> ops = Record(g).ops;
    for (int source = 0; source < 2; ++source) {
      const int frame = source ? c.drumFrame : c.programFrame;
      const int x = g.SourceX(source) + CXBCtrlFxRoutingGraph::kSourceBusFromLabel;
      int tags = 0;
      // Only pictures that start within two line lengths to the right of this label count, which
      // ties each one to its source.
      for (const Op& op : ops)
        if (op.image == bus && op.x0 > x && op.x0 < x + 2 * CXBCtrlFxRoutingGraph::kSourceBusLine) {
          ++tags;
          EXPECT_EQ(op.sy, h8 * frame) << "source " << source;
        }
      EXPECT_EQ(tags, frame < 0 ? 0 : 1) << "source " << source;
    }
    EXPECT_TRUE(recording->AllInside(g.GetRect()));
  }
}

// A graph split at the band keeps its inputs and hands its chains and outputs to a second control; both read
// the one routing, and a value set through the first marks the second for drawing.
TEST_F(RoutingTest, SplitAtTheBandEachPartDrawsItsSideOnly) {
  CXBCtrlFxRoutingGraph& g = Make();
  Entry(3, [](tagFxRoutingValue& e) { e.sourceBus = 4; });  // the fourth source to slot 2
  const float inputEnd = X + W - 341, x0 = X + W - 140, out = X + W - 18, row = Y + 43, outRow = Y + 18 * 2 + 13;
  const auto blue = CXBCtrlFxRoutingGraph::kBlue;
  const std::vector<Op> whole = Record(g).ops;
  ASSERT_TRUE(HasLine(whole, X + 64, row, inputEnd, row, blue));
  ASSERT_TRUE(HasLine(whole, x0, outRow, out, outRow, blue));

  // The caller owns the returned control, so it goes straight into a unique_ptr.
  std::unique_ptr<CXBCtrlFxRoutingGraph> outputs(g.SplitOffOutputs());
  ASSERT_TRUE(outputs);
  AddGraph(*outputs);
  // The narrowed right edge is 330, just past the input lines' last x of 329; the outputs' part
  // starts at 529, one pixel before its lines.
  EXPECT_EQ(g.GetRect().right, X + W - 340);
  EXPECT_EQ(outputs->GetRect().left, int(x0) - 1);
  EXPECT_EQ(outputs->GetRect().right, X + W);
  EXPECT_FALSE(g.SplitOffOutputs()) << "split once";

  const std::vector<Op> inputs = Record(g).ops;
  EXPECT_TRUE(HasLine(inputs, X + 64, row, inputEnd, row, blue));
  EXPECT_FALSE(HasLine(inputs, x0, outRow, out, outRow, blue));
  EXPECT_TRUE(recording->AllInside(g.GetRect()));
  const std::vector<Op> chains = Record(*outputs).ops;
  EXPECT_TRUE(HasLine(chains, x0, outRow, out, outRow, blue)) << "laid out in the whole graph";
  EXPECT_FALSE(HasLine(chains, X + 64, row, inputEnd, row, blue));
  EXPECT_TRUE(recording->AllInside(outputs->GetRect()));

  tagFxRoutingValue v{};
  ASSERT_TRUE(g.GetFxRoutingValue(&v, 3));
  v.sourceBus = 5;  // now to slot 3
  // Cleared first, so that the mark found below can only come from the value set through the other
  // part.
  outputs->SetDirty(false);
  g.SetFxRoutingValue(&v, true);
  EXPECT_TRUE(outputs->IsDirty());
  const float nextRow = Y + 18 * 3 + 13;
  EXPECT_TRUE(HasLine(Record(*outputs).ops, x0, nextRow, out, nextRow, blue));
  // `outputs` is destroyed at the end of this test, before the fixture's layer, so it has to leave
  // the layer first or the layer would keep a pointer to a dead control.
  layer->RemoveControl(outputs.get(), false);
}

TEST_F(RoutingTest, EntriesOutsideTheSixteenAreIgnored) {
  CXBCtrlFxRoutingGraph& g = Make();
  g.SetDirty(false);
  tagFxRoutingValue v{};
  // 16 is the first index past the last entry, 15; the getter is tried on both sides of the range.
  v.index = 16;
  g.SetFxRoutingValue(&v, true);
  EXPECT_FALSE(g.IsDirty());
  EXPECT_FALSE(g.GetFxRoutingValue(&v, 16));
  EXPECT_FALSE(g.GetFxRoutingValue(&v, -1));
  ASSERT_TRUE(g.GetFxRoutingValue(&v, 3));
  // An untouched entry chains to the slot after it: entry 3 holds 5, which is slot 4 counted from
  // 1. Its unused kit buses hold -1, since 0 and up are real buses.
  EXPECT_EQ(v.slotChainTo, 5);
  EXPECT_EQ(v.kitBus[2], -1);
}

}  // namespace

namespace {

// Relative luminance, from 0 for black to 1 for white: each channel is made linear, then weighted.
// The alpha byte is ignored, so a colour counts as if it were opaque.
double Luminance(uint32_t argb) {
  auto linear = [](uint32_t byte) {
    const double c = byte / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(argb >> 16 & 255) + 0.7152 * linear(argb >> 8 & 255) + 0.0722 * linear(argb & 255);
}

// The routes read on the dark panel: lines and their arrow heads in one colour, well apart from the panel.
TEST(RoutingLook, RoutesStandOutFromThePanel) {
  const double panel = Luminance(panelstyle::ArgbOf(panelstyle::kPanel));
  for (uint32_t line : {CXBCtrlFxRoutingGraph::kBlue, CXBCtrlFxRoutingGraph::kDrum}) {
    const double l = Luminance(line);
    // Contrast ratio of the lighter to the darker colour, so the order of the two does not matter.
    // It runs from 1 for equal colours to 1.05 / 0.05 = 21 for white on black.
    EXPECT_GE((std::max(l, panel) + 0.05) / (std::min(l, panel) + 0.05), 4.5) << std::hex << line;
  }
}

}  // namespace
