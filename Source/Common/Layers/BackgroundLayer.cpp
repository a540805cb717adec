/*
 * Builds the instrument's main panel and its tab controls and keeps them in step with the synth.
 * User actions arrive in the OnLumCtrl handlers, which write to the synth; notifications from the
 * synth and its sections then refresh the display and the knobs. The first mode update and
 * automation are left as flags for OnIdle, which acts on them before it repaints the dirty
 * controls. A separate thread times the tempo LED, whose state OnIdle copies to the control.
 * OnCreate builds the panel, then the tabs, then links the sections; OnDestroy takes the tab pages
 * apart itself.
 */
#include "Source/Common/Layers/BackgroundLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/MainPages.h"
#include "Source/Common/FontManager/FontManager.h"
#include "compat/Clock.h"
#include "framework/AudioEffect.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlKnob.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/CLumEditTextEngine.h"
#include "framework/ResourceManager.h"
#include "model/XEUtils.h"

using Q52230::eBankID;
using Q52230::eMode;
using Q52230::SSoundIndex;

namespace {

constexpr uint32_t kLcdText = 0xFF515151u;
constexpr uint32_t kFocus = 0xFF0000FFu;
constexpr uint32_t kKnobLabelText = 0xEEB4B7B9u;

struct PanelPoint {
  int x, y;
};
// Indexed by GUI mode: 0 combination, 1 multi, 2 program, 3 global. The same index is the switch's
// user value and the slot in GetMainTab.
constexpr PanelPoint kModeSwitchAt[4] = {{609, 27}, {609, 70}, {609, 48}, {282, 27}};
// Knobs 5 to 8 lie below the panel's visible area: they follow the model but are never seen.
constexpr PanelPoint kKnobAt[8] = {{69, 41}, {114, 41}, {159, 41}, {204, 41},
                              {177, 1041}, {204, 1041}, {231, 1041}, {258, 1041}};
constexpr const char* kKnobSetImage[3] = {"Switch_Select_TONE", "Switch_Select_USER", "Switch_Select_ARP"};
// The middle row is empty because the user set's names are read from the current edit buffer in
// UpdateRealtimeControllers.
constexpr const char* kKnobLabels[3][4] = {{"CUTOFF", "RESONANCE", "EG INT", "RELEASE"},
                                           {"", "", "", ""},
                                           {"GATE", "VELOCITY", "SWING", "STEP"}};

// The page count must match the cases MakePage has for the row, since CreateMainTab uses each page
// it returns at once.
struct MainTabInfo {
  const char* image;
  int pages;
};
// Rows: combination, multi, program, global, program easy edit.
constexpr MainTabInfo kMainTabInfo[5] = {
    {"Tab_Combi_Main", 8}, {"Tab_Seq_Main", 8}, {"Tab_Prog_Main", 9}, {"Tab_Global_Main", 6}, {"Tab_Prog_EasyEdit", 2}};

// Page i of a main tab control's row, as the tab order lists them.
EditTabPageLayerBase* MakePage(int row, int i, Q52230::IRemoteSynth* s) {
  // Sixteen codes are set aside per row: row 2, page 3 is 2 * 16 + 3 = 35, the filter page. A row
  // may thus hold at most 16 pages.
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

void PauseMs(int ms) { compat::SleepMicros(uint64_t(ms) * 1000); }

CLumBmp* LoadImage(const char* name) {
  ResourceManager* resources = ResourceManager::GetInstance();
  return resources ? resources->LoadImage(name) : nullptr;
}

tagLumBmpFontInfo* LoadFont(const char* name) {
  FontManager* fonts = FontManager::mInstance;
  return fonts ? fonts->GetBmpFontInfo(name) : nullptr;
}

// The background is cut from the panel at the field's own position, so the field blends into the
// panel. Without the font the object is returned but left uncreated.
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

// The GUI mode and the tab page that the instrument's mode shows; page -1 leaves the page as it is.
struct ModeView {
  int guiMode;
};
// Play and edit of one kind share a GUI mode. An unknown mode falls back to the combination view,
// so the result is a valid index for the switches and GetMainTab.
ModeView ViewOf(int mode) {
  switch (mode) {
    case Q52230::eModeCombiPlay: case Q52230::eModeCombiEdit: return {0};
    case Q52230::eModeProgPlay: case Q52230::eModeProgEdit: return {2};
    case Q52230::eModeMulti: return {1};
    case Q52230::eModeGlobal: return {3};
    default: return {0};
  }
}

}  // namespace

// ---- tempo LED ---------------------------------------------------------------------------------------------

void TempoLedTimer::Start() {
  // A second call must not assign over a running thread, which would end the program.
  if (running) return;
  running = true;
  thread = std::thread([this] { ThreadProc(); });
}

void TempoLedTimer::Stop() {
  // The flag must fall before the join, or the thread would not leave its loop. The pause is not
  // cut short, so the call may wait for the rest of a half period.
  running = false;
  if (thread.joinable()) thread.join();
}

void TempoLedTimer::ThreadProc() {
  int v = 0;
  while (running) {
    state = v;
    // The tempo is read again in each round, so a change takes effect after the current half
    // period.
    const int half = HalfPeriodMs(tempo);
    // Without a tempo the LED rests; the thread looks again a little later.
    PauseMs(half > 0 ? half : 100);
    if (half > 0) v ^= 1;
  }
}

// ---- construction ------------------------------------------------------------------------------------------

BackgroundLayer::BackgroundLayer(AudioEffect* effect, IRemoteSynth* synth) : XESynthLayer(synth), mEffect(effect) {}

BackgroundLayer::~BackgroundLayer() { delete mTempoLedTimer; }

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
  return out;
}

int BackgroundLayer::OnCreate() {
  mModeChangePending = 0;
  CreateMainPanel();
  CreateMainEditTabs();
  for (ISection* s : WatchedSections()) LinkWithParameter(s);
  // Set after everything is built, because the OnModeChanged that the next OnIdle runs touches the
  // display, the knobs and the tabs.
  mModeChangePending = 1;
  RequestRefresh();
  return XESynthLayer::OnCreate();
}

int BackgroundLayer::OnDestroy() {
  DestroyModals();
  XESynthLayer::OnDestroy();
  // The pages were made with new in CreateMainTab and are deleted here. Taking out page 0 moves
  // the next one down, so the loop runs until the count is 0. A page leaves its tab before it is
  // deleted, so the tab is not left holding a pointer to it.
  for (CTabControl* tab : {mCombiMainTab, mProgMainTab, mProgEasyEditTab, mMultiMainTab, mGlobalMainTab}) {
    while (tab && tab->GetTabPageCount() > 0) {
      auto* page = dynamic_cast<CTabPageLayer*>(tab->GetTabPageLayer(0));
      tab->RemoveTabPageLayer(0);
      if (page) {
        page->Destroy();
        delete page;
      }
    }
  }
  if (mTempoLedTimer) mTempoLedTimer->Stop();
  delete mTempoLedTimer;
  mTempoLedTimer = nullptr;
  RemoveAllControls(true);
  return 1;
}

// Show and Hide are separate calls, so the false given to Show is not an on/off state: the control
// is shown. Without listen the panel is not set as the listener, as for the LED and the knob
// labels.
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
  CreateTempoKnob();
}

void BackgroundLayer::CreateModeSelectSwitches() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  for (int i = 0; i < 4; ++i) {
    CLumCtrlSwitch* s = creater.CreateSwitch(kModeSwitchAt[i].x, kModeSwitchAt[i].y, "Switch_ModeSelect", 2,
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
    // With a range of 0 to 0 an arrow has no value of its own; the press handler steps the sound.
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
  // The point is let through for tempos such as 120.50; the field's number counts hundredths, here
  // 12050.
  tempo->GetEngine()->SetInputFilter("0123456789.");
  tempo->SetMinIntValue(XEUtils::kTempo_Min, true);
  tempo->SetMaxIntValue(XEUtils::kTempo_Max, true);
  Add(tempo, true);
}

void BackgroundLayer::CreateRTKnobSelectSwitches() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  for (int i = 0; i < 3; ++i) {
    CLumCtrlSwitch* s = creater.CreateSwitch(35, 34 + 13 * i, kKnobSetImage[i], 2, kIdRTKnobSet + i, i);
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
    // Without the image the knob stays uncreated but is still added, so mRTKnob has no gaps.
    if (p.image) knob->Create(&p, kIdRTKnob + i, 0);
    Add(knob, true);
    mRTKnob[i] = knob;
  }
  for (int i = 0; i < 8; ++i) {
    // Two labels lie at each of the four visible knobs, the second 36 pixels lower: label 5
    // belongs to knob 1 and lands at x 118, y 72.
    const PanelPoint k = kKnobAt[i % 4];
    Add(creater.CreateTextSwitch(k.x + 4, k.y - 5 + (i >= 4 ? 36 : 0), "TextSwitch_RTC", 1, "FontMiniMoji5",
                                 kKnobLabelText, kIdKnobLabel + i, 0, 0, 1),
        false);
  }
}

void BackgroundLayer::CreateTempoKnob() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBaseImage();
  mTempoLED = creater.CreateSwitch(657, 14, "Image_Tempo_LED", 2, kIdTempoLed, 0);
  Add(mTempoLED, false);
  mTempoLED->SetIntValue(0, true);
  mTempoLedTimer = new TempoLedTimer(120);
  mTempoLedTimer->Start();
}

CTabControl* BackgroundLayer::CreateMainTab(int id, int row) {
  CLumBmp* image = LoadImage(kMainTabInfo[row].image);
  stTabControlCreateParam p{};
  p.x = 3;
  p.y = 90;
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
  // Tabs are built hidden; CreateMainEditTabs shows the program one, and OnModeChanged later swaps
  // them.
  tab->Hide(false);
  CLumBmp* background = LoadImage(row == 4 ? "Background_EasyEdit" : "Background_MainTab_Large");
  for (int i = 0; i < kMainTabInfo[row].pages; ++i) {
    EditTabPageLayerBase* page = MakePage(row, i, m_pSynth);
    page->Create(CTabPageLayerCreateParam{0, 0, background}, GetParentWindow());
    tab->AddTabPageLayer(GetParentWindow(), page);
    // Both branches add the pages that can receive MIDI and pass over the rest;
    // RegistLayerAsMIDIReceiver also refuses a second entry.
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

CTabControl* BackgroundLayer::GetMainTab(int g) const {
  // Slot 2 is the current program tab, so callers need not know which of the two program tab
  // controls is in use.
  const CTabControl* const tabs[4] = {mCombiMainTab, mMultiMainTab, mCurProgTab, mGlobalMainTab};
  return g >= 0 && g < 4 ? const_cast<CTabControl*>(tabs[g]) : nullptr;
}

// ---- display -----------------------------------------------------------------------------------------------

void BackgroundLayer::SetText(int id, const std::string& text) {
  // Callers pass temporaries, so the control has to copy the text before SetPtrValue returns. The
  // cast is there because that method takes a plain void pointer; an unknown id is ignored.
  if (CLumControl* c = GetControlById(id, 0)) c->SetPtrValue(const_cast<char*>(text.c_str()), true);
}

// While a song runs in multi mode, sound changes and the mode switches are refused and the display
// shows a notice instead.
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
  // Also enables the tempo field again after UpdateSoundDisplaySeqRunning has disabled it.
  UpdateTempoEdit();
}

void BackgroundLayer::UpdateSoundDisplay() {
  // The kind of the current sound, which stays known in global mode, where GetMode gives global.
  const int k = m_pSynth->GetSoundMode();
  const SSoundIndex s = m_pSynth->GetCurSound(false);
  for (int id : {kIdSoundNumber, kIdSoundName})
    if (CLumControl* c = GetControlById(id, 0)) c->SetIntValue(s.number, true);
  SetText(kIdSoundNumber, XEUtils::GetProgNumberAsString(m_pSynth, eMode(k), eBankID(s.bank), s.number));
  SetText(kIdSoundName, XEUtils::GetCurrentProgramName(m_pSynth, eMode(k), false));

  const int category = XEUtils::GetCurSoundCategory(m_pSynth, k);
  std::string categoryName;
  XEUtils::GetCategoryName(categoryName, m_pSynth, k, category, true);
  if (CLumControl* c = GetControlById(kIdCategory, 0)) {
    // A category of -1, like a bank of 255 below, means there is nothing to show; multis show
    // neither.
    const bool shown = category != -1 && k != Q52230::eModeMulti;
    shown ? c->Enable(true) : c->Disable(true);
    SetText(kIdCategory, shown ? "Category: " + categoryName : "");
  }
  if (CLumControl* c = GetControlById(kIdBank, 0)) {
    const bool shown = s.bank < 255 && k != Q52230::eModeMulti;
    shown ? c->Enable(true) : c->Disable(true);
    SetText(kIdBank, shown ? XEUtils::GetBankName(m_pSynth, eMode(k), eBankID(s.bank)).substr(0, 4) : "");
  }
}

void BackgroundLayer::UpdateSoundDisplaySeqRunning() {
  SetText(kIdSoundNumber, "");
  SetText(kIdCategory, "");
  SetText(kIdBank, "");
  SetText(kIdSoundName, "SEQ Running....");
  if (CLumControl* c = GetControlById(kIdTempo, 0)) c->Disable(true);
}

std::string BackgroundLayer::TempoText(int t) {
  // Below 40.00 a tempo shows as dashes: 3999 gives "---.--", 4000 gives "040.00" and 12050 gives
  // "120.50".
  if (t <= 3999) return "---.--";
  char text[16];
  std::snprintf(text, sizeof text, "%03d.%02d", t / 100, t % 100);
  return text;
}

// Gives hundredths, the form TempoText prints: "120" becomes 12000 and "120.567" becomes 12056,
// digits after the second being dropped. Null or empty text gives -1, which the caller takes as no
// entry.
int BackgroundLayer::ParseTempoText(const char* text) {
  if (!text || !*text) return -1;
  const char* point = std::strchr(text, '.');
  const int whole = std::atoi(text);
  if (!point) return whole * 100;
  // The fraction is read as decimal digits: "120.5" is 120.50, not 120.05.
  int fraction = 0;
  if (point[1] >= '0' && point[1] <= '9') fraction += (point[1] - '0') * 10;
  // point[1] is tested first so that a text ending in the point is not read past its terminator.
  if (point[1] && point[2] >= '0' && point[2] <= '9') fraction += point[2] - '0';
  return whole * 100 + fraction;
}

void BackgroundLayer::UpdateTempoEdit() {
  CLumControl* field = GetControlById(kIdTempo, 0);
  if (!field || !m_pSynth) return;
  field->Enable(true);
  int unused = 0;
  const int t = XEUtils::GetTempo(m_pSynth, unused);
  // With an external clock the field's number and the LED's tempo are left as they were.
  if (XEUtils::IsClockExternal(m_pSynth)) {
    SetText(kIdTempo, "EXT");
    return;
  }
  field->SetIntValue(t, false);
  SetText(kIdTempo, TempoText(t));
  if (mTempoLedTimer) mTempoLedTimer->SetTempo(t > 0 ? t / 100 : 0);
}

void BackgroundLayer::UpdateRealtimeControllers() {
  ISection* rtc = m_pSynth ? m_pSynth->GetRealtimeControl() : nullptr;
  if (!rtc) return;
  const int set = rtc->GetParamI(kRealtimeSet);
  const int m = m_pSynth->GetMode();
  for (int i = 0; i < 3; ++i) {
    if (!mRTKnobSelectSwitch[i]) continue;
    // Enable has a separate Disable as its opposite, so false does not switch it off: the switch
    // is enabled here.
    if (m != Q52230::eModeProgPlay && m != Q52230::eModeProgEdit) mRTKnobSelectSwitch[i]->Enable(false);
    mRTKnobSelectSwitch[i]->SetIntValue(set == i ? 1 : 0, true);
  }
  if (set == 0 || set == 2) {
    for (int i = 0; i < 4; ++i) SetText(kIdKnobLabel + i, kKnobLabels[set][i]);
  } else if (set == 1) {
    ISection* section = nullptr;
    int first = 0;
    // In global mode no edit buffer matches the mode itself, so the kind of the current sound
    // picks the section.
    int kind = m == Q52230::eModeGlobal ? m_pSynth->GetSoundMode() : m;
    if (kind == 0 || kind == 1) section = m_pSynth->GetEditBuffer(0), first = 268;
    else if (kind == 2 || kind == 3) section = m_pSynth->GetEditBuffer(2), first = 12;
    else if (kind == 4) section = m_pSynth->GetEditBuffer(4), first = 9;
    // The four names lie under consecutive ids: from first = 12 they are 12 to 15.
    for (int i = 0; section && i < 4; ++i) {
      std::string text = section->GetParamS(first + i);
      // The set is built with its length because a plain C string would end at its leading zero
      // byte. The text is cut at the first of these characters, then loses '.' and '#' and its
      // trailing spaces: "CUT.OFF " becomes "CUTOFF".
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
    // Kept to notice a change of range: the value may stay the same while the knob still has to be
    // redrawn.
    const int oldMin = knob->GetMinIntValue(), oldMax = knob->GetMaxIntValue();
    knob->SetMinIntValue(0, false);
    knob->Enable(true);
    if (rtc->GetParamDesc(kRealtimeKnob + k, &desc)) {
      // Knobs count from 0, so the parameter's minimum is taken off here and added back in
      // OnLumCtrlIntValueChanged. A parameter from 1 to 127 at 64 gives a knob from 0 to 126 at
      // 63.
      knob->SetMaxIntValue(desc.maxValue - desc.minValue, false);
      knob->SetIntValue(v - desc.minValue, true);
      if (desc.flags & 2) {
        knob->Disable(true);
      } else {
        if (oldMin != 0 || oldMax != desc.maxValue - desc.minValue) knob->SetDirty();
        knob->Show(true);
      }
    } else {
      // A parameter without a description parks its knob in the middle, 1 of 0 to 2, and disables
      // it; the knob is shown in global mode and hidden elsewhere.
      knob->SetMaxIntValue(2, false);
      knob->SetIntValue(1, true);
      knob->Disable(true);
      m == Q52230::eModeGlobal ? knob->Show(true) : knob->Hide(true);
    }
  }
}

// ---- modes -------------------------------------------------------------------------------------------------

int BackgroundLayer::GetGUIMode() {
  for (int i = 0; i < 4; ++i)
    if (mModeSelectSwitch[i] && mModeSelectSwitch[i]->GetIntValue() == 1) return i;
  return -1;
}

// Asks the synth for the mode and sets the mode switches without a redraw; tabs and display follow
// in OnModeChanged. mLastGUIMode tells a second press of Global from the first: with a program
// sound the second sets it to 2 and puts program play.
void BackgroundLayer::OnGUIModeChanged(int g) {
  if (!m_pSynth || g < 0 || g > 3) return;
  if (m_pSynth->GetSoundMode() == Q52230::eModeProgPlay) m_pSynth->SetProgOsc(Q52230::eProgOsc1);
  if (mLastGUIMode == 3 && g == 3) {
    // Global pressed again: back to the play mode of the current sound's kind.
    const int k = m_pSynth->GetSoundMode();
    if (k == Q52230::eModeProgPlay) mLastGUIMode = 2;
    else if (k == Q52230::eModeMulti) mLastGUIMode = 1;
    else if (k == Q52230::eModeCombiPlay) mLastGUIMode = 0;
    m_pSynth->PutMode(eMode(k));
  } else {
    static constexpr eMode kPut[4] = {Q52230::eModeCombiPlay, Q52230::eModeMulti, Q52230::eModeProgPlay,
                                      Q52230::eModeGlobal};
    mLastGUIMode = g;
    m_pSynth->PutMode(kPut[g]);
  }
  for (int i = 0; i < 4; ++i)
    if (mModeSelectSwitch[i]) mModeSelectSwitch[i]->SetIntValue(i == g ? 1 : 0, false);
}

void BackgroundLayer::OnModeChanged() {
  CLumAutoLock hold(mCtrlLock);
  if (!m_pSynth) return;
  RequestModalClose();
  const int mode = m_pSynth->GetMode();
  const int g = ViewOf(mode).guiMode;
  if (mode != Q52230::eModeGlobal) m_pSynth->SetProgOsc(Q52230::eProgOscCommon);
  UpdateMainLCD();
  UpdateRealtimeControllers();
  for (int i = 0; i < 4; ++i) {
    if (CTabControl* tab = GetMainTab(i)) {
      if (i == g) {
        // Asked for before the tab is shown, so a page that was hidden while values changed is
        // brought up to date.
        if (ITabPage* page = tab->GetActivePage()) page->RequestRefresh();
        if (!tab->IsVisible()) tab->Show(true);
      } else if (tab->IsVisible()) {
        tab->Hide(true);
      }
    }
    if (mModeSelectSwitch[i]) mModeSelectSwitch[i]->SetIntValue(i == g ? 1 : 0, true);
  }
  RequestRefresh();
}

void BackgroundLayer::ChangeCurrentSound(const SSoundIndex& sound) {
  if (!m_pSynth || Blocked()) return;
  m_pSynth->PutCurSound(sound);
}

unsigned char BackgroundLayer::ProgramNumberInc() {
  if (!m_pSynth) return 0;
  SSoundIndex s = m_pSynth->GetCurSound(true);
  const eMode k = eMode(m_pSynth->GetSoundMode());
  const int n = XEUtils::GetBankCount(m_pSynth, k);
  // Passes over numbers the synth will not select, and at the end of a bank goes on at number 0 of
  // the next: 127 in bank 2 leads to 0 in bank 3 if that bank is enabled.
  int number = s.number + 1;
  while (number <= 127 && !m_pSynth->IsEnableProgramChangeProgram(k, number)) ++number;
  if (number > 127) {
    number = 0;
    uint8_t bank = uint8_t(s.bank + 1);
    // A bank is one byte, so 256 tries visit each value once and the search ends even if no bank
    // is enabled.
    for (int tries = 0; tries < 256 && !m_pSynth->IsEnableProgramChangeBank(k, eBankID(bank)); ++tries) ++bank;
    if (bank > n - 1) bank = 0;
    s.bank = bank;
  }
  s.number = uint8_t(number);
  ChangeCurrentSound(s);
  PauseMs(50);
  return s.number;
}

unsigned char BackgroundLayer::ProgramNumberDec() {
  if (!m_pSynth) return 0;
  SSoundIndex s = m_pSynth->GetCurSound(true);
  const eMode k = eMode(m_pSynth->GetSoundMode());
  const int n = XEUtils::GetBankCount(m_pSynth, k);
  // Counting down from 0 wraps the byte to 255, which the test above 127 takes as leaving the
  // bank; the number then becomes 127 in an earlier bank.
  uint8_t number = uint8_t(s.number - 1);
  if (number > 127) {
    number = 127;
    uint8_t bank = uint8_t(s.bank - 1);
    for (int tries = 0; tries < 256 && !m_pSynth->IsEnableProgramChangeBank(k, eBankID(bank)); ++tries) --bank;
    // Bank 0 less 1 is 255, or -1 as a signed byte; if the search leaves it negative, the last
    // bank is taken.
    if (int8_t(bank) < 0) bank = uint8_t(n - 1);
    s.bank = bank;
  }
  // Stops at the first multi: with every multi below empty, that one is taken rather than none.
  while (number > 0 && !m_pSynth->IsEnableProgramChangeProgram(k, number)) --number;
  s.number = number;
  ChangeCurrentSound(s);
  PauseMs(50);
  return s.number;
}

// Reports a knob's value to the host. Control ids map to parameters 0 to 7 and others are ignored,
// as is the arpeggio set, number 2. The value is read from the automation section by index, not
// from the knob; without a description 0 is sent.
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

void BackgroundLayer::OnIdleSectionParamChanged(ISection*, int paramId) {
  UpdateRealtimeControllers();
  if (paramId == XEUtils::GetTempoParamId(m_pSynth)) UpdateTempoEdit();
}

// Leaves the drawing to OnIdle, whose exchange clears the flag, so many calls between two ticks
// cost one refresh.
void BackgroundLayer::OnSetParameter(long, float) { mAutomationPending = true; }

void BackgroundLayer::OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) {
  // Lets note-ons of any channel through, as the low four bits are masked off: 0x93 passes. A
  // note-on with velocity 0 is a note-off in MIDI and is dropped.
  if ((status & 0xF0) != 0x90 || data2 == 0) return;
  for (IMIDIReceiver* r : mMIDIReceivers) r->OnMidiIn(status, data1, data2);
}

void BackgroundLayer::RegistLayerAsMIDIReceiver(XESynthLayer* page) {
  // dynamic_cast gives null for a page that does not receive MIDI; the search keeps a page from
  // getting each note twice.
  auto* receiver = dynamic_cast<IMIDIReceiver*>(page);
  if (receiver && std::find(mMIDIReceivers.begin(), mMIDIReceivers.end(), receiver) == mMIDIReceivers.end())
    mMIDIReceivers.push_back(receiver);
}

// ---- idle --------------------------------------------------------------------------------------------------

void BackgroundLayer::OnIdle(int ms) {
  XESynthLayer::OnIdle(ms);
  RunOneCommand();
  if (mModeChangePending) {
    // Cleared before the call, so a request made during OnModeChanged is kept for the next tick.
    mModeChangePending = 0;
    OnModeChanged();
  }
  if (mAutomationPending.exchange(false)) UpdateRealtimeControllers();
  if (mTempoLED && mTempoLedTimer && mTempoLED->GetIntValue() != mTempoLedTimer->GetState())
    mTempoLED->SetIntValue(mTempoLedTimer->GetState(), true);
  CloseFinishedModals();
  for (CLumControl* c : GetControls()) c->Idle(ms);
  // Comes last, so that what the steps above marked dirty is painted in the same tick.
  RedrawDirtyControls();
}

// ---- the panel's controls ----------------------------------------------------------------------------------

void BackgroundLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  CLumAutoLock hold(mCtrlLock);
  const int id = control->m_iId;
  if (id == kIdSoundNumber && m_pSynth) {
    ChangeCurrentSound({m_pSynth->GetCurSound(false).bank, uint8_t(std::clamp(value, 0, 127))});
  } else if (id == kIdTempo) {
    XEUtils::SetTempo(m_pSynth, value);
  } else if (id >= kIdRTKnob && id < kIdRTKnob + 8 && m_pSynth) {
    ISection* rtc = m_pSynth->GetRealtimeControl();
    PARAMDESC desc{};
    const int pid = kRealtimeKnob + id - kIdRTKnob;
    if (rtc && rtc->GetParamDesc(pid, &desc)) rtc->PutParamI(pid, value + desc.minValue);
    // Follows the write, because SetAutomation reads the value back from the synth.
    SetAutomation(id);
  }
}

void BackgroundLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const char* text = static_cast<const char*>(pointer);
  if (!text || !m_pSynth) return;
  if (control->m_iId == kIdSoundNumber) {
    const SSoundIndex s = m_pSynth->GetCurSound(false);
    const int n = XEUtils::GetProgramNumberByString(m_pSynth, eMode(m_pSynth->GetMode()), eBankID(s.bank), text);
    ChangeCurrentSound({s.bank, uint8_t(std::clamp(n, 0, 127))});
    PauseMs(100);
  } else if (control->m_iId == kIdTempo) {
    const int tempo = ParseTempoText(text);
    // Empty text parses to -1 and leaves the tempo alone.
    if (tempo >= 0) XEUtils::SetTempo(m_pSynth, tempo);
  }
}

// A non-zero result claims the press from the control, the convention XESlider also follows. Here
// that happens for the tempo field under an external clock; the other branches return 0.
int BackgroundLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int, int, int) {
  const int id = control->m_iId;
  if (id >= kIdModeSwitch && id < kIdModeSwitch + 4) {
    if (!Blocked()) {
      CLumAutoLock hold(mCtrlLock);
      OnGUIModeChanged(control->m_iUserValue);
    }
    return 0;
  }
  if (id == kIdArrowUp || id == kIdArrowDown) {
    id == kIdArrowUp ? ProgramNumberInc() : ProgramNumberDec();
    PauseMs(50);
    return 0;
  }
  if (id == kIdTempo) return XEUtils::IsClockExternal(m_pSynth) ? 1 : 0;
  if (id >= kIdRTKnobSet && id < kIdRTKnobSet + 3) {
    // The three switches act as one choice: the pressed one, known by its user value, lights and
    // the others go dark before the set is written to the synth.
    for (int i = 0; i < 3; ++i)
      if (mRTKnobSelectSwitch[i]) mRTKnobSelectSwitch[i]->SetIntValue(i == control->m_iUserValue ? 1 : 0, true);
    if (ISection* rtc = m_pSynth ? m_pSynth->GetRealtimeControl() : nullptr)
      rtc->PutParamI(kRealtimeSet, control->m_iUserValue);
    return 0;
  }
  return 0;
}

int BackgroundLayer::OnLumCtrlMouseLButtonLongDown(CLumControl* control, int, int, int) {
  if (control->m_iId == kIdArrowUp) ProgramNumberInc();
  else if (control->m_iId == kIdArrowDown) ProgramNumberDec();
  return 0;
}

int BackgroundLayer::OnLumCtrlMouseLButtonDoubleClick(CLumControl* control, int, int, int) {
  if (control->m_iId == kIdSoundName) return 1;
  if (control->m_iId == kIdTempo) return XEUtils::IsClockExternal(m_pSynth) ? 1 : 0;
  return 0;
}

int BackgroundLayer::OnLumCtrlKeyDown(CLumControl* control, int key, int, int) {
  if (control->m_iId != kIdSoundNumber && control->m_iId != kIdSoundName) return 0;
  // Key 30 steps up and 31 down; the step returns the number it chose, which becomes the field's
  // value.
  if (key == 30 || key == 31) {
    const int number = key == 30 ? ProgramNumberInc() : ProgramNumberDec();
    PauseMs(100);
    control->SetIntValue(number, true);
    return 1;
  }
  // Sets the value it already has, for the redraw, and returns 0 so the key is not claimed.
  control->SetIntValue(control->GetIntValue(), true);
  return 0;
}

// Opens the host's edit gesture for a knob; OnLumCtrlEndEdit closes it with the same index, 0 to
// 7. Other controls give an index outside that range and are passed over.
void BackgroundLayer::OnLumCtrlBeginEdit(CLumControl* control) {
  const int k = control->m_iId - kIdRTKnob;
  if (mEffect && k >= 0 && k < 8) mEffect->beginEdit(k);
}

void BackgroundLayer::OnLumCtrlEndEdit(CLumControl* control) {
  const int k = control->m_iId - kIdRTKnob;
  if (mEffect && k >= 0 && k < 8) mEffect->endEdit(k);
}
