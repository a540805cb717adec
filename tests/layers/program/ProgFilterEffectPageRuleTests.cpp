// The program filter, LFO, AMS mixer and effect pages' own rules against the simulated instrument: which
// controls are usable, the graphs' conversions, the key order, the mixer titles and the chain picture.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/program/ProgAMSMixKTrkLayer.h"
#include "Source/Common/Layers/program/ProgFilterLayer.h"
#include "Source/Common/Layers/program/ProgInsertFXLayer.h"
#include "Source/Common/Layers/program/ProgLFOsLayer.h"
#include "Source/Common/Layers/program/ProgMasterFXLayer.h"
#include "tests/layers/framework/PageDoubles.h"
#include "tests/layers/framework/PageSweep.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

// Drives program pages against a simulated instrument and checks how they react to combinations of
// parameters. A test either writes parameters into the edit buffer, calls a page's handler as a
// control would, or lets the instrument send a change. It then reads back control states, graph
// values or what the instrument received. Pages built in one test share the same edit parameters,
// so a mode set for one governs another. Quiet edits need an explicit UpdateControlStatus before
// control states are read, and deferred work such as LFO curves and tab titles needs an idle tick.
class FilterEffectPageRules : public PageSweepTest {
 protected:
  // A missing control records a failure and returns false instead of being dereferenced, so a
  // wrong id also fails in cases that expect a disabled control.
  bool Enabled(CTabPageLayer* page, int id) {
    CLumControl* c = page->GetControlById(id, 0);
    EXPECT_NE(c, nullptr) << std::hex << id;
    return c && c->IsEnabled();
  }
  // Sets the program edit parameters quietly, then lets the page take a reinitialisation as after a receive.
  void Hold(ProgEditLayer* page, std::initializer_list<std::pair<int, int>> values) {
    // All values go in before the single status update, so the page judges the finished
    // combination and not a half-set one.
    for (auto [pid, value] : values) Edit(pid)->PutParamIEx(pid, value, 0, Q52230::eChgEdit);
    page->UpdateControlStatus();
  }
};

TEST_F(FilterEffectPageRules, FilterBAndOscillator2AreUsableOnlyWhereTheProgramUsesThem) {
  auto* page = MainPage<ProgFilterLayer>();
  struct Case {
    int oscMode, routing1, routing2;
    bool filterB1, osc2, filterB2;
  };
  // Filter B of an oscillator is expected for routing 1 or 2, not for 0 or 3. Oscillator 2 counts
  // only in modes 1 and 3, and it gates its own filter B: {2, 1, 2} has routing2 at 2 yet expects
  // filterB2 false, while {3, 2, 2} expects everything usable.
  const Case cases[] = {
      {0, 0, 1, false, false, false}, {0, 1, 1, true, false, false}, {0, 2, 2, true, false, false},
      {0, 3, 1, false, false, false}, {2, 1, 2, true, false, false}, {1, 1, 0, true, true, false},
      {1, 0, 1, false, true, true},   {3, 2, 2, true, true, true},    {3, 1, 3, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.oscMode << " routings " << c.routing1 << " " << c.routing2);
    Hold(page, {{0, c.oscMode}, {0x700, c.routing1}, {0x1700, c.routing2}});
    EXPECT_EQ(Enabled(page, 0x900), c.filterB1);
    EXPECT_EQ(Enabled(page, 0x19503), c.filterB1);
    for (int id : {0x19501, 0x1700, 0x1800, 0x19504}) EXPECT_EQ(Enabled(page, id), c.osc2) << std::hex << id;
    EXPECT_EQ(Enabled(page, 0x1900), c.filterB2);
    EXPECT_EQ(Enabled(page, 0x19505), c.filterB2);
  }
}

// The graph's point is cutoff across (twice the value) and resonance up from a floor of 99.
TEST_F(FilterEffectPageRules, DraggingAFilterPointWritesCutoffAndResonanceAtTheInstrument) {
  auto* page = MainPage<ProgFilterLayer>();
  struct Case {
    int graph, x, y, cutoff, resonance, shownY;
  };
  // Cutoff is x / 2 in whole numbers, so 199 gives 99 and 1 gives 0. Resonance is y - 99, so 150
  // gives 51. A y of 50 lies under the floor: resonance stops at 0 and the point is shown at 99.
  const Case cases[] = {
      {0, 199, 150, 99, 51, 150}, {1, 1, 50, 0, 0, 99}, {2, 198, 99, 99, 0, 99}, {3, 120, 198, 60, 99, 198},
  };
  for (auto [pid, value] : {std::pair{0, 1}, {0x700, 1}, {0x1700, 2}}) Edit(pid)->PutParamI(pid, value);  // all in use
  for (const Case& c : cases) {
    SCOPED_TRACE("graph " + std::to_string(c.graph));
    const int cutoffId = ProgFilterLayer::CutoffId(c.graph), resonanceId = ProgFilterLayer::ResonanceId(c.graph);
    // No case expects 50, so each drag is a real change for both parameters and a value left over
    // from before cannot pass.
    for (int pid : {cutoffId, resonanceId}) Edit(pid)->PutParamIEx(pid, 50, 0, Q52230::eChgEdit);  // a change to come
    Track(cutoffId);
    Track(resonanceId);
    auto* graph = dynamic_cast<CXBCtrlFilterGraph*>(page->GetControlById(ProgFilterLayer::kFilterGraphId + c.graph, 0));
    ASSERT_NE(graph, nullptr);
    // The initialiser takes y before x: graph 0 gets {0, 150, 199, 0}. Swapping them would
    // exchange cutoff and resonance.
    tagFilterValue v{0, c.y, c.x, 0};
    page->OnLumCtrlPtrValueChanged(graph, &v);  // what the graph reports while dragged
    EXPECT_TRUE(Received(3, cutoffId, c.cutoff));
    EXPECT_TRUE(Received(3, resonanceId, c.resonance));
    EXPECT_EQ(Bytes(cutoffId).first, c.cutoff);
    EXPECT_EQ(Bytes(resonanceId).first, c.resonance);
    tagFilterValue shown{};
    // Reads the point back from the graph itself, since the page must also correct what is drawn:
    // graph 1 was dragged to 50 but has to show 99.
    ASSERT_TRUE(graph->GetFilterValue(&shown, 0));
    EXPECT_EQ(shown.yValue, c.shownY) << "the point stays on the floor line at most";
    EXPECT_EQ(shown.bypass, Edit(ProgFilterLayer::BypassId(c.graph))->GetParamI(ProgFilterLayer::BypassId(c.graph)));
  }
}

TEST_F(FilterEffectPageRules, TheFilterGraphsFollowTheInstrumentAtOnce) {
  auto* page = MainPage<ProgFilterLayer>();
  auto* graph = dynamic_cast<CXBCtrlFilterGraph*>(page->GetControlById(ProgFilterLayer::kFilterGraphId, 0));
  ASSERT_NE(graph, nullptr);
  // Picks whichever of 0 and 1 is not held, so the message brings a real change.
  const int type = Held(0x800, 3) == 1 ? 0 : 1;
  FromInstrument(page, 0x800, type);
  EXPECT_EQ(graph->GetFilterType(), type);
  FromInstrument(page, 0x806, Other(0x806, 40));
  FromInstrument(page, 0x807, Other(0x807, 20));
  tagFilterValue v{};
  ASSERT_TRUE(graph->GetFilterValue(&v, 0));
  // The reverse conversion, taken from the held value: a cutoff of 40 puts the point at x 80, and
  // a resonance of 20 at y 119.
  EXPECT_EQ(v.xValue, Held(0x806, 3) * 2);
  EXPECT_EQ(v.yValue, Held(0x807, 3) + 99);
}

// A key moved past its neighbour is written back to it, at the instrument too.
TEST_F(FilterEffectPageRules, KeyTrackKeysStayInOrder) {
  Edit(0)->PutParamI(0, 1);  // oscillator 2 in use
  auto* filter = MainPage<ProgFilterLayer>();
  auto* mixer = MainPage<ProgAMSMixKTrkLayer>();
  struct Case {
    CTabPageLayer* page;
    int low, changed, value, expected;
  };
  // Each triple starts as 20, 60, 80, and a key that crosses a neighbour takes that neighbour's
  // value. Low to 90 becomes 60, middle to 10 becomes 20, high to 50 becomes 60 and middle to 100
  // becomes 80. Middle to 70 is already in order and stays.
  const Case cases[] = {
      {filter, 0xB00, 0xB00, 90, 60}, {filter, 0xB00, 0xB01, 10, 20}, {filter, 0x1B00, 0x1B02, 50, 60},
      {mixer, 0x2200, 0x2201, 100, 80}, {mixer, 0x1200, 0x1201, 70, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.changed << " to " << std::dec << c.value);
    // The triple is seeded afresh for each case because cases reuse keys: the first leaves 0xB00
    // at 60, which would change the limit for the second.
    for (auto [pid, value] : {std::pair{c.low, 20}, {c.low + 1, 60}, {c.low + 2, 80}})
      Edit(pid)->PutParamIEx(pid, value, 0, Q52230::eChgEdit);
    Track(c.changed);
    sim.SendParamChange(3, uint32_t(c.changed), c.value);
    // The change and its correction arrive through events, so this pumps until the final value
    // appears. Every expected value differs from the seeded one, so the wait cannot end before the
    // change has arrived.
    EXPECT_TRUE(compat::PumpEventsUntil([&] { return Edit(c.changed)->GetParamI(c.changed) == c.expected; },
                                        testsupport::kGenerousMillis))
        << "holds " << Edit(c.changed)->GetParamI(c.changed);
    // A key that was already in order needs no correction, so a write back is expected only where
    // the value was altered.
    if (c.value != c.expected) {
      EXPECT_TRUE(Received(3, c.changed, c.expected)) << "the ordered key goes back to the instrument";
      EXPECT_EQ(Bytes(c.changed).first, c.expected);
    }
  }
}

// A page built on a memory already held draws each graph from it at its first idle tick (a random
// waveform as its steps, not the first waveform); then only the LFO whose parameter changed is recomputed.
TEST_F(FilterEffectPageRules, TheLFOGraphsAreDrawnFromTheMemoryThenFollowShapeAndPhaseAtTheNextIdleOnly) {
  // Must precede building the page: the test is about a waveform the memory held before the page
  // existed.
  Edit(0x500)->PutParamIEx(0x500, 14, 0, Q52230::eChgEdit);  // Random3(S/H)
  auto* page = MainPage<ProgLFOsLayer>();
  compat::PumpPendingEvents();
  page->Idle(16);
  page->Idle(16);  // whatever the connection left queued
  // A lower bound only, because changes queued by the connection may cause further calculations.
  for (int g = 0; g < ProgLFOsLayer::kGraphs; ++g) EXPECT_LE(1, page->GetCalcCount(g)) << "graph " << g;
  const CLFOWaveformTemplate steps(14, CLumCtrlLFOGraph::kAmplitude, CLumCtrlLFOGraph::kPoints, 0);
  const CLumCtrlLFOGraph::Trace& drawn = page->GetGraph(ProgLFOsLayer::kOsc1LFO2)->TraceA();
  // Comparing differences from point 0 cancels the graph's vertical offset. The sign is reversed
  // because y grows downwards: a sample 10 above the first is drawn with y 10 smaller.
  for (int i = 0; i < CLumCtrlLFOGraph::kPoints; ++i)
    ASSERT_EQ(drawn[size_t(i)].y - drawn[0].y, steps.GetData(0) - steps.GetData(i)) << "point " << i;
  struct Case {
    int graph, pid;
  };
  const Case cases[] = {{ProgLFOsLayer::kCommonLFO, 0x204}, {ProgLFOsLayer::kCommonLFO, 0x203},
                        {ProgLFOsLayer::kOsc1LFO1, 0x405}, {ProgLFOsLayer::kOsc1LFO1, 0x404}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pid);
    CLumCtrlLFOGraph* graph = page->GetGraph(c.graph);
    // A copy, not a reference, because the graph's own trace is recomputed below and the old
    // points are needed for comparison.
    const CLumCtrlLFOGraph::Trace before = graph->TraceB();
    // Slot 0 counts the common LFO and slot 1 oscillator 1's first LFO; the comparisons with
    // kOsc1LFO1 below serve as the index.
    const int calcs[2] = {page->GetCalcCount(ProgLFOsLayer::kCommonLFO), page->GetCalcCount(ProgLFOsLayer::kOsc1LFO1)};
    Q52230::PARAMDESC d;
    ASSERT_TRUE(Edit(c.pid)->GetParamDesc(c.pid, &d));
    // Jumps to the far end of the parameter's range, or to the minimum if the maximum is held, so
    // the value always changes.
    FromInstrument(page, c.pid, Held(c.pid, 3) == d.maxValue ? d.minValue : d.maxValue);
    // The replay at that tick marks the graph; the next tick recomputes it.
    EXPECT_EQ(page->GetCalcCount(c.graph), calcs[c.graph == ProgLFOsLayer::kOsc1LFO1]);
    EXPECT_TRUE(page->GetRecord(c.graph).dirty);
    page->Idle(16);
    EXPECT_EQ(page->GetCalcCount(c.graph), calcs[c.graph == ProgLFOsLayer::kOsc1LFO1] + 1);
    EXPECT_EQ(page->GetCalcCount(c.graph == ProgLFOsLayer::kCommonLFO ? ProgLFOsLayer::kOsc1LFO1 : ProgLFOsLayer::kCommonLFO),
              calcs[c.graph != ProgLFOsLayer::kOsc1LFO1]) << "only the LFO whose parameter changed";
    EXPECT_TRUE(graph->PointsValid());
    bool moved = false;
    // One differing point is enough, since the old and new curves may coincide elsewhere.
    for (size_t i = 0; i < before.size(); ++i) moved |= graph->TraceB()[i].y != before[i].y;
    EXPECT_TRUE(moved) << "the curve follows";
  }
}

TEST_F(FilterEffectPageRules, OscillatorTwoGraphsAndPicturesFollowTheOscillatorMode) {
  auto* lfos = MainPage<ProgLFOsLayer>();
  auto* mixer = MainPage<ProgAMSMixKTrkLayer>();
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE("oscillator mode " + std::to_string(mode));
    const bool dbl = mode == 1 || mode == 3;
    Hold(lfos, {{0, mode}});
    // Hold refreshed only the LFO page; the mixer reads the same oscillator mode but needs its own
    // update.
    mixer->UpdateControlStatus();
    EXPECT_EQ(lfos->GetGraph(ProgLFOsLayer::kOsc2LFO1)->IsEnabled(), dbl);
    EXPECT_EQ(lfos->GetGraph(ProgLFOsLayer::kOsc2LFO2)->IsEnabled(), dbl);
    EXPECT_TRUE(lfos->GetGraph(ProgLFOsLayer::kOsc1LFO1)->IsEnabled());
    // Pictures 0 and 1 stay usable in every mode, while 2 and 3 follow oscillator 2.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(Enabled(mixer, ProgAMSMixKTrkLayer::kPictureId + m), m < 2 || dbl);
  }
}

TEST_F(FilterEffectPageRules, TheMixerTypeSetsItsPictureAndItsTabsTitles) {
  Edit(0)->PutParamI(0, 1);  // oscillator 2 in use
  auto* page = MainPage<ProgAMSMixKTrkLayer>();
  auto* tab = dynamic_cast<CProgAMSMixerTabPageLayer*>(SubPage(page, 1));
  ASSERT_NE(tab, nullptr);
  // The order makes the gate group appear, vanish, reappear and vanish. If 6 is already held, the
  // first step is skipped and the rest still covers both directions.
  for (int type : {6, 2, 6, 0}) {
    SCOPED_TRACE("type " + std::to_string(type));
    if (Held(0x2100, 3) == type) continue;
    FromInstrument(page, 0x2100, type);
    EXPECT_EQ(page->GetControlById(ProgAMSMixKTrkLayer::kPictureId + 3, 0)->GetIntValue(), type);
    // The tab must have been notified before its idle tick, which brings the title and the gate
    // group up to date.
    ASSERT_TRUE(Notified(tab, 0x2100));
    tab->Idle(16);
    auto* title = dynamic_cast<XEStaticText*>(tab->GetControlById(0x2100 + XESynthLayer::kLabelIdOffset, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), CProgAMSMixerTabPageLayer::TitleOfType(type));
    CLumControl* gate = tab->GetControlById(0x2100 + XESynthLayer::kLabelIdOffset + 0x1000000, 0);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->IsVisible(), type == 6);
    // The gate group's box shows with its title: an empty box is left for no other type.
    const tagLumRect& t = gate->GetRect();
    int boxes = 0;
    for (CLumControl* c : tab->GetControls()) {
      const tagLumRect& r = c->GetRect();
      // Passes over everything but bitmaps whose rectangle encloses the gate title; touching edges
      // count as enclosing.
      if (!dynamic_cast<XEStaticBmp*>(c) || r.left > t.left || r.top > t.top || r.right < t.right || r.bottom < t.bottom)
        continue;
      ++boxes;
      EXPECT_EQ(c->IsVisible(), type == 6) << "the gate group's box";
    }
    // Without this count, the visibility check in the loop would pass unnoticed if no box were
    // found.
    EXPECT_EQ(boxes, 1);
  }
  // The loop compares the title with TitleOfType itself, which would agree on any text, so one
  // title is pinned literally.
  EXPECT_STREQ(CProgAMSMixerTabPageLayer::TitleOfType(6), "Gate Output");
}

TEST_F(FilterEffectPageRules, EachPageTellsTheOscillatorItsVisibleTabEdits) {
  auto* filter = MainPage<ProgFilterLayer>();
  auto* lfos = MainPage<ProgLFOsLayer>();
  auto* mixer = MainPage<ProgAMSMixKTrkLayer>();
  struct Case {
    ProgEditLayer* page;
    int tab, osc;
  };
  // An expected 0 means neither oscillator, as on LFO tab 4 and mixer tab 2.
  const Case cases[] = {{filter, 0, 1}, {filter, 3, 1}, {filter, 4, 2}, {filter, 7, 2}, {lfos, 1, 1},
                        {lfos, 2, 2},   {lfos, 4, 0},   {mixer, 0, 1},  {mixer, 1, 2},  {mixer, 2, 0}};
  for (const Case& c : cases) {
    c.page->GetSublevelTab()->SetActivePageByIndex(c.tab);
    c.page->GetSublevelTab()->Idle(16);
    EXPECT_EQ(c.page->GetCurEditOSC(), c.osc) << "tab " << c.tab;
  }
}

TEST_F(FilterEffectPageRules, TheSendsAreUsableOnlyWhereTheProgramsBusLetsThem) {
  auto* page = MainPage<ProgInsertFXLayer>(true);
  auto* bare = MainPage<ProgInsertFXLayer>(false);
  struct Case {
    int bus, useKit, oscMode;
    bool osc1, osc2;
  };
  // Buses 0 and 6 allow the sends and bus 2 blocks them. Oscillator 2 also needs mode 1 or 3. The
  // kit flag blocks both in modes 2 and 3 but changes nothing in mode 1: {0, 1, 1} keeps both
  // usable.
  const Case cases[] = {
      {0, 0, 1, true, true},   {6, 0, 3, true, true},   {2, 0, 1, false, false}, {0, 0, 0, true, false},
      {0, 0, 2, true, false},  {0, 1, 2, false, false}, {6, 1, 3, false, false}, {0, 1, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bus " << c.bus << " kit " << c.useKit << " mode " << c.oscMode);
    Edit(3, 2)->PutParamIEx(3, c.bus, 0, Q52230::eChgEdit);
    Edit(5, 2)->PutParamIEx(5, c.useKit, 0, Q52230::eChgEdit);
    Edit(0)->PutParamIEx(0, c.oscMode, 0, Q52230::eChgEdit);
    page->UpdateControlStatus();
    EXPECT_EQ(Enabled(page, 0x0F03), c.osc1);
    EXPECT_EQ(Enabled(page, 0x0F04), c.osc1);
    EXPECT_EQ(Enabled(page, 0x1F03), c.osc2);
    EXPECT_EQ(Enabled(page, 0x1F04), c.osc2);
  }
  EXPECT_EQ(bare->GetControlById(0x0F03, 0), nullptr) << "without sends the box stays empty";
}

TEST_F(FilterEffectPageRules, TheChainPictureFollowsTheMasterEffects) {
  auto* page = MainPage<ProgMasterFXLayer>();
  struct Case {
    int mfx1, chain, direction;
    const char* picture;
  };
  // Types 172 and 190 give the line picture whether chain is 1 or 0. With type 3 and chain 1,
  // direction picks which effect feeds the other.
  const Case cases[] = {
      {3, 1, 0, "Image_MFX_Routing_MFX1ToMFX2"}, {3, 1, 1, "Image_MFX_Routing_MFX2ToMFX1"}, {3, 0, 1, ""},
      {172, 1, 0, "Image_MFX2_Line"},            {190, 0, 0, "Image_MFX2_Line"},
  };
  for (const Case& c : cases) {
    Edit(0x1300, 2)->PutParamIEx(0x1300, c.mfx1, 0, Q52230::eChgEdit);
    Edit(0x1306, 2)->PutParamIEx(0x1306, c.chain, 0, Q52230::eChgEdit);
    Edit(0x1307, 2)->PutParamIEx(0x1307, c.direction, 0, Q52230::eChgEdit);
    EXPECT_STREQ(page->ChainPicture(), c.picture) << c.mfx1 << " " << c.chain << " " << c.direction;
  }
  // A new total-effect type rebuilds only the total effect's editor and leaves the picture alone.
  for (int e = 0; e < ProgMasterFXLayer::kEffects; ++e) page->GetEffectEditLayer(e)->Idle(16);
  page->Idle(16);
  page->PutParamValue(2, 0x1600, Held(0x1600, 2) == 4 ? 5 : 4);
  EXPECT_TRUE(page->GetEffectEditLayer(ProgMasterFXLayer::kTFX)->IsRebuildPending());
  EXPECT_FALSE(page->GetEffectEditLayer(ProgMasterFXLayer::kMFX1)->IsRebuildPending());
  EXPECT_FALSE(page->GetEffectEditLayer(ProgMasterFXLayer::kMFX2)->IsRebuildPending());
  EXPECT_FALSE(page->IsRefreshRequested());
}

// The slots' type selectors open the effect browser on their slot, in program play.
TEST_F(FilterEffectPageRules, AnEffectTypeSelectorAsksForTheEffectBrowser) {
  MainWindowStandIn main;
  ASSERT_TRUE(main.Create(0, 0, 400, 300, nullptr, window));
  CTabControl tabs;
  ASSERT_TRUE(tabs.Create(FilterStrip(), -1, 0));
  main.AddControl(&tabs, false);
  auto* insert = MainPage<ProgInsertFXLayer>(true);
  auto* master = MainPage<ProgMasterFXLayer>();
  tabs.AddTabPageLayer(nullptr, insert);
  tabs.AddTabPageLayer(nullptr, master);
  for (auto [page, pid] : {std::pair<CTabPageLayer*, int>{insert, 0xD03}, {master, 0x1600}}) {
    // Cleared for each selector, so the size check counts only the requests of this click.
    main.requests.clear();
    page->OnLumCtrlMouseLButtonDown(page->GetControlById(pid, 0), 0, 0, 0);
    const MainWindowStandIn::Request expected = {0, 1, 2, pid};
    ASSERT_EQ(main.requests.size(), 1u);
    EXPECT_EQ(main.requests[0], expected) << "the red effect browser on " << std::hex << pid;
  }
  // The tab control and main window are locals, while the fixture's window outlives them. The
  // pages are detached first, then the tabs and the main layer, so nothing keeps a pointer to a
  // destroyed object.
  tabs.RemoveTabPageLayer(insert);
  tabs.RemoveTabPageLayer(master);
  main.RemoveControl(&tabs, false);
  window->RemoveLayer(&main, false);
}

}  // namespace
