// The envelope graph against the instrument: points dragged on the graph land as scaled parameter values,
// and the instrument's changes move the points, the sustain level carrying point 4 along.
#include <gtest/gtest.h>

#include <set>

#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Layers/graphs/EnvelopeGraphManager.h"
#include "tests/layers/graphs/GraphManagerFixture.h"
#include "tests/support/TestWindows.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

// The kind handed to CreateEnvelopeGraph. In the tests below, an amp level is the parameter
// doubled, while a filter level is the parameter plus 99, so its middle, 99, stands for 0.
constexpr int kPitch = 0, kFilter = 1, kAmp = 2;
// Marks a point that has no parameter for its level or its time.
constexpr int N = -1;
// The index is the point, 0 to 5, and each level table runs parallel to its time table. Point 4 is
// N in both because it has no parameter of its own and repeats the level of point 3.
constexpr int kAmpLevels[] = {0xD00, 0xD02, 0xD04, 0xD06, N, N};
constexpr int kAmpTimes[] = {N, 0xD01, 0xD03, 0xD05, N, 0xD07};
constexpr int kFilterLevels[] = {0xA00, 0xA02, 0xA04, 0xA06, N, 0xA08};
constexpr int kFilterTimes[] = {N, 0xA01, 0xA03, 0xA05, N, 0xA07};
// Point 3 has a time here but no level, so dragging it can write only 0x105.
constexpr int kPitchLevels[] = {0x100, 0x102, 0x104, N, N, 0x107};
constexpr int kPitchTimes[] = {N, 0x101, 0x103, 0x105, N, 0x106};

class EnvelopeTest : public GraphTest {
 protected:
  // Builds a graph, then a manager binding it to the two tables, then fills it from the current
  // parameters. `x` is both the position and part of the control id (300 gives 0x712C), so graphs
  // on one page need different values.
  CXBCtrlEnvelopeGraph* Graph(CTabPageLayer* page, int kind, const int* levels, const int* times, int x = 10) {
    auto* g = Own(page, factory.CreateEnvelopeGraph(x, 10, kind, 0x7000 + x));
    page->AddGraphManager(kGraphEnvelope, new EnvelopeGraphManager(page, g, levels, times));
    page->SynchronizeAllControlWithParam(nullptr, true);  // what the bars held before the manager was listed
    return g;
  }
  // A failed read is reported but does not stop the test, which then goes on with whatever `v`
  // holds, zeros at first.
  tagEnvelopeValue Point(CXBCtrlEnvelopeGraph* g, int k) {
    tagEnvelopeValue v{};
    EXPECT_TRUE(g->GetEnvelopeValue(&v, k));
    return v;
  }
  // What the graph reports to its listener when the user drags point `k`.
  void Drag(CTabPageLayer* page, CXBCtrlEnvelopeGraph* g, int k, int level, int time) {
    // The report goes straight to the page and leaves the graph's own points alone, so a later
    // move of the point must have come from the parameter.
    tagEnvelopeValue v{k, level, time};
    page->OnLumCtrlPtrValueChanged(g, &v);
  }
  // A drag of point `k` by dy window pixels with shift held (one level per 20 pixels at any speed), pressed,
  // moved and released through the window's event path.
  void MouseDrag(CXBCtrlEnvelopeGraph* g, int k, int dy) {
    // PixelPoint is relative to the graph, while the mouse events take window positions, hence the
    // added corner.
    const tagLumPoint p = g->PixelPoint(k);
    const int x = g->GetRect().left + p.x, y = g->GetRect().top + p.y;
    zemra::test::MouseDown(window, x, y, kEventMouseButtonPrimary, shiftKey);
    // A failure here leaves only this helper, and the calling test carries on.
    ASSERT_EQ(g->DraggedPoint(), k) << "the press did not reach point " << k;
    zemra::test::MouseMove(window, x, y + dy / 2, shiftKey);
    zemra::test::MouseMove(window, x, y + dy, shiftKey);
    zemra::test::MouseUp(window, x, y + dy, kEventMouseButtonPrimary, shiftKey);
  }
};

TEST_F(EnvelopeTest, AMouseDragOnTheWindowLandsTheScaledLevelOnTheInstrument) {
  CTabPageLayer* page = FormPage(0x41A);
  CXBCtrlEnvelopeGraph* amp = Graph(page, kAmp, kAmpLevels, kAmpTimes, 10);
  CXBCtrlEnvelopeGraph* filter = Graph(page, kFilter, kFilterLevels, kFilterTimes, 300);
  page->Idle(16);
  ASSERT_EQ(amp->Param().dragScale, 10.0f) << "the pixel counts below stand on it";
  // Levels a few pixels short of the wanted ones: 148 -> 150 (75) and 2 -> 0 (-99).
  if (Held(0xD06, 3) != 74) FromInstrument(page, 0xD06, 74);
  // -97 shows as level 2, and 40 pixels down at 20 pixels a level takes it to 0, which is -99.
  if (Held(0xA02, 3) != -97) FromInstrument(page, 0xA02, -97);
  // Read before the drag: the mouse moves only vertically, so this time is written back unchanged,
  // halved to parameter units.
  const int sustainTime = Point(amp, 3).time;
  // A negative dy drags upwards: 40 pixels are two levels, 148 to 150, written as 75.
  MouseDrag(amp, 3, -40);
  EXPECT_TRUE(Received(3, 0xD06, 75)) << "level 150 of the unipolar graph";
  EXPECT_TRUE(Received(3, 0xD05, sustainTime / 2)) << "the time the point kept";
  EXPECT_EQ(Held(0xD06, 3), 75) << "a quick release keeps the dragged level";
  MouseDrag(filter, 1, 40);
  EXPECT_TRUE(Received(3, 0xA02, -99)) << "level 0 of the bipolar graph";
  // The condition runs Idle itself because points are redrawn from parameters at the idle tick, so
  // waiting on events alone would not move the point.
  ASSERT_TRUE(compat::PumpEventsUntil(
      [&] {
        page->Idle(16);
        return Point(filter, 1).level == 0;
      },
      testsupport::kGenerousMillis))
      << "the point comes back with the parameter, not the level from before the drag";
}

TEST_F(EnvelopeTest, ADraggedPointLandsScaledOnTheInstrumentAndComesBackToTheGraph) {
  CTabPageLayer* page = FormPage(0x41A);
  CXBCtrlEnvelopeGraph* amp = Graph(page, kAmp, kAmpLevels, kAmpTimes);
  Drag(page, amp, 3, 150, 40);
  ASSERT_TRUE(Received(3, 0xD06, 75)) << "a unipolar level is halved";
  ASSERT_TRUE(Received(3, 0xD05, 20)) << "a time is halved";
  // This can hold only while the sound's level at point 3 does not already stand at 75.
  EXPECT_NE(Point(amp, 3).level, 150) << "the point moves only when the value comes back";
  // The notification must have arrived before Idle, or the tick has nothing to show.
  ASSERT_TRUE(Notified(page));
  page->Idle(16);
  EXPECT_EQ(Point(amp, 3).level, 150);
  EXPECT_EQ(Point(amp, 3).time, 40);
  EXPECT_EQ(Point(amp, 4).level, 150) << "the fixed point repeats the sustain level";
}

TEST_F(EnvelopeTest, BipolarLevelsAreCentredAndMissingIdsWriteNothing) {
  CTabPageLayer* page = FormPage(0x41A);
  CXBCtrlEnvelopeGraph* filter = Graph(page, kFilter, kFilterLevels, kFilterTimes);
  CXBCtrlEnvelopeGraph* pitch = Graph(page, kPitch, kPitchLevels, kPitchTimes, 300);
  struct Case {
    CXBCtrlEnvelopeGraph* graph;
    int point, level, time, pid, value;
  };
  // Bipolar levels lose 99: 0 gives -99, 198 gives 99, 100 gives 1. The pitch time of 30 is halved
  // to 15.
  const Case cases[] = {
      {filter, 1, 0, 10, 0xA02, -99},
      {filter, 2, 198, 10, 0xA04, 99},
      {filter, 5, 100, 60, 0xA08, 1},
      {pitch, 3, 0, 30, 0x105, 15},  // no level here: only the slope time goes
  };
  // `received` is shared, so it is read under `lock`. The mutex is not recursive: never call this
  // while holding it.
  const auto count = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return received.size();
  };
  for (const Case& c : cases) {
    Drag(page, c.graph, c.point, c.level, c.time);
    ASSERT_TRUE(Received(3, c.pid, c.value)) << "point " << c.point;
  }
  // The time half of the filter's point 5, 60 / 2. The loop waited only for its level.
  ASSERT_TRUE(Received(3, 0xA07, 30));
  {
    // The ids of the dragged points, times included. The pitch graph adds 0x105 alone, so a write
    // for its missing level would show up here.
    const std::set<int> dragged = {0xA01, 0xA02, 0xA03, 0xA04, 0xA07, 0xA08, 0x105};
    std::lock_guard<std::mutex> hold(lock);
    for (const Change& c : received) EXPECT_TRUE(dragged.count(c.pid)) << "wrote " << std::hex << c.pid;
  }
  const size_t before = count();
  tagEnvelopeValue fixed{4, 50, 50};
  // Managers are listed in the order they were added, so index 0 is the filter's.
  EnvelopeGraphManager* first = static_cast<EnvelopeGraphManager*>(page->GetGraphManagers(kGraphEnvelope)[0]);
  EXPECT_FALSE(first->ControlToParam(filter, &fixed)) << "point 4 carries no parameter";
  EXPECT_FALSE(first->ControlToParam(pitch, &fixed)) << "another graph's report is left to the next manager";
  EXPECT_EQ(Edit(0xA08)->GetParamI(0xA08), 1);
  EXPECT_EQ(count(), before);
}

TEST_F(EnvelopeTest, TheInstrumentsChangesMoveThePointsOfTheGraphThatShowsThem) {
  CTabPageLayer* page = FormPage(0x41A);
  CXBCtrlEnvelopeGraph* osc1 = Graph(page, kAmp, kAmpLevels, kAmpTimes);
  int osc2Levels[6], osc2Times[6];
  for (int k = 0; k < 6; ++k) {
    // Oscillator 2's ids lie 0x1000 higher, 0xD02 becoming 0x1D02. N must be kept as it is, since
    // -1 + 0x1000 would be 0xFFF, which no longer reads as missing.
    osc2Levels[k] = kAmpLevels[k] == N ? N : kAmpLevels[k] + 0x1000;
    osc2Times[k] = kAmpTimes[k] == N ? N : kAmpTimes[k] + 0x1000;
  }
  CXBCtrlEnvelopeGraph* osc2 = Graph(page, kAmp, osc2Levels, osc2Times, 300);
  if (Edit(0)->GetParamI(0) != 1) FromInstrument(page, 0, 1);  // double: oscillator 2 sounds
  const tagEnvelopeValue before = Point(osc1, 1);
  // Picks whichever value is not the current one, so that there is a real change to follow. The
  // same is done for each value below.
  FromInstrument(page, 0x1D02, Edit(0x1D02)->GetParamI(0x1D02) == 33 ? 34 : 33);
  EXPECT_EQ(Point(osc2, 1).level, Edit(0x1D02)->GetParamI(0x1D02) * 2);
  EXPECT_EQ(Point(osc1, 1).level, before.level) << "the first graph does not show oscillator 2";
  const int sustain = Edit(0xD06)->GetParamI(0xD06) == 0 ? 1 : 0;
  FromInstrument(page, 0xD06, sustain);
  EXPECT_EQ(Point(osc1, 3).level, sustain * 2);
  EXPECT_EQ(Point(osc1, 4).level, sustain * 2);
  const int release = Edit(0xD07)->GetParamI(0xD07) == 45 ? 46 : 45;
  FromInstrument(page, 0xD07, release);
  EXPECT_EQ(Point(osc1, 5).time, release * 2);

  CXBCtrlEnvelopeGraph* filter = Graph(page, kFilter, kFilterLevels, kFilterTimes, 500);
  const int start = Edit(0xA00)->GetParamI(0xA00) == -99 ? -98 : -99;
  FromInstrument(page, 0xA00, start);
  // -99 shows as level 0 and -98 as level 1.
  EXPECT_EQ(Point(filter, 0).level, start + 99);
}

// A control's m_iUserValue tells the manager which point it stands for. With 0 the parameter is
// still claimed but no point moves; with kTimeUser + 1 the time of point 1 follows the knob.
TEST_F(EnvelopeTest, AKnobBoundToATimeNamesNoPoint) {
  CTabPageLayer* page = FormPage(0x41A);
  CXBCtrlEnvelopeGraph* amp = Graph(page, kAmp, kAmpLevels, kAmpTimes);
  CLumControl knob;
  knob.m_iUserValue = 0;
  const tagEnvelopeValue before = Point(amp, 1);
  auto* m = page->GetGraphManagers(kGraphEnvelope)[0];
  // Seven above the current parameter, so a moved point cannot be mistaken for an unmoved one: a
  // time of 40 gives 27 on the knob and 54 on the graph.
  knob.SetIntValue(before.time / 2 + 7, false);
  EXPECT_TRUE(m->ParamToControl(&knob, 0xD01, 3)) << "the parameter is the manager's";
  EXPECT_EQ(Point(amp, 1).time, before.time);
  knob.m_iUserValue = EnvelopeGraphManager::kTimeUser + 1;
  EXPECT_TRUE(m->ParamToControl(&knob, 0xD01, 3));
  EXPECT_EQ(Point(amp, 1).time, (before.time / 2 + 7) * 2);
  EXPECT_FALSE(m->ParamToControl(&knob, 0xA01, 3)) << "a parameter the manager does not bind";
}

}  // namespace
