/*
 * Builds and runs the main window: the panel with its LCD, knobs and switches, and the tab
 * controls with the edit pages. OnCreate makes the controls first and then links the window to the
 * synth's sections, whose change notifications re-read the model and refresh the display. Two
 * timer threads touch no control; they change a little state and request an idle tick, and OnIdle
 * carries the result to the controls. OnDestroy takes down pages, timers and controls in that
 * order, so the timers have stopped before the controls they serve are removed.
 */
#include "Source/Common/Layers/main/BackgroundLayer.h"

#include "Source/Common/Layers/main/BackgroundLayerMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/main/MainPages.h"
#include "Source/Common/FontManager/FontManager.h"
#include "compat/Clock.h"
#include "compat/Thread.h"
#include "compat/toolbox/IdleWork.h"
#include "framework/AudioEffect.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlKnob.h"
#include "Source/Common/Controls/CLumCtrlNonLinearKnob.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "Source/Common/Layers/main/KnobPlate.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/CLumEditTextEngine.h"
#include "framework/LumTime.h"
#include "framework/ResourceManager.h"
#include "model/XEUtils.h"

using Q52230::eBankID;
using Q52230::eMode;
using Q52230::SSoundIndex;

namespace {

constexpr uint32_t kLcdText = 0xFF1E1F22u;
constexpr uint32_t kFocus = 0xFF0000FFu;
constexpr uint32_t kKnobLabelText = 0xEEB4B7B9u;

struct PanelPoint {
  int x, y;
};
// Combination, multi, program in the modes box; global at the top right of the panel switches' box.
constexpr PanelPoint kModeSwitchAt[4] = {{600, 25}, {600, 67}, {600, 46}, {288, 25}};
// Knobs 5 to 8 lie below the panel's visible area: they follow the model but are never seen.
constexpr PanelPoint kKnobAt[8] = {{54, 42}, {99, 42}, {144, 42}, {189, 42},
                                   {177, 1042}, {204, 1042}, {231, 1042}, {258, 1042}};
constexpr const char* kKnobSetImage[3] = {"Switch_Select_TONE", "Switch_Select_USER", "Switch_Select_ARP"};
constexpr const char* kKnobLabels[3][4] = {{"CUTOFF", "RESONANCE", "EG INT", "RELEASE"},
                                           {"", "", "", ""},
                                           {"GATE", "VELOCITY", "SWING", "STEP"}};

// A row's page count must agree with the cases MakePage has for it, because CreateMainTab asks for
// that many pages and uses each one directly. Row 2 has 9 pages, cases 32 to 40.
struct MainTabInfo {
  const char* image;
  int pages;
};
// Rows: combination, multi, program, global, program easy edit.
constexpr MainTabInfo kMainTabInfo[5] = {
    {"Tab_Combi_Main", 8}, {"Tab_Seq_Main", 8}, {"Tab_Prog_Main", 9}, {"Tab_Global_Main", 6}, {"Tab_Prog_EasyEdit", 2}};

// Page i of a main tab control's row, as the tab order lists them.
EditTabPageLayerBase* MakePage(int row, int i, Q52230::IRemoteSynth* s) {
  // Row and page share one number, which stays unique while a row has at most 16 pages: row 3,
  // page 2 gives 3 * 16 + 2 = 50.
  switch (row * 16 + i) {
    case 0: return new CombiPlayLayer(s);
    case 1: return new CombiEQLayer(s);
    case 2: return new CombiArpLayer(s);
    case 3: return new CombiCommonLayer(s);
    case 4: return new CombiTimbreParamLayer(s);
    case 5: return new CombiKeyVelZoneLayer(s);
    case 6: return new CombiInsertFXLayer(s);
    case 7: return new CombiMasterFXLayer(s);
    case 16: return new MultiPlayLayer(s);
    case 17: return new MultiEQLayer(s);
    case 18: return new MultiArpLayer(s);
    case 19: return new MultiCommonLayer(s);
    case 20: return new MultiTimbreParamLayer(s);
    case 21: return new MultiKeyVelZoneLayer(s);
    case 22: return new MultiInsertFXLayer(s);
    case 23: return new MultiMasterFXLayer(s);
    case 32: return new ProgPlayLayer(s);
    case 33: return new ProgBasicLayer(s);
    case 34: return new ProgPitchLayer(s);
    case 35: return new ProgFilterLayer(s);
    case 36: return new ProgAmpLayer(s);
    case 37: return new ProgLFOsLayer(s);
    case 38: return new ProgAMSMixKTrkLayer(s);
    case 39: return new ProgInsertFXLayer(s, true);
    case 40: return new ProgMasterFXLayer(s);
    case 48: return new GlobalSoftwareSetupLayer(s);
    case 49: return new GlobalSystemLayer(s);
    case 50: return new GlobalUserScaleLayer(s);
    case 51: return new GlobalCategoryNameLayer(s);
    case 52: return new GlobalDrumKitLayer(s);
    case 53: return new GlobalArpeggioPatternLayer(s);
    case 64: return new ProgEasyPlayLayer(s);
    case 65: return new ProgEasyLayer(s);
    default: return nullptr;
  }
}


CLumBmp* LoadImage(const char* name) {
  ResourceManager* resources = ResourceManager::GetInstance();
  return resources ? resources->LoadImage(name) : nullptr;
}

tagLumBmpFontInfo* LoadFont(const char* name) {
  FontManager* fonts = FontManager::mInstance;
  return fonts ? fonts->GetBmpFontInfo(name) : nullptr;
}

// The caller gets a control object even if the font is not found; it is then left uncreated, so
// the setters called on it afterwards still have an object to work on.
CLumCtrlCharEditText* CreateEditText(int x, int y, int width, int height, int length, const char* fontName,
                                     CLumBmp* background, int id, unsigned colour) {
  tagLumBmpFontInfo* font = LoadFont(fontName);
  tagLumCtrlCharEditTextParamEx2 p{};
  p.x = x;
  p.y = y;
  p.width = width;
  p.height = height;
  p.strip = font ? font->image : nullptr;
  p.backImage = background;
  p.backX = x;
  p.backY = y;
  p.rows = 1;
  p.columns = length;
  p.selectionColour = 0xFF6178C2u;
  p.cursorColour = 0xFFFFFFFFu;
  p.dragRatio = 1.0;
  p.fineDragRatio = 0.1;
  p.proportional = 1;
  p.font = font;
  p.textColour = colour;
  auto* c = new CLumCtrlCharEditText();
  if (font) c->CreateEx2(&p, id, 0);
  return c;
}

}  // namespace

// ---- timers ------------------------------------------------------------------------------------------------

void PanelTimer::Start() {
  // A second call while the thread runs must not replace it: assigning to a joinable std::thread
  // ends the process.
  if (running) return;
  running = true;
  thread = std::thread([this] {
    compat::NameThisThread("zemra-panel-tmr");
    std::unique_lock<std::mutex> hold(lock);
    while (running) {
      // The period is read anew on each pass and before the wake flag is cleared. A Wake that
      // arrived during Tick is thus answered by this reading, provided the new setting was made
      // before the call.
      const int period = Period();
      woken = false;
      auto wokenOrStopped = [this] { return woken || !running; };
      if (period <= 0) {
        wake.wait(hold, wokenOrStopped);
        continue;
      }
      // True means woken or stopped, so the wait starts over with a fresh period and no tick;
      // false means the full period passed. Milliseconds become microseconds first: 250 gives
      // 250000.
      if (wake.wait_for(hold, std::chrono::microseconds(compat::RealMicros(uint64_t(period) * 1000)), wokenOrStopped))
        continue;
      // Tick runs unlocked because EasyEditDispTimer::Tick takes the lock itself, and a std::mutex
      // cannot be locked twice by one thread. Wake and Stop can also get in meanwhile.
      hold.unlock();
      Tick();
      hold.lock();
    }
  });
}

// The flag changes under the lock so the thread cannot miss it between its test and its wait. The
// join then waits for a Tick in progress, so Stop must not be called from Tick; once joined,
// another call does no harm.
void PanelTimer::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock);
    running = false;
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
}

// Makes the timer thread start its wait over with a newly read period, without a tick for the
// interrupted one.
void PanelTimer::Wake() {
  {
    std::lock_guard<std::mutex> hold(lock);
    woken = true;
  }
  wake.notify_all();
}

// Runs on the timer thread and flips the state between 0 and 1; the LED itself is set in OnIdle,
// which compares this state with the one shown.
void TempoLedTimer::Tick() {
  if (HalfPeriodMs(tempo) <= 0) return;
  state ^= 1;
  compat::RequestIdleTick();
}

// Counts tenths of the display time: with 3000 ms each tick is worth 300, so the tenth reaches
// 3000 and marks the restore as due. OnIdle collects that mark and puts the sound display back.
void EasyEditDispTimer::Tick() {
  bool due = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    if (++ticks * (displayMs / 10) >= displayMs) {
      ticks = 0;
      restoreDue = due = true;
      shown = false;
    }
  }
  if (due) compat::RequestIdleTick();
}

void BackgroundLayer::Pause(int ms) { compat::SleepMicros(uint64_t(ms) * 1000); }

// ---- construction ------------------------------------------------------------------------------------------

BackgroundLayer::BackgroundLayer(AudioEffect* effect, IRemoteSynth* synth) : XESynthLayer(synth), mEffect(effect) {}

// The browser data lasts until here, since OnDestroy clears its browsers but keeps the object.
// After OnDestroy the menu and timers are null, and deleting null does nothing.
BackgroundLayer::~BackgroundLayer() {
  delete mMenu;
  delete mBlueBrowserData;
  delete mEasyEditDispTimer;
  delete mTempoLedTimer;
}

// Takes ownership of the menu and deletes the previous one. The test for the same pointer keeps
// the menu from being deleted while it stays in use.
void BackgroundLayer::SetMenu(IMenu* menu) {
  if (menu == mMenu) return;
  delete mMenu;
  mMenu = menu;
}

CLumBmp* BackgroundLayer::GetBaseImage() { return LoadImage(kBaseImage); }

void BackgroundLayer::GetBaseImageSize(int* width, int* height) {
  CLumBmp* image = GetBaseImage();
  *width = image ? image->GetWidth() : kDefaultWidth;
  *height = image ? image->GetHeight() : kDefaultHeight;
}

int BackgroundLayer::Create(CLumWindow* window) {
  int width = 0, height = 0;
  GetBaseImageSize(&width, &height);
  return XELayerBase::Create(0, 0, width, height, GetBaseImage(), window);
}

std::vector<Q52230::ISection*> BackgroundLayer::WatchedSections() const {
  std::vector<ISection*> out;
  if (!m_pSynth) return out;
  for (int mode : {2, 3, 0, 1, 4})
    if (ISection* s = m_pSynth->GetEditBuffer(mode)) out.push_back(s);
  if (ISection* s = m_pSynth->GetRealtimeControl()) out.push_back(s);
  if (ISection* s = m_pSynth->GetGlobal()) out.push_back(s);
  // Sub-sections tell only their own sinks: the program's oscillators and tone adjust, the combination's
  // timbres and tone adjusts, the multi's tracks and tone adjusts.
  const auto sub = [&](int mode, int pid) {
    auto* buffer = dynamic_cast<Q52230::ISoundSection*>(m_pSynth->GetEditBuffer(mode));
    ISection* found = nullptr;
    if (buffer && buffer->FindSectionByPID(pid, &found) && found) out.push_back(found);
  };
  sub(3, 0);
  sub(2, 0x100);
  // The loop number is shifted into the upper byte of the id: 12 to 43 gives 0xC00 to 0x2B00, 32
  // sub-sections of buffer 0.
  for (int k = 12; k <= 43; ++k) sub(0, k << 8);
  for (int k = 11; k <= 26; ++k) sub(4, k << 8);
  for (int k = 43; k <= 58; ++k) sub(4, k << 8);
  return out;
}

int BackgroundLayer::OnCreate() {
  SetMenu(new BackgroundLayerMenu(this));
  mModeChangePending = 0;
  mPendingPageIndex = -1;
  mCatDropdownReleaseMs = mBankDropdownReleaseMs = -1;
  CreateMainPanel();
  CreateMainEditTabs();
  CreateBlueBrowsers();
  CreateUtilitySwitch();
  CreateKeyboardControl();
  CreateWheelControls();
  CreateLogoSwitches();
  for (ISection* s : WatchedSections()) LinkWithParameter(s);
  // Set after everything is built, so the first OnIdle runs OnModeChanged against complete
  // controls.
  mModeChangePending = 1;
  UpdateLogoSwitches();
  RequestRefresh();
  return XESynthLayer::OnCreate();
}

int BackgroundLayer::OnDestroy() {
  XESynthLayer::OnDestroy();
  SetMenu(nullptr);
  if (mBlueBrowserData) {
    if (m_pSynth) m_pSynth->UnadviseSink(mBlueBrowserData);
    mBlueBrowserData->ClearBrowsers();
  }
  for (CTabControl* tab : {mCombiMainTab, mProgMainTab, mProgEasyEditTab, mMultiMainTab, mGlobalMainTab}) {
    while (tab && tab->GetTabPageCount() > 0) {
      // Pages are taken from the front until none is left. The pointer is fetched before the
      // removal, which takes the page out of the tab before it is destroyed and deleted.
      auto* page = dynamic_cast<CTabPageLayer*>(tab->GetTabPageLayer(0));
      tab->RemoveTabPageLayer(0);
      if (page) {
        page->Destroy();
        delete page;
      }
    }
  }
  // The display timer's restore reads the LED timer: it ends first.
  for (PanelTimer* timer : {static_cast<PanelTimer*>(mEasyEditDispTimer), static_cast<PanelTimer*>(mTempoLedTimer)})
    if (timer) timer->Stop();
  delete mEasyEditDispTimer;
  mEasyEditDispTimer = nullptr;
  delete mTempoLedTimer;
  mTempoLedTimer = nullptr;
  RemoveAllControls(true);
  return 1;
}

// Gives the control to this layer; with listen set, its events come back here. The tempo LED and
// the knob name plates pass false, as they just display.
CLumControl* BackgroundLayer::Add(CLumControl* control, bool listen) {
  AddControl(control, true);
  if (listen) control->m_pListener = this;
  control->Show(false);
  return control;
}

void BackgroundLayer::CreateMainPanel() {
  CreateModeSelectSwitches();
  CreateMainLCD();
  CreateRTKnobSelectSwitches();
  CreateRealTimeKnobs();
  CreatePanelSwitches();
  CreateTempoKnob();
}

void BackgroundLayer::CreateModeSelectSwitches() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  for (int i = 0; i < 4; ++i) {
    CLumCtrlSwitch* s = creater.CreateSwitch(kModeSwitchAt[i].x, kModeSwitchAt[i].y,
                                             i == 3 ? "Switch_Global" : "Switch_ModeSelect", 2,
                                             kIdModeSwitch + i, i);
    Add(s, true);
    s->SetIntValue(0, false);
    mModeSelectSwitch[i] = s;
  }
  mModeSelectSwitch[0]->SetIntValue(1, false);
}

void BackgroundLayer::CreateMainLCD() {
  CLumBmp* panel = GetBaseImage();
  XEControlCreater creater;
  creater.m_pBackImage = panel;

  CLumCtrlCharEditText* number = CreateEditText(355, 32, 21, 12, 3, "FontArialB12", panel, kIdSoundNumber, kLcdText);
  number->SetFocusColor(kFocus);
  number->SetFocusMergin(1);
  number->GetEngine()->SetInputFilter("0123456789");
  number->SetMinIntValue(0, true);
  number->SetMaxIntValue(127, true);
  Add(number, true);

  // Display-only: names are changed through the rename dialog.
  CLumCtrlCharEditText* name = CreateEditText(380, 32, 170, 12, 24, "FontArialB12", panel, kIdSoundName, kLcdText);
  name->SetTakeFocusOnPress(false);
  name->m_bDoubleClickEdits = 0;
  Add(name, true);

  for (int id : {kIdArrowUp, kIdArrowDown}) {
    CLumCtrlSwitch* arrow = creater.CreateSwitch(551, id == kIdArrowUp ? 26 : 39,
                                                 id == kIdArrowUp ? "Switch_Arrow_Up" : "Switch_Arrow_Down", 1, id, 0);
    Add(arrow, true);
    arrow->SetMinIntValue(0, true);
    arrow->SetMaxIntValue(0, true);
    arrow->SetIntValue(0, true);
  }

  Add(creater.CreateTextSwitch(378, 57, "DropdownList_Cat_137X13", 1, "FontGeneva9", kLcdText, kIdCategory, 13, 0, 0),
      true);
  Add(creater.CreateTextSwitch(345, 57, "DropdownList_Bank_25X13", 1, "FontGeneva9", kLcdText, kIdBank, 10, 0, 0),
      true);

  CLumCtrlCharEditText* tempo = CreateEditText(528, 59, 32, 0, 6, "FontGeneva9", panel, kIdTempo, kLcdText);
  tempo->SetFocusColor(kFocus);
  tempo->SetFocusMergin(1);
  // Digits and point are what ParseTempoText reads; six characters are enough for TempoText's
  // form, such as "120.50".
  tempo->GetEngine()->SetInputFilter("0123456789.");
  tempo->SetMinIntValue(XEUtils::kTempo_Min, true);
  tempo->SetMaxIntValue(XEUtils::kTempo_Max, true);
  Add(tempo, true);
}

void BackgroundLayer::CreateRTKnobSelectSwitches() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  for (int i = 0; i < 3; ++i) {
    CLumCtrlSwitch* s = creater.CreateSwitch(16, 37 + 14 * i, kKnobSetImage[i], 2, kIdRTKnobSet + i, i);
    Add(s, true);
    s->SetIntValue(0, false);
    mRTKnobSelectSwitch[i] = s;
  }
  mRTKnobSelectSwitch[0]->SetIntValue(1, false);
}

void BackgroundLayer::CreateRealTimeKnobs() {
  CLumBmp* panel = GetBaseImage();
  XEControlCreater creater;
  creater.m_pBackImage = panel;
  for (int i = 0; i < 8; ++i) {
    tagLumCtrlKnobParam p{};
    p.x = p.backX = kKnobAt[i].x;
    p.y = p.backY = kKnobAt[i].y;
    p.image = LoadImage("Knob_RealTimeKnob");
    p.backImage = panel;
    p.frames = 127;
    p.min = 0;
    p.max = 127;
    p.linearStep = 1;
    auto* knob = new CLumCtrlKnob();
    // Without an image the knob is not created but is still added, so mRTKnob has all eight
    // entries.
    if (p.image) knob->Create(&p, kIdRTKnob + i, 0);
    Add(knob, true);
    mRTKnob[i] = knob;
  }
  // Each plate is centred over its knob, clear of it; it is tall enough for a name on two lines.
  for (int i = 0; i < 8; ++i) {
    // Plates 5 to 8 reuse the x positions of knobs 1 to 4 and move 1000 down: the first plate lies
    // at 52, 20 and the fifth at 52, 1020. UpdateRealtimeControllers also hides these four for
    // sets 0 to 2.
    const PanelPoint k = kKnobAt[i % 4];
    auto* plate = creater.CreateTextSwitch(new KnobPlate(), k.x - 2, k.y - 22 + (i >= 4 ? 1000 : 0), "TextSwitch_RTC", 1,
                                           "FontMiniMoji5", kKnobLabelText, kIdKnobLabel + i, 0, 0, 1);
    Add(plate, false);
  }
}

void BackgroundLayer::CreateTempoKnob() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  mTempoLED = creater.CreateSwitch(704, 50, "Image_Tempo_LED", 2, kIdTempoLed, 0);
  Add(mTempoLED, false);
  mTempoLED->SetIntValue(0, true);

  tagLumCtrlKnobParam p{};
  p.x = p.backX = 750;
  p.y = p.backY = 34;
  p.image = LoadImage("Knob_RealTimeKnob");
  p.backImage = GetBaseImage();
  p.frames = 127;
  p.reserved = 1;
  // The knob counts whole beats per minute, while the model's tempo is in hundredths;
  // UpdateTempoEdit divides by 100 on the way here.
  p.min = 40;
  p.max = 300;
  p.linearStep = 1;
  auto* knob = new CLumCtrlNonLinearKnob();
  if (p.image) knob->Create(&p, kIdTempoKnob, 0);
  knob->SetOffsetMode(40);
  knob->SetCenterValue(120);
  Add(knob, true);
  mTempoKnob = knob;

  // The timer threads run from here on and must be stopped in OnDestroy. The LED starts at tempo
  // 120 until UpdateTempoEdit supplies the real one; a value shown in the LCD lasts 3000 ms.
  mTempoLedTimer = new TempoLedTimer(120);
  mTempoLedTimer->Start();
  mEasyEditDispTimer = new EasyEditDispTimer(3000);
  mEasyEditDispTimer->Start();
}

void BackgroundLayer::CreatePanelSwitches() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  mDrumTrackSwitch = creater.CreateSwitch(288, 46, "Switch_DrumTrack", 2, kIdDrumTrackSwitch, 0);
  mArpSwitch = creater.CreateSwitch(248, 46, "Switch_Arp", 2, kIdArpSwitch, 0);
  for (CLumCtrlSwitch* s : {mDrumTrackSwitch, mArpSwitch}) {
    Add(s, true);
    s->SetIntValue(0, false);
  }
}

void BackgroundLayer::CreateBlueBrowsers() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  Add(creater.CreateSwitch(248, 67, "Switch_Browse", 2, kIdBrowseSwitch, 0), true);
  // Registered for the main window's whole life: an audition always ends on a change of connection, mode
  // or stored sounds, with or without a browser open.
  mBlueBrowserData = new BlueBrowserData(m_pSynth);
  if (m_pSynth) m_pSynth->AdviseSink(mBlueBrowserData);
}

void BackgroundLayer::CreateUtilitySwitch() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  Add(creater.CreateSwitch(288, 67, "Switch_Utility", 2, kIdUtilitySwitch, 0), true);
}

void BackgroundLayer::CreateLogoSwitches() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  Add(creater.CreateSwitch(12, 541, "Image_Logo_VAEL", 2, kIdLogo, 0), true);  // clear of the pitch wheel
}

CTabControl* BackgroundLayer::CreateMainTab(int id, int row) {
  CLumBmp* image = LoadImage(kMainTabInfo[row].image);
  stTabControlCreateParam p{};
  p.x = 3;
  p.y = 90;
  // The combination and multi rows take the width from the image; the other rows, or a missing
  // image, pass 0.
  p.width = (row == 0 || row == 1) && image ? image->GetWidth() : 0;
  p.tabWidth = 76;
  p.tabHeight = 33;
  p.tabGap = 5;
  p.firstTabExtra = 2;
  p.lastTabExtra = 9;
  p.tabImage = image;
  p.ownerBackground = GetBaseImage();
  p.backgroundX = 3;
  p.backgroundY = 90;
  auto* tab = new CTabControl();
  tab->Create(p, id, 0);
  tab->m_pListener = this;
  tab->Enable(false);
  AddControl(tab, false);
  tab->Hide(false);
  CLumBmp* background = LoadImage(row == 4 ? "Background_EasyEdit" : "Background_MainTab_Large");
  for (int i = 0; i < kMainTabInfo[row].pages; ++i) {
    EditTabPageLayerBase* page = MakePage(row, i, m_pSynth);
    page->SetEditPageSelector(this);
    // Most of the window's pages are never seen in a session: each builds its controls at its first showing.
    page->BuildAtFirstShow();
    page->Create(CTabPageLayerCreateParam{0, 0, background}, GetParentWindow());
    tab->AddTabPageLayer(GetParentWindow(), page);
    if (row == 3) {
      if (auto* r = dynamic_cast<IMIDIReceiver*>(page)) mMIDIReceivers.push_back(r);
    } else {
      RegistLayerAsMIDIReceiver(page);
    }
  }
  return tab;
}

void BackgroundLayer::CreateMainEditTabs() {
  mProgMainTab = CreateMainTab(kIdProgTab, 2);
  mProgEasyEditTab = CreateMainTab(kIdProgEasyEditTab, 4);
  mCombiMainTab = CreateMainTab(kIdCombiTab, 0);
  mMultiMainTab = CreateMainTab(kIdMultiTab, 1);
  mGlobalMainTab = CreateMainTab(kIdGlobalTab, 3);
  if (m_pSynth) m_pSynth->SetParentWindow(GetParentWindow());
  mCurProgTab = mProgMainTab;
  if (ITabPage* page = mCurProgTab->GetActivePage()) page->RequestRefresh();
  mCurProgTab->Show(false);
}


// ---- display -----------------------------------------------------------------------------------------------

void BackgroundLayer::SetText(int id, const std::string& text) {
  // An id without a control is ignored. The cast is needed as SetPtrValue takes a non-const
  // pointer, and the pointer is valid no longer than the string passed in.
  if (CLumControl* c = GetControlById(id, 0)) c->SetPtrValue(const_cast<char*>(text.c_str()), true);
}

// True just while a song runs in multi mode; UpdateMainLCD then shows a notice in place of the
// sound and tempo.
bool BackgroundLayer::Blocked() {
  return m_pSynth && m_pSynth->GetMode() == Q52230::eModeMulti && m_pSynth->GetSongRunning();
}

void BackgroundLayer::UpdateMainLCD() {
  if (!m_pSynth) return;
  if (Blocked()) {
    UpdateSoundDisplaySeqRunning();
    return;
  }
  UpdateSoundDisplay();
  UpdateTempoEdit();
}

void BackgroundLayer::UpdateSoundDisplay() {
  const int k = m_pSynth->GetSoundMode();
  const SSoundIndex s = m_pSynth->GetCurSound(false);
  for (int id : {kIdSoundNumber, kIdSoundName})
    if (CLumControl* c = GetControlById(id, 0)) c->SetIntValue(s.number, true);
  SetText(kIdSoundNumber, XEUtils::GetProgNumberAsString(m_pSynth, eMode(k), eBankID(s.bank), s.number));
  SetText(kIdSoundName, XEUtils::GetCurrentProgramName(m_pSynth, eMode(k), false));

  const int category = XEUtils::GetCurSoundCategory(m_pSynth, k);
  std::string categoryName;
  XEUtils::GetCategoryName(categoryName, m_pSynth, k, category, true);
  SetDropdownText(kIdCategory, category != -1 && k != Q52230::eModeMulti ? "Category: " + categoryName : "");
  // A bank of 255 or more counts as none, and the empty text hides the field. Names are cut to 4
  // characters.
  SetDropdownText(kIdBank, s.bank < 255 && k != Q52230::eModeMulti
                               ? XEUtils::GetBankName(m_pSynth, eMode(k), eBankID(s.bank)).substr(0, 4)
                               : "");
}

// A drop-down with nothing to offer (a multi has no category or bank to pick here) leaves the LCD.
void BackgroundLayer::SetDropdownText(int id, const std::string& text) {
  CLumControl* c = GetControlById(id, 0);
  if (!c) return;
  SetText(id, text);
  if (text.empty()) {
    c->Disable(false);
    c->Hide(true);
  } else {
    c->Enable(false);
    c->Show(true);
  }
}

void BackgroundLayer::UpdateSoundDisplaySeqRunning() {
  SetText(kIdSoundNumber, "");
  SetDropdownText(kIdCategory, "");
  SetDropdownText(kIdBank, "");
  SetText(kIdSoundName, "SEQ Running....");
  if (CLumControl* c = GetControlById(kIdTempo, 0)) c->Disable(true);
}

std::string BackgroundLayer::TempoText(int t) {
  // Tempo is in hundredths, and anything below 40.00 shows as dashes: 3999 gives "---.--", 4005
  // gives "040.05", 12050 gives "120.50".
  if (t <= 3999) return "---.--";
  char text[16];
  std::snprintf(text, sizeof text, "%03d.%02d", t / 100, t % 100);
  return text;
}

int BackgroundLayer::ParseTempoText(const char* text) {
  // Nothing typed is reported as -1, to tell it from a tempo. Otherwise the result is in
  // hundredths: "120" gives 12000, and digits past the second decimal are dropped, so "120.057"
  // gives 12005.
  if (!text || !*text) return -1;
  const char* point = std::strchr(text, '.');
  const int whole = std::atoi(text);
  if (!point) return whole * 100;
  // The fraction is read as decimal digits: "120.5" is 120.50, not 120.05.
  int fraction = 0;
  if (point[1] >= '0' && point[1] <= '9') fraction += (point[1] - '0') * 10;
  // The test of point[1] keeps the read inside the string when the point is its last character.
  if (point[1] && point[2] >= '0' && point[2] <= '9') fraction += point[2] - '0';
  return whole * 100 + fraction;
}

void BackgroundLayer::UpdateTempoEdit() {
  CLumControl* field = GetControlById(kIdTempo, 0);
  if (!field || !m_pSynth) return;
  field->Enable(true);
  int unused = 0;
  const int t = XEUtils::GetTempo(m_pSynth, unused);
  // An external clock leaves no tempo to edit, so the knob is disabled; the LED timer keeps its
  // last tempo, as the return comes before SetTempo.
  if (XEUtils::IsClockExternal(m_pSynth)) {
    SetText(kIdTempo, "EXT");
    if (mTempoKnob) mTempoKnob->Disable(true);
    return;
  }
  field->SetIntValue(t, false);
  SetText(kIdTempo, TempoText(t));
  if (mTempoKnob) {
    mTempoKnob->Enable(true);
    // The knob drops the hundredths: 12050 sets it to 120, while the text keeps "120.50".
    mTempoKnob->SetIntValue(t / 100, true);
  }
  if (mTempoLedTimer) mTempoLedTimer->SetTempo(t > 0 ? t / 100 : 0);
}

// Showing a value borrows the LCD and restarts the display time, so a series of changes keeps it
// visible. When the time is up OnIdle calls with show false; that restores the sound and tempo
// once, and does nothing if no value was being shown.
void BackgroundLayer::DispFlavorValueInMainLCD(const std::string& text, bool show) {
  if (show) {
    SetText(kIdSoundName, text);
    SetText(kIdSoundNumber, "");
    for (int id : {kIdCategory, kIdBank}) SetDropdownText(id, "");
    if (CLumControl* tempo = GetControlById(kIdTempo, 0)) tempo->Disable(true);
    if (mEasyEditDispTimer) mEasyEditDispTimer->ResetTicks();
    mFlavorValueShown = 1;
    return;
  }
  if (!mFlavorValueShown || !m_pSynth) return;
  mFlavorValueShown = 0;
  UpdateSoundDisplay();
  UpdateTempoEdit();
}

void BackgroundLayer::UpdateLogoSwitches() {
  bool connected = false;
  const bool known = m_pSynth && m_pSynth->GetMIDIConnectionState(nullptr, nullptr, nullptr, nullptr, &connected);
  if (CLumControl* logo = GetControlById(kIdLogo, 0)) logo->SetIntValue(known && connected ? 1 : 0, true);
}

std::string BackgroundLayer::GetProductName() const {
  // Zero-filled, so the buffer starts as an empty string. An effect that is no AudioEffectX, or
  // that reports no name, yields an empty result.
  char product[kVstMaxProductStrLen] = {};
  auto* effect = dynamic_cast<AudioEffectX*>(mEffect);
  return effect && effect->getProductString(product) ? std::string(product) : std::string();
}

void BackgroundLayer::UpdateRealtimeControllers() {
  ISection* rtc = m_pSynth ? m_pSynth->GetRealtimeControl() : nullptr;
  if (!rtc) return;
  // The set chooses the first four labels: 0 and 2 have fixed ones, 1 reads names from the current
  // sound, and another value leaves the labels as they are.
  const int set = rtc->GetParamI(kRealtimeSet);
  const int m = m_pSynth->GetMode();
  for (int i = 0; i < 3; ++i) {
    if (!mRTKnobSelectSwitch[i]) continue;
    if (m != Q52230::eModeProgPlay && m != Q52230::eModeProgEdit) mRTKnobSelectSwitch[i]->Enable(false);
    mRTKnobSelectSwitch[i]->SetIntValue(set == i ? 1 : 0, true);
  }
  if (set == 0 || set == 2) {
    for (int i = 0; i < 4; ++i) SetText(kIdKnobLabel + i, kKnobLabels[set][i]);
  } else if (set == 1) {
    ISection* section = nullptr;
    int first = 0;
    // In global mode the sound mode tells whose names to use. Combination, program and multi keep
    // their four names from ids 268, 12 and 9 on.
    int kind = m == Q52230::eModeGlobal ? m_pSynth->GetSoundMode() : m;
    if (kind == 0 || kind == 1) section = m_pSynth->GetEditBuffer(0), first = 268;
    else if (kind == 2 || kind == 3) section = m_pSynth->GetEditBuffer(2), first = 12;
    else if (kind == 4) section = m_pSynth->GetEditBuffer(4), first = 9;
    for (int i = 0; section && i < 4; ++i) {
      std::string text = section->GetParamS(first + i);
      // Cuts at the first NUL, CR or LF. The length 3 is needed since the literal would otherwise
      // end at its leading NUL. The next steps drop dots, hashes and trailing spaces: "#CUT.OFF "
      // becomes "CUTOFF".
      text = text.substr(0, text.find_first_of(std::string("\0\r\n", 3)));
      text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '.' || c == '#'; }), text.end());
      while (!text.empty() && text.back() == ' ') text.pop_back();
      SetText(kIdKnobLabel + i, text);
    }
  }
  if (set <= 2)
    for (int i = 4; i < 8; ++i)
      if (CLumControl* label = GetControlById(kIdKnobLabel + i, 0)) label->Hide(true);

  for (int k = 0; k < 8; ++k) {
    CLumControl* knob = mRTKnob[k];
    if (!knob) continue;
    const int v = rtc->GetParamI(kRealtimeKnob + k);
    PARAMDESC desc{};
    // Taken before the range is changed, to tell below whether the knob needs redrawing for a new
    // range.
    const int oldMin = knob->GetMinIntValue(), oldMax = knob->GetMaxIntValue();
    knob->SetMinIntValue(0, false);
    knob->Enable(true);
    if (rtc->GetParamDesc(kRealtimeKnob + k, &desc)) {
      // The knob's range is shifted to start at 0: with limits -64 and 63, a value of 0 gives a
      // range of 0 to 127 and a position of 64.
      knob->SetMaxIntValue(desc.maxValue - desc.minValue, false);
      knob->SetIntValue(v - desc.minValue, true);
      if (desc.flags & 2) {
        knob->Disable(true);
      } else {
        if (oldMin != 0 || oldMax != desc.maxValue - desc.minValue) knob->SetDirty();
        knob->Show(true);
      }
    } else {
      // A knob without a description rests at the middle, 1 of 0 to 2, and is disabled; global
      // mode leaves it visible, the other modes hide it.
      knob->SetMaxIntValue(2, false);
      knob->SetIntValue(1, true);
      knob->Disable(true);
      m == Q52230::eModeGlobal ? knob->Show(true) : knob->Hide(true);
    }
  }
  ISection* section = nullptr;
  if (mDrumTrackSwitch) {
    const int enabled = XEUtils::GetDrumTrackEnable(m_pSynth) ? 1 : 0;
    const int pid = XEUtils::GetDrumTrackSWId(m_pSynth, &section);
    // The switch lights when the drum track is enabled and its own parameter is on: enabled is 0
    // or 1, so the bitwise and keeps at most the lowest bit.
    mDrumTrackSwitch->SetIntValue(section && pid >= 0 ? enabled & section->GetParamI(pid) : 0, true);
  }
  if (mArpSwitch) {
    // Cleared so that a failed lookup cannot leave the drum track's section in use with the
    // arpeggiator's id.
    section = nullptr;
    const int pid = XEUtils::GetArpeggiatorSWId(m_pSynth, &section);
    mArpSwitch->SetIntValue(section && pid >= 0 ? section->GetParamI(pid) : 0, true);
  }
}

// Tells the host about a moved knob. Controls that are not one of the eight knobs are ignored, as
// is the whole of set 2; the knob's position in the row is the index of the automation parameter,
// and 0 is sent if that has no description.
void BackgroundLayer::SetAutomation(int controlId) {
  const int i = controlId - kIdRTKnob;
  if (i < 0 || i > 7 || !m_pSynth || !mEffect) return;
  ISection* rtc = m_pSynth->GetRealtimeControl();
  if (rtc && rtc->GetParamI(kRealtimeSet) == 2) return;
  ISection* automation = m_pSynth->GetAutomation();
  float value = 0.f;
  PARAMDESC desc{};
  if (automation && automation->GetParamDescByIndex(unsigned(i), &desc))
    value = CParameter::RegulateFromInt(automation->GetParamI(desc.pid), desc.maxValue - desc.minValue + 1, desc.minValue);
  mEffect->setParameterAutomated(i, value);
}

// ---- notifications -----------------------------------------------------------------------------------------

void BackgroundLayer::OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const SSoundIndex&) {
  UpdateMainLCD();
  UpdateRealtimeControllers();
}

void BackgroundLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth*, int, const SSoundIndex&) {
  UpdateMainLCD();
  UpdateRealtimeControllers();
}

void BackgroundLayer::OnIdleSectionReinitialized(ISection* section) {
  UpdateMainLCD();
  UpdateRealtimeControllers();
  XESynthLayer::OnIdleSectionReinitialized(section);
}

void BackgroundLayer::OnIdleSectionParamPropsChanged(ISection*, int paramId) {
  if (paramId == 2048 || paramId == 1536 || paramId == 15105) UpdateTempoEdit();
}

// The section is not checked: each change refreshes knobs and switches, but the tempo field
// follows just the id GetTempoParamId names.
void BackgroundLayer::OnIdleSectionParamChanged(ISection*, int paramId) {
  UpdateRealtimeControllers();
  if (paramId == XEUtils::GetTempoParamId(m_pSynth)) UpdateTempoEdit();
}

// Leaves just a flag; OnIdle takes and clears it in one atomic step, so many calls between two
// ticks cost one refresh.
void BackgroundLayer::OnSetParameter(long, float) { mAutomationPending = true; }

void BackgroundLayer::RegistLayerAsMIDIReceiver(XESynthLayer* page) {
  auto* receiver = dynamic_cast<IMIDIReceiver*>(page);
  if (receiver && std::find(mMIDIReceivers.begin(), mMIDIReceivers.end(), receiver) == mMIDIReceivers.end())
    mMIDIReceivers.push_back(receiver);
}

// ---- idle --------------------------------------------------------------------------------------------------

void BackgroundLayer::OnIdle(int ms) {
  XESynthLayer::OnIdle(ms);
  if (mModeChangePending) {
    // Cleared before the call, so a further mode change raised inside OnModeChanged stays pending
    // for the next tick.
    mModeChangePending = 0;
    OnModeChanged();
  }
  if (mMenu) mMenu->OnIdle(ms);
  if (mBlueBrowserData) mBlueBrowserData->OnIdle(ms);
  if (mBrowserUpdatePending) {
    if (mBlueBrowserData) mBlueBrowserData->UpdateAllBrowsers(nullptr, false);
    mBrowserUpdatePending = 0;
  }
  // A pressed LCD field pops up again a little later, and the browsers follow on the next tick.
  const int64_t now = LumGetSystemTimeMs();
  for (auto [release, id] : {std::pair{&mCatDropdownReleaseMs, int(kIdCategory)}, std::pair{&mBankDropdownReleaseMs, int(kIdBank)}}) {
    // -1 means no release is waiting. The field pops up once more than 100 ms have passed:
    // released at 5000, it stays down at 5100 and rises at 5101.
    if (*release == -1 || uint32_t(now - *release) <= 100) continue;
    if (CLumControl* field = GetControlById(id, 0)) field->SetIntValue(0, true);
    *release = -1;
    mBrowserUpdatePending = 1;
  }
  if (mEasyEditDispTimer && mEasyEditDispTimer->TakeRestoreDue()) DispFlavorValueInMainLCD("", false);
  if (mAutomationPending.exchange(false)) UpdateRealtimeControllers();
  if (mTempoLED && mTempoLedTimer && mTempoLED->GetIntValue() != mTempoLedTimer->GetState())
    mTempoLED->SetIntValue(mTempoLedTimer->GetState(), true);
  // Comes last, so that changes made above are drawn on this same tick.
  for (CLumControl* c : GetControls()) c->Idle(ms);
  RedrawDirtyControls();
}

