// The rules of the combination and multi effect, arpeggiator and track parameter pages in both modes: effect
// editors rebuilt for the slots whose type changed, the routing diagram and the drum kit's bus following the
// instrument, the master effects' chain picture, scan zones kept in order, and the multi's grid tabs read again
// when the sequencer starts or stops.
#include <map>

#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Layers/combimulti/CombiMultiArpLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiCommonLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiInsertFXLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiMasterFXLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiTrackParamLayer.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "model/ArpPatSection.h"
#include "model/RemoteSynthChunk.h"
#include "tests/layers/combimulti/CombiMultiFixture.h"
#include "tests/support/Wait.h"

using namespace combimultitest;

namespace {

class Rules : public CombiMultiTest {
 protected:
  int TrackBase(int t) const { return ((t + 12) << 8) - (Multi() ? 0x100 : 0); }
  int Fx(int combiId) const { return combiId + (Multi() ? 0x3900 : 0); }  // 0x2Cnn/0x32nn/0x35nn of a combination
  void Put(int pid, int value) { Section(pid)->PutParamI(pid, value); }
  // A value the instrument sends for the parameter, the model takes it, and the page is told.
  void FromInstrument(CTabPageLayer* page, int pid, int value) {
    sim.SendParamChange(uint8_t(Mode()), uint32_t(pid), value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(pid) == value; }, testsupport::kGenerousMillis))
        << std::hex << pid;
    ASSERT_TRUE(Notified(page, pid));
  }
  CTabPageLayer* ShowTab(CTabPageLayer* page, int tab) {
    CTabControl* tabs = page->GetSublevelTab();
    tabs->SetActivePageByIndex(tab);
    tabs->Idle(16);
    auto* sub = dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(tab));
    if (sub) sub->Idle(16);
    return sub;
  }
};

// ---- insert effects -------------------------------------------------------------------------------------------

TEST_P(Rules, AnInsertTypeRebuildsItsEditorAndTheNextWhichADoubleSizeTypeTakes) {
  auto* page = Leaf<CombiMultiInsertFXLayerBase, CombiInsertFXLayer, MultiInsertFXLayer>();
  struct Case {
    int slot, type;
    std::set<int> rebuilt;
  };
  const Case cases[] = {{4, 12, {4}}, {1, 12, {1, 2}}, {2, 173, {2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("slot " + std::to_string(c.slot));
    for (int n = 0; n < 5; ++n) page->GetEffectEditLayer(n)->Idle(16);
    page->PutParamValue(Mode(), Fx(0x2C00) + c.slot, c.type);  // as the effect browser choosing it
    for (int n = 0; n < 5; ++n) EXPECT_EQ(page->GetEffectEditLayer(n)->IsRebuildPending(), c.rebuilt.count(n) > 0) << n;
    EffectEditLayer* editor = page->GetEffectEditLayer(c.slot);
    editor->Idle(16);
    EXPECT_FALSE(editor->GetControls().empty()) << "the chosen type's controls";
  }
  // Slot 3 lies under slot 2's double-size type.
  page->GetEffectEditLayer(3)->Idle(16);
  EXPECT_TRUE(page->GetEffectEditLayer(3)->GetControls().empty());
}

TEST_P(Rules, TheRoutingDiagramFollowsTheInstrument) {
  auto* page = Leaf<CombiMultiInsertFXLayerBase, CombiInsertFXLayer, MultiInsertFXLayer>();
  auto* graph = dynamic_cast<CXBCtrlFxRoutingGraph*>(page->GetControlById(Multi() ? 0x14832 : 0x14831, 0));
  ASSERT_TRUE(graph);
  struct Case {
    int pid, wanted, entry;
    int32_t tagFxRoutingValue::*word;
    int shownAbove = 0;  // the word's value above the parameter's
  };
  // IFX2's target is its place among IFX3 to IFX5, the graph's word the slot's number.
  const Case cases[] = {
      {Fx(0x2C02), 12, 2, &tagFxRoutingValue::slotEffectType}, {Fx(0x2C06), 0, 1, &tagFxRoutingValue::slotAux},
      {Fx(0x2C2B), 1, 3, &tagFxRoutingValue::slotChain},       {Fx(0x2C2D), 2, 1, &tagFxRoutingValue::slotChainTo, 3},
      {Fx(0x2C11), 1, 2, &tagFxRoutingValue::slotOutputBus},   {TrackBase(4) | 0x39, 3, 4, &tagFxRoutingValue::sourceBus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pid);
    TrackRow(c.pid);
    FromInstrument(page, c.pid, Value(c.pid) == c.wanted ? c.wanted - 1 : c.wanted);
    page->Idle(16);
    tagFxRoutingValue v{};
    ASSERT_TRUE(graph->GetFxRoutingValue(&v, c.entry));
    EXPECT_EQ(v.*c.word, Value(c.pid) + c.shownAbove);
  }
}

TEST_P(Rules, DrumKitBusIsOfferedWhileTheTimbrePlaysADrumProgram) {
  auto* page = Leaf<CombiMultiInsertFXLayerBase, CombiInsertFXLayer, MultiInsertFXLayer>();
  auto* routing = dynamic_cast<CCombiTrackRoutingPageLayer*>(ShowTab(page, 0));
  ASSERT_TRUE(routing);
  routing->RequestRefresh();
  routing->Idle(16);  // the refresh hands each bus list its flag
  auto* list = dynamic_cast<XEDropdownList*>(routing->GetControlById(TrackBase(3) | 0x39, 0));
  ASSERT_TRUE(list);
  // A stored program (not the one being edited) of bank D, whose oscillator mode the table sets.
  constexpr int kBank = 3, kNumber = 100;
  Q52230::CHUNK_PROG* stored = model->GetProgramFromStorage(Q52230::eBankID(kBank), kNumber);
  ASSERT_TRUE(stored);
  const struct { int oscMode; bool offered; } cases[] = {{2, true}, {0, false}, {3, true}, {1, false}};
  int program = kBank * 128 + kNumber;
  for (const auto& c : cases) {
    SCOPED_TRACE("oscillator mode " + std::to_string(c.oscMode));
    stored->b[Q52230::OFS_PROG_OSC] = uint8_t((stored->b[Q52230::OFS_PROG_OSC] & ~7) | c.oscMode);
    // The timbre's program changes (to the same stored program and back), an event the tab hears.
    Put(TrackBase(3), program == kBank * 128 + kNumber ? kBank * 128 + kNumber - 1 : kBank * 128 + kNumber);
    ASSERT_TRUE(Notified(routing, TrackBase(3)));
    Put(TrackBase(3), program = kBank * 128 + kNumber);
    ASSERT_TRUE(Notified(routing, TrackBase(3)));
    routing->Idle(16);
    EXPECT_EQ(list->IsItemEnabled(0), c.offered);
    EXPECT_TRUE(dynamic_cast<XEDropdownList*>(routing->GetControlById(TrackBase(4) | 0x39, 0))->IsItemEnabled(1))
        << "the other items stay";
  }
}

// ---- master effects -------------------------------------------------------------------------------------------

TEST_P(Rules, TheChainPictureFollowsTypeChainAndDirection) {
  auto* page = Leaf<CombiMultiMasterFXLayer, CombiMasterFXLayer, MultiMasterFXLayer>();
  const struct { int type, chain, direction; const char* picture; } cases[] = {
      {172, 0, 0, "Image_MFX2_Line"}, {3, 1, 1, "Image_MFX_Routing_MFX2ToMFX1"},
      {3, 1, 0, "Image_MFX_Routing_MFX1ToMFX2"}, {3, 0, 0, ""},
      // A double-size master effect 1 shows its line whatever the chain (which it holds as it is).
      {3, 1, 1, "Image_MFX_Routing_MFX2ToMFX1"}, {173, 1, 1, "Image_MFX2_Line"}};
  const int type = Fx(0x3200), chain = Fx(0x3206), direction = Fx(0x3207);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    for (const auto& [pid, v] : {std::pair{type, c.type}, std::pair{chain, c.chain}, std::pair{direction, c.direction}})
      if (Value(pid) != v) {
        page->Idle(16);
        ASSERT_FALSE(page->IsRefreshRequested());
        Put(pid, v);
        ASSERT_EQ(Value(pid), v) << std::hex << pid;
        ASSERT_TRUE(Notified(page, pid));
        EXPECT_TRUE(page->IsRefreshRequested()) << "the picture is drawn again " << std::hex << pid;
      }
    EXPECT_STREQ(page->ChainPicture(), c.picture);
  }
}

TEST_P(Rules, AMasterTypeRebuildsOnlyTheEditorsItConcerns) {
  auto* page = Leaf<CombiMultiMasterFXLayer, CombiMasterFXLayer, MultiMasterFXLayer>();
  const struct { int pid; std::set<int> rebuilt; } cases[] = {
      {Fx(0x3500), {2}}, {Fx(0x3201), {1}}, {Fx(0x3200), {0, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pid);
    for (int e = 0; e < 3; ++e) page->GetEffectEditLayer(e)->Idle(16);
    TrackRow(c.pid);
    FromInstrument(page, c.pid, Value(c.pid) == 12 ? 13 : 12);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(page->GetEffectEditLayer(e)->IsRebuildPending(), c.rebuilt.count(e) > 0) << e;
  }
}

// ---- arpeggiators ---------------------------------------------------------------------------------------------

TEST_P(Rules, ScanZoneBarsKeepTheBottomAtOrBelowTheTop) {
  auto* page = Leaf<CombiMultiArpLayer, CombiArpLayer, MultiArpLayer>();
  using A = CombiMultiArpLayer;
  const struct { int bar, handle, value, kind, stored; } cases[] = {
      {0, 0, 100, A::kBottomKeyA, 80},  // the bottom dragged above the top stops at the top
      {1, 1, 10, A::kTopKeyB, 20},      // the top dragged below the bottom stops at the bottom
      {2, 0, 50, A::kBottomVelA, 50},
      {3, 1, 120, A::kTopVelB, 120},
      {0, 2, 5, A::kBottomKeyA, 30},    // a slope handle changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bar " + std::to_string(c.bar) + " handle " + std::to_string(c.handle));
    for (int k : {A::kTopKeyA, A::kTopKeyB, A::kTopVelA, A::kTopVelB}) Put(page->GetParamId(k, 0, 0), 80);
    for (int k : {A::kBottomKeyA, A::kBottomKeyB, A::kBottomVelA, A::kBottomVelB}) Put(page->GetParamId(k, 0, 0), 30);
    if (c.kind == A::kTopKeyB) Put(page->GetParamId(A::kBottomKeyB, 0, 0), 20);
    tagZoneSlopeBarValue v{c.handle, c.value};
    page->OnLumCtrlPtrValueChanged(page->GetScanZoneBar(c.bar), &v);
    EXPECT_EQ(Value(page->GetParamId(c.kind, 0, 0)), c.stored);
  }
}

TEST_P(Rules, AKeyTypedOnTheBTabMovesTheBarOnThePage) {
  auto* page = Leaf<CombiMultiArpLayer, CombiArpLayer, MultiArpLayer>();
  const int pid = page->GetParamId(CombiMultiArpLayer::kBottomKeyB, 0, 0);
  CTabPageLayer* b = ShowTab(page, 1);
  ASSERT_TRUE(b);
  auto* field = dynamic_cast<CLumCtrlCharEditText*>(b->GetControlById(pid, 0));
  ASSERT_TRUE(field);
  const int typed = Value(pid) == 40 ? 41 : 40;
  field->EnterEdit(std::to_string(typed).c_str());
  field->OnLumEditTextEngineReturn(field->GetEngine());
  EXPECT_EQ(Value(pid), typed);
  ASSERT_TRUE(Notified(page, pid));
  EXPECT_NE(page->GetScanZoneBar(1)->GetHandle(Q95ZoneSlopeBar::kZoneMin), typed) << "not inside the notice";
  page->Idle(16);
  EXPECT_EQ(page->GetScanZoneBar(1)->GetHandle(Q95ZoneSlopeBar::kZoneMin), typed);
  EXPECT_EQ(page->GetScanZoneBar(1)->GetHandle(Q95ZoneSlopeBar::kSlopeMin), typed) << "no slopes: on the limit";
}

// Each tab's pattern grid shows the record of the user pattern its arpeggiator selects, from the moment the
// page is built and after the instrument chose another, as the program's does.
TEST_P(Rules, EachTabsPatternGridShowsItsArpeggiatorsUserPattern) {
  auto* patterns = dynamic_cast<Q52230::CArpPatSectionImpl*>(model->GetArpPatterns());
  ASSERT_TRUE(patterns);
  for (int n : {7, 8, 9, 10}) {  // the first step of each pattern lights tones of its own
    auto* r = static_cast<uint8_t*>(const_cast<void*>(patterns->GetArpPatData(unsigned(n))));
    ASSERT_TRUE(r);
    r[CXBCtrlArpPat::kLengthByte] = 16;
    r[CXBCtrlArpPat::kFirstStep + 4] = 0;
    r[CXBCtrlArpPat::kFirstStep + 5] = uint8_t(n);
  }
  const int arpA = Multi() ? 0x800 : 0x900;
  Put(arpA, 7);
  Put(arpA + 0x100, 8);
  auto* page = Leaf<CombiMultiArpLayer, CombiArpLayer, MultiArpLayer>();
  const struct { int tab, first, next, pseudoId; } cases[] = {{0, 7, 9, Multi() ? 0x12403 : 0x12401},
                                                              {1, 8, 10, Multi() ? 0x12404 : 0x12402}};
  for (const auto& c : cases) {
    SCOPED_TRACE("tab " + std::to_string(c.tab));
    CTabPageLayer* tab = ShowTab(page, c.tab);
    ASSERT_TRUE(tab);
    auto* grid = dynamic_cast<CXBCtrlArpPat*>(tab->GetControlById(c.pseudoId, 0));
    ASSERT_TRUE(grid);
    for (int pattern : {c.first, c.next}) {
      if (pattern == c.next) FromInstrument(tab, arpA + 0x100 * c.tab, pattern);
      tab->Idle(16);
      tagArpPatValue shown{};
      ASSERT_TRUE(grid->GetArpPatValue(&shown));
      EXPECT_EQ(shown.pattern, pattern);
      EXPECT_EQ(shown.record[CXBCtrlArpPat::kFirstStep + 5], pattern);
      EXPECT_TRUE(grid->CellOf(0, 3).lit == ((pattern & 8) != 0)) << pattern;
    }
  }
}

TEST_P(Rules, TheArpeggiatorAndCommonPagesNeitherFollowNorSelectTracks) {
  CombiMultiLayerBase* pages[] = {Leaf<CombiMultiArpLayer, CombiArpLayer, MultiArpLayer>(),
                                  Leaf<CombiMultiCommonLayer, CombiCommonLayer, MultiCommonLayer>()};
  for (CombiMultiLayerBase* page : pages) {
    SCOPED_TRACE(typeid(*page).name());
    page->SetActiveContainerIndex(1);
    if (Multi()) {
      FromInstrument(page, CombiMultiLayerBase::kCurTrackParam, Value(CombiMultiLayerBase::kCurTrackParam) == 5 ? 6 : 5);
      page->OnRemoteSynthCurSoundChanged(model.get(), model->GetCurSound(false));
      page->Idle(16);
      EXPECT_EQ(page->GetActiveContainerIndex(), 1);
    }
  }
  auto* arp = static_cast<CombiMultiArpLayer*>(pages[0]);
  {
    std::lock_guard<std::mutex> hold(lock);
    received.clear();
  }
  Press(arp->GetTrackIndicators()[7], 3, 3);
  arp->Idle(16);
  EXPECT_EQ(arp->GetActiveContainerIndex(), 1);
  compat::PumpPendingEvents();
  std::lock_guard<std::mutex> hold(lock);
  for (const pagetest::Change& c : received) EXPECT_NE(c.pid, CombiMultiLayerBase::kCurTrackParam);
}

// ---- track parameters -----------------------------------------------------------------------------------------

TEST_P(Rules, TheMultisGridTabsReadTheirControlsAgainWhenTheSequencerStartsOrStops) {
  auto* page = Leaf<CombiMultiTrackParamLayer, CombiTimbreParamLayer, MultiTimbreParamLayer>();
  const struct { int tab, offset; } rows[] = {{0, 0x0A}, {1, 0x0B}, {2, 0x13}, {3, 0x1B}};
  for (const auto& r : rows) {
    SCOPED_TRACE("tab " + std::to_string(r.tab));
    CTabPageLayer* tab = ShowTab(page, r.tab);
    ASSERT_TRUE(tab);
    CLumControl* c = tab->GetControlById(TrackBase(2) | r.offset, 0);
    ASSERT_TRUE(c);
    const int held = Value(TrackBase(2) | r.offset);
    c->SetIntValue(held == 0 ? 1 : 0, false);  // what the sequencer's playing would leave unseen
    tab->OnRemoteSynthSeqStateChanged(model.get(), true);
    tab->Idle(16);
    const bool reads = Multi() && r.tab != 1;
    EXPECT_EQ(c->GetIntValue() == held, reads);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, Rules, testing::Values(0, 4), ModeName);

}  // namespace
