// The main window's panel against the simulated instrument, worked through the window as a user would: the
// tab controls and jumps to edit pages, the bank menu, the keyboard and wheels with their bytes, the panel
// switches, tempo, the logo menu, the temporary LCD value and the program-mode swap of the tab sets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/PanelKeyboardMap.h"
#include "framework/CLumCtrlKeyboard.h"
#include "framework/CLumCtrlWheel.h"
#include "framework/CLumOffscreenContext.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/XEUtils.h"
#include "tests/plugin/MainWindowFixture.h"

using namespace Q52230;

namespace {

using Bytes = std::vector<uint8_t>;

// The fixture puts a recorder between the simulated instrument and the tests. An observer appends
// each short MIDI message to `shorts`; a test then acts on the window and either waits for one
// message with HeardWithin or drains the list with TakeShorts. The observer and the test body
// share that list, so both reach it only under `lock`.
class MainWindowPanel : public mainwindowtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the observer would be set on a half-built fixture.
    if (HasFatalFailure()) return;
    sim.SetMessageObserver([this](const Bytes& m) {
      // SysEx (0xF0) and system realtime bytes (0xF8 and up) are dropped, so dumps and clock ticks
      // do not mix with the notes and controllers that the tests compare. What is kept has at
      // least its status byte, which is why tests read `m[0]` without a check.
      if (m.empty() || m[0] == 0xF0 || m[0] >= 0xF8) return;
      std::lock_guard<std::mutex> hold(lock);
      shorts.push_back(m);
    });
  }
  void TearDown() override {
    // The observer holds `this`. It is taken off before the base fixture is torn down, so that no
    // late message is pushed into members that are going away.
    sim.SetMessageObserver(nullptr);
    MainWindowTest::TearDown();
  }
  // The short messages the instrument heard since the last call.
  std::vector<Bytes> TakeShorts() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<Bytes> out;
    // The swap empties the member in the same locked step that hands its content over, so a
    // message arriving meanwhile is neither lost nor returned twice.
    out.swap(shorts);
    return out;
  }
  // Idles the editor until a message equal in every byte and in length is in the list, or until
  // IdleUntil gives up. It looks without removing, so a message from an earlier step also counts;
  // call TakeShorts first where that could pass a test wrongly.
  bool HeardWithin(const Bytes& message) {
    return IdleUntil([&] {
      std::lock_guard<std::mutex> hold(lock);
      for (const Bytes& m : shorts)
        if (m == message) return true;
      return false;
    });
  }
  // The middle of tab `index` of a main tab control.
  void ClickTab(int id, int index) {
    CLumControl* tab = layer->GetControlById(id, 0);
    // This assertion leaves only the helper, not the calling test, which goes on with the failure
    // recorded.
    ASSERT_TRUE(tab);
    const tagLumRect& r = tab->GetRect();
    // Tabs are 81 pixels apart, starting 2 pixels in from the control's left edge, and 38 is close
    // to half of one. Tab 3 is therefore clicked at left + 2 + 243 + 38 = left + 283.
    zemra::test::Click(editor, r.left + 2 + index * 81 + 38, r.top + 12);
  }
  // Gives null when the control is missing or of another class; most callers use the result
  // without checking it.
  CTabControl* Tab(int id) { return dynamic_cast<CTabControl*>(layer->GetControlById(id, 0)); }

  std::mutex lock;
  std::vector<Bytes> shorts;
};

// The cases build on each other. A play page follows an edit page of the same kind without a mode
// switch being pressed, so the return from edit to play mode must come from the click on tab 0
// alone.
TEST_F(MainWindowPanel, ChoosingATabShowsItsPageAndPutsTheModeThatPageEdits) {
  struct Case {
    const char* what;
    int guiMode;  // the mode switch pressed first
    int tab;
    int page;
    uint8_t mode;
  };
  const Case cases[] = {
      {"program page 3", 2, BackgroundLayer::kIdProgTab, 3, eModeProgEdit},
      {"program play page", 2, BackgroundLayer::kIdProgTab, 0, eModeProgPlay},
      {"combination page 2", 0, BackgroundLayer::kIdCombiTab, 2, eModeCombiEdit},
      {"combination play page", 0, BackgroundLayer::kIdCombiTab, 0, eModeCombiPlay},
      {"multi page 4", 1, BackgroundLayer::kIdMultiTab, 4, eModeMulti},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The switch is pressed only when another kind is in front, so that the second case of a pair
    // starts from the page the first one left.
    if (layer->GetGUIMode() != c.guiMode) {
      Press(BackgroundLayer::kIdModeSwitch + c.guiMode, c.guiMode);
      // The mode number alone is not enough: ClickTab works by coordinates, and a tab control that
      // is still hidden would not be the one that gets the click.
      ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == c.guiMode && Tab(c.tab)->IsVisible(); }));
    }
    ClickTab(c.tab, c.page);
    // Both ends are awaited, the mode the instrument is really in and the one the local model
    // believes, since either could change before the other.
    ASSERT_TRUE(IdleUntil([&] { return sim.Mode() == c.mode && synth->GetMode() == c.mode; }))
        << "the instrument is in mode " << int(sim.Mode());
    EXPECT_TRUE(IdleUntil([&] { return Tab(c.tab)->GetActiveIndex() == c.page; }))
        << "page " << Tab(c.tab)->GetActiveIndex() << " in front";
    // The active index only says which tab is lit; this checks that the page's own layer is
    // showing as well.
    EXPECT_TRUE(Tab(c.tab)->GetTabPageLayer(c.page)->GetPageLayer()->IsVisible());
  }
}

TEST_F(MainWindowPanel, SelectEditTabPageShowsThePageOfAModeItPutsFirstAndItsSubPage) {
  struct Case {
    const char* what;
    // A `subPage` of -1 asks for the page without choosing a sub-page, and the one in front must
    // then stay.
    int mode, page, guiMode, subPage;
  };
  // The multi case shows that the page asked for wins over the first page a mode change brings.
  const Case cases[] = {{"multi page 2", eModeMulti, 2, 1, -1},
                        {"combination play page, its tone-adjust tab", eModeCombiPlay, 0, 0, 2},
                        {"combination edit page 5", eModeCombiEdit, 5, 0, -1},
                        {"global page 4", eModeGlobal, 4, 3, -1},
                        {"program edit page 6", eModeProgEdit, 6, 2, -1},
                        {"program edit page 1, sub-page 3 in the mode already in", eModeProgEdit, 1, 2, 3},
                        {"program edit page 1 again, its sub-page as it is", eModeProgEdit, 1, 2, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* page = dynamic_cast<EditTabPageLayerBase*>(layer->GetMainTab(c.guiMode)->GetTabPageLayer(c.page));
    ASSERT_TRUE(page);
    page->EnsureBuilt();  // a page not yet seen has no sub-level tab to keep
    // Read before the jump, since it is the expected value when no sub-page is asked for. In the
    // last case it is 3, left there by the case before, so a jump that reset the sub-page to the
    // first would fail.
    const int subPageBefore = page->GetActiveSublevelTabIndex();
    layer->SelectEditTabPage(c.mode, c.page, c.subPage);
    ASSERT_TRUE(IdleUntil([&] { return sim.Mode() == c.mode && layer->GetGUIMode() == c.guiMode; }))
        << "mode " << int(sim.Mode()) << ", GUI mode " << layer->GetGUIMode();
    EXPECT_TRUE(IdleUntil([&] { return layer->GetMainTab(c.guiMode)->GetActiveIndex() == c.page; }))
        << "page " << layer->GetMainTab(c.guiMode)->GetActiveIndex();
    EXPECT_EQ(c.subPage == -1 ? subPageBefore : c.subPage, page->GetActiveSublevelTabIndex());
  }
  // The last case left the instrument in program edit. A refused call must leave that mode alone,
  // even after an idle tick has given any queued work its chance.
  layer->SelectEditTabPage(5, 1, -1);
  layer->SelectEditTabPage(7, 1, -1);
  editor->OnIdle();
  EXPECT_EQ(eModeProgEdit, synth->GetMode()) << "modes 5 and 7 are refused";
}

TEST_F(MainWindowPanel, AClickOnTheProgramPlayOverviewOpensTheEditPageAndSubPageItShows) {
  for (int g = 0; g < 4; ++g)
    for (int i = 0; i < layer->GetMainTab(g)->GetTabPageCount(); ++i) {
      auto* page = dynamic_cast<EditTabPageLayerBase*>(layer->GetMainTab(g)->GetTabPageLayer(i));
      ASSERT_TRUE(page);
      // The cast turns the layer's pointer into the interface's pointer first, so that the same
      // kind of address is compared on both sides. All pages of the four main tabs are checked,
      // because a page without the selector could not open another one.
      EXPECT_EQ(static_cast<IEditPageSelector*>(layer), page->GetEditPageSelector()) << "GUI mode " << g << " page " << i;
    }
  ASSERT_EQ(eModeProgPlay, synth->GetMode());
  CLumWindowLayer* play = layer->GetMainTab(2)->GetTabPageLayer(0)->GetPageLayer();
  ASSERT_TRUE(play->IsVisible());
  // The right half of LFO 2's box: the LFOs page, its fourth tab.
  zemra::test::Click(editor, play->GetRect().left + 542 + 90, play->GetRect().top + 67 + 30);
  ASSERT_TRUE(IdleUntil([&] { return sim.Mode() == eModeProgEdit && layer->GetMainTab(2)->GetActiveIndex() == 5; }))
      << "mode " << int(sim.Mode()) << ", page " << layer->GetMainTab(2)->GetActiveIndex();
  auto* lfos = dynamic_cast<EditTabPageLayerBase*>(layer->GetMainTab(2)->GetTabPageLayer(5));
  ASSERT_TRUE(lfos);
  // Sub-tabs count from 0, so the fourth tab is index 3.
  EXPECT_EQ(3, lfos->GetActiveSublevelTabIndex());
}

TEST_F(MainWindowPanel, TheBankMenuSelectsABankAndOffersNoneForMultis) {
  // Adding 3 modulo 6 gives one of the first six banks and can't give the current one: bank 4
  // leads to 1, bank 1 to 4. The wait below therefore can't pass on the bank that was already
  // selected.
  const int target = (synth->GetCurSound(false).bank + 3) % 6;
  const std::string name = XEUtils::GetBankName(synth, eModeProgPlay, eBankID(target));
  zemra::test::ScriptedModals modals;
  // The answer is laid down before the press, because the menu is opened and answered while the
  // press is being handled.
  compat::headless::ExpectPopupItem(name);
  Press(BackgroundLayer::kIdBank);
  EXPECT_TRUE(IdleUntil([&] { return synth->GetCurSound(false).bank == target; })) << "bank " << name;
  // The last log entry holds the content of the menu just shown. Looking for bank 16 in it shows
  // that the menu offers more than the six banks the target is drawn from.
  const std::string shown = compat::headless::PopupLog().back();
  EXPECT_NE(std::string::npos, shown.find(XEUtils::GetBankName(synth, eModeProgPlay, eBankID(16)))) << shown;
  // The field has to fall back to 0 after the choice, so that the next click on it is a change
  // again.
  EXPECT_TRUE(IdleUntil([&] { return layer->GetControlById(BackgroundLayer::kIdBank, 0)->GetIntValue() == 0; }))
      << "the field pops up again";

  Press(BackgroundLayer::kIdModeSwitch + 1, 1);
  ASSERT_TRUE(IdleUntil([&] { return synth->GetMode() == eModeMulti; }));
  const size_t popups = compat::headless::PopupLog().size();
  // The handler is called directly because the field is hidden for a multi and can't be clicked.
  // An unchanged log length then proves that no menu was opened, not even an empty one.
  layer->OnBankSwitch(layer->GetControlById(BackgroundLayer::kIdBank, 0));
  EXPECT_EQ(popups, compat::headless::PopupLog().size()) << "no bank menu for multis";
  // Nor an empty drop-down on the LCD: the bank and category fields leave it while a multi is shown.
  for (int id : {BackgroundLayer::kIdBank, BackgroundLayer::kIdCategory})
    EXPECT_FALSE(layer->GetControlById(id, 0)->IsVisible()) << "field " << id << " stands empty on a multi";
  Press(BackgroundLayer::kIdModeSwitch + 2, 2);
  ASSERT_TRUE(IdleUntil([&] { return synth->GetMode() == eModeProgPlay; }));
  for (int id : {BackgroundLayer::kIdBank, BackgroundLayer::kIdCategory}) {
    CLumControl* field = layer->GetControlById(id, 0);
    EXPECT_TRUE(field->IsVisible() && field->IsEnabled()) << "field " << id << " back with the program";
    EXPECT_STRNE(static_cast<const char*>(field->GetPtrValue()), "") << "field " << id;
  }
}

TEST_F(MainWindowPanel, ClickedKeysPlayNotesTheInstrumentHears) {
  ASSERT_EQ(eModeProgPlay, synth->GetSoundMode());
  // The channel is masked to four bits so that it can be joined to a status byte: on channel index
  // 2, a note-on is 0x92 and a note-off 0x82.
  const uint8_t ch = uint8_t(synth->GetGlobalChannel() & 15);
  struct Case {
    const char* what;
    int x, y;  // in the keyboard picture
    uint8_t note;
  };
  // The second and third cases share x = 15 and differ only in y: above, the black key covers the
  // white one, and further down the white key shows. Notes are MIDI numbers, from 21 for the
  // lowest key to 21 + 87 = 108 for the highest.
  const Case cases[] = {{"A0, the lowest white key", 2, 60, 21}, {"A#0 on its black key", 15, 10, 22},
                        {"B0 below A#0", 15, 50, 23}, {"C8, the highest key", 670, 30, 108}};
  CLumControl* keyboard = layer->GetControlById(BackgroundLayer::kIdKeyboard, 0);
  ASSERT_TRUE(keyboard);
  const tagLumRect& r = keyboard->GetRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops what the previous key sent, so that only this click's messages can satisfy the two
    // waits below.
    TakeShorts();
    zemra::test::Click(editor, r.left + c.x, r.top + c.y);
    // A click is a press and a release, so both messages must come, each with velocity 64. The
    // release is a real note-off (0x80), not a note-on with velocity 0.
    EXPECT_TRUE(HeardWithin({uint8_t(0x90 | ch), c.note, 64}));
    EXPECT_TRUE(HeardWithin({uint8_t(0x80 | ch), c.note, 64}));
  }
}

// Both wheels run from 0 to 1270 with 635 as their centre. The pitch wheel sends a 14-bit bend,
// low seven bits first. The second wheel splits at its centre, sending controller 1 above it and
// controller 2 below, each growing with the distance from the centre.
TEST_F(MainWindowPanel, TheWheelsSendTheirBytes) {
  const uint8_t ch = uint8_t(synth->GetGlobalChannel() & 15);
  struct Case {
    int wheel, value;
    Bytes sent;
  };
  // For the value 953 the wheel stands 318 above its centre, and 318 * 127 / 635 is 63.6, which
  // goes out as 63. For the bend's centre, the bytes 0x00 and 0x40 give 0x40 * 128 = 8192.
  const Case cases[] = {
      {0, 1270, {uint8_t(0xE0 | ch), 0x7F, 0x7F}}, {0, 0, {uint8_t(0xE0 | ch), 0, 0}},
      {0, 635, {uint8_t(0xE0 | ch), 0x00, 0x40}},  // the centre is no bend: 8192
      {1, 1270, {uint8_t(0xB0 | ch), 1, 127}},     {1, 635, {uint8_t(0xB0 | ch), 2, 0}},
      {1, 0, {uint8_t(0xB0 | ch), 2, 127}},        {1, 953, {uint8_t(0xB0 | ch), 1, 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wheel " << c.wheel << " at " << c.value);
    CLumControl* wheel = layer->GetControlById(BackgroundLayer::kIdWheel, c.wheel);
    ASSERT_TRUE(wheel);
    // The handler is called as the control would call it, so the wheel's own value is checked too:
    // it has to follow without a mouse having moved it.
    layer->OnLumCtrlIntValueChanged(wheel, c.value);
    EXPECT_EQ(c.value, wheel->GetIntValue());
    EXPECT_TRUE(HeardWithin(c.sent));
  }

  // Dragged through the window, the pitch wheel bends up and springs back to its centre on release.
  CLumControl* pitch = layer->GetControlById(BackgroundLayer::kIdWheel, 0);
  const tagLumRect& r = pitch->GetRect();
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  // The table above already sent the centre bend once. Without this the wait for the spring-back
  // would pass on that old message.
  TakeShorts();
  const Point up = zemra::test::ToScreen(editor, x, y - 20);
  // The drag and the release are scripted before the press, since nothing after MouseDown moves or
  // lets go of the mouse.
  compat::headless::ExpectTracking({{kMouseTrackingMouseDragged, up, 0}, {kMouseTrackingMouseUp, up, 0}});
  zemra::test::MouseDown(editor, x, y);
  EXPECT_TRUE(HeardWithin({uint8_t(0xE0 | ch), 0x00, 0x40})) << "back at the centre";
  EXPECT_EQ(635, pitch->GetIntValue());
  bool bentUp = false;
  // The centre message comes last, so once it has been heard the list also holds the bends of the
  // drag. Any value over 8192 is upward, for example 0x50 * 128 = 10240. The status is tested
  // first, so the third byte of a two-byte message is not read.
  for (const Bytes& m : TakeShorts()) bentUp |= m[0] == (0xE0 | ch) && (m[2] << 7 | m[1]) > 8192;
  EXPECT_TRUE(bentUp);
}

// The opposite direction of the wheel test: messages are handed to the layer, and the controls
// must show them at once, with no idle tick between.
TEST_F(MainWindowPanel, MidiPassingThroughShowsOnTheKeyboardAndWheels) {
  auto* keyboard = dynamic_cast<CLumCtrlKeyboard*>(layer->GetControlById(BackgroundLayer::kIdKeyboard, 0));
  auto* pitch = layer->GetControlById(BackgroundLayer::kIdWheel, 0);
  auto* mod = layer->GetControlById(BackgroundLayer::kIdWheel, 1);
  ASSERT_TRUE(keyboard && pitch && mod);
  struct Case {
    Bytes in;
    CLumControl* wheel;
    int value;
  };
  // Controller 1 at 0 and controller 2 at 0 both mean the centre, 635. Each of the two follows a
  // case that left the wheel elsewhere or comes from the other side, so both halves of the range
  // are mapped.
  const Case wheels[] = {{{0xE0, 0x00, 0x40}, pitch, 635}, {{0xE0, 0x7F, 0x7F}, pitch, 1270},
                         {{0xB0, 1, 127}, mod, 1270},       {{0xB0, 2, 127}, mod, 0},
                         {{0xB0, 1, 0}, mod, 635},          {{0xB0, 2, 0}, mod, 635}};
  for (const Case& c : wheels) {
    layer->OnMidiIn(c.in[0], c.in[1], c.in[2]);
    EXPECT_EQ(c.value, c.wheel->GetIntValue()) << std::hex << int(c.in[0]) << " " << int(c.in[1]) << " " << int(c.in[2]);
  }
  // A0 is key 0: segments 0 and 1 light bit 2.
  const auto state = [&](int segment) { return keyboard->GetStripState(segment) & 7u; };
  layer->OnMidiIn(0x90, 21, 100);
  EXPECT_EQ(2u, state(0));
  EXPECT_EQ(2u, state(1));
  layer->OnMidiIn(0x90, 21, 0);
  EXPECT_EQ(0u, state(0)) << "velocity 0 releases";
  // The key is pressed again so that the note-off below has something to release; the velocity-0
  // message has already let it go.
  layer->OnMidiIn(0x90, 21, 100);
  layer->OnMidiIn(0x80, 21, 0);
  EXPECT_EQ(0u, state(1));
}

// The panel's keyboard as a keyboard made for the purpose draws it on its own, with `held` lit.
std::unique_ptr<CLumOffscreenContext> FreshKeyboard(std::initializer_list<int> held) {
  const PanelKeyboardMap& map = PanelKeyboardMap::Get();
  tagLumCtrlKeyboardParam p{};
  p.keys = ResourceManager::GetInstance()->LoadImage("ControllerKeyboard");
  p.notes = PanelKeyboardMap::kKeys;
  p.strips = PanelKeyboardMap::kSegments;
  // The tables belong to the shared map, which outlives the control built on them here.
  p.stripTable = map.segments;
  p.noteTable = map.keys;
  p.positionMap = map.pixels;
  p.lowestNote = PanelKeyboardMap::kLowestNote;
  CLumCtrlKeyboard fresh;
  auto ctx = std::make_unique<CLumOffscreenContext>(PanelKeyboardMap::kWidth, PanelKeyboardMap::kHeight);
  if (!p.keys || !fresh.Create(&p, 1, 0)) return nullptr;
  fresh.Show(false);
  // The top bit marks a press and the low bits carry the note: 60 becomes 0x8000003C. The same
  // call without that bit is a release.
  for (int note : held) fresh.SetIntValue(note | int(0x80000000u), false);
  fresh.Draw(ctx.get());
  fresh.Destroy();
  return ctx;
}

// Every refresh of the window, and every light that comes and goes, leaves the keyboard row as a keyboard
// drawn from scratch with the same keys held shows it.
TEST_F(MainWindowPanel, TheKeyboardShowsAllItsKeysAfterARefreshAndAPressAndRelease) {
  // Gives back an empty string when the pictures agree, otherwise the first differing pixel with
  // both colours and the name of the saved picture. Comparing the result with "" makes the failing
  // test print that text.
  const auto differs = [&](const char* when, std::initializer_list<int> held) -> std::string {
    // A requested refresh is carried out in the idle tick, so the tick has to come before the
    // drawing; the other way round the picture would show the state before it.
    editor->OnIdle();
    host.Draw();
    const std::string png = zemra::test::SaveWindowPNG(editor, std::string("keyboard-") + when);
    CLumBmp shown;
    const std::unique_ptr<CLumOffscreenContext> want = FreshKeyboard(held);
    // A missing picture counts as a difference. Otherwise a failed load would let the test pass
    // with nothing compared.
    if (!want || !shown.LoadPNGFromFile(png.c_str(), nullptr, 0)) return "no picture";
    for (int y = 0; y < PanelKeyboardMap::kHeight; ++y)
      for (int x = 0; x < PanelKeyboardMap::kWidth; ++x) {
        // The keyboard's top left corner is at 131, 528 in the window. The mask drops the top byte
        // of each pixel, leaving the colour alone to be compared.
        const uint32_t w = want->GetBitmap()->GetPixel(x, y) & 0xFFFFFF, s = shown.GetPixel(131 + x, 528 + y) & 0xFFFFFF;
        if (w != s)
          return testing::PrintToString(when) + ": key pixel " + std::to_string(x) + "," + std::to_string(y) +
                 " shows " + std::to_string(s) + ", a fresh keyboard " + std::to_string(w) + " (" + png + ")";
      }
    return "";
  };
  EXPECT_EQ("", differs("opened", {}));
  layer->RequestRefresh();
  EXPECT_EQ("", differs("refreshed", {}));

  // C4 held by the instrument, through a refresh, and let go.
  layer->OnMidiIn(0x90, 60, 100);
  EXPECT_EQ("", differs("held", {60}));
  layer->RequestRefresh();
  EXPECT_EQ("", differs("held-refreshed", {60}));
  layer->OnMidiIn(0x80, 60, 0);
  EXPECT_EQ("", differs("released", {}));

  // Clicked on the window: a black key played and let go.
  CLumControl* keyboard = layer->GetControlById(BackgroundLayer::kIdKeyboard, 0);
  ASSERT_TRUE(keyboard);
  const uint8_t ch = uint8_t(synth->GetGlobalChannel() & 15);
  zemra::test::Click(editor, keyboard->GetRect().left + 15, keyboard->GetRect().top + 10);
  // Waiting for the note-off makes sure the key has been let go before the picture is compared
  // with one that has no key lit.
  EXPECT_TRUE(HeardWithin({uint8_t(0x80 | ch), 22, 64}));
  EXPECT_EQ("", differs("clicked", {}));
}

TEST(PanelKeyboardMap, KeysSegmentsAndPixelsFollowTheKeyboardsRules) {
  const PanelKeyboardMap& m = PanelKeyboardMap::Get();
  // The pixel table is stored row by row with one key index per pixel, so 15, 10 is entry 10 *
  // kWidth + 15. Key indexes start at 0 for A0, which makes A#0 key 1 and B0 key 2.
  const auto key = [&](int x, int y) { return m.pixels[y * PanelKeyboardMap::kWidth + x]; };
  EXPECT_EQ(1, key(15, 10)) << "A#0";
  EXPECT_EQ(2, key(15, 50)) << "B0";
  EXPECT_EQ(0, key(0, 0));
  EXPECT_EQ(87, key(675, 69)) << "C8";
  // White keys are 13 pixels wide: A0 and B0 take 26, each octave from C takes 91, and F#'s black
  // key begins 46 into its octave. Three octaves up that is 26 + 273 + 46 = 345.
  EXPECT_EQ(26 + 91 * 3 + 46, m.segments[6 + 7 * 3].left) << "F#4 (between white keys 26 and 27) starts a segment";
  int black = 0;
  // Black keys are recognised by bit 4. An 88-key keyboard has 36 of them.
  for (const tagLumCtrlKeyboardNote& k : m.keys) black += k.bit == 4;
  EXPECT_EQ(36, black);
  // Every pixel belongs to a key lit in the segment that holds it, so a segment's frame never shows
  // another key's state; the segments tile the picture.
  int x0 = 0;
  for (int s = 0; s < PanelKeyboardMap::kSegments; ++s) {
    ASSERT_EQ(x0, m.segments[s].left) << "segment " << s;
    // `x0` carries the right edge of one segment to the left edge of the next. Right edges are
    // exclusive, so starting at 0 and ending at kWidth leaves neither a gap nor an overlap.
    x0 = m.segments[s].right;
    for (int x = m.segments[s].left; x < m.segments[s].right; ++x)
      for (int y = 0; y < PanelKeyboardMap::kHeight; ++y) {
        const tagLumCtrlKeyboardNote& k = m.keys[key(x, y)];
        // A key can be lit in at most two segments. A pixel lying in a third one would stay dark
        // while its key is held.
        ASSERT_TRUE(k.firstStrip == s || k.secondStrip == s) << "pixel " << x << "," << y << " in segment " << s;
      }
  }
  EXPECT_EQ(PanelKeyboardMap::kWidth, x0);
  // Within a segment the keys have distinct bits.
  for (int s = 0; s < PanelKeyboardMap::kSegments; ++s) {
    int bits = 0;
    for (const tagLumCtrlKeyboardNote& k : m.keys)
      if (k.firstStrip == s || k.secondStrip == s) {
        // If two keys shared a bit in one segment, pressing either would light both there, and
        // releasing one would put out the other.
        EXPECT_EQ(0, bits & k.bit) << "segment " << s;
        bits |= k.bit;
      }
  }

  CLumCtrlKeyboard keyboard;
  tagLumCtrlKeyboardParam p{};
  CLumBmp bmp;
  // The bitmap is empty, so width and height are given below instead of coming from a picture.
  // This part reads only the key states and draws nothing.
  p.keys = &bmp;
  p.width = PanelKeyboardMap::kWidth;
  p.height = PanelKeyboardMap::kHeight;
  p.notes = PanelKeyboardMap::kKeys;
  p.strips = PanelKeyboardMap::kSegments;
  p.stripTable = m.segments;
  p.noteTable = m.keys;
  p.positionMap = m.pixels;
  p.lowestNote = PanelKeyboardMap::kLowestNote;
  ASSERT_TRUE(keyboard.Create(&p, 1, 0));
  keyboard.SetIntValue(int(21 | 0x80000000u), false);
  keyboard.SetIntValue(int(22 | 0x80000000u), false);
  // A0 has bit 2 and A#0 bit 4, and both reach into segment 1, which gives 6 there.
  EXPECT_EQ(6u, keyboard.GetStripState(1) & 7u) << "A0 and A#0 held";
  keyboard.SetIntValue(21, false);
  // Releasing A0 has to clear its bit in both of its segments while A#0's bit stays in segment 1.
  EXPECT_EQ(0u, keyboard.GetStripState(0) & 7u);
  EXPECT_EQ(4u, keyboard.GetStripState(1) & 7u);
}

TEST_F(MainWindowPanel, PanelSwitchesWriteTheirParametersAndTempoFollowsTheKnob) {
  struct Case {
    int id;
    // Finds the parameter id behind a switch and sets the section holding it, so the test reads
    // the model in the same place the panel is expected to write.
    int (*pid)(IRemoteSynth*, ISection**);
  };
  const Case cases[] = {{BackgroundLayer::kIdArpSwitch, &XEUtils::GetArpeggiatorSWId},
                        {BackgroundLayer::kIdDrumTrackSwitch, &XEUtils::GetDrumTrackSWId}};
  for (const Case& c : cases) {
    ISection* section = nullptr;
    const int pid = c.pid(synth, &section);
    ASSERT_TRUE(section && pid >= 0);
    CLumControl* sw = layer->GetControlById(c.id, 0);
    const int before = section->GetParamI(pid);
    // The drum track can be unavailable for the current sound. Its switch then has to stay at 0
    // however often it is pressed, so both expectations below depend on this.
    const bool drumAllowed = c.id != BackgroundLayer::kIdDrumTrackSwitch || XEUtils::GetDrumTrackEnable(synth);
    const int expected = drumAllowed ? 1 - before : 0;
    Press(c.id);
    EXPECT_EQ(expected, section->GetParamI(pid)) << "switch " << c.id;
    EXPECT_EQ(expected, sw->GetIntValue());
    Press(c.id);
    // The second press proves a toggle and also leaves the parameter as the test found it, except
    // where the drum track is unavailable.
    EXPECT_EQ(drumAllowed ? before : 0, section->GetParamI(pid)) << "pressed again";
  }

  CLumControl* knob = layer->GetControlById(BackgroundLayer::kIdTempoKnob, 0);
  ASSERT_TRUE(knob);
  layer->OnLumCtrlIntValueChanged(knob, 150);
  int unused = 0;
  // The knob and the LED timer count whole beats per minute, the model hundredths of one, so 150
  // on the knob is 15000 there.
  EXPECT_EQ(15000, XEUtils::GetTempo(synth, unused));
  EXPECT_EQ(150, layer->GetTempoLedTimer()->GetTempo());
  // The LCD text is awaited, while the model and the timer above are read straight after the
  // knob's handler.
  EXPECT_TRUE(IdleUntil([&] { return Text(BackgroundLayer::kIdTempo) == "150.00"; })) << Text(BackgroundLayer::kIdTempo);
}

TEST_F(MainWindowPanel, TheLogoMenuSendsAllSoundOff) {
  zemra::test::ScriptedModals modals;
  compat::headless::ExpectPopupItem("All Sound Off");
  TakeShorts();
  Press(BackgroundLayer::kIdLogo);
  // The message for the sixteenth channel (0xBF) is awaited before counting, so that the count
  // does not start while the earlier channels are still being sent.
  ASSERT_TRUE(HeardWithin({0xBF, 123, 0}));
  int controllers = 0;
  for (const Bytes& m : TakeShorts()) controllers += (m[0] & 0xF0) == 0xB0 && (m[1] == 120 || m[1] == 123);
  // Two controllers, 120 and 123, on each of the 16 channels make 32. A channel left out or sent
  // twice changes the sum.
  EXPECT_EQ(32, controllers);
  EXPECT_EQ(1, layer->GetControlById(BackgroundLayer::kIdLogo, 0)->GetIntValue()) << "lit while connected";
}

// One click on the LCD's number and the digits, then Return: the sound the typed number shows in the LCD is
// selected. A GM bank numbers its programs from 1, in program play and edit alike.
TEST_F(MainWindowPanel, ANumberTypedAfterOneClickSelectsTheSoundTheLcdShowsWithIt) {
  // `typed` is what the user enters, `number` the index counted from 0 that must be selected, and
  // `shown` the LCD text afterwards. Typing 20 selects 20 in a user bank but 19 in a GM bank, and
  // both read 020.
  const struct {
    const char* what;
    eMode mode;
    uint8_t bank;
    const char* typed;
    uint8_t number;
    const char* shown;
  } cases[] = {
      {"user bank A", eModeProgPlay, eBankA, "20", 20, "020"},
      {"GM bank", eModeProgPlay, eBankGM, "20", 19, "020"},
      {"GM bank in program edit", eModeProgEdit, eBankGM, "20", 19, "020"},
      {"GM drum bank, its first", eModeProgPlay, eBankGD, "1", 0, "001"},
      {"combination bank A", eModeCombiPlay, eBankA, "7", 7, "007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    synth->PutMode(c.mode);
    // Number 64 is not the expected result of any case, so a typed number that was ignored can't
    // pass unnoticed.
    synth->PutCurSound({c.bank, 64});
    ASSERT_TRUE(IdleUntil([&] { return synth->GetMode() == c.mode && synth->GetCurSound(true).bank == c.bank; }));
    // One press opens the field and the digits follow directly. The sound is selected only by the
    // Return typed after them.
    Press(BackgroundLayer::kIdSoundNumber);
    zemra::test::Type(c.typed);
    zemra::test::Type("\r");
    EXPECT_TRUE(IdleUntil([&] { return synth->GetCurSound(true).number == c.number; }))
        << "selected " << int(synth->GetCurSound(true).number);
    EXPECT_EQ(c.bank, synth->GetCurSound(true).bank);
    EXPECT_TRUE(IdleUntil([&] { return Text(BackgroundLayer::kIdSoundNumber) == c.shown; }))
        << "the LCD shows " << Text(BackgroundLayer::kIdSoundNumber);
  }
}

// The logo lights while the instrument is connected, however the connection comes and goes.
TEST_F(MainWindowPanel, TheLogoFollowsTheConnection) {
  CLumControl* logo = layer->GetControlById(BackgroundLayer::kIdLogo, 0);
  ASSERT_TRUE(logo);
  EXPECT_EQ(1, logo->GetIntValue()) << "connected when the window opened";
  const struct {
    const char* what;
    std::function<void()> act;
    int lit;
  } steps[] = {
      {"disconnected", [&] { synth->Disconnect(); }, 0},
      {"connected again", [&] { ASSERT_TRUE(synth->Connect(false, false)); }, 1},
      {"the instrument unplugged", [&] { sim.Unregister(); }, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // The model's state is awaited before the logo's, so a failure shows whether the connection or
    // only its display is behind.
    EXPECT_TRUE(IdleUntil([&] { return synth->GetConnected() == (step.lit == 1); }));
    // The connection notice is queued for the window's next idle tick, which then shows it.
    EXPECT_TRUE(IdleUntil([&] { return logo->GetIntValue() == step.lit; }));
  }
}

TEST_F(MainWindowPanel, ATemporaryLcdValueGivesWayToTheSoundAfterItsTime) {
  // The sound's own name is read before it is covered, because its return is the sign that the
  // temporary value has gone.
  const std::string name = Text(BackgroundLayer::kIdSoundName);
  layer->DispFlavorValueInMainLCD("Flavor 42", true);
  EXPECT_EQ("Flavor 42", Text(BackgroundLayer::kIdSoundName));
  EXPECT_EQ("", Text(BackgroundLayer::kIdSoundNumber));
  EXPECT_FALSE(layer->GetControlById(BackgroundLayer::kIdTempo, 0)->IsEnabled());
  // The clock is read after the value is already on the LCD, so the measured time is slightly
  // short at most. A result of 2.7 seconds or more therefore holds for the real display time as
  // well.
  const uint64_t shown = compat::NowMicros();
  ASSERT_TRUE(IdleUntil([&] { return Text(BackgroundLayer::kIdSoundName) == name; }));
  const uint64_t after = compat::NowMicros() - shown;
  EXPECT_GE(after, 2700000u) << "a temporary value stays 2.7 to 3 seconds";
  EXPECT_TRUE(layer->GetControlById(BackgroundLayer::kIdTempo, 0)->IsEnabled());
}

TEST_F(MainWindowPanel, ADoubleProgramBringsTheEasyEditTabsAndASingleOneTheMainOnes) {
  ASSERT_EQ(eModeProgPlay, synth->GetMode());
  ISection* program = synth->GetEditBuffer(eModeProgEdit);
  ASSERT_TRUE(program);
  // The value 1 in parameter 0 marks a double program. If the program is double at the start, 0
  // serves as the single kind; otherwise its own value is kept, so that it can be put back at the
  // end.
  const int single = program->GetParamI(0) == 1 ? 0 : program->GetParamI(0);
  if (program->GetParamI(0) == 1) program->PutParamI(0, single);
  // Starts from the main tabs, so the swap below is a change in any case.
  ASSERT_TRUE(IdleUntil([&] { return layer->GetProgTab() == Tab(BackgroundLayer::kIdProgTab); }));

  program->PutParamI(0, 1);
  EXPECT_TRUE(IdleUntil([&] {
    // The swap also moves the instrument from program play to program edit, though only a
    // parameter was written. All three conditions are awaited together because they need not come
    // true in the same tick.
    return layer->GetProgTab() == Tab(BackgroundLayer::kIdProgEasyEditTab) && synth->GetMode() == eModeProgEdit &&
           Tab(BackgroundLayer::kIdProgEasyEditTab)->IsVisible();
  })) << "the model told the window of the double program";
  EXPECT_FALSE(Tab(BackgroundLayer::kIdProgTab)->IsVisible());

  program->PutParamI(0, single);
  EXPECT_TRUE(IdleUntil([&] {
    return layer->GetProgTab() == Tab(BackgroundLayer::kIdProgTab) && Tab(BackgroundLayer::kIdProgTab)->IsVisible();
  }));
  EXPECT_FALSE(Tab(BackgroundLayer::kIdProgEasyEditTab)->IsVisible());
}

// The oscillator the program page in front edits is the one whose kit the global drum-kit page edits, for a
// Double Drums program whose two oscillators play different kits.
TEST_F(MainWindowPanel, TheGlobalDrumKitPageEditsTheKitOfTheOscillatorTheProgramPageEdited) {
  // The two kits must differ, as otherwise editing the wrong oscillator's kit would look right.
  constexpr int kKit1 = 7, kKit2 = 9;
  ISection* program = synth->GetEditBuffer(eModeProgEdit);
  ASSERT_TRUE(program);
  program->PutParamI(0, 3);  // Double Drums
  // The same parameter of the two oscillators lies 0x1000 apart: 0x302 for the first and 0x1302
  // for the second.
  program->PutParamI(0x302, kKit1);
  program->PutParamI(0x1302, kKit2);
  struct Case {
    const char* what;
    int page, subPage, osc, kit;
  };
  // The expected oscillator changes from case to case, so each needs a new selection. The last
  // case follows one for oscillator 2, which shows that a page editing no oscillator falls back to
  // the first and does not keep the previous one.
  const Case cases[] = {{"pitch page, oscillator 2's tab", 2, 2, eProgOsc2, kKit2},
                        {"filter page, oscillator 1's tab", 3, 0, eProgOsc1, kKit1},
                        {"AMS mixer page, oscillator 2's tab", 6, 1, eProgOsc2, kKit2},
                        {"basic page, which edits no oscillator", 1, 0, eProgOsc1, kKit1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before ended on the global pages, so each one first goes back to the program pages.
    Press(BackgroundLayer::kIdModeSwitch + 2, 2);
    ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == 2; }));
    layer->SelectEditTabPage(eModeProgEdit, c.page, c.subPage);
    ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == 2 && Tab(BackgroundLayer::kIdProgTab)->GetActiveIndex() == c.page; }));
    // Leaving for the global mode is the moment under test: the oscillator has to be settled by
    // then, since the drum-kit page takes its kit from it.
    Press(BackgroundLayer::kIdModeSwitch + 3, 3);
    ASSERT_TRUE(IdleUntil([&] { return layer->GetGUIMode() == 3 && synth->GetMode() == eModeGlobal; }));
    EXPECT_EQ(c.osc, synth->GetProgOsc());
    layer->SelectEditTabPage(eModeGlobal, 4, -1);
    EXPECT_TRUE(IdleUntil([&] { return synth->GetDrumKits()->GetSelection().first == unsigned(c.kit); }))
        << "kit " << synth->GetDrumKits()->GetSelection().first;
  }
}

// Each sub-section of an edit buffer that the panel listens to: a change there makes the panel read the
// instrument's state again at the next idle tick (a stale arpeggiator switch shows the model's value).
TEST_F(MainWindowPanel, AChangeInATimbreTrackOscillatorOrToneAdjustSectionRefreshesThePanel) {
  struct Case {
    const char* what;
    int mode, pid;
  };
  // The bits above the low byte of a parameter id pick the section. Combination timbres take 12 to
  // 27, sixteen in a row, and the last one's tone adjust is 43. Multi tracks take 11 to 26 and
  // their tone adjusts 43 to 58. First and last are tried to catch a range that is one short.
  const Case cases[] = {{"the program's oscillator section", eModeProgEdit, 0},
                        {"the program's tone adjust", eModeProgPlay, 0x100},
                        {"combination timbre 1", eModeCombiPlay, 12 << 8},
                        {"combination timbre 16", eModeCombiPlay, 27 << 8},
                        {"combination timbre 16's tone adjust", eModeCombiPlay, 43 << 8},
                        {"multi track 1", eModeMulti, 11 << 8},
                        {"multi track 16", eModeMulti, 26 << 8},
                        {"multi track 1's tone adjust", eModeMulti, 43 << 8},
                        {"multi track 16's tone adjust", eModeMulti, 58 << 8}};
  CLumControl* arp = layer->GetControlById(BackgroundLayer::kIdArpSwitch, 0);
  ASSERT_TRUE(arp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* buffer = dynamic_cast<ISoundSection*>(synth->GetEditBuffer(c.mode));
    ISection* sub = nullptr;
    ASSERT_TRUE(buffer && buffer->FindSectionByPID(c.pid, &sub) && sub);
    // A lookup that returned the whole buffer would make the test prove only that the buffer
    // itself is listened to.
    ASSERT_NE(static_cast<ISection*>(buffer), sub) << "a section of its own";
    // A parameter the sub-section itself holds and takes.
    PARAMDESC desc{};
    ISection* holder = nullptr;
    // Searches for a parameter without flag 2, with more than one value, and held by this very
    // section, since a descriptor may belong to another one. If the list runs out first, `holder`
    // is not `sub` and the assertion below fails.
    for (unsigned i = 0; sub->GetParamDescByIndex(i, &desc); ++i)
      if (!(desc.flags & 2) && desc.maxValue > desc.minValue && buffer->FindSectionByPID(desc.pid, &holder) &&
          holder == sub)
        break;
    ASSERT_EQ(sub, holder);
    // Clears any refresh still pending, which would otherwise correct the switch made stale below
    // and hide a missing listener.
    editor->OnIdle();
    ISection* arpSection = nullptr;
    const int arpId = XEUtils::GetArpeggiatorSWId(synth, &arpSection);
    ASSERT_TRUE(arpSection && arpId >= 0);
    const int shown = arpSection->GetParamI(arpId);
    // Puts the wrong value on the switch only, not in the model. Nothing but a fresh read of the
    // model can set it right again.
    arp->SetIntValue(1 - shown, false);
    const int old = sub->GetParamI(desc.pid);
    // Moves to a limit the parameter is not at: from the minimum to the maximum, from anywhere
    // else to the minimum. The value thus changes in every case, and a write of the same value
    // can't be mistaken for a deaf panel.
    sub->PutParamI(desc.pid, old == desc.minValue ? desc.maxValue : desc.minValue);
    editor->OnIdle();
    EXPECT_EQ(shown, arp->GetIntValue()) << "parameter " << std::hex << desc.pid;
    sub->PutParamI(desc.pid, old);
  }
}

}  // namespace
