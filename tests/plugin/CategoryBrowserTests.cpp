// The red browsers of effect types, multisamples, drum samples and stored programs, opened by the main
// window against the simulated instrument: which values each category or filter lists, a pick reaching the
// instrument, and Cancel (or a category that drops the pick) restoring it.
#include "Source/Common/Layers/browsers/BlueBrowserBase.h"
#include "Source/Common/Layers/browsers/CategoryBrowsers.h"
#include "Source/Common/Layers/browsers/LoadProgramBrowser.h"
#include "model/Sound.h"
#include "tests/plugin/PickBrowserFixture.h"

namespace pickbrowsertest {
namespace {

using CategoryBrowsers = PickBrowsers;

constexpr int kIFXType = 0x0D00, kIFXType5 = 0x0D04;  // the first slot offers the double-size types
// The value of kSampleKind decides which categories the multisample browser offers, and a kOscMode
// of 2 turns it into a drum kit browser, so the tests write these two before they open it.
constexpr int kSampleKind = 0x0301, kMultisample = 0x0302, kOscMode = 0x0000;
constexpr int kDrumSampleKind = 0x2C0E, kDrumSample = 0x2C0F;  // key 44, layer 1

// The index is a row of the list, not a parameter value. The two agree only while the list offers
// an unbroken run from 0, as it does before a filter is chosen.
std::string Caption(ListBrowserBase* b, int index) { return b->GetList()->GetItem(index)->Caption(); }

TEST_F(CategoryBrowsers, EachEffectCategoryListsItsRunOfTypes) {
  // The first argument picks the browser: 0 programs, 1 effects, 2 multisamples, 3 drum samples, 6
  // drum programs. The mode and parameter id say which value it edits.
  menu->OpenRedBrowser(1, eModeProgPlay, kIFXType);
  auto* b = Browser<EffectBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ("Select Effect", b->GetCaption());
  ASSERT_TRUE(b->GetCategorySelector());
  EXPECT_EQ(11, b->GetCategorySelector()->GetItemCount()) << "ALL and ten categories";
  EXPECT_EQ("000  No Effect", Caption(b, 0)) << "the colon becomes two spaces";
  // Categories count from 0 and -1 stands for ALL. Both ends of a run are included, so category 0
  // with Run(0, 6) must list exactly seven types.
  struct Case {
    int category;
    std::vector<int> values;
  } cases[] = {{-1, Run(0, 193)}, {0, Run(0, 6)}, {5, Run(68, 83)}, {9, Run(172, 193)}, {8, Run(127, 171)}};
  for (const Case& c : cases) {
    Choose(b, ListBrowserBase::kIdCategory, c.category);
    EXPECT_EQ(c.values, Offered(b)) << "category " << c.category;
  }
  // The picture shows category 8, the last one the loop chose.
  SavePicture("effect-browser");
  Cancel(b);

  // A slot without the double-size types has no "Double Size".
  menu->OpenRedBrowser(1, eModeProgPlay, kIFXType5);
  b = Browser<EffectBrowser>();
  ASSERT_TRUE(b);
  // One entry fewer than the 11 of the first slot: ALL and nine categories.
  EXPECT_EQ(10, b->GetCategorySelector()->GetItemCount());
  Cancel(b);
}

TEST_F(CategoryBrowsers, AnEffectPickedFromThePageReachesTheInstrumentAndCancelPutsItBack) {
  ClickSelector(eModeProgPlay, 0, kIFXType);
  auto* b = Browser<EffectBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ(kIFXType, b->GetParamId());
  // Tracking and the reading of the start value come before the pick, which overwrites the value
  // that Cancel has to bring back.
  Track(eModeProgPlay, kIFXType);
  const int start = Value(eModeProgPlay, kIFXType);
  // The pick must differ from the start value, or neither the change nor its undoing could be
  // seen. 70 and 71 both lie in category 5, which runs from 68 to 83.
  const int picked = start == 70 ? 71 : 70;
  Choose(b, ListBrowserBase::kIdCategory, 5);  // Delay
  Pick(b, picked);
  EXPECT_TRUE(synth->GetAuditionState());
  EXPECT_TRUE(Heard(kIFXType, picked));
  // The pick takes effect while the browser is still open: this line checks the instrument's copy,
  // the next one the editor's.
  EXPECT_EQ(picked, AtInstrumentValue(kIFXType));
  EXPECT_EQ(picked, Value(eModeProgPlay, kIFXType));

  Cancel(b);
  EXPECT_FALSE(synth->GetAuditionState());
  EXPECT_EQ(start, Value(eModeProgPlay, kIFXType));
  // The editor's value is back as soon as Cancel returns, but the instrument gets it over the
  // link, so its copy is polled while the editor idles.
  EXPECT_TRUE(IdleUntil([&] { return AtInstrumentValue(kIFXType) == start; })) << AtInstrumentValue(kIFXType);
}

TEST_F(CategoryBrowsers, ACategoryThatDropsThePickRestoresTheStartingValue) {
  menu->OpenRedBrowser(1, eModeProgPlay, kIFXType);
  auto* b = Browser<EffectBrowser>();
  ASSERT_TRUE(b);
  Track(eModeProgPlay, kIFXType);
  const int start = Value(eModeProgPlay, kIFXType);
  // 3 and 4 belong to category 0 (0 to 6) and not to category 5 (68 to 83), so the later change of
  // category is sure to drop the pick.
  const int picked = start == 3 ? 4 : 3;
  Choose(b, ListBrowserBase::kIdCategory, 0);  // Dynamic
  Pick(b, picked);
  // This has to hold before the test goes on: if the pick never reached the instrument, the check
  // for the restored value below would pass without anything having been restored.
  ASSERT_TRUE(Heard(kIFXType, picked));
  Choose(b, ListBrowserBase::kIdCategory, 5);  // Delay: the pick is not listed any more
  int selected = 0;
  EXPECT_FALSE(b->GetSelectedValue(&selected));
  EXPECT_FALSE(b->GetControlById(ListBrowserBase::kIdOK, 0)->IsEnabled());
  EXPECT_TRUE(b->GetControlById(ListBrowserBase::kIdCancel, 0)->IsEnabled());
  EXPECT_FALSE(synth->GetAuditionState());
  EXPECT_EQ(start, Value(eModeProgPlay, kIFXType));
  EXPECT_TRUE(IdleUntil([&] { return AtInstrumentValue(kIFXType) == start; }));
  // The handler is called directly, past the disabled button, so it has to refuse an empty
  // selection by itself.
  b->OnOK();
  EXPECT_FALSE(menu->GetModalLayer()->mCloseRequested) << "OK with nothing selected closed the browser";
  Cancel(b);
}

TEST_F(CategoryBrowsers, MultisampleCategoriesFollowTheSampleKind) {
  ISection* osc = SectionOf(eModeProgEdit, kSampleKind);
  // The kind found here is written back after the last kind is tried, so the drum kit part below
  // runs with the original one.
  const int kind = osc->GetParamI(kSampleKind);
  struct Case {
    int kind, category;
    std::vector<int> values;
  } cases[] = {{0, 0, Run(0, 32)},    {0, 4, Run(135, 163)}, {0, 15, Run(506, 540)},
               {1, 4, {0, 1}},        {1, 0, {}},            {1, 6, {2}}};
  for (const Case& c : cases) {
    // The kind is written before the browser opens, and each case opens a new browser, so its
    // categories are built for that kind.
    osc->PutParamI(kSampleKind, c.kind);
    menu->OpenRedBrowser(2, eModeProgEdit, kMultisample);
    auto* b = Browser<MultisampleBrowser>();
    ASSERT_TRUE(b);
    EXPECT_EQ("Select Multisample", b->GetCaption());
    ASSERT_TRUE(b->GetCategorySelector());
    // The count is the same for both kinds: a category without samples, such as 0 of kind 1, stays
    // in the selector and lists nothing.
    EXPECT_EQ(17, b->GetCategorySelector()->GetItemCount());
    Choose(b, ListBrowserBase::kIdCategory, c.category);
    EXPECT_EQ(c.values, Offered(b)) << "kind " << c.kind << " category " << c.category;
    if (c.kind == 0 && c.category == 4) SavePicture("multisample-browser");
    Cancel(b);
  }

  // Another source of samples has no categories: every value, below the empty category row.
  osc->PutParamI(kSampleKind, 2);
  // The expected range comes from the parameter's own description, read after the kind has been
  // set to 2.
  PARAMDESC desc{};
  ASSERT_TRUE(osc->GetParamDesc(kMultisample, &desc));
  menu->OpenRedBrowser(2, eModeProgEdit, kMultisample);
  auto* b = Browser<MultisampleBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ(nullptr, b->GetCategorySelector());
  EXPECT_EQ(Run(desc.minValue, desc.maxValue), Offered(b));
  EXPECT_EQ(51, b->GetList()->GetRect().top);
  Cancel(b);
  osc->PutParamI(kSampleKind, kind);

  // A drum program's oscillator plays drum kits: the kit variant has no categories.
  ISection* program = SectionOf(eModeProgEdit, kOscMode);
  const int oscMode = program->GetParamI(kOscMode);
  program->PutParamI(kOscMode, 2);
  menu->OpenRedBrowser(2, eModeProgEdit, kMultisample);
  b = Browser<MultisampleBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ("Select Drumkit", b->GetCaption());
  EXPECT_TRUE(b->IsDrumKits());
  EXPECT_EQ(nullptr, b->GetCategorySelector());
  Cancel(b);
  program->PutParamI(kOscMode, oscMode);
}

TEST_F(CategoryBrowsers, AMultisamplePickedFromThePlayPagesZoneReachesTheInstrumentAndOKKeepsIt) {
  // The play page's zone selectors are program-edit parameters: the browser must look there.
  ClickSelector(eModeProgPlay, 0, kMultisample);
  auto* b = Browser<MultisampleBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ(eModeProgEdit, b->GetTargetMode());
  Track(eModeProgEdit, kMultisample);
  const int start = Value(eModeProgEdit, kMultisample);
  int shown = -1;
  // The browser opens with the parameter's current value already selected.
  EXPECT_TRUE(b->GetSelectedValue(&shown));
  EXPECT_EQ(start, shown);
  Choose(b, ListBrowserBase::kIdCategory, 1);  // Organ
  const int picked = start == 40 ? 41 : 40;
  Pick(b, picked);
  EXPECT_TRUE(Heard(kMultisample, picked));
  EXPECT_EQ(picked, AtInstrumentValue(kMultisample));
  b->OnOK();
  // OK only asks for the close; an idle turn has to pass before the modal page is gone.
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_FALSE(synth->GetAuditionState());
  EXPECT_EQ(picked, Value(eModeProgEdit, kMultisample));
}

TEST_F(CategoryBrowsers, DrumSampleCategoriesAndAPickThatCancelPutsBack) {
  ShowPage(eModeGlobal, 4);  // a drum kit is auditioned in global mode
  ISection* kit = SectionOf(8, kDrumSampleKind);
  const int kind = kit->GetParamI(kDrumSampleKind);
  struct Case {
    int kind, category;
    std::vector<int> values;
  } cases[] = {{0, 8, Run(605, 622)}, {0, 16, Run(1111, 1171)}, {1, 0, Run(0, 3)}, {1, 6, {}}};
  for (const Case& c : cases) {
    kit->PutParamI(kDrumSampleKind, c.kind);
    menu->OpenRedBrowser(3, eMode(8), kDrumSample);
    auto* b = Browser<DrumSampleBrowser>();
    ASSERT_TRUE(b);
    EXPECT_EQ("Select Drumsample", b->GetCaption());
    ASSERT_TRUE(b->GetCategorySelector());
    EXPECT_EQ(18, b->GetCategorySelector()->GetItemCount());
    Choose(b, ListBrowserBase::kIdCategory, c.category);
    EXPECT_EQ(c.values, Offered(b)) << "kind " << c.kind << " category " << c.category;
    Cancel(b);
  }
  kit->PutParamI(kDrumSampleKind, 2);
  menu->OpenRedBrowser(3, eMode(8), kDrumSample);
  auto* b = Browser<DrumSampleBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ(nullptr, b->GetCategorySelector());
  Cancel(b);
  // The pick below needs a kind that has categories, so the original one is put back before the
  // browser opens again.
  kit->PutParamI(kDrumSampleKind, kind);

  Track(8, kDrumSample);
  const int start = Value(8, kDrumSample);
  menu->OpenRedBrowser(3, eMode(8), kDrumSample);
  b = Browser<DrumSampleBrowser>();
  ASSERT_TRUE(b);
  Choose(b, ListBrowserBase::kIdCategory, 9);  // Ride
  const int picked = start == 630 ? 631 : 630;
  Pick(b, picked);
  EXPECT_TRUE(synth->GetAuditionState()) << "no drum-kit audition";
  EXPECT_TRUE(Heard(kDrumSample, picked));
  EXPECT_EQ(picked, AtInstrumentValue(kDrumSample));
  SavePicture("drum-sample-browser");
  Cancel(b);
  EXPECT_EQ(start, Value(8, kDrumSample));
  EXPECT_TRUE(IdleUntil([&] { return AtInstrumentValue(kDrumSample) == start; })) << AtInstrumentValue(kDrumSample);
}

// ---- stored programs --------------------------------------------------------------------------------------

class LoadProgram : public PickBrowsers {
 protected:
  // Writes the category byte, at offset 846, straight into the stored program. The low five bits
  // are the category and the bits above them the sub-category: 0x27 is 39, so category 7 and
  // sub-category 1. Call it before the browser opens, as the tests do.
  void SetCategory(int bank, int number, uint8_t byte) {
    ISound* sound = synth->GetAllSounds(eModeProgPlay)->GetAt(unsigned(bank))->GetAt(unsigned(number));
    sound->RawPut(&byte, 846, 1);
  }
  // A program's value is bank * 128 + number, so 261 is taken apart into bank 2 and number 5.
  static int CategoryOfValue(IRemoteSynth* s, int value) {
    return BlueBrowserBase::GetCategory(
        eModeProgPlay, s->GetAllSounds(eModeProgPlay)->GetAt(unsigned(value / 128))->GetAt(unsigned(value % 128)));
  }
};

TEST_F(LoadProgram, ListsEveryProgramByBankAndNarrowsByBankAndCategory) {
  SetCategory(2, 5, 7);
  SetCategory(2, 9, 0x27);  // sub-category 1 of category 7
  SetCategory(0, 3, 7);
  SetCategory(2, 10, 31);  // beyond the last category: counted as the last
  menu->OpenRedBrowser(0, eModeProgPlay, 0x0C00);
  auto* b = Browser<LoadProgramBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ("Select Program", b->GetCaption());
  IBankList* banks = synth->GetAllSounds(eModeProgPlay);
  EXPECT_EQ(Run(0, int(banks->GetCount()) * 128 - 1), Offered(b));
  const std::string name = banks->GetAt(2)->GetAt(5)->GetName();
  // With no filter set, row and value are the same. Bank 2 shows as the letter C, and the number
  // is padded to three digits.
  EXPECT_EQ("C005 " + name, Caption(b, 2 * 128 + 5));

  Choose(b, LoadProgramBrowser::kIdBankSelector, 2);
  EXPECT_EQ(Run(256, 383), Offered(b));
  Choose(b, LoadProgramBrowser::kIdCategorySelector, 7);
  // The two filters work together: 261 and 265 are programs 5 and 9 of bank 2, while program 3 of
  // bank 0 has the category but not the bank. The exact match also needs bank 2 to hold no other
  // program of category 7.
  EXPECT_EQ((std::vector<int>{261, 265}), Offered(b));
  Choose(b, LoadProgramBrowser::kIdCategorySelector, 17);
  const std::vector<int> last = Offered(b);
  // Only the presence of 266 (bank 2, number 10) is checked, as the bank may hold other programs
  // of the last category.
  EXPECT_NE(last.end(), std::find(last.begin(), last.end(), 266));
  Choose(b, LoadProgramBrowser::kIdBankSelector, -1);
  Choose(b, LoadProgramBrowser::kIdCategorySelector, 7);
  const std::vector<int> all = Offered(b);
  for (int v : {3, 261, 265}) EXPECT_NE(all.end(), std::find(all.begin(), all.end(), v)) << v;
  // The line above proves that the planted programs are listed, this one that nothing of another
  // category is.
  for (int v : all) EXPECT_EQ(7, CategoryOfValue(synth, v)) << v;
  SavePicture("load-program-browser");
  Cancel(b);
}

TEST_F(LoadProgram, TheDrumVariantOffersOnlyDrumProgramsAndItsSelectorsStayPut) {
  // Plants a drum program, category 15, at value 128 + 20 = 148, so the list has a known entry
  // whatever the instrument's memory holds.
  SetCategory(1, 20, 15);
  menu->OpenRedBrowser(6, eModeProgPlay, 0x0C00);
  auto* b = Browser<LoadProgramBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ("Select Drum Program", b->GetCaption());
  auto* category = dynamic_cast<XEDropdownList*>(b->GetControlById(LoadProgramBrowser::kIdCategorySelector, 0));
  auto* bank = dynamic_cast<XEDropdownList*>(b->GetControlById(LoadProgramBrowser::kIdBankSelector, 0));
  ASSERT_TRUE(category && bank);
  // The variant filters through the ordinary category selector, preset to 15 and disabled so that
  // the user cannot widen the list.
  EXPECT_EQ(15, category->GetIntValue());
  EXPECT_FALSE(category->IsEnabled());
  EXPECT_FALSE(bank->IsEnabled());
  const std::vector<int> offered = Offered(b);
  EXPECT_NE(offered.end(), std::find(offered.begin(), offered.end(), 128 + 20));
  for (int v : offered) EXPECT_EQ(15, CategoryOfValue(synth, v)) << v;
  Cancel(b);
}

TEST_F(LoadProgram, AProgramPickedFromATimbresSelectorReachesTheInstrument) {
  ClickSelector(eModeCombiPlay, 0, 0x0C00);
  auto* b = Browser<LoadProgramBrowser>();
  ASSERT_TRUE(b);
  EXPECT_EQ("Select Program", b->GetCaption());
  // The id is the one the program tests use, but in combination mode it addresses the timbre's
  // program, so tracking and reading name that mode.
  Track(eModeCombiPlay, 0x0C00);
  const int start = Value(eModeCombiPlay, 0x0C00);
  const int picked = start == 261 ? 262 : 261;  // program 5 (or 6) of bank C
  Pick(b, picked);
  EXPECT_TRUE(Heard(0x0C00, picked));
  EXPECT_EQ(picked, AtInstrumentValue(0x0C00));
  b->OnOK();
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ(picked, Value(eModeCombiPlay, 0x0C00));
}

}  // namespace
}  // namespace pickbrowsertest
