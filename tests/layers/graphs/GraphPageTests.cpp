// One window of pages holding a graph of each kind, bound to the program, combination and multi edit buffers
// of a model connected to the simulated instrument: each graph takes one change made at the instrument at its
// page's next idle tick, and the window is saved as a picture for review.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Layers/graphs/EnvelopeGraphManager.h"
#include "tests/layers/graphs/GraphManagerFixture.h"
#include "tests/support/TestWindows.h"

using namespace pagetest;

namespace {

constexpr int kCombiEdit = 1, kProgPlay = 2, kProgEdit = 3, kMulti = 4;

// A value other than the one held, near `wanted`.
int Near(int held, int wanted) { return held == wanted ? wanted - 1 : wanted; }

TEST_F(GraphTest, EveryKindOfGraphFollowsTheInstrumentOnOnePictureOfPages) {
  CTabPageLayer* edit = GraphPage({{"keytrk", 0x12502, 170, 10, 0},
                                   {"velozone", 0x12600, 330, 10, 0},
                                   {"oscimg", 0x12700, 500, 10, 0},
                                   {"oscimg", 0x12701, 640, 10, 0}},
                                  kProgEdit);
  constexpr int N = -1;
  static constexpr int kAmpLevels[] = {0xD00, 0xD02, 0xD04, 0xD06, N, N};
  static constexpr int kAmpTimes[] = {N, 0xD01, 0xD03, 0xD05, N, 0xD07};
  auto* envelope = Own(edit, factory.CreateEnvelopeGraph(10, 10, 2, 0x7000));
  edit->AddGraphManager(kGraphEnvelope, new EnvelopeGraphManager(edit, envelope, kAmpLevels, kAmpTimes));
  CTabPageLayer* play = GraphPage({{"arpptsw", 0x12400, 10, 10, 0}}, kProgPlay);
  auto* routing = ProgramRouting(play, 10, 110);
  CTabPageLayer* combi = GraphPage({{"arpassign", 0x12900, 10, 10, 0}}, kCombiEdit);
  CTabPageLayer* multi = GraphPage({{"arpassign", 0x12901, 10, 10, 0}}, kMulti);
  CTabPageLayer* pages[] = {edit, play, combi, multi};
  const int height = edit->GetHeight();
  window->Resize(800, 4 * height, false);
  for (int k = 0; k < 4; ++k) {
    pages[k]->Move(0, k * height, false);
    pages[k]->SynchronizeAllControlWithParam(nullptr, true);
  }

  FromInstrument(edit, 0xD06, Near(Held(0xD06, kProgEdit), 60));
  tagEnvelopeValue sustain{};
  ASSERT_TRUE(envelope->GetEnvelopeValue(&sustain, 3));
  EXPECT_EQ(sustain.level, Held(0xD06, kProgEdit) * 2);

  FromInstrument(edit, 0xB02, Near(Held(0xB02, kProgEdit), 96));
  tagKeyTrkValue high{};
  ASSERT_TRUE(Graph<CXBCtrlKeyTrkGraph>(edit, 0x12502)->GetKeyTrkValue(&high, 2));
  EXPECT_EQ(high.key, Held(0xB02, kProgEdit));

  FromInstrument(edit, 0x330, Near(Held(0x330, kProgEdit), 64));
  tagVeloZoneValue zone{};
  ASSERT_TRUE(Graph<CXBCtrlVeloZoneGraph>(edit, 0x12600)->GetVeloZoneValue(&zone, 0));
  EXPECT_EQ(zone.bottomVelocity, Held(0x330, kProgEdit));

  FromInstrument(edit, 0x18, Near(Held(0x18, kProgPlay), 5), kProgPlay);
  tagOscImageValue picture{};
  ASSERT_TRUE(Graph<CXBCtrlOscImage>(edit, 0x12700)->GetOscImageValue(&picture));
  EXPECT_EQ(picture.picture, Held(0x18, kProgPlay));

  FromInstrument(play, 0x700, Near(Held(0x700, kProgPlay), 9), kProgPlay);
  tagArpPatValue pattern{};
  ASSERT_TRUE(Graph<CXBCtrlArpPat>(play, 0x12400)->GetArpPatValue(&pattern));
  EXPECT_EQ(pattern.pattern, Held(0x700, kProgPlay));

  // The program into IFX 1 and the drum track into IFX 2, so that the picture shows routes.
  FromInstrument(play, 0xD00, Near(Held(0xD00, kProgPlay), 12), kProgPlay);
  if (Held(3, kProgPlay) != 1) FromInstrument(play, 3, 1, kProgPlay);
  if (Held(0xC0B, kProgPlay) != 3) FromInstrument(play, 0xC0B, 3, kProgPlay);
  tagFxRoutingValue slot{};
  ASSERT_TRUE(routing->GetFxRoutingValue(&slot, 0));
  EXPECT_EQ(slot.slotEffectType, Held(0xD00, kProgPlay));
  EXPECT_EQ(slot.sourceBus, 1);
  EXPECT_EQ(slot.secondSourceBus, 3);

  for (const auto& [page, pseudoId, mode, pid] :
       {std::tuple{combi, 0x12900, kCombiEdit, 0x1109}, {multi, 0x12901, kMulti, 0x1009}}) {
    FromInstrument(page, pid, Near(Held(pid, mode), 2), mode);
    tagArpAssignValue assigned{};
    ASSERT_TRUE(Graph<CXBCtrlArpAssign>(page, pseudoId)->GetArpAssignValue(&assigned, 5));
    EXPECT_EQ(assigned.value, Held(pid, mode)) << "mode " << mode;
  }

  for (CTabPageLayer* page : pages) {
    page->RequestRefresh();
    page->Idle(16);
  }
  window->Update(nullptr);
  window->FlushUpdateRect();
  const std::string png = zemra::test::SaveWindowPNG(window, "graph-bindings");
  EXPECT_FALSE(png.empty());
  std::printf("graph pages: %s\n", png.c_str());
}

// A change of an arpeggio graph's base id redraws the whole page that holds such a graph; a page without one
// redraws only the controls bound to it, whatever the id names in the section that changed (0x700 is the
// oscillators' filter routing in program edit).
TEST_F(GraphTest, OnlyAPageWithAnArpeggioGraphRedrawsWholeForItsIds) {
  const struct {
    const char* what;
    Item item;
    int mode;
    bool whole;
  } cases[] = {{"pattern graph, program play", {"arpptsw", 0x12400, 10, 10, 0}, kProgPlay, true},
               {"pattern graph, program edit", {"arpptsw", 0x12400, 10, 10, 0}, kProgEdit, true},
               {"key track graph, program edit", {"keytrk", 0x12502, 10, 10, 0}, kProgEdit, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTabPageLayer* page = GraphPage({c.item}, c.mode);
    Q52230::ISection* section = nullptr;
    ASSERT_TRUE(model->GetEditBuffer(c.mode)->FindSectionByPID(0x700, &section));
    page->Idle(16);
    ASSERT_FALSE(page->IsRefreshRequested());
    page->OnIdleSectionParamChanged(section, 0x700);
    EXPECT_EQ(page->IsRefreshRequested() != 0, c.whole);
  }
}

}  // namespace
