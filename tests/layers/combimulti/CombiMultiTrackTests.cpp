// Track handling shared by the combination and multi pages: which indicators a note-on flashes (and that
// nothing else does), the track a click on an indicator selects (and, in a multi, makes the
// instrument's current track, which every multi page then frames), the play page's jumps to edit pages, the
// utility menus and the tone-adjust tab.
#include <algorithm>
#include <array>

#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/combimulti/CombiMultiEQLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiKeyVelZoneLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiPlayLayer.h"
#include "Source/Common/Layers/combimulti/CombiMultiToneAdjustTabPageLayer.h"
#include "Source/Common/Layers/program/ProgPlayLayer.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "tests/layers/combimulti/CombiMultiFixture.h"
#include "tests/support/Wait.h"

using namespace combimultitest;

namespace {

// The same test bodies run for mode 0 (combination) and mode 4 (multi). Multi() picks between the
// two sets of ids and expected results.
class Tracks : public CombiMultiTest {
 protected:
  CombiMultiLayerBase* EQPage() {
    return Leaf<CombiMultiLayerBase, CombiEQLayer, MultiEQLayer>();
  }
  CombiMultiLayerBase* PlayPage() {
    return Leaf<CombiMultiLayerBase, CombiPlayLayer, MultiPlayLayer>();
  }
  // Each track has a section of its own in the high byte, starting at 11 in a multi and 12 in a
  // combination. Track 3's channel is therefore 0x0E04 in a multi and 0x0F04 in a combination. t
  // counts from 0.
  int ChannelId(int t) const { return ((Multi() ? 11 : 12) + t) << 8 | 4; }
  // The tracks whose indicators are lit, each put out again.
  std::vector<int> Lit(CombiMultiLayerBase* page) {
    std::vector<int> lit;
    for (size_t t = 0; t < page->GetTrackIndicators().size(); ++t) {
      CTRZCtrlFlash* f = page->GetTrackIndicators()[t];
      // Idle runs before the frame is read, so a flash requested since the last call is counted.
      f->OnIdle(0);
      if (f->GetFrame() > 0) lit.push_back(int(t));
      // Writing 0 and idling again darkens the indicator. Without this, a track lit in one case
      // would still be lit in the next case's list.
      f->SetIntValue(0, false);
      f->OnIdle(0);
    }
    return lit;
  }
};

// Tracks are first moved away from the tested channels, then a few are put back, so the expected
// lists do not depend on the image's own channel settings.
TEST_P(Tracks, ANoteOnFlashesTheTracksOfItsChannelAndInACombinationThoseOnTheGlobalChannel) {
  CombiMultiLayerBase* page = EQPage();
  ASSERT_EQ(page->GetTrackIndicators().size(), 16u);
  // The stored value counts channels from 0, like the low nibble of a MIDI status byte: 9 is
  // channel 10, which no case below plays, and 2 is channel 3, matched by status 0x92.
  for (int t = 0; t < 16; ++t) Section(ChannelId(t))->PutParamI(ChannelId(t), 9);
  Section(ChannelId(1))->PutParamI(ChannelId(1), 2);
  Section(ChannelId(4))->PutParamI(ChannelId(4), 2);
  // 16 lies one past the sixteen real channels 0 to 15. Track 7 with this value is expected to
  // flash for the note on channel 3 and for the one on channel 4, so in a combination it appears
  // in both lists.
  if (!Multi()) Section(ChannelId(7))->PutParamI(ChannelId(7), 16);  // "Global Ch"
  const std::vector<int> onChannel3 = Multi() ? std::vector<int>{1, 4} : std::vector<int>{1, 4, 7};
  struct Case {
    const char* what;
    unsigned char status, velocity;
    std::vector<int> lit;
  };
  // Only the first two rows may light anything. A note-on with velocity 0 is a note-off in MIDI,
  // so its status byte 0x92 alone must not be enough to flash a track.
  const Case cases[] = {
      {"note-on on channel 3", 0x92, 100, onChannel3},
      {"note-on on channel 4", 0x93, 100, Multi() ? std::vector<int>{} : std::vector<int>{7}},
      // The on-screen wheels hand the page what they send, whatever it is.
      {"controller on channel 3", 0xB2, 100, {}},
      {"pitch bend on channel 3", 0xE2, 100, {}},
      {"note-off on channel 3", 0x82, 100, {}},
      {"note-on with velocity 0 on channel 3", 0x92, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    page->OnMidiIn(c.status, 60, c.velocity);
    EXPECT_EQ(Lit(page), c.lit);
  }
  // The message sent here is the one that lit tracks in the first case, so an empty list can only
  // come from the page being hidden.
  page->Hide(false);
  page->OnMidiIn(0x92, 60, 100);
  EXPECT_TRUE(Lit(page).empty()) << "a hidden page flashes nothing";
  page->Show(false);
  sim.SendModeChange(2);
  // The mode change reaches the model through events. Sending the note before the model reports
  // mode 2 would test the old mode.
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetMode() == 2; }, testsupport::kGenerousMillis));
  page->OnMidiIn(0x92, 60, 100);
  EXPECT_TRUE(Lit(page).empty()) << "nothing flashes in program mode";
}

// The click is followed from the page to the model, to the simulated instrument and back to the
// other page. Then a change made at the instrument is followed the opposite way.
TEST_P(Tracks, ClickingAnIndicatorSelectsItsTrackAndInAMultiMakesItTheInstrumentsCurrentTrack) {
  CombiMultiLayerBase* eq = EQPage();
  CombiMultiLayerBase* play = PlayPage();
  play->Hide(false);  // the EQ page in front takes the click
  const int before = Multi() ? Value(0x3B00) : -1;
  // Picks a track that is not current, so the click is a real change: 10 if the current one is 11,
  // otherwise 11. A combination has no current track to read, so -1 leads to 11.
  const int other = before == 11 ? 10 : 11;
  CTRZCtrlFlash* indicator = eq->GetTrackIndicators()[size_t(other)];
  Press(indicator, 3, 3);
  EXPECT_EQ(eq->GetActiveContainerIndex(), other);
  if (!Multi()) {
    EXPECT_EQ(play->GetActiveContainerIndex(), -1) << "a combination page's click selects on that page only";
    return;
  }
  EXPECT_EQ(Value(0x3B00), other);
  // The instrument's own state is read after the write has been taken, because the model already
  // holds the value before the message arrives there.
  ASSERT_TRUE(Took(0x3B00, other));
  EXPECT_EQ(sim.CurrentTrack(), other) << "the instrument's current track follows the click";
  ASSERT_TRUE(
      compat::PumpEventsUntil([&] { return play->GetActiveContainerIndex() == other; }, testsupport::kGenerousMillis))
      << "every multi page frames the current track";

  // Track 3 differs from both 10 and 11, so neither page can show it as a leftover of the click.
  sim.SendParamChange(4, 0x3B00, 3);
  // The section's notice comes after the value: wait for the page that shows it.
  ASSERT_TRUE(
      compat::PumpEventsUntil([&] { return eq->GetActiveContainerIndex() == 3; }, testsupport::kGenerousMillis));
  EXPECT_EQ(play->GetActiveContainerIndex(), 3) << "hidden or shown";

  // Any other control leaves the group alone.
  eq->OnLumCtrlMouseLButtonDown(eq->GetControlById(0x0B2C, 0), 0, 0, 0);
  // Only the multi run gets here, where 0x0B is the section of track 0. Had the click on this
  // control selected its track, the index would be 0 instead of 3.
  EXPECT_EQ(eq->GetActiveContainerIndex(), 3);
}

// A stand-in main window: records the edit page each jump asks for.
class PageSelectStandIn : public pagetest::MainWindowStandIn, public IEditPageSelector {
 public:
  // Stores the request as {mode, page, subPage} and opens nothing, so a test can compare the whole
  // jump at once.
  void SelectEditTabPage(int mode, int page, int subPage) override { jumps.push_back({mode, page, subPage}); }
  std::vector<std::array<int, 3>> jumps;
};

TEST_P(Tracks, ABackgroundClickOnAnOverviewBoxOpensItsEditPage) {
  PageSelectStandIn main;
  ASSERT_TRUE(main.Create(0, 0, 810, 420, nullptr, window));
  CombiMultiLayerBase* page = PlayPage();
  CTabControl tabs;
  ASSERT_TRUE(tabs.Create(pagetest::FilterStrip(), -1, 0));
  main.AddControl(&tabs, false);
  tabs.AddTabPageLayer(nullptr, page);
  page->SetEditPageSelector(&main);
  // Edit pages are requested under mode 1 for a combination, whose play mode is 0, while a multi
  // uses 4 for both. That is why the track group's row below asks for Mode() and the other rows
  // for edit.
  const int edit = Multi() ? 4 : 1;
  struct Case {
    const char* what;
    int x, y;
    std::array<int, 3> jump;
  };
  // Offsets are written as box origin plus distance inside the box. The track group's y is 6 + 15
  // * 3 + 2 = 53. A click between the insert and master rows still opens page 6, but at sub-page
  // 0.
  const Case cases[] = {
      {"insert effect 2's row", 700, 6 + 20, {edit, 6, 3}},
      {"between the insert and master rows", 700, 6 + 70, {edit, 6, 0}},
      {"master effect 1", 700, 6 + 80, {edit, 7, 1}},
      {"total effect", 700, 6 + 110, {edit, 7, 3}},
      {"arpeggiator B", 600, 66 + 10, {edit, 2, 1}},
      {"a track's group", 10, 6 + 15 * 3 + 2, {Mode(), 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each click, so the size check proves that one click makes exactly one jump.
    main.jumps.clear();
    page->OnLumMouseLButtonDown(nullptr, c.x, c.y, 0);
    ASSERT_EQ(main.jumps.size(), 1u);
    EXPECT_EQ(main.jumps[0], c.jump);
  }
  main.jumps.clear();
  page->OnLumMouseLButtonDown(nullptr, 500, 300, 0);
  EXPECT_TRUE(main.jumps.empty()) << "a point outside every box";
  // Mode 6 is neither of the tested modes. The click that follows repeats the first case's point
  // (700, 26), which did jump before.
  sim.SendModeChange(6);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return model->GetMode() == 6; }, testsupport::kGenerousMillis));
  page->OnLumMouseLButtonDown(nullptr, 700, 26, 0);
  EXPECT_TRUE(main.jumps.empty()) << "nothing while the instrument is in another mode";
  // main and tabs are locals, so the page is taken out of the tab control and its selector cleared
  // before they are destroyed. Otherwise the page would keep a pointer to a dead window.
  tabs.RemoveTabPageLayer(page);
  page->SetEditPageSelector(nullptr);
  main.RemoveControl(&tabs, false);
  window->RemoveLayer(&main, false);
}

// Keeps the menu's order and its -1 entries, so a comparison covers the grouping as well as the
// commands.
std::vector<int> Ids(EditTabPageLayerBase* page) {
  std::list<MenuItemInfo> items;
  page->GetMenuItemInfoList(items);
  std::vector<int> ids;
  for (const MenuItemInfo& i : items) ids.push_back(i.id);
  return ids;
}

TEST_P(Tracks, EachPageListsItsOwnMenuEntriesBetweenTheModesHeadAndTail) {
  const std::vector<int> tail = Multi() ? std::vector<int>{-1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1025,
                                                            1026, 1027, 1028}
                                        : std::vector<int>{-1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1019,
                                                           1020, 1023, 1024, 1021, 1022};
  const int head = Multi() ? 1036 : 1029;
  // own is taken by value because the head and tail are added to it. For the combination's EQ page
  // the result is 1029, 1038 and then the tail.
  const auto menu = [&](std::vector<int> own) {
    own.insert(own.begin(), head);
    own.insert(own.end(), tail.begin(), tail.end());
    return own;
  };
  CombiMultiLayerBase* play = PlayPage();
  const std::vector<int> playOwn = Multi() ? std::vector<int>{-1, 1045, 1042, 1037, 1047, 1046}
                                           : std::vector<int>{-1, 1030, 1047};
  EXPECT_EQ(Ids(play), menu(playOwn)) << "the mixer tab adds nothing";
  for (int tab : {1, 2}) {
    play->GetSublevelTab()->SetActivePageByIndex(tab);
    play->GetSublevelTab()->Idle(16);
    // Starts again from the play page's own entries in each round, so that tab 2 is not expected
    // to list tab 1's 1038.
    std::vector<int> own = playOwn;
    if (tab == 1) own.push_back(1038);
    else own.insert(own.end(), {1040, 1041});
    EXPECT_EQ(Ids(play), menu(own)) << "tab " << tab;
  }
  EXPECT_EQ(Ids(EQPage()), menu(Multi() ? std::vector<int>{1037, 1038} : std::vector<int>{1038}));
  CombiMultiLayerBase* zones = Leaf<CombiMultiLayerBase, CombiKeyVelZoneLayer, MultiKeyVelZoneLayer>();
  // A combination's zone page adds nothing, so its tail follows the head directly.
  EXPECT_EQ(Ids(zones), menu(Multi() ? std::vector<int>{1037} : std::vector<int>{}));
}

TEST_P(Tracks, TheToneAdjustTabFollowsTheSelectedTimbreAndCopiesTwoStateSwitches) {
  CombiMultiLayerBase* play = PlayPage();
  auto* tab = dynamic_cast<CCombiMultiToneAdjustTabPageLayer*>(play->GetSublevelTab()->GetTabPageLayer(2));
  ASSERT_TRUE(tab);
  // block is the high byte of timbre 1's tone-adjust section, and the following timbres take the
  // next ones. Index 5 gives 0x3000 in a multi and 0x2100 in a combination.
  const int select = Multi() ? 0x0E : 0x111, block = Multi() ? 0x2B : 0x1C;
  ASSERT_TRUE(tab->GetControlById(block << 8, 0)) << "bound to timbre 1 until the first refresh";
  Section(select)->PutParamI(select, 5);
  ASSERT_TRUE(Notified(tab, select));
  // The controls are bound to the new timbre at idle, after the notice, so the checks below need
  // both steps.
  tab->Idle(16);
  EXPECT_EQ(tab->GetCurrentTimbre(), 5);
  for (int s : {0, 3, 21, 24, 38}) {
    // The old id must be gone as well as the new one present. A control still found under timbre
    // 1's id would edit the wrong timbre.
    EXPECT_FALSE(tab->GetControlById((block << 8) + s, 0)) << s;
    CLumControl* moved = tab->GetControlById(((block + 5) << 8) + s, 0);
    ASSERT_TRUE(moved) << s;
    EXPECT_EQ(tab->GetParameterIdByControl(moved).paramId, ((block + 5) << 8) + s);
  }
  // A two-state assign: the slot's on/off is written into its value too; another assign leaves the value.
  const int slot0 = (block + 5) << 8;
  int twoState = -1, other = -1;
  Q52230::PARAMDESC d;
  ASSERT_TRUE(Section(slot0)->GetParamDesc(slot0, &d));
  // Finds the lowest assign of each kind. Assign 0 is left out because it means no assign, and -1
  // marks a kind not found yet.
  for (int a = 1; a <= d.maxValue; ++a) {
    int& found = CToneAdjustUtil::IsTwoStateAssign(a, tab->GetOscMode(5)) ? twoState : other;
    if (found < 0) found = a;
  }
  ASSERT_GE(twoState, 0);
  ASSERT_GE(other, 0);
  for (const auto& [assign, copies] : {std::pair{twoState, true}, std::pair{other, false}}) {
    Section(slot0)->PutParamI(slot0, assign);
    Section(slot0 + 2)->PutParamI(slot0 + 2, 0);
    // The switch is flipped from its present state so that the write is a change. The slot's
    // assign, on/off and value sit at offsets 0, 1 and 2.
    const int on = Value(slot0 + 1) == 1 ? 0 : 1;
    Section(slot0 + 1)->PutParamI(slot0 + 1, on);
    ASSERT_TRUE(Notified(tab, slot0 + 1));
    tab->Idle(16);
    EXPECT_EQ(Value(slot0 + 2), copies ? on : 0) << "assign " << assign;
  }
}

// Beside each assign the tab names its kind: absolute, relative, meta, or none.
TEST_P(Tracks, TheToneAdjustTypeTextNamesTheAssignsKind) {
  CombiMultiLayerBase* play = PlayPage();
  auto* tab = dynamic_cast<CCombiMultiToneAdjustTabPageLayer*>(play->GetSublevelTab()->GetTabPageLayer(2));
  ASSERT_TRUE(tab);
  const int select = Multi() ? 0x0E : 0x111, block = Multi() ? 0x2B : 0x1C;
  // This id stays the same whichever timbre is selected, while the assign it describes moves with
  // the timbre: for index 3 it is 0x2E00 in a multi and 0x1F00 in a combination.
  const int typeText = Multi() ? 0x1AA00 : 0x19B00;  // the text of assign sub-id 0
  constexpr int kTimbre = 3;
  Section(select)->PutParamI(select, kTimbre);
  ASSERT_TRUE(Notified(tab, select));
  tab->Idle(16);
  const int assign = (block + kTimbre) << 8;
  const struct {
    int assign;
    const char* text;
  } cases[] = {{25, "Abs"}, {1, "Rel"}, {42, "Meta"}, {0, "------"}};
  // Neighbouring cases have different kinds, so a text left over from the case before would fail
  // the comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assign);
    Section(assign)->PutParamI(assign, c.assign);
    ASSERT_TRUE(Notified(tab, assign));
    tab->Idle(16);
    auto* text = dynamic_cast<XEStaticText*>(tab->GetControlById(typeText, 0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(BothModes, Tracks, testing::Values(0, 4), ModeName);

}  // namespace
