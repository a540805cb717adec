// The program pages' own rules as tables: the play page's click map and overview, the availability of
// oscillator 2, the filter-B and drum-track controls, the key orders, the edited oscillator of each tab and the
// utility menus.
#include <gtest/gtest.h>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "compat/window/HeadlessWindows.h"
#include "tests/layers/program/ProgPageFixture.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

// The main window as the play page's click map sees it.
class SelectorDouble : public IEditPageSelector {
 public:
  void SelectEditTabPage(int mode, int page, int tab) override { asked.push_back({mode, page, tab}); }
  std::vector<std::array<int, 3>> asked;
};

TEST(ProgPlayClickMap, EachBoxOpensThePageAndTabThatEditWhatItShows) {
  struct Case {
    int box, dx, dy, page, tab;
  };
  const Case cases[] = {
      {0, 5, 5, 1, 0},    {1, 5, 5, 2, 4},    {2, 5, 5, 1, 4},     {3, 5, 5, 2, 0},    {4, 5, 5, 2, 2},
      {5, 5, 5, 3, 0},    {6, 5, 5, 3, 4},    {7, 5, 5, 3, 3},     {8, 5, 5, 3, 7},    {9, 5, 5, 4, 2},
      {10, 5, 5, 4, 5},   {11, 51, 5, 5, 0},  {11, 52, 5, 5, 1},   {12, 51, 5, 5, 2},  {12, 52, 5, 5, 3},
      {16, 5, 0, 7, 2},   {16, 5, 14, 7, 3},  {16, 5, 68, 7, 6},   {16, 5, 69, 7, 0},  {16, 5, 72, 7, 0},
      {16, 5, 73, 8, 1},  {16, 5, 86, 8, 1},  {16, 5, 87, 8, 2},  {16, 5, 98, 8, 2},   {16, 5, 99, 8, 0},  {16, 5, 104, 8, 0},
      {16, 5, 105, 8, 3}, {-1, 5, 5, -1, -1}, {13, 5, 5, -1, -1},
  };
  for (const Case& c : cases) {
    const ProgPlayLayer::Target t = ProgPlayLayer::ClickTarget(c.box, c.dx, c.dy);
    EXPECT_EQ(t.page, c.page) << "box " << c.box << " at " << c.dx << "," << c.dy;
    if (c.page >= 0) {
      EXPECT_EQ(t.sublevelTab, c.tab) << "box " << c.box << " at " << c.dx << "," << c.dy;
    }
  }
}

class ProgPageRules : public ProgPageTest {};

// A click on the overview asks the main window only in program play; an edge counts as inside.
TEST_F(ProgPageRules, AClickOnTheOverviewAsksTheMainWindowInProgramPlayOnly) {
  auto* page = Build<ProgPlayLayer>("ProgPlayLayer");
  ASSERT_NE(page, nullptr);
  SelectorDouble main;
  page->SetEditPageSelector(&main);
  page->OnLumMouseLButtonDown(nullptr, 12, 8, 0);
  EXPECT_TRUE(main.asked.empty()) << "in program edit a click does nothing";
  sim.SendModeChange(2);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetMode() == 2; }, testsupport::kGenerousMillis));
  page->OnLumMouseLButtonDown(nullptr, 12, 8, 0);     // inside the OSC Mode box
  page->OnLumMouseLButtonDown(nullptr, 542 + 104, 67 + 58, 0);  // the bottom-right corner of LFO (OSC2)
  page->OnLumMouseLButtonDown(nullptr, 81, 100, 0);  // on a separator line only
  const std::vector<std::array<int, 3>> expected = {{3, 1, 0}, {3, 5, 3}};
  EXPECT_EQ(main.asked, expected);
}

// Oscillator 2's controls by oscillator mode: the amplifier bars and graph, the basic page's zone bar, the play
// page's mini graphs.
TEST_F(ProgPageRules, OscillatorTwoIsAvailableOnlyInTheDoubleModes) {
  auto* amp = Build<ProgAmpLayer>("ProgAmpLayer");
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  auto* play = Build<ProgPlayLayer>("ProgPlayLayer");
  ASSERT_TRUE(amp && basic && play);
  // The play page's first zone of each oscillator holds a kit across both zone columns in the drum modes, built
  // in whatever mode the page started in.
  const struct {
    int mode;
    bool osc2, kits;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "oscillator mode " << c.mode);
    sim.SendParamChange(3, 0, c.mode);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(3, 0) == c.mode; }, testsupport::kGenerousMillis));
    for (CTabPageLayer* p : {static_cast<CTabPageLayer*>(amp), static_cast<CTabPageLayer*>(basic),
                             static_cast<CTabPageLayer*>(play)})
      Tick(p);
    for (int id : {0x19201, 0x1C01, 0x1C05, 0x1C00, 0x1F00})
      EXPECT_EQ(amp->GetControlById(id, 0)->IsEnabled(), c.osc2) << std::hex << id;
    EXPECT_TRUE(amp->GetControlById(0xC01, 0)->IsEnabled()) << "oscillator 1 stays";
    EXPECT_EQ(basic->GetZoneBar(1)->IsEnabled(), c.osc2);
    EXPECT_TRUE(basic->GetZoneBar(0)->IsEnabled());
    for (int id : {0x1395B, 0x1395D, 0x1395E}) EXPECT_EQ(play->GetControlById(id, 0)->IsEnabled(), c.osc2) << std::hex << id;
    for (int id : {0x302, 0x1302}) {
      auto* zone = dynamic_cast<XESoundSelector*>(play->GetControlById(id, ProgPlayLayer::kZoneUserValue));
      ASSERT_NE(zone, nullptr);
      EXPECT_EQ(zone->GetKind(), c.kits ? XESoundSelector::kDrumKit : XESoundSelector::kMultisample) << std::hex << id;
      EXPECT_EQ(zone->GetWidth() > 150, c.kits) << std::hex << id << " spans both columns";
      EXPECT_TRUE(zone->IsVisible()) << std::hex << id;
    }
  }
}

// Filter B sounds only in serial or parallel routing: its mini graph and type switch follow the routing.
TEST_F(ProgPageRules, FilterBFollowsTheRouting) {
  Put(3, 0, 1);
  auto* play = Build<ProgPlayLayer>("ProgPlayLayer");
  ASSERT_NE(play, nullptr);
  const struct {
    int routing;
    bool filterB;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
  for (int osc : {0, 1})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "oscillator " << osc + 1 << " routing " << c.routing);
      const int pid = 0x700 + osc * 0x1000;
      sim.SendParamChange(3, uint32_t(pid), c.routing);
      ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(3, pid) == c.routing; }, testsupport::kGenerousMillis));
      Tick(play);
      EXPECT_EQ(play->GetControlById(ProgPlayLayer::kFilterBGraphId + 15 * osc, 0)->IsEnabled(), c.filterB);
      EXPECT_EQ(play->GetControlById(0x900 + osc * 0x1000, 0)->IsVisible(), c.filterB);
      EXPECT_TRUE(play->GetControlById(0x800 + osc * 0x1000, 0)->IsVisible());
    }
}

// The overview follows an edit made elsewhere at the next tick; the pitch EG's points 3 and 4 stay in the middle.
TEST_F(ProgPageRules, TheOverviewFollowsAnEditMadeElsewhere) {
  auto* play = Build<ProgPlayLayer>("ProgPlayLayer");
  ASSERT_NE(play, nullptr);
  auto* graph = dynamic_cast<CXBCtrlEnvelopeGraph*>(play->GetControlById(ProgPlayLayer::kPitchEGGraphId, 0));
  ASSERT_NE(graph, nullptr);
  const int level = Value(3, 0x102) == 50 ? 40 : 50;
  sim.SendParamChange(3, 0x102, Raw(3, 0x102, level));
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(3, 0x102) == level; }, testsupport::kGenerousMillis));
  Tick(play);
  tagEnvelopeValue v{};
  ASSERT_TRUE(graph->GetEnvelopeValue(&v, 1));
  EXPECT_EQ(v.level, level + 99) << "the attack level, centred";
  for (int point : {3, 4}) {
    ASSERT_TRUE(graph->GetEnvelopeValue(&v, point));
    EXPECT_EQ(v.level, 99);
  }
  // Hidden, it misses the notice; shown again, it reads the program.
  play->Hide(false);
  Put(3, 0x102, level - 10);
  play->Show(false);
  ASSERT_TRUE(graph->GetEnvelopeValue(&v, 1));
  EXPECT_EQ(v.level, level - 10 + 99);
}

// The overview's zone rows show program edit, whatever the effect rows beside them (the same ids in program
// play: 0x1301 MFX2's type, 0x1302 MFX1's switch) show.
TEST_F(ProgPageRules, TheZoneRowsShowTheOscillatorsWhatTheEffectRowsShow) {
  auto* play = Build<ProgPlayLayer>("ProgPlayLayer");
  ASSERT_NE(play, nullptr);
  auto* bank = play->GetControlById(0x1301, ProgPlayLayer::kZoneUserValue);
  auto* sample = play->GetControlById(0x1302, ProgPlayLayer::kZoneUserValue);
  CLumControl* mfx1 = play->GetControlById(0x1302, 0);
  ASSERT_TRUE(bank && sample && mfx1);
  ASSERT_NE(sample, mfx1);
  const std::string bankText = static_cast<const char*>(bank->GetPtrValue());
  const int multisample = sample->GetIntValue();
  EXPECT_EQ(multisample, Value(3, 0x1302));
  const int on = Value(2, 0x1302) ? 0 : 1;
  sim.SendParamChange(2, 0x1302, on);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(2, 0x1302) == on; }, testsupport::kGenerousMillis));
  Tick(play);
  EXPECT_EQ(mfx1->GetIntValue(), on) << "the effect row's switch";
  EXPECT_EQ(sample->GetIntValue(), multisample) << "the zone's multisample took the effect's switch";
  EXPECT_EQ(static_cast<const char*>(bank->GetPtrValue()), bankText);
}

// The drum track's zone bar moves only while the drum track waits for a key.
TEST_F(ProgPageRules, TheDrumTrackZoneFollowsTheTriggerMode) {
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  ASSERT_NE(basic, nullptr);
  for (int mode : {0, 1, 0}) {
    sim.SendParamChange(2, ProgBasicLayer::kDrumTrackTriggerMode, mode);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(2, 0xB02) == mode; }, testsupport::kGenerousMillis));
    Tick(basic);
    EXPECT_EQ(basic->GetZoneBar(4)->IsEnabled(), mode != 0) << "trigger mode " << mode;
  }
}

// A zone bar's handle writes its key, held at the row's other key; the rows of the arpeggiator and drum track
// write program play.
TEST_F(ProgPageRules, AZoneHandleStopsAtItsPartnerKey) {
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  ASSERT_NE(basic, nullptr);
  struct Case {
    int row, end, key;
    int bottomBefore, topBefore;
    int expectBottom, expectTop;
  };
  const Case cases[] = {
      {0, 0, 90, 20, 80, 80, 80},  // the bottom handle above the top stops at the top
      {0, 1, 10, 20, 80, 20, 20},  // the top handle below the bottom stops at the bottom
      {0, 0, 30, 20, 80, 30, 80},  // in order: taken as it is
      {3, 1, 5, 40, 60, 40, 40},   // the arpeggiator's scan zone
      {4, 0, 100, 40, 60, 60, 60}, // the drum track's trigger zone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " end " << c.end << " key " << c.key);
    const ProgBasicLayer::KeyRow& r = ProgBasicLayer::kKeyRows[c.row];
    const int mode = r.mode < 0 ? 3 : r.mode;
    Put(mode, r.bottom, c.bottomBefore);
    Put(mode, r.top, c.topBefore);
    const tagZoneSlopeBarValue v{c.end, c.key};
    basic->OnLumCtrlPtrValueChanged(basic->GetZoneBar(c.row), const_cast<tagZoneSlopeBarValue*>(&v));
    EXPECT_EQ(Value(mode, r.bottom), c.expectBottom);
    EXPECT_EQ(Value(mode, r.top), c.expectTop);
    Tick(basic);
    EXPECT_EQ(basic->GetZoneBar(c.row)->GetHandle(Q95ZoneSlopeBar::kZoneMin), c.expectBottom) << "the bar follows";
    EXPECT_EQ(basic->GetZoneBar(c.row)->GetHandle(Q95ZoneSlopeBar::kZoneMax), c.expectTop);
  }
}

// The amplifier's key-track keys stay in order: low <= center <= high.
TEST_F(ProgPageRules, TheAmpKeyTrackKeysStayInOrder) {
  Put(3, 0, 1);  // oscillator 2's rows can be written
  auto* amp = Build<ProgAmpLayer>("ProgAmpLayer");
  ASSERT_NE(amp, nullptr);
  struct Case {
    int osc, changed, value, low, center, high;  // the triple after the change
  };
  const Case cases[] = {
      {0, 0, 70, 60, 60, 80},  // low above center: back to center
      {0, 2, 50, 40, 60, 60},  // high below center: back to center
      {0, 1, 30, 40, 40, 80},  // center below low: back to low
      {0, 1, 70, 40, 70, 80},  // in order: kept
      {1, 0, 70, 60, 60, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "oscillator " << c.osc + 1 << " key " << c.changed << " to " << c.value);
    const int base = 0xE00 + 0x1000 * c.osc;
    Put(3, base, 40);
    Put(3, base + 1, 60);
    Put(3, base + 2, 80);
    Put(3, base + c.changed, c.value);
    compat::PumpPendingEvents();
    EXPECT_EQ(Value(3, base), c.low);
    EXPECT_EQ(Value(3, base + 1), c.center);
    EXPECT_EQ(Value(3, base + 2), c.high);
  }
}

TEST_F(ProgPageRules, TheEditedOscillatorFollowsTheActiveTab) {
  auto* pitch = Build<ProgPitchLayer>("ProgPitchLayer");
  auto* amp = Build<ProgAmpLayer>("ProgAmpLayer");
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  ASSERT_TRUE(pitch && amp && basic);
  const int pitchOsc[] = {1, 1, 2, 2, 0};
  const int ampOsc[] = {1, 1, 1, 2, 2, 2, 0};
  for (int tab = 0; tab < 5; ++tab) {
    pitch->SetActiveSublevelTabIndex(tab, false);
    EXPECT_EQ(pitch->GetCurEditOSC(), pitchOsc[tab]) << "pitch tab " << tab;
  }
  for (int tab = 0; tab < 7; ++tab) {
    amp->SetActiveSublevelTabIndex(tab, false);
    EXPECT_EQ(amp->GetCurEditOSC(), ampOsc[tab]) << "amplifier tab " << tab;
  }
  EXPECT_EQ(basic->GetCurEditOSC(), 0) << "the base's answer";
}

// The EQ tab edits program play, the others program edit.
TEST_F(ProgPageRules, TheAmplifierEQTabEditsProgramPlay) {
  auto* amp = Build<ProgAmpLayer>("ProgAmpLayer");
  ASSERT_NE(amp, nullptr);
  for (int tab = 0; tab < 7; ++tab) {
    auto* sub = dynamic_cast<CTabPageLayer*>(amp->GetSublevelTab()->GetTabPageLayer(tab));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetTargetMode(), tab == 6 ? 2 : 3) << "tab " << tab;
  }
}

// The drum track's bus offers "DKit" only while its program is a drum program; a number that names no program
// leaves every bus offered.
TEST_F(ProgPageRules, TheDrumKitBusNeedsADrumProgram) {
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  ASSERT_NE(basic, nullptr);
  auto* drumTrack = dynamic_cast<CProgBasicDrumTrackTabPageLayer*>(basic->GetSublevelTab()->GetTabPageLayer(4));
  ASSERT_NE(drumTrack, nullptr);
  const Q52230::SSoundIndex current = model->GetCurSound(false);
  ASSERT_LT(current.bank, 17);
  Put(2, CProgBasicDrumTrackTabPageLayer::kDrumTrackProgramId, current.bank * 128 + current.number);
  const struct {
    int oscMode;
    bool dkit;
  } cases[] = {{0, false}, {2, true}, {1, false}, {3, true}};
  for (const auto& c : cases) {
    Put(3, 0, c.oscMode);
    drumTrack->UpdateBusSelectDropdownList();
    EXPECT_EQ(drumTrack->IsBusEnabled(0), c.dkit) << "oscillator mode " << c.oscMode;
    for (int item = 1; item < CProgBasicDrumTrackTabPageLayer::kBusItems; ++item) EXPECT_TRUE(drumTrack->IsBusEnabled(item));
  }
  Q52230::PARAMDESC d;
  ASSERT_TRUE(Section(2, 0xC00)->GetParamDesc(0xC00, &d));
  if (d.maxValue >= 17 * 128) {
    Put(3, 0, 0);
    Put(2, 0xC00, 17 * 128);
    drumTrack->UpdateBusSelectDropdownList();
    EXPECT_TRUE(drumTrack->IsBusEnabled(0)) << "no such bank";
  }
}

// The drum track's bus list both ways: a choice reaches the instrument (in the instrument's own bus codes,
// the link's to translate), and a bus changed at the instrument shows on the list at the next idle tick.
TEST_F(ProgPageRules, TheDrumTracksBusListBothWays) {
  constexpr int kBus = CProgBasicDrumTrackTabPageLayer::kBusSelectId;
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  ASSERT_NE(basic, nullptr);
  basic->GetSublevelTab()->SetActivePageByIndex(4);
  auto* drumTrack = dynamic_cast<CProgBasicDrumTrackTabPageLayer*>(basic->GetSublevelTab()->GetTabPageLayer(4));
  ASSERT_NE(drumTrack, nullptr);
  drumTrack->Idle(16);
  CLumControl* bus = drumTrack->GetControlById(kBus, 0);
  ASSERT_TRUE(bus && bus->IsEnabled());
  const int before = Value(2, kBus);
  // A bus other than "DKit", which the model reads as L/R unless the drum track plays a drum program.
  const char* chosen = before == 3 ? "IFX1" : "IFX2";
  compat::headless::ExpectPopupItem(chosen);
  bus->OnLumMouseLButtonDown(nullptr, 5, 5, 0);
  const int written = Value(2, kBus);
  ASSERT_NE(written, before) << "the list's choice wrote nothing";
  EXPECT_TRUE(compat::PumpEventsUntil(
      [&] {
        std::lock_guard<std::mutex> hold(lock);
        for (const Change& c : received)
          if (c.pid == kBus) return true;
        return false;
      },
      testsupport::kGenerousMillis))
      << "the instrument heard nothing of the bus";
  ASSERT_TRUE(Notified(drumTrack, kBus));
  drumTrack->Idle(16);
  EXPECT_EQ(bus->GetIntValue(), written);

  const int other = written == before ? written + 1 : before;
  sim.SendParamChange(2, kBus, Raw(2, kBus, other));
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return Value(2, kBus) != written; }, testsupport::kGenerousMillis));
  ASSERT_TRUE(Notified(drumTrack, kBus));
  EXPECT_EQ(bus->GetIntValue(), written) << "nothing moves inside the notification";
  drumTrack->Idle(16);
  EXPECT_EQ(bus->GetIntValue(), Value(2, kBus));
}

std::vector<int> Ids(const std::list<MenuItemInfo>& list) {
  std::vector<int> ids;
  for (const MenuItemInfo& i : list) ids.push_back(i.id);
  return ids;
}

TEST_F(ProgPageRules, TheUtilityMenusFollowTheActiveTab) {
  auto* basic = Build<ProgBasicLayer>("ProgBasicLayer");
  auto* play = Build<ProgPlayLayer>("ProgPlayLayer");
  auto* pitch = Build<ProgPitchLayer>("ProgPitchLayer");
  ASSERT_TRUE(basic && play && pitch);
  const std::vector<int> tail = {-1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1013, 1014, 1017, 1018, 1015, 1016};
  const auto with = [&](std::vector<int> head) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const struct {
    EditTabPageLayerBase* page;
    int tab;
    std::vector<int> ids;
  } cases[] = {
      {basic, 0, with({1000, 1001, 1002})},       {basic, 3, with({1000, 1001, 1002, 1038})},
      {basic, 4, with({1000, 1001, 1002, 1039})}, {pitch, 1, with({1000, 1001, 1002, 1003})},
      {play, 0, with({1000, -1, 1039})},          {play, 1, with({1000, -1, 1038})},
      {play, 2, with({1000, -1, 1040, 1041})},
  };
  for (const auto& c : cases) {
    c.page->SetActiveSublevelTabIndex(c.tab, false);
    std::list<MenuItemInfo> list;
    c.page->GetMenuItemInfoList(list);
    EXPECT_EQ(Ids(list), c.ids) << "tab " << c.tab;
  }
  std::list<MenuItemInfo> list;
  AppendProgMenuTail(list);
  EXPECT_EQ(list.back().text, "Transmit Current Prog...");
}

}  // namespace
