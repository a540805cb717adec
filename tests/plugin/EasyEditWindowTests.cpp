// The easy-edit tab set in the main window against the simulated instrument: a macro preset stored through
// the store dialog is picked back for another knob from its picture selector and that knob then moves the
// stored target at the instrument; a slider shows its flavor in the display; the write button asks once.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "Source/Common/Controls/CLumCtrlHorizontalSlider.h"
#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/browsers/HiLevelBrowsers.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "Source/Common/Layers/dialogs/StoreHiLevelParamBrowser.h"
#include "Source/Common/Layers/browsers/WriteBrowser.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlListItem.h"
#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "model/HighLevelParamSection.h"
#include "model/XEUtils.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/support/TestWindows.h"

using namespace Q52230;
namespace id = Q52230::hlid;

namespace {

constexpr int kAmpLevel = 0x0C00;  // oscillator 1's amp level, 0..127

class EasyEditWindow : public plugintest::EditorWindow {
 protected:
  void SetUp() override {
    EditorWindow::SetUp();
    if (HasFatalFailure()) return;
    kept = theHiLevelParamStorage;
    macro = synth->GetHighLevelParams();
    sim.SetParamApplier([this](zemra::sim::SimMemory&, const SysEx::RxMessage& r) {
      if (r.type != SysEx::RxType::kParamChange) return;
      std::lock_guard<std::mutex> hold(lock);
      received.push_back({r.mode, int(r.paramId), r.value});
    });
    // A double program brings the easy-edit tabs, and the instrument into program edit. A stored one: the
    // preset selector reloads the current program.
    SSoundIndex dbl{};
    bool found = false;
    for (int b = 0; b < 6 && !found; ++b)
      for (int n = 0; n < 128 && !found; ++n)
        if (synth->GetProgramMode(eBankID(b), n) == 1) dbl = {uint8_t(b), uint8_t(n)}, found = true;
    ASSERT_TRUE(found) << "no double program in the instrument";
    synth->PutCurSound(dbl);
    ASSERT_TRUE(IdleUntil([&] {
      CTabControl* easy = Tab(BackgroundLayer::kIdProgEasyEditTab);
      return layer->GetProgTab() == easy && easy->IsVisible() && synth->GetMode() == eModeProgEdit;
    }));
  }
  void TearDown() override {
    sim.SetParamApplier(nullptr);
    theHiLevelParamStorage = kept;
    EditorWindow::TearDown();
  }
  CTabControl* Tab(int id) { return dynamic_cast<CTabControl*>(layer->GetControlById(id, 0)); }
  template <class Page>
  Page* Show(int index) {
    CTabControl* tab = layer->GetProgTab();
    tab->SetActivePageByIndex(index);
    Idle(2);
    return dynamic_cast<Page*>(tab->GetTabPageLayer(index));
  }
  // A press and release at the middle of a control of a page (or sub-page) of the window.
  void ClickOn(XELayerBase* page, CLumControl* c) {
    ASSERT_TRUE(c);
    const tagLumRect& at = page->GetRect();
    const tagLumRect& r = c->GetRect();
    zemra::test::Click(editor, at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2);
  }
  std::string LcdName() {
    return static_cast<const char*>(layer->GetControlById(BackgroundLayer::kIdSoundName, 0)->GetPtrValue());
  }
  // Picks the item of the open list browser whose caption holds `text` (or carries `value`), then OK.
  template <class Browser>
  void PickInBrowser(const std::string& text, int value = -1) {
    Idle();
    auto* browser = dynamic_cast<Browser*>(menu->GetModalPage());
    ASSERT_TRUE(browser) << "the selector opened its browser";
    CTRZCtrlList* list = browser->GetList();
    int found = -1;
    for (int i = 0; i < list->GetNumItems() && found < 0; ++i) {
      const CLumCtrlListItem* item = list->GetItem(i);
      if (item->m_bVisible && (value >= 0 ? item->m_iIndex == value : std::string(item->Caption()).find(text) != std::string::npos))
        found = i;
    }
    ASSERT_GE(found, 0) << text << value;
    browser->OnLumCtrlEvent(list, CLumCtrlList::kEvSelect, 1, list->GetItem(found));
    browser->OnLumCtrlMouseLButtonDown(browser->GetControlById(ListBrowserBase::kIdOK, 0), 1, 1, 0);
    Idle(2);
    ASSERT_EQ(menu->GetModalPage(), nullptr);
  }
  // The value the instrument last took for a program edit parameter; -1 when none came.
  int LastTaken(int pid) {
    std::lock_guard<std::mutex> hold(lock);
    for (auto c = received.rbegin(); c != received.rend(); ++c)
      if (c->mode == eModeProgEdit && c->pid == pid) return c->value;
    return -1;
  }

  struct Change {
    int mode, pid, value;
  };
  HiLevelStore kept;
  ISection* macro = nullptr;
  std::mutex lock;
  std::vector<Change> received;
};

TEST_F(EasyEditWindow, AStoredPresetPickedBackForAnotherKnobMovesItsTargetAtTheInstrument) {
  const auto& ids = CHighLevelParamSectionImpl::m_PID_convert_tbl;
  const int ampIndex = int(std::find(ids.begin(), ids.end(), kAmpLevel) - ids.begin());
  ASSERT_LT(ampIndex, int(ids.size()));

  // Knob 1's first slot gets its target from the easy edit page's target browser.
  auto* edit = Show<ProgEasyLayer>(1);
  ASSERT_TRUE(edit);
  ASSERT_TRUE(edit->GetSublevelTab());
  ASSERT_EQ(edit->GetSublevelTab()->GetTabPageCount(), 4);
  auto* slots = dynamic_cast<CTabPageLayer*>(edit->GetSublevelTab()->GetTabPageLayer(0));
  ASSERT_TRUE(slots);
  ClickOn(slots, slots->GetControlById(id::TargetPID(0, 0), 0));
  PickInBrowser<ParamBrowserForEasyEditPID>("", ampIndex);
  EXPECT_EQ(macro->GetParamI(id::TargetPID(0, 0)), ampIndex);
  Idle();
  auto* shown = dynamic_cast<XESoundSelector*>(slots->GetControlById(id::TargetPID(0, 0), 0));
  EXPECT_NE(shown->ShownText().find(XEUtils::GetHiLevelPidName(synth, ampIndex)), std::string::npos);

  // Stored as preset 9 of the double half under a name.
  Choose("Store Current Setting to Preset...");
  auto* store = dynamic_cast<StoreHiLevelParamBrowser*>(menu->GetModalPage());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->IsDoubleHalf());
  store->OnLumCtrlPtrValueChanged(store->GetControlById(StoreHiLevelParamBrowser::kIdNumber, 0), const_cast<char*>("9"));
  store->OnLumCtrlPtrValueChanged(store->GetControlById(StoreHiLevelParamBrowser::kIdName, 0), const_cast<char*>("Pick Me Up"));
  store->OnLumCtrlMouseLButtonDown(store->GetControlById(StoreHiLevelParamBrowser::kIdOK, 0), 1, 1, 0);
  Idle(2);
  ASSERT_EQ(menu->GetModalPage(), nullptr);
  EXPECT_EQ(theHiLevelParamStorage[64 + 9].GetName(), "Pick Me Up" + std::string(14, ' '));
  EXPECT_EQ(macro->GetParamI(int(id::kPresetSelector)), 9);
  Idle();
  EXPECT_EQ(edit->GetControlById(int(id::kPresetSelector), 0)->GetIntValue(), 9) << "the selector shows the store at once";

  // Picked back on knob 2's picture selector, from the easy play page: the knob's first target follows.
  auto* play = Show<ProgEasyPlayLayer>(0);
  ASSERT_TRUE(play);
  ClickOn(play, play->GetControlById(id::KnobPresetPID(1), 0));
  PickInBrowser<HiLevelPresetBrowser2>("Pick Me Up");
  EXPECT_EQ(macro->GetParamI(id::KnobPresetPID(1)), 10);
  Idle();
  EXPECT_EQ(play->GetControlById(id::KnobPresetTargetPID(1, 0), 0)->GetIntValue(), ampIndex);

  // Knob 2's slider now moves the amp level at the instrument.
  auto* slider = play->GetControlById(id::KnobPID(1), 0);
  const int before = synth->GetEditBuffer(eModeProgEdit)->GetParamI(kAmpLevel);
  // The slider's own input (its drag through a window is swept with the pages).
  play->OnLumCtrlIntValueChanged(slider, 60);
  ASSERT_EQ(macro->GetParamI(id::KnobPID(1)), 60);
  const int after = synth->GetEditBuffer(eModeProgEdit)->GetParamI(kAmpLevel);
  EXPECT_NE(after, before);
  EXPECT_TRUE(testsupport::WaitFor([&] { return LastTaken(kAmpLevel) == after; })) << "the instrument took it";
}

// A slider's move shows its flavor in the display; a knob changed elsewhere moves its slider at the idle tick
// and leaves the display alone.
TEST_F(EasyEditWindow, ASliderShowsItsFlavorInTheDisplay) {
  auto* play = Show<ProgEasyPlayLayer>(0);
  ASSERT_TRUE(play);
  const std::string name = LcdName();
  macro->PutParamI(id::KnobPID(0), 40);
  Idle(2);
  EXPECT_EQ(play->GetControlById(id::KnobPID(0), 0)->GetIntValue(), 40);
  EXPECT_EQ(LcdName(), name);

  auto* slider = play->GetControlById(id::KnobPID(2), 0);
  play->OnLumCtrlIntValueChanged(slider, -25);
  EXPECT_EQ(macro->GetParamI(id::KnobPID(2)), -25);
  EXPECT_EQ(LcdName(), "     Flavor 3 = -25");
}

// One press asks for the write dialog once; a second press while the button still shows pressed asks nothing.
TEST_F(EasyEditWindow, TheWriteButtonAsksForTheWriteDialogOncePerPress) {
  auto* play = Show<ProgEasyPlayLayer>(0);
  ASSERT_TRUE(play);
  CLumControl* button = play->GetWriteButton();
  ASSERT_TRUE(button);
  play->OnLumCtrlMouseLButtonDown(button, 1, 1, 0);
  EXPECT_EQ(button->GetIntValue(), 1);
  play->OnLumCtrlMouseLButtonDown(button, 1, 1, 0);
  XECommand request{};
  ASSERT_TRUE(menu->PeekCommand(request));
  EXPECT_EQ(request.cmd, 2) << "the write dialog";
  EXPECT_FALSE(menu->PeekCommand(request)) << "a second request";
  play->OnLumCtrlMouseLButtonUp(button, 1, 1, 0);
  EXPECT_EQ(button->GetIntValue(), 0);

  // A real click does both.
  ClickOn(play, button);
  Idle();
  EXPECT_TRUE(dynamic_cast<WriteBrowser*>(menu->GetModalPage()));
  EXPECT_EQ(button->GetIntValue(), 0);
}

}  // namespace
