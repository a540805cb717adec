// The page standard for the track parameter, insert effect, master effect and arpeggiator pages in both modes:
// every bound control (on the 16-column grids, every row of every fourth column), driven through its own input,
// changes the instrument's byte, and a change made at the instrument shows on it at the next idle tick.
#include "Source/Common/Layers/combimulti/CombiMultiArpLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiInsertFXLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiMasterFXLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiTrackParamLayer.h"
#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "model/RemoteSynthChunk.h"
#include "tests/layers/combimulti/CombiMultiFixture.h"
#include "tests/support/Wait.h"

using namespace combimultitest;

namespace {

class GridSweep : public CombiMultiTest {
 protected:
  int TrackBase(int t) const { return ((t + 12) << 8) - (Multi() ? 0x100 : 0); }
  // The sub-level tab in front, as a click on its tab shows it.
  CTabPageLayer* ShowTab(CTabPageLayer* page, int tab) {
    CTabControl* tabs = page->GetSublevelTab();
    auto* sub = tabs ? dynamic_cast<CTabPageLayer*>(tabs->GetTabPageLayer(tab)) : nullptr;
    EXPECT_TRUE(sub) << "tab " << tab;
    if (!sub) return nullptr;
    tabs->SetActivePageByIndex(tab);
    tabs->Idle(16);
    sub->Idle(16);
    return sub;
  }
  // The grid's rows in columns 1, 5, 9 and 13.
  std::set<int> Grid(std::initializer_list<int> offsets) const {
    std::set<int> picked;
    for (int t = 0; t < 16; t += 4)
      for (int offset : offsets) picked.insert(TrackBase(t) | offset);
    return picked;
  }
  void SweepOnly(CTabPageLayer* tab, const std::set<int>& pids) {
    for (int pid : pids) EXPECT_TRUE(tab->GetControlById(pid, 0)) << std::hex << pid << " is not on the tab";
    CombiMultiTest::Sweep(tab, pids.size(), [&](int pid) { return pids.count(pid) > 0; });
  }
  // The controls of `first`, then, once `change` has put the instrument in a state that takes them, `then`'s.
  void SweepInTwoStates(CTabPageLayer* tab, const std::set<int>& first, const std::function<void()>& change,
                        const std::set<int>& then) {
    SweepOnly(tab, first);
    change();
    EXPECT_TRUE(compat::PumpEventsUntil(
        [&] {
          tab->Idle(16);
          for (int pid : then)
            if (CLumControl* c = tab->GetControlById(pid, 0); c && !c->IsEnabled()) return false;
          return true;
        },
        testsupport::kGenerousMillis))
        << "the controls take input in the new state";
    SweepOnly(tab, then);
  }
  void Put(int pid, int value) { Section(pid)->PutParamI(pid, value); }
  // Controls of the tab that take input now, of those bound in `mode`.
  std::set<int> Enabled(CTabPageLayer* tab) {
    std::set<int> pids;
    for (CLumControl* c : tab->GetControls()) {
      const SParamIdInfo info = tab->GetParameterIdByControl(c);
      if (info.paramId != -1 && info.section && c->IsEnabled() && typeid(*c) != typeid(XESoundSelector) &&
          typeid(*c) != typeid(XEStaticText) && c->m_iUserValue == 0)
        pids.insert(info.paramId);
    }
    return pids;
  }
};

TEST_P(GridSweep, TrackParameterPageScaleAndFourGrids) {
  auto* page = Leaf<CombiMultiTrackParamLayer, CombiTimbreParamLayer, MultiTimbreParamLayer>();
  EXPECT_EQ(page->GetParamId(3), -1);
  CombiMultiTest::Sweep(page, 3);  // the scale's type, key and random amount
  const std::initializer_list<int> grids[4] = {
      {},  // MIDI and oscillator: in two states below
      {},  // pitch and delay: in two states below
      {0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x23, 0x24, 0x25, 0x26, 0x27, 0x42},
      {0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22}};
  const int ex2 = Multi() ? 4 : 3;  // the status whose bank bytes take input
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    CTabPageLayer* sub = ShowTab(page, tab);
    if (!sub) continue;
    if (tab == 0) {
      SweepInTwoStates(sub, Grid({0x03, 0x04, 0x07, 0x08, 0x0A}),
                       [&] { for (int t = 0; t < 16; t += 4) Put(TrackBase(t) | 0x03, ex2); }, Grid({0x05, 0x06}));
    } else if (tab == 1) {
      // The note times count while the delay follows the tempo.
      SweepInTwoStates(sub, Grid({0x0B, 0x0C, 0x0D, 0x0E, 0x10, 0x12}),
                       [&] { for (int t = 0; t < 16; t += 4) Put(TrackBase(t) | 0x10, 1); }, Grid({0x11}));
    } else {
      SweepOnly(sub, Grid(grids[tab]));
    }
  }
}

TEST_P(GridSweep, InsertEffectPageRoutingAndSetupTabs) {
  auto* page = Leaf<CombiMultiInsertFXLayerBase, CombiInsertFXLayer, MultiInsertFXLayer>();
  CombiMultiTest::Sweep(page, 5);  // the five switches; types are selectors, the diagram has its own test
  // The sends take input while a timbre feeds no insert effect, its control bus while it feeds no drum kit.
  if (CTabPageLayer* routing = ShowTab(page, 0)) {
    SweepInTwoStates(routing, Grid({0x39}), [&] { for (int t = 0; t < 16; t += 4) Put(TrackBase(t) | 0x39, 1); },
                     Grid({0x3A, 0x3B, 0x3C}));
    // A drum kit's patches apply while the timbre feeds the kit's own bus with a drum program whose kit sends
    // keys to those insert effects: a stored program in drum mode, every user kit sending keys 1-5 to IFX1-5.
    SweepInTwoStates(routing, {}, [&] {
      Q52230::CHUNK_REMOTESYNTH* image = model->GetRawChunk();
      for (Q52230::CHUNK_DRUMKIT& kit : image->drumkit)
        for (int key = 0; key < 5; ++key) {
          uint8_t& bus = kit.b[Q52230::OFS_DRUMKIT_KEYS + Q52230::SIZE_DRUMKIT_KEY * key + Q52230::OFS_DRUMKEY_BUS];
          bus = uint8_t((bus & 0xF0) | (key + 1));
        }
      constexpr int kBank = 3, kNumber = 100;
      Q52230::CHUNK_PROG* stored = model->GetProgramFromStorage(Q52230::eBankID(kBank), kNumber);
      stored->b[Q52230::OFS_PROG_OSC] = uint8_t((stored->b[Q52230::OFS_PROG_OSC] & ~7) | 2);
      for (int t = 0; t < 16; t += 4) {
        Put(TrackBase(t), kBank * 128 + kNumber);
        Put(TrackBase(t) | 0x39, 0);
      }
    }, Grid({0x3D, 0x3E, 0x3F, 0x40, 0x41}));
  }
  // Pan, bus, control bus, two sends and control channel of five effects; three chain targets, four chains.
  if (CTabPageLayer* setup = ShowTab(page, 1)) CombiMultiTest::Sweep(setup, 6 * 5 + 3 + 4);
}

TEST_P(GridSweep, MasterEffectPageChainAndLFOTabs) {
  auto* page = Leaf<CombiMultiMasterFXLayer, CombiMasterFXLayer, MultiMasterFXLayer>();
  CombiMultiTest::Sweep(page, 6);  // three switches, three levels
  if (CTabPageLayer* chain = ShowTab(page, 0)) CombiMultiTest::Sweep(chain, 6);
  // Per LFO: two switches, control channel, frequency, BPM, times (source and base note are selectors).
  if (CTabPageLayer* lfo = ShowTab(page, 4)) {
    const int base = Multi() ? 0x0500 : 0x0600;
    const std::set<int> free = Enabled(lfo);
    std::set<int> synced = {base + 4, base + 7, base + 0x104, base + 0x107};  // BPM and times follow the tempo
    SweepInTwoStates(lfo, free, [&] { for (int b : {base, base + 0x100}) Put(b + 6, 1); }, synced);
    EXPECT_EQ(free.size() + synced.size(), 2u * 6);
  }
}

// The effect editors of both effect pages, each with a type that has parameters: every control of the
// editor, both ways.
TEST_P(GridSweep, EffectEditorsOfTheInsertAndMasterPages) {
  const int fx = Multi() ? 0x3900 : 0;
  constexpr int kType = 12;
  // The editor's tab shown on its page, the type chosen as the effect browser chooses it; one page at a time,
  // so that the clicks reach it.
  const auto sweepEditor = [&](CTabPageLayer* page, EffectEditLayer* editor, int typePid) {
    ASSERT_TRUE(editor);
    page->PutParamValue(Mode(), typePid, kType);
    CTabControl* tabs = page->GetSublevelTab();
    int tab = -1;
    for (int i = 0; i < tabs->GetTabPageCount(); ++i)
      if (tabs->GetTabPageLayer(i) == static_cast<ITabPage*>(editor)) tab = i;
    ASSERT_GE(tab, 0) << "the editor is not a tab of its page";
    if (CTabPageLayer* shown = ShowTab(page, tab)) CombiMultiTest::Sweep(shown, kAnyControls);
  };
  {
    SCOPED_TRACE("IFX2");
    auto* insert = Leaf<CombiMultiInsertFXLayerBase, CombiInsertFXLayer, MultiInsertFXLayer>();
    sweepEditor(insert, insert->GetEffectEditLayer(1), 0x2C01 + fx);
    insert->Hide(false);
  }
  {
    SCOPED_TRACE("MFX1");
    auto* master = Leaf<CombiMultiMasterFXLayer, CombiMasterFXLayer, MultiMasterFXLayer>();
    sweepEditor(master, master->GetEffectEditLayer(0), 0x3200 + fx);
  }
}

TEST_P(GridSweep, ArpeggiatorPageAndBothSetupTabs) {
  auto* page = Leaf<CombiMultiArpLayer, CombiArpLayer, MultiArpLayer>();
  CombiMultiTest::Sweep(page, 2 + 16);  // run switches, each timbre's assignment
  for (int tab = 0; tab < 2; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    // Octave, gate, velocity, swing, four switches and the scan zone's four fields.
    if (CTabPageLayer* sub = ShowTab(page, tab)) CombiMultiTest::Sweep(sub, 12);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, GridSweep, testing::Values(0, 4), ModeName);

}  // namespace
