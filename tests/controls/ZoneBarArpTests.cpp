// The zone slope bar (handle picking, drags, needles), the arpeggio assign slots and the arpeggio
// pattern grid read from a pattern record.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "tests/controls/GraphFixture.h"

namespace {

using graphtest::Op;

// Each test calls Make, sends the bar mouse events or values, then reads what graphOwner logged or
// what was drawn. Mouse positions are relative to the bar, so x 0 is its left edge wherever it
// lies in the layer.
class ZoneSlopeBarTest : public graphtest::GraphTest {
 protected:
  // The factory's bar at (20, 30): 0..127 over the 128-pixel zone bar, ten drag units a value.
  Q95ZoneSlopeBar& Make(int zoneMin, int zoneMax, int slopeMin, int slopeMax) {
    // Replacing the pointer destroys the bar of an earlier call, so a reference kept from that
    // call must not be used again.
    bar = std::make_unique<Q95ZoneSlopeBar>();
    const tagP8CtrlZoneSlopeBarParam p{20, 30, 0, 0, 0, 0, Image("ZoneSlopeBarBack"), 0, 0, 0, 0, Image("ZoneBar"),
                                       Image("SlopeBar"), 0xFF003983u, 0xFFDB0330u, 0, 127, 10.0f};
    EXPECT_EQ(bar->Create(&p, 5, 0), 1);
    bar->SetParamZoneMin(zoneMin, false);
    bar->SetParamZoneMax(zoneMax, false);
    bar->SetParamSlopeMin(slopeMin, false);
    bar->SetParamSlopeMax(slopeMax, false);
    AddGraph(*bar);
    // Cleared last, so that a test reads only the reports its own events cause, not any made while
    // the bar was set up.
    graphOwner.log.clear();
    return *bar;
  }
  std::unique_ptr<Q95ZoneSlopeBar> bar;
};

// A report reads {handle,value}, with 0 and 1 for the zone's minimum and maximum, 2 and 3 for the
// slope's. The press alone must report: a release that added a report would put a second entry in
// the string.
TEST_F(ZoneSlopeBarTest, APressPicksTheNearestHandleInOrder) {
  struct Case {
    const char* name;
    int zone[2], slope[2];
    int pressX, pressY;
    const char* report;
  };
  // One pixel is one value, so a handle's distance is |x - value|. With zone 20..100 and slope
  // 40..80, x 42 is 2 from the slope minimum and 22 from the zone minimum. x 30 is 10 from both 20
  // and 40, and the tie goes to the zone's handle, as it does at 125 where both maximums are 127.
  const Case cases[] = {
      {"the middle of a full zone: zone maximum (64 >= 63)", {0, 127}, {0, 127}, 64, 5, "{1,64}"},
      {"maximums together: the zone's is taken", {0, 127}, {0, 127}, 125, 5, "{1,125}"},
      {"near the zone minimum", {0, 127}, {0, 127}, 2, 5, "{0,2}"},
      {"near the slope minimum", {20, 100}, {40, 80}, 42, 5, "{2,42}"},
      {"near the slope maximum", {20, 100}, {40, 80}, 77, 5, "{3,77}"},
      {"between handles, low half: zone minimum", {20, 100}, {40, 80}, 30, 5, "{0,30}"},
      {"two pixels above the bar still counts", {20, 100}, {40, 80}, 30, -2, "{0,30}"},
      {"below the bar's area: nothing", {20, 100}, {40, 80}, 30, 14, ""},
  };
  for (const Case& c : cases) {
    Q95ZoneSlopeBar& b = Make(c.zone[0], c.zone[1], c.slope[0], c.slope[1]);
    EXPECT_EQ(b.OnLumMouseLButtonDown(nullptr, c.pressX, c.pressY, 0), std::string(c.report).empty() ? 0 : 1) << c.name;
    b.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    EXPECT_EQ(graphOwner.Reports(), c.report) << c.name;
    EXPECT_EQ(b.DragMode(), 0) << c.name;
  }
}

// A value takes ten drag units. A plain pixel counts as ten, so ten pixels from 64 give 10 * 10 /
// 10 = 10 values, hence 74; with shift a pixel counts as one, so the same move gives 1 value, 65,
// and the next ten pixels 66. A drag to x 264 reports 64 + 200 = 264: the range is applied when a
// value is set, not when it is reported.
TEST_F(ZoneSlopeBarTest, DragsReportUnclampedValuesTheSettersClamp) {
  struct Case {
    const char* name;
    int modifiers;
    std::vector<int> xs;
    const char* reports;
  };
  const Case cases[] = {
      {"ten pixels: ten values", 0, {74}, "{1,64} {1,74}"},
      {"shift: a value per ten pixels", kLumModShift, {74, 84}, "{1,64} {1,65} {1,66}"},
      {"past the end: beyond the range", 0, {264}, "{1,64} {1,264}"},
  };
  for (const Case& c : cases) {
    Q95ZoneSlopeBar& b = Make(0, 127, 0, 127);
    graphOwner.setsBack = true;
    b.OnLumMouseLButtonDown(nullptr, 64, 5, 0);
    for (int x : c.xs) b.OnLumMouseMove(nullptr, x, 5, c.modifiers);
    b.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
    graphOwner.setsBack = false;
    EXPECT_EQ(graphOwner.Reports(), c.reports) << c.name;
    EXPECT_LE(b.GetHandle(Q95ZoneSlopeBar::kZoneMax), 127) << c.name;
  }
  Q95ZoneSlopeBar& off = Make(0, 127, 0, 127);
  off.Disable(false);
  EXPECT_EQ(off.OnLumMouseLButtonDown(nullptr, 64, 5, 0), 0);
  EXPECT_TRUE(graphOwner.log.empty());
}

TEST_F(ZoneSlopeBarTest, NeedlesLightClearAndReset) {
  Q95ZoneSlopeBar& b = Make(20, 100, 40, 80);
  // Each pair is a code and a position: 4 lights a needle, 5 turns it off. Positions 500 and -1
  // and the code 9 are sent as well, and the needles at 60 and 10 must come through them
  // unchanged.
  const tagZoneSlopeBarValue steps[] = {{4, 60}, {4, 10}, {5, 10}, {4, 500}, {4, -1}, {9, 3}};
  for (const auto& s : steps) b.SetPtrValue(const_cast<tagZoneSlopeBarValue*>(&s), false);
  EXPECT_EQ(b.GetNeedle(60), 1);
  EXPECT_EQ(b.GetNeedle(10), -1) << "off leaves it unlit but not cleared";
  tagZoneSlopeBarValue clear{6, 0};
  b.SetPtrValue(&clear, false);
  EXPECT_EQ(b.GetNeedle(60), 0);
  EXPECT_EQ(b.GetNeedle(10), 0);
  b.SetParamZoneMin(-40, false);
  EXPECT_EQ(b.GetHandle(Q95ZoneSlopeBar::kZoneMin), 0) << "setters clamp";
}

TEST_F(ZoneSlopeBarTest, TheBarShowsSpansAndNeedles) {
  struct Case {
    const char* name;
    int zone[2], slope[2];
    int needle;
    int probeX;
    const char* expect;  // "zone", "slope", "back", "inner", "outer"
  };
  // In the upside-down cases the minimum lies above the maximum (100 over 20), so neither span may
  // show and the probe meets the back or the needle alone. A needle of -1 means none is lit.
  const Case cases[] = {
      {"inside the slopes: the zone bar", {20, 100}, {40, 80}, -1, 60, "zone"},
      {"between zone and slope: paler", {20, 100}, {40, 80}, -1, 30, "slope"},
      {"outside the zone: the back", {20, 100}, {40, 80}, -1, 110, "back"},
      {"an upside-down zone hides the outer span", {100, 20}, {130, 0}, -1, 30, "back"},
      {"a needle inside the zone", {20, 100}, {40, 80}, 60, 60, "inner"},
      {"a needle outside it, with the spans hidden", {100, 20}, {130, 0}, 10, 10, "outer"},
  };
  CLumBmp* zoneBar = Image("ZoneBar");
  for (const Case& c : cases) {
    Q95ZoneSlopeBar& b = Make(c.zone[0], c.zone[1], c.slope[0], c.slope[1]);
    if (c.needle >= 0) b.SetParamNeedleOn(c.needle, false);
    Record(b);
    // The recorded picture is in layer coordinates: probe 60 is read at (80, 35), which the bar at
    // (20, 30) fills from (60, 5) of its zone image.
    const uint32_t px = Pixels()->GetPixel(20 + c.probeX, 30 + 5);
    const std::string expect = c.expect;
    if (expect == "zone") { EXPECT_TRUE(ctltest::Near(px, zoneBar->GetPixel(c.probeX, 5), 3)) << c.name; }
    // The paler span is checked only as differing from the zone image by more than 12; its exact
    // mix is left open.
    if (expect == "slope") { EXPECT_FALSE(ctltest::Near(px, zoneBar->GetPixel(c.probeX, 5), 12)) << c.name; }
    if (expect == "back") { EXPECT_LT(ctltest::Red(px), 0x60) << c.name; }
    if (expect == "inner") { EXPECT_TRUE(ctltest::Near(px, 0xFF003983u, 3)) << c.name; }
    if (expect == "outer") { EXPECT_TRUE(ctltest::Near(px, 0xFFDB0330u, 3)) << c.name; }
    EXPECT_TRUE(BlankOutside(b.GetRect())) << c.name;
  }
}

// ---- arpeggio assign ---------------------------------------------------------------------------------------

class ArpAssignTest : public graphtest::GraphTest {};

// A value pairs a slot with an arpeggiator, 1 or 2, which picks the row to light. {3, 7} names no
// row, so slot 3 stays dark; slots 16 and -1 lie outside the sixteen columns.
TEST_F(ArpAssignTest, EachSlotLightsTheCellOfItsArpeggiator) {
  CLumBmp* header = Image("FxSrc");
  CLumBmp* cells = Image("Image_ArpAssign");
  CXBCtrlArpAssign a;
  const tagXBCtrlArpAssignParam p{10, 20, 0, 0, header, 10, 20, {0, 0}};
  ASSERT_EQ(a.Create(&p, 1, 0), 1);
  AddGraph(a);
  const tagArpAssignValue values[] = {{1, 1}, {2, 2}, {3, 7}, {16, 1}, {-1, 2}};
  for (const auto& v : values) a.SetPtrValue(const_cast<tagArpAssignValue*>(&v), false);
  // The cell image holds two frames, dark above lit, so a lit cell is copied from source row h and
  // a dark one from row 0.
  const int w = cells->GetWidth(), h = cells->GetHeight() / 2;
  EXPECT_EQ(a.CellAt(0, 1, w).y, 20 + header->GetHeight() + 6) << "rows start under the header";
  EXPECT_EQ(a.CellAt(2, 2, w).x, 10 + 2 * (w + 2));
  EXPECT_EQ(a.CellAt(2, 2, w).y, a.CellAt(2, 1, w).y + 15);
  graphtest::RecordingContext& rec = Record(a);
  const std::vector<Op> drawn = rec.Copies(cells);
  ASSERT_EQ(drawn.size(), 32u);
  struct Lit {
    int slot, row;
    bool lit;
  };
  const Lit expected[] = {{0, 1, false}, {0, 2, false}, {1, 1, true}, {1, 2, false},
                          {2, 1, false}, {2, 2, true},  {3, 1, false}, {3, 2, false}};
  for (const Lit& e : expected) {
    const tagLumPoint at = a.CellAt(e.slot, e.row, w);
    // Without this flag, a cell that was not drawn at its place would skip the check inside the
    // loop and pass.
    bool found = false;
    for (const Op& op : drawn)
      if (int(op.x0) == at.x && int(op.y0) == at.y) {
        found = true;
        EXPECT_EQ(op.sy, e.lit ? h : 0) << "slot " << e.slot << " row " << e.row;
      }
    EXPECT_TRUE(found) << "slot " << e.slot << " row " << e.row;
  }
  EXPECT_TRUE(rec.AllInside(a.GetRect())) << "a record without a size gets the size of its cells";
  tagArpAssignValue out{};
  EXPECT_EQ(a.GetArpAssignValue(&out, 16), 0);
  // The control is a local and dies when this body ends, while the layer belongs to the fixture,
  // so it has to leave the layer first.
  layer->RemoveControl(&a, false);
}

// ---- arpeggio pattern --------------------------------------------------------------------------------------

class ArpPatTest : public graphtest::GraphTest {
 protected:
  CXBCtrlArpPat& Make() {
    pat = std::make_unique<CXBCtrlArpPat>();
    const tagXBCtrlArpPatParam p{10, 20, 0, 0, Image("Image_Arp_Tone"), 10, 20};
    EXPECT_TRUE(pat->Create(&p, 1, 0));
    AddGraph(*pat);
    return *pat;
  }
  // A record as it lies in the instrument image (big-endian), with `length` steps.
  static tagArpPatValue Pattern(int number, int length, bool framed) {
    // Zeroed, so a test starts with every tone unset and sets only the step bytes it needs.
    tagArpPatValue v{};
    v.pattern = number;
    v.record[CXBCtrlArpPat::kStyleByte] = framed ? 0x10 : 0;
    v.record[CXBCtrlArpPat::kLengthByte] = uint8_t(length);
    return v;
  }
  // Points into v, so writes change the record itself; s is not checked against the record's end.
  static uint8_t* Step(tagArpPatValue& v, int s) { return v.record + CXBCtrlArpPat::kFirstStep + 8 * s; }
  std::unique_ptr<CXBCtrlArpPat> pat;
};

TEST_F(ArpPatTest, TheGridFollowsTheRecord) {
  struct Case {
    const char* name;
    int pattern, length;
    bool framed;
    int step, tone;
    const char* picture;
    bool lit;
  };
  // Step 3 is square with tones 0 and 11 set; step 20 has tone 5.
  const Case cases[] = {
      {"a lit tone of a user pattern", 7, 16, false, 3, 11, "Switch_Arp_SolidSquare", true},
      {"an unset tone", 7, 16, false, 3, 4, "Switch_Arp_SolidSquare", false},
      {"circles elsewhere, framed by the style bit", 7, 16, true, 2, 0, "Switch_Arp_FrameCircle", false},
      {"past the length: dimmed, still lit", 7, 16, false, 20, 5, "Switch_Arp_SolidCircle_D", true},
      {"a preset shows a plain grid, every cell dark, whatever record it holds", 3, 48, false, 3, 11,
       "Switch_Arp_SolidCircle", false},
  };
  for (const Case& c : cases) {
    CXBCtrlArpPat& g = Make();
    tagArpPatValue v = Pattern(c.pattern, c.length, c.framed);
    Step(v, 3)[1] = 101;
    // Bytes 4 and 5 form one 16-bit tone mask, high byte first: tone 11 is bit 11, 0x0800, so 0x08
    // goes into byte 4.
    Step(v, 3)[4] = 0x08;  // tone 11
    Step(v, 3)[5] = 0x01;  // tone 0
    Step(v, 20)[5] = 0x20;
    g.SetArpPatValue(&v, false);
    const CXBCtrlArpPat::Cell cell = g.CellOf(c.step, c.tone);
    EXPECT_STREQ(cell.picture, c.picture) << c.name;
    EXPECT_EQ(cell.lit, c.lit) << c.name;
  }
}

// The grid is 48 steps by 12 tones, 576 cells, and each is drawn in every state. A length of 16
// leaves 48 - 16 = 32 columns dimmed, which is 384 cells.
TEST_F(ArpPatTest, AllCellsDrawAndPresetsDrawAPlainGrid) {
  struct Case {
    const char* name;
    int pattern, length;
    size_t dimmedCells;
    bool enabled;
    size_t faint;
  };
  // A preset keeps the Part's disabled state but shows a plain grid whole: faded, its dark cells were lost in
  // the panel, and the record it holds is the pattern shown before it.
  const Case cases[] = {{"a fresh control: 48 dimmed columns", -1, 0, 576, false, 576},
                        {"a user pattern of 16 steps", 5, 16, 32 * 12, true, 0},
                        {"a preset", 3, 48, 0, false, 0},
                        {"a preset after a short user pattern", 0, 16, 0, false, 0}};
  for (const Case& c : cases) {
    CXBCtrlArpPat& g = Make();
    if (c.pattern >= 0) {
      tagArpPatValue v = Pattern(c.pattern, c.length, false);
      g.SetArpPatValue(&v, false);
    }
    graphtest::RecordingContext& rec = Record(g);
    size_t cells = 0, dimmed = 0, faint = 0;
    for (const Op& op : rec.ops) {
      // Cell pictures are 12 pixels high, two frames of 6, which tells their copies from those of
      // the tone labels, at least 84 high.
      if (op.what != "copy" || op.image == nullptr || op.image->GetHeight() != 12) continue;
      ++cells;
      // Compares pointers, so Image must hand back the very bitmap the grid draws from.
      if (op.image == Image("Switch_Arp_SolidCircle_D")) ++dimmed;
      if (op.width < 1.0f) ++faint;
    }
    EXPECT_EQ(cells, 576u) << c.name;
    EXPECT_EQ(dimmed, c.dimmedCells) << c.name;
    EXPECT_EQ(faint, c.faint) << c.name;
    EXPECT_EQ(g.IsEnabled() != 0, c.enabled) << c.name;
    EXPECT_TRUE(rec.AllInside(g.GetRect())) << c.name;
  }
}

// User patterns start at number 5, so three records cover 5 to 7: 7 gives the third record, at 2 *
// 424 = 848 bytes, and 8 is one past the end. The lowest int is among the cases because
// subtracting 5 from it before the bounds check would overflow.
TEST_F(ArpPatTest, PatternNumbersAreBoundedBeforeTheyAddressARecord) {
  CXBCtrlArpPat& g = Make();
  std::vector<uint8_t> image(size_t(3) * tagArpPatValue::kRecordSize);
  g.SetUserPatterns(image.data(), 3);
  struct Case {
    int pattern;
    const uint8_t* expected;
  };
  const Case cases[] = {{-1, nullptr}, {4, nullptr}, {5, image.data()}, {7, image.data() + 2 * 424},
                        {8, nullptr},   {1033, nullptr}, {-2147483647 - 1, nullptr}};
  for (const Case& c : cases) EXPECT_EQ(g.UserPatternRecord(c.pattern), c.expected) << c.pattern;
}

}  // namespace

namespace {

// The images the graphs load, at sizes that fit how they are cut.
TEST_F(ArpAssignTest, GraphImagesHaveTheFramesTheGraphsCut) {
  struct Case {
    const char* name;
    int frames;       // the height divides into this many frames
    int maxWidth;     // 0: any
    int minWidth;
  };
  const Case cases[] = {
      {"FxArrowB", 4, 0, 1}, {"FxArrowE", 4, 0, 1}, {"FxArrowDr", 4, 0, 1}, {"FxBusSelect", 8, 17, 1},
      {"PointNameFilterAmpEg", 6, 11, 1}, {"Image_ArpAssign", 2, 0, 1}, {"Switch_Arp_SolidCircle", 2, 7, 1},
      {"Switch_Arp_FrameSquare_D", 2, 7, 1}, {"Image_KeyTrk", 1, 253, 127}, {"Container_Graph_LFOwave", 1, 0, 142},
      {"Container_Graph_Large", 1, 0, 146}, {"Container_Graph_Unsigned_Large", 1, 0, 146},
      {"Container_Graph_Small", 1, 0, 68}, {"Image_VeloZone2", 1, 0, 102}, {"ZoneBar", 1, 0, 128},
  };
  for (const Case& c : cases) {
    CLumBmp* image = Image(c.name);
    // Stops the test when an image is missing, since the lines below dereference it.
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->GetHeight() % c.frames, 0) << c.name;
    EXPECT_GE(image->GetWidth(), c.minWidth) << c.name;
    if (c.maxWidth) { EXPECT_LE(image->GetWidth(), c.maxWidth) << c.name; }
  }
  // The routing arrows are cut at rows 0, 4 and 12: frames four pixels high.
  EXPECT_EQ(Image("FxArrowB")->GetHeight(), 16);
  // The arpeggio's tone labels span the 12 rows of 7 pixels.
  EXPECT_GE(Image("Image_Arp_Tone")->GetHeight(), 84);
}

}  // namespace
