// The parameter browsers that grey values: the modulation sources a program's modulation slot refuses, and
// the tone-adjust targets another slot of the group already holds; opened from the pages' selectors and
// followed to the simulated instrument.
#include "Source/Common/Layers/framework/AMSValidList.h"
#include "Source/Common/Layers/browsers/SourceAssignBrowsers.h"
#include "tests/plugin/PickBrowserFixture.h"

namespace pickbrowsertest {
namespace {

using SourceAssignBrowsers = PickBrowsers;
// Parameter id used at the end of the first test for the case where the slot refuses nothing.
constexpr int kOscModeForAMS = 0x0000;  // no list of valid sources
constexpr int kPlayPage = 0, kPitchPage = 2;

// Joins the runs in the order given and neither sorts nor drops repeats. The result is compared
// element by element with what the browser offers, so a case has to list its runs in ascending
// order.
std::vector<int> Join(std::initializer_list<std::vector<int>> runs) {
  std::vector<int> out;
  for (const auto& r : runs) out.insert(out.end(), r.begin(), r.end());
  return out;
}

TEST_F(SourceAssignBrowsers, TheAMSBrowserOffersOnlyTheSourcesItsSlotAccepts) {
  struct Case {
    int pid;
    std::vector<int> allowed;
  } cases[] = {
      {0x208, Join({{0}, Run(13, 50)})},
      {0x205, Join({{0}, Run(11, 46)})},
      {0x603, Join({Run(0, 2), Run(4, 5), {8}, Run(14, 46)})},
      {0x1113, Join({Run(0, 1), Run(3, 46)})},
  };
  for (const Case& c : cases) {
    menu->OpenParamBrowser(13, eModeProgEdit, c.pid);
    auto* b = Browser<ParamBrowserForAMSSource>();
    ASSERT_TRUE(b);
    EXPECT_EQ("Select AMS Source", b->GetCaption());
    EXPECT_EQ(kAMSSourceCount, b->GetList()->GetNumItems()) << "every source is listed";
    EXPECT_EQ(c.allowed, Offered(b)) << std::hex << c.pid;
    // Greyed rows stay in the list, so the row count alone cannot tell a refused source. Each
    // disabled row must carry kNoValue, so that choosing it has no source number to pass on.
    for (int i = 0; i < b->GetList()->GetNumItems(); ++i) {
      if (b->GetList()->GetItem(i)->m_bEnabled) continue;
      EXPECT_EQ(ListBrowserBase::kNoValue, b->GetList()->GetItem(i)->m_iIndex) << "a greyed source carries a value";
    }
    if (c.pid == 0x208) SavePicture("ams-source-browser");
    Cancel(b);
  }

  // A parameter without a list of valid sources accepts every one (the forms offer no selector for it).
  menu->OpenParamBrowser(13, eModeProgEdit, kOscModeForAMS);
  auto* b = Browser<ParamBrowserForAMSSource>();
  ASSERT_TRUE(b);
  EXPECT_EQ(Run(0, 3), Offered(b));
  Cancel(b);
}

TEST_F(SourceAssignBrowsers, AGreyedSourceCannotBePickedAnAllowedOneReachesTheInstrument) {
  constexpr int kPitchAMS = 0x603;
  ClickSelector(eModeProgEdit, kPitchPage, kPitchAMS);
  auto* b = Browser<ParamBrowserForAMSSource>();
  ASSERT_TRUE(b);
  EXPECT_EQ(kPitchAMS, b->GetParamId());
  Track(eModeProgEdit, kPitchAMS);
  const int start = Value(eModeProgEdit, kPitchAMS);
  ClickItem(b, 3);  // refused by this slot
  int selected = 0;
  // Two outcomes are fine after a click on a greyed row: no selection at all, or the value the
  // slot had before. Only a selection that differs from start fails.
  EXPECT_FALSE(b->GetSelectedValue(&selected) && selected != start) << selected;
  EXPECT_FALSE(synth->GetAuditionState());
  EXPECT_EQ(start, Value(eModeProgEdit, kPitchAMS));

  // The pick has to differ from the current value, or nothing would show that it was sent. A start
  // of 20 gives 21, anything else gives 20, and this slot accepts both.
  const int picked = start == 20 ? 21 : 20;
  Pick(b, picked);
  EXPECT_TRUE(Heard(kPitchAMS, picked));
  EXPECT_EQ(picked, AtInstrumentValue(kPitchAMS));
  // OK keeps the value already heard by the instrument, so the model must still hold it once the
  // page has gone.
  b->OnOK();
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ(picked, Value(eModeProgEdit, kPitchAMS));
}

TEST_F(SourceAssignBrowsers, ToneAdjustTargetsHeldByTheOtherSlotsAreGreyed) {
  // Slot sub-ids 0 (browsed), 3 and 24 and 6; the rest hold 0.
  ISection* ta = SectionOf(eModeProgPlay, 0x100);
  std::vector<std::pair<int, int>> kept;
  // The sixteen slots are saved and then set to 0, so that values of the loaded program cannot
  // grey further targets. The last loop of the test writes them back.
  for (int sub : {0, 3, 6, 9, 12, 15, 18, 21, 24, 26, 28, 30, 32, 34, 36, 38}) kept.push_back({0x100 | sub, ta->GetParamI(0x100 | sub)});
  for (const auto& [pid, value] : kept) ta->PutParamI(pid, 0);
  ta->PutParamI(0x103, 5);
  ta->PutParamI(0x118, 5);  // used twice: greyed like once
  ta->PutParamI(0x106, 9);
  ta->PutParamI(0x100, 12);
  // Guards the setup: sub-id 24 is 0x118, and it must really hold the same 5 as 0x103 for the
  // duplicate to be tested.
  ASSERT_EQ(5, ta->GetParamI(0x118));

  ClickSelector(eModeProgPlay, kPlayPage, 0x100);
  auto* b = Browser<ParamBrowserForToneAdjustAssign>();
  ASSERT_TRUE(b);
  EXPECT_EQ("Select Parameter", b->GetCaption());
  PARAMDESC desc{};
  ASSERT_TRUE(ta->GetParamDesc(0x100, &desc));
  // Starts from the whole range of the parameter's description and leaves out only the values held
  // by other slots, here 5 and 9.
  std::vector<int> expected;
  for (int v = desc.minValue; v <= desc.maxValue; ++v)
    if (v != 5 && v != 9) expected.push_back(v);
  EXPECT_EQ(expected, Offered(b)) << "0 stays free though other slots hold it; the slot's own 12 too";
  int selected = -1;
  EXPECT_TRUE(b->GetSelectedValue(&selected));
  EXPECT_EQ(12, selected);
  SavePicture("tone-adjust-assign-browser");

  Track(eModeProgPlay, 0x100);
  Pick(b, 20);
  EXPECT_TRUE(Heard(0x100, 20));
  EXPECT_EQ(20, AtInstrumentValue(0x100));
  // Cancel takes back the auditioned 20. The model is checked at once, while the instrument is
  // polled because the restoring message takes time to arrive.
  Cancel(b);
  EXPECT_EQ(12, Value(eModeProgPlay, 0x100));
  EXPECT_TRUE(IdleUntil([&] { return AtInstrumentValue(0x100) == 12; })) << AtInstrumentValue(0x100);
  for (const auto& [pid, value] : kept) ta->PutParamI(pid, value);
}

}  // namespace
}  // namespace pickbrowsertest
