// The large sound browser against the simulated instrument: opened by the browse switch, each pick auditions
// a sound on the instrument, Cancel brings back the sound current before, OK keeps the pick, the bank and
// category switches filter the list, and OK on an empty multi makes a new song.
#include <gtest/gtest.h>

#include <cstring>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/browsers/BigBlueBrowserLayer.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "Source/Common/Layers/browsers/SmallBlueBrowserLayer.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "framework/CLumCtrlListItem.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "model/Sound.h"
#include "model/XEUtils.h"
#include "compat/toolbox/Headless.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/plugin/MainWindowFixture.h"

using namespace Q52230;

namespace {

// The utility menu's stand-in: it opens the browser in a plain modal frame and closes it at idle, as the
// real menu does, and counts the utility switch's presses.
class FrameLayer : public XELayerBase, public CTabPageLayer::IModalHost {
 public:
  // Only notes the wish. TestMenu::OnIdle reads the flag and does the closing, so the page and its
  // buttons still exist while the click that asked for it finishes.
  void RequestClose() override { closeRequested = true; }
  bool closeRequested = false;
};

// A browser on a plain modal frame over the window, with a one-page tab control as the menu makes.
struct Framed {
  // A null frame means closed, and the other methods test that pointer. The tab pointer is not
  // reset by Close, so it may be used only while there is a frame.
  FrameLayer* frame = nullptr;
  CTabControl* tab = nullptr;
  BlueBrowserBase* browser = nullptr;

  // Takes ownership of the page, which Close deletes. The frame must be in the window before the
  // tab goes on it, and the page must be created before the tab takes it.
  void Open(BackgroundLayer* main, BlueBrowserBase* page, const char* background) {
    CLumWindow* window = main->GetParentWindow();
    frame = new FrameLayer();
    frame->Create(0, 0, 810, 600, nullptr, window);
    window->AddLayer(frame, false);
    frame->Show(false);
    tab = new CTabControl();
    stTabControlCreateParam p{};
    p.x = 4;
    p.y = 83;
    p.tabWidth = 76;
    p.tabHeight = 31;
    p.tabImage = ResourceManager::GetInstance()->LoadImage("Tab_BlueBrowser_Browser");
    tab->Create(p, 80172, 0);
    frame->AddControl(tab, true);
    browser = page;
    browser->Create(CTabPageLayerCreateParam{0, 0, ResourceManager::GetInstance()->LoadImage(background)}, window);
    tab->AddTabPageLayer(window, browser);
    browser->DoModal();
    // Joining the shared data is what makes this browser follow the filters and picks of another
    // one open beside it.
    main->GetBlueBrowserData()->AddBrowser(browser);
  }
  void Close() {
    if (!frame) return;
    // Taken down from the inside out: the page leaves the tab before it is deleted, and the frame
    // leaves the window before its controls and the frame itself go, so nothing still attached
    // points at a deleted layer.
    tab->RemoveTabPageLayer(browser);
    browser->Destroy();
    delete browser;
    browser = nullptr;
    frame->GetParentWindow()->RemoveLayer(frame, false);
    frame->RemoveAllControls(true);
    frame->Destroy();
    delete frame;
    frame = nullptr;
  }
  bool CloseRequested() const { return frame && frame->closeRequested; }
};

// The utility menu's stand-in: it opens the large browser in a plain modal frame and closes it at idle, as
// the real menu does, and counts the utility switch's presses. A small browser can be opened beside it.
class TestMenu : public BackgroundLayer::IMenu {
 public:
  explicit TestMenu(BackgroundLayer* main) : main(main) {}
  ~TestMenu() override { Close(); }
  void OnUtilitySwitch() override { ++utilityPresses; }
  void OnIdle(int) override {
    // A request from either frame closes both, so Cancel in the small browser also takes the large
    // one away.
    if (big.CloseRequested() || small.CloseRequested()) Close();
  }
  void OnModeChanged() override {
    // A mode change goes the same way as a button: it raises the flag, and the frames stay until
    // the next idle.
    for (Framed* f : {&big, &small})
      if (f->frame) f->frame->closeRequested = true;
  }
  void PostCommand(int, int, int, int) override {}
  bool OpenBlueBrowser() override {
    // A second opening would overwrite the pointers to the first frame, tab and page, and they
    // could no longer be closed.
    if (big.frame) return false;
    big.Open(main, new BigBlueBrowserLayer(main->GetRemoteSynth(), main->GetBlueBrowserData(), ""),
             "Background_BlueBrowser_Large");
    browser = static_cast<BigBlueBrowserLayer*>(big.browser);
    return true;
  }
  // Has no guard of its own and leaves the browse switch alone: the caller must see to it that no
  // small browser is open.
  SmallBlueBrowserLayer* OpenSmall() {
    small.Open(main, new SmallBlueBrowserLayer(main->GetRemoteSynth(), main->GetBlueBrowserData(), ""),
               "Background_BlueBrowser_Small");
    return static_cast<SmallBlueBrowserLayer*>(small.browser);
  }
  void Close() {
    if (!big.frame && !small.frame) return;
    // The shared data lets go of the browsers before they are deleted, or it would keep pointers
    // to dead pages.
    main->GetBlueBrowserData()->ClearBrowsers();
    small.Close();
    // The browse switch belongs to the large browser, so it is put out only when that one was
    // open. This must come before big.Close, which clears the frame tested here.
    if (big.frame) main->GetControlById(BackgroundLayer::kIdBrowseSwitch, 0)->SetIntValue(0, true);
    big.Close();
    browser = nullptr;
  }
  SmallBlueBrowserLayer* Small() const { return static_cast<SmallBlueBrowserLayer*>(small.browser); }

  BackgroundLayer* main;
  Framed big, small;
  BigBlueBrowserLayer* browser = nullptr;
  int utilityPresses = 0;
};

class SoundBrowser : public mainwindowtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // An ASSERT that fails in the base SetUp only returns from that function. Without this check
    // the menu would be made on a layer that may not exist.
    if (HasFatalFailure()) return;
    menu = new TestMenu(layer);
    layer->SetMenu(menu);
  }
  // The instrument's own current program or song.
  SSoundIndex InstrumentSound() {
    // Read from the simulator's own memory, not from the editor's copy, so it shows what has
    // arrived at the instrument. The copy must outlive the chunk pointer, which points into it.
    const std::vector<uint8_t> image = sim.ImageCopy();
    const auto* chunk = reinterpret_cast<const CHUNK_REMOTESYNTH*>(image.data());
    // Songs have no banks, so bank 0 stands for all of them, as it does in the picks of the multi
    // test.
    if (chunk->mode == eModeMulti) return {0, chunk->curState.b[OFS_CUR_SONGNUMBER]};
    return {chunk->curState.b[OFS_CUR_PROGBANK], chunk->curState.b[OFS_CUR_PROGNUMBER]};
  }
  bool InstrumentHas(SSoundIndex s) {
    // A change travels to the instrument as MIDI, so the test keeps idling the editor until it
    // shows there.
    return IdleUntil([&] {
      const SSoundIndex now = InstrumentSound();
      return now.bank == s.bank && now.number == s.number;
    });
  }
  BigBlueBrowserLayer* Open() {
    Press(BackgroundLayer::kIdBrowseSwitch);
    // One idle lets the pressed switch take effect. The result is null when no browser opened,
    // which the global mode test relies on.
    editor->OnIdle();
    return menu->browser;
  }
  // A click on the list item of a sound, through the window.
  void Pick(SSoundIndex s) { Pick(menu->browser, s); }
  void Pick(BlueBrowserBase* browser, SSoundIndex s) {
    CTRZCtrlList* list = browser->GetList();
    for (int i = 0; i < list->GetNumItems(); ++i) {
      // An item carries its sound as bank times 256 plus number: 2:17 is 529.
      if (list->GetItem(i)->m_data1 != s.bank * 256 + s.number) continue;
      // An item scrolled out of sight has no place to click, so it is brought into view before its
      // position is asked for.
      list->AutoScroll(i, 0);
      tagLumPoint pt{};
      list->ViewIndexToPoint(&pt, list->IndexToViewIndex(i));
      const tagLumRect page = browser->GetRect();
      // The item's point is relative to the page, so the page's corner is added to reach window
      // coordinates. The 10 and 5 move the click off the item's edge.
      zemra::test::Click(editor, page.left + pt.x + 10, page.top + pt.y + 5);
      return;
    }
    // Reached when the current filter hides the sound or the list has not been refilled yet.
    ADD_FAILURE() << "no item for " << int(s.bank) << ":" << int(s.number);
  }
  void ClickControl(CLumControl* c) { ClickControl(menu->browser, c); }
  void ClickControl(BlueBrowserBase* browser, CLumControl* c) {
    const tagLumRect& r = c->GetRect();
    // Controls keep their rectangles relative to the page, so its corner is added here too; the
    // click goes to the middle of the control.
    const tagLumRect page = browser->GetRect();
    zemra::test::Click(editor, page.left + (r.left + r.right) / 2, page.top + (r.top + r.bottom) / 2);
  }

  TestMenu* menu = nullptr;
};

TEST_F(SoundBrowser, PicksAuditionCancelRestoresAndOKKeeps) {
  const SSoundIndex before = InstrumentSound();
  ASSERT_NE(nullptr, Open()) << "the browse switch opens the browser";
  EXPECT_EQ(1, layer->GetControlById(BackgroundLayer::kIdBrowseSwitch, 0)->GetIntValue());
  // The third pick lies nine numbers on from the current sound, wrapping at 128 (125 gives 6). It
  // can never have the old number, so a sound kept by OK is not confused with one restored by
  // Cancel.
  const SSoundIndex picks[] = {{1, 5}, {2, 17}, {0, uint8_t((before.number + 9) % 128)}};
  for (const SSoundIndex& s : picks) {
    Pick(s);
    EXPECT_TRUE(InstrumentHas(s)) << "auditioning " << int(s.bank) << ":" << int(s.number);
    EXPECT_TRUE(synth->GetAuditionState());
  }
  ClickControl(menu->browser->GetControlById(BlueBrowserBase::kIdCancel, 0));
  EXPECT_TRUE(InstrumentHas(before)) << "Cancel brings back the sound before the first pick";
  EXPECT_TRUE(IdleUntil([&] { return menu->browser == nullptr; })) << "the browser closes at idle";
  EXPECT_EQ(0, layer->GetControlById(BackgroundLayer::kIdBrowseSwitch, 0)->GetIntValue());
  EXPECT_FALSE(synth->GetAuditionState());

  ASSERT_NE(nullptr, Open());
  // The picks follow each other without waiting for the instrument; only the last one has to end
  // up there.
  for (const SSoundIndex& s : picks) Pick(s);
  ASSERT_TRUE(InstrumentHas(picks[2]));
  ClickControl(menu->browser->GetControlById(BlueBrowserBase::kIdOK, 0));
  EXPECT_TRUE(IdleUntil([&] { return menu->browser == nullptr; }));
  EXPECT_FALSE(synth->GetAuditionState());
  EXPECT_TRUE(InstrumentHas(picks[2])) << "OK keeps the last pick";
  EXPECT_EQ(picks[2].number, synth->GetCurSound(false).number);
}

TEST_F(SoundBrowser, BankAndCategorySwitchesFilterTheList) {
  BigBlueBrowserLayer* browser = Open();
  ASSERT_TRUE(browser);
  CTRZCtrlList* list = browser->GetList();
  const int all = list->GetNumItems();
  EXPECT_EQ(17 * 128 + 0, all - (all - 17 * 128) % 128) << "every program bank listed, whole banks";

  // Switch 0 shows all banks and switch 1 + b shows bank b, so bank 2 is switch 3. The category
  // switches are counted the same way.
  ClickControl(browser->GetBankSwitch(1 + 2));
  ASSERT_TRUE(IdleUntil([&] { return list->GetNumItems() == 128; })) << list->GetNumItems();
  for (int i = 0; i < list->GetNumItems(); ++i) ASSERT_EQ(2, list->GetItem(i)->m_data1 / 256) << i;
  EXPECT_EQ(1, browser->GetBankSwitch(3)->GetIntValue());
  EXPECT_EQ(0, browser->GetBankSwitch(0)->GetIntValue());

  // Category 0 within bank C: only its programs, each carrying category 0 in its record.
  ClickControl(browser->GetCategorySwitch(1));
  // Waits for the count to drop below a full bank, which shows that the category filter has been
  // applied on top of the bank.
  ASSERT_TRUE(IdleUntil([&] { return list->GetNumItems() < 128; }));
  IBank* bank = synth->GetAllSounds(eModeProgPlay)->GetAt(2);
  int expected = 0;
  // The expected number is counted from the records themselves, independently of the list's own
  // filter.
  for (unsigned n = 0; n < bank->GetCount(); ++n) expected += BlueBrowserBase::GetCategory(eModeProgPlay, bank->GetAt(n)) == 0;
  EXPECT_EQ(expected, list->GetNumItems());

  // Another bank while one is chosen forgets the auditioned sound but keeps the audition.
  ClickControl(browser->GetCategorySwitch(0));
  ASSERT_TRUE(IdleUntil([&] { return list->GetNumItems() == 128; }));
  Pick({2, 3});
  ASSERT_TRUE(InstrumentHas({2, 3}));
  ClickControl(browser->GetBankSwitch(1 + 4));
  // 255 lies outside the program numbers 0 to 127 and stands for no sound chosen.
  EXPECT_EQ(255, layer->GetBlueBrowserData()->auditionSound.number);
  EXPECT_TRUE(synth->GetAuditionState());
  ClickControl(browser->GetControlById(BlueBrowserBase::kIdCancel, 0));
  EXPECT_TRUE(IdleUntil([&] { return menu->browser == nullptr; }));
}

// The LCD's category field, drawn as a dropdown, opens its list: the sound browser on the current sound's
// category. The field pops up again by itself.
TEST_F(SoundBrowser, TheLcdCategoryFieldOpensTheBrowserOnTheSoundsCategory) {
  const int category = XEUtils::GetCurSoundCategory(synth, synth->GetSoundMode());
  // A negative category means the sound has none, and 1 + category would then name the wrong
  // switch below.
  ASSERT_GE(category, 0);
  Press(BackgroundLayer::kIdCategory);
  editor->OnIdle();
  BigBlueBrowserLayer* browser = menu->browser;
  ASSERT_TRUE(browser) << "a click opens the list";
  EXPECT_EQ(1, layer->GetControlById(BackgroundLayer::kIdBrowseSwitch, 0)->GetIntValue());
  EXPECT_EQ(1, browser->GetCategorySwitch(1 + category)->GetIntValue());
  CTRZCtrlList* list = browser->GetList();
  // Neither empty nor the 2176 items of 17 banks of 128: the list has been filled again with the
  // filter on.
  ASSERT_TRUE(IdleUntil([&] { return list->GetNumItems() > 0 && list->GetNumItems() < 17 * 128; }))
      << list->GetNumItems() << " listed";
  IBankList* banks = synth->GetAllSounds(eModeProgPlay);
  for (int i = 0; i < list->GetNumItems(); ++i) {
    const int item = list->GetItem(i)->m_data1;
    ASSERT_EQ(category, BlueBrowserBase::GetCategory(eModeProgPlay, banks->GetAt(unsigned(item / 256))->GetAt(unsigned(item % 256))))
        << "item " << item;
  }
  // The field goes back to 0 at a later idle, while the browser it opened stays.
  EXPECT_TRUE(IdleUntil([&] { return layer->GetControlById(BackgroundLayer::kIdCategory, 0)->GetIntValue() == 0; }));
  ClickControl(browser->GetControlById(BlueBrowserBase::kIdCancel, 0));
  EXPECT_TRUE(IdleUntil([&] { return menu->browser == nullptr; }));
}

TEST(SoundBrowserCategory, TheRecordsCategoryByteGivesCategoryAndSubCategory) {
  struct Case {
    // The low five bits are the category and the high three the sub-category: 0x25 gives 5 and 1,
    // 0xE3 gives 3 and 7. Categories end at 17, so 0x35, whose low bits say 21, gives 17 and keeps
    // its sub-category 1. A multi has neither and answers -1.
    int mode;
    unsigned offset;
    uint8_t byte;
    int category, sub;
  };
  const Case cases[] = {{eModeProgPlay, 846, 0x25, 5, 1},  {eModeProgPlay, 846, 0x35, 17, 1},
                        {eModeCombiPlay, 824, 0xE3, 3, 7}, {eModeCombiPlay, 824, 0x1F, 17, 0},
                        {eModeMulti, 846, 0x05, -1, -1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> record(1000, 0);
    record[c.offset] = c.byte;
    CSoundImpl sound;
    sound.Init(record.data(), unsigned(record.size()));
    int sub = -1;
    EXPECT_EQ(c.category, BlueBrowserBase::GetCategory(c.mode, &sound, &sub)) << std::hex << int(c.byte);
    if (c.category >= 0) {
      EXPECT_EQ(c.sub, sub) << std::hex << int(c.byte);
    }
  }
}

TEST_F(SoundBrowser, OKOnAnEmptyMultiMakesANewSongOnlyWhenTheInstrumentTakesIt) {
  Press(BackgroundLayer::kIdModeSwitch + 1, 1);
  // Both sides must have changed mode: the song is looked up in the editor's copy, while the sound
  // to come back to is read from the instrument.
  ASSERT_TRUE(IdleUntil([&] { return synth->GetMode() == eModeMulti && sim.Mode() == eModeMulti; }));
  CHUNK_REMOTESYNTH* image = synth->GetRawChunkPtr();
  int empty = -1;
  // Searches downwards from 127 and takes the first song whose trailer begins with a byte other
  // than 0, the mark of an empty one. Song 0 is never tried, and -1 remains if none is found.
  for (int n = 127; n > 0 && empty < 0; --n)
    if (image->song[n].trailer[0] != 0) empty = n;
  ASSERT_GT(empty, 0) << "the simulated instrument has an empty song";
  const SSoundIndex before = InstrumentSound();
  char mainText[8];
  std::snprintf(mainText, sizeof mainText, "S%03d", empty);
  zemra::test::ScriptedModals modals;

  // Refused: memory protect is on at the instrument.
  sim.SetMemoryProtect(true);
  ASSERT_TRUE(Open());
  Pick({0, uint8_t(empty)});
  // The answers are lined up before the click, because OK shows its alerts while the click is
  // still being handled: first the question, then the refusal.
  compat::headless::ExpectAlert("Create New Song?", 1);
  compat::headless::ExpectAlert("Create New Song Error", 1);
  ClickControl(menu->browser->GetControlById(BlueBrowserBase::kIdOK, 0));
  EXPECT_TRUE(IdleUntil([&] { return menu->browser == nullptr; }));
  EXPECT_TRUE(InstrumentHas(before)) << "the song before comes back";
  EXPECT_NE(0, image->song[empty].trailer[0]) << "still empty";
  EXPECT_EQ(before.number, synth->GetCurSound(false).number);

  sim.SetMemoryProtect(false);
  ASSERT_TRUE(Open());
  Pick({0, uint8_t(empty)});
  // This time only the question is expected, recognised by the song's number, such as S127 for
  // song 127. No error may follow.
  compat::headless::ExpectAlert(mainText, 1);
  ClickControl(menu->browser->GetControlById(BlueBrowserBase::kIdOK, 0));
  EXPECT_TRUE(IdleUntil([&] { return menu->browser == nullptr; }));
  EXPECT_TRUE(InstrumentHas({0, uint8_t(empty)})) << "the new song is the instrument's current one";
  EXPECT_EQ(0, image->song[empty].trailer[0]) << "in use";
  // Compares exactly eight characters, so a terminating zero in the record is neither needed nor
  // checked.
  EXPECT_EQ(0, std::memcmp(image->song[empty].timbre.b, "NEW SONG", 8));
  // Song n starts n times SIZE_SONG after the first one. Reading there in the simulator shows that
  // the name was sent and not just written into the editor's copy.
  const std::vector<uint8_t> at = sim.Read(OFS_SONG + size_t(empty) * SIZE_SONG, 8);
  EXPECT_EQ(0, std::memcmp(at.data(), "NEW SONG", 8)) << "stored at the instrument";
}

TEST_F(SoundBrowser, ClicksOnThePanelEndAPreviewButTheKeyboardRowAndTheUtilitySwitchBehave) {
  // The preview is started directly, without a browser, so what ends it can only be the clicks on
  // the panel.
  synth->BeginAudition(AUDCTX_SOUND);
  ASSERT_TRUE(synth->GetAuditionState());
  zemra::test::Click(editor, 700, 590);  // beside the keyboard, below row 528
  EXPECT_TRUE(synth->GetAuditionState()) << "the keyboard row leaves a preview alone";
  zemra::test::Click(editor, 700, 80);
  EXPECT_FALSE(synth->GetAuditionState()) << "a click on the upper panel ends it";

  Press(BackgroundLayer::kIdUtilitySwitch);
  EXPECT_EQ(1, menu->utilityPresses);
  // The utility switch springs back after its press, unlike the browse switch, which stays lit
  // while its browser is open.
  EXPECT_EQ(0, layer->GetControlById(BackgroundLayer::kIdUtilitySwitch, 0)->GetIntValue());

  Press(BackgroundLayer::kIdModeSwitch + 3, 3);
  // The browser is refused because of the mode, so the panel must have reached it before the
  // switch is pressed.
  ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == 3; }));
  EXPECT_EQ(nullptr, Open()) << "no browser in global mode";
}

TEST_F(SoundBrowser, TheSmallBrowsersListsFilterAndAuditionWithTheLargeOne) {
  const SSoundIndex before = InstrumentSound();
  BigBlueBrowserLayer* big = Open();
  ASSERT_TRUE(big);
  SmallBlueBrowserLayer* small = menu->OpenSmall();
  ASSERT_TRUE(small->GetCategoryList() && small->GetBankList());
  IBankList* banks = synth->GetAllSounds(eModeProgPlay);
  const int all = big->GetList()->GetNumItems();
  EXPECT_EQ(all, small->GetList()->GetNumItems());
  // The scroll bar counts the first row shown, so it stops where the last kRows items fill the
  // page.
  EXPECT_EQ(all - SmallBlueBrowserLayer::kRows, small->GetControlById(BlueBrowserBase::kIdScrollBar, 0)->GetMaxIntValue())
      << "one column scrolled by rows";
  // One entry for ALL and one for each of the 18 categories, 0 to 17.
  EXPECT_EQ(1 + 18, small->GetCategoryList()->GetItemCount());
  EXPECT_EQ(1 + int(banks->GetCount()), small->GetBankList()->GetItemCount());
  // The value is the bank itself, one less than the entry's place in the list: ALL, at place 0, is
  // -1, and bank 2 is 2. The large browser's switches are counted from ALL instead, so the same
  // bank lights switch 3.
  EXPECT_EQ(-1, small->GetBankList()->GetIntValue());
  std::string caption;
  ASSERT_TRUE(small->GetBankList()->GetItemText(caption, 0));
  EXPECT_EQ("ALL", caption);

  // A bank chosen in the small browser's list filters both browsers, and the large one lights its switch.
  zemra::test::ScriptedModals modals;
  const std::string bankC = BlueBrowserBase::Trimmed(banks->GetAt(2)->GetName());
  // The popup is modal, so the choice has to be set before the click that opens it.
  compat::headless::ExpectPopupItem(bankC);
  ClickControl(small, small->GetBankList());
  ASSERT_TRUE(IdleUntil([&] { return small->GetList()->GetNumItems() == 128 && big->GetList()->GetNumItems() == 128; }))
      << small->GetList()->GetNumItems() << " / " << big->GetList()->GetNumItems();
  for (int i = 0; i < 128; ++i) ASSERT_EQ(2, small->GetList()->GetItem(i)->m_data1 / 256) << i;
  EXPECT_EQ(2, small->GetBankList()->GetIntValue());
  EXPECT_EQ(1, big->GetBankSwitch(3)->GetIntValue());

  // A pick in the small list auditions it and shows selected in both.
  Pick(small, {2, 40});
  ASSERT_TRUE(InstrumentHas({2, 40}));
  for (BlueBrowserBase* b : {static_cast<BlueBrowserBase*>(small), static_cast<BlueBrowserBase*>(big)}) {
    ASSERT_TRUE(b->GetList()->GetSelectedItem());
    // Both lists mark the same item, 2 * 256 + 40 = 552, although the click went to the small one
    // alone.
    EXPECT_EQ(2 * 256 + 40, b->GetList()->GetSelectedItem()->m_data1);
  }

  // Another bank from the list keeps the auditioned sound (the large browser's switches forget it).
  const std::string bankE = BlueBrowserBase::Trimmed(banks->GetAt(4)->GetName());
  compat::headless::ExpectPopupItem(bankE);
  ClickControl(small, small->GetBankList());
  EXPECT_EQ(40, layer->GetBlueBrowserData()->auditionSound.number);
  // The list had 128 items before as well, so the count cannot show the change by itself. The
  // first item's bank, 4, tells that the new bank has been filled in.
  ASSERT_TRUE(IdleUntil([&] { return small->GetList()->GetNumItems() == 128 && small->GetList()->GetItem(0)->m_data1 / 256 == 4; }));

  // A category from the list: only its programs of bank E.
  std::string category;
  XEUtils::GetCategoryName(category, synth, eModeProgPlay, 0, true);
  compat::headless::ExpectPopupItem(BlueBrowserBase::Trimmed(category));
  ClickControl(small, small->GetCategoryList());
  int expected = 0;
  for (unsigned n = 0; n < banks->GetAt(4)->GetCount(); ++n)
    expected += BlueBrowserBase::GetCategory(eModeProgPlay, banks->GetAt(4)->GetAt(n)) == 0;
  // If all 128 programs were in the category, the unfiltered list would already have the expected
  // count and the next check would prove nothing.
  ASSERT_LT(expected, 128);
  EXPECT_TRUE(IdleUntil([&] { return small->GetList()->GetNumItems() == expected; })) << small->GetList()->GetNumItems();
  EXPECT_EQ(1, big->GetCategorySwitch(1)->GetIntValue());

  ClickControl(small, small->GetControlById(BlueBrowserBase::kIdCancel, 0));
  EXPECT_TRUE(InstrumentHas(before)) << "Cancel in the small browser brings back the sound before";
  // The request came from the small browser's frame, and the closing again waits for idle.
  EXPECT_TRUE(IdleUntil([&] { return menu->Small() == nullptr; }));

  // In multi mode there are no categories and one bank: both lists offer only "ALL" and are disabled.
  Press(BackgroundLayer::kIdModeSwitch + 1, 1);
  // Waits until the large browser is gone too, so that the small one is opened afresh in multi
  // mode and not on a page left from program mode.
  ASSERT_TRUE(IdleUntil([&] { return synth->GetMode() == eModeMulti && menu->browser == nullptr; }));
  small = menu->OpenSmall();
  for (XEDropdownList* list : {small->GetCategoryList(), small->GetBankList()}) {
    EXPECT_EQ(1, list->GetItemCount());
    EXPECT_FALSE(list->IsEnabled());
  }
  EXPECT_EQ(128, small->GetList()->GetNumItems());
  // The new page is idled and drawn before the picture is taken, so that it shows the filled list.
  // The picture is for looking at; nothing checks it.
  editor->OnIdle();
  host.Draw();
  const std::string png = zemra::test::SaveWindowPNG(editor, "small-sound-browser");
  std::printf("small browser: %s\n", png.c_str());
}

}  // namespace
