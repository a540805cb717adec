// The main window's modes and sound selection: the mode switches and the tab set each instrument mode
// shows, jumps to an edit page, sound stepping and the bank menu.
#include <algorithm>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "Source/Common/Layers/program/ProgEditLayer.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMenu.h"
#include "model/Sound.h"
#include "model/XEUtils.h"

using Q52230::eBankID;
using Q52230::eMode;
using Q52230::SSoundIndex;

namespace {

// The GUI mode an instrument mode shows, and the page it brings to the front: a page index, or kSamePage.
constexpr int kSamePage = -1;
struct ModeView {
  int guiMode;
  int page;
};
ModeView ViewOf(int mode, const CTabControl* combiTab, const CTabControl* progTab) {
  const auto showsPlay = [](const CTabControl* tab) { return tab && tab->GetActiveIndex() == 0; };
  switch (mode) {
    case Q52230::eModeCombiPlay: return {0, 0};
    case Q52230::eModeCombiEdit: return {0, showsPlay(combiTab) ? 1 : kSamePage};
    case Q52230::eModeProgPlay: return {2, 0};
    case Q52230::eModeProgEdit: return {2, showsPlay(progTab) ? 1 : kSamePage};
    case Q52230::eModeMulti: return {1, 0};
    case Q52230::eModeGlobal: return {3, kSamePage};
    default: return {0, kSamePage};
  }
}

}  // namespace

int BackgroundLayer::GetGUIMode() {
  for (int i = 0; i < 4; ++i)
    if (mModeSelectSwitch[i] && mModeSelectSwitch[i]->GetIntValue() == 1) return i;
  return -1;
}

CTabControl* BackgroundLayer::GetMainTab(int g) const {
  const CTabControl* const tabs[4] = {mCombiMainTab, mMultiMainTab, mCurProgTab, mGlobalMainTab};
  return g >= 0 && g < 4 ? const_cast<CTabControl*>(tabs[g]) : nullptr;
}

BackgroundLayer* BackgroundLayer::Of(const CTabPageLayer* page) {
  // A sub-page lies in its edit page's strip, the edit page in one of the main window's tab controls.
  for (int depth = 0; page && depth < 3; ++depth) {
    CTabControl* owner = page->GetOwnerTab();
    CLumWindowLayer* layer = owner ? owner->GetLayer() : nullptr;
    if (auto* main = dynamic_cast<BackgroundLayer*>(layer)) return main;
    page = dynamic_cast<CTabPageLayer*>(layer);
  }
  return nullptr;
}

// The oscillator the program page in front edits (pitch to AMS mixer pages; 1 for any other), which the
// global drum-kit page then edits the kit of.
int BackgroundLayer::EditedOscillator() const {
  constexpr int kFirstOscPage = 2, kLastOscPage = 6;
  if (!mCurProgTab || mCurProgTab != mProgMainTab) return Q52230::eProgOsc1;
  const int index = mCurProgTab->GetActiveIndex();
  if (index < kFirstOscPage || index > kLastOscPage) return Q52230::eProgOsc1;
  ITabPage* page = mCurProgTab->GetActivePage();
  auto* edit = page ? dynamic_cast<ProgEditLayer*>(page->GetPageLayer()) : nullptr;
  if (edit) edit->EnsureBuilt();  // its sub-level tab names the oscillator
  return edit ? edit->GetCurEditOSC() : Q52230::eProgOsc1;
}

void BackgroundLayer::OnGUIModeChanged(int g) {
  if (!m_pSynth || g < 0 || g > 3) return;
  if (m_pSynth->GetSoundMode() == Q52230::eModeProgPlay) m_pSynth->SetProgOsc(Q52230::eProgOscSel(EditedOscillator()));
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
    if (mModeSelectSwitch[i] && GetMainTab(i)) mModeSelectSwitch[i]->SetIntValue(i == g ? 1 : 0, false);
}

void BackgroundLayer::OnModeChanged() {
  CLumAutoLock hold(mCtrlLock);
  if (!m_pSynth) return;
  if (mMenu) mMenu->OnModeChanged();
  const int mode = m_pSynth->GetMode();
  ModeView view = ViewOf(mode, mCombiMainTab, mCurProgTab);
  if (mode != Q52230::eModeGlobal) m_pSynth->SetProgOsc(Q52230::eProgOscCommon);
  if (mPendingPageIndex != -1) {
    view.page = mPendingPageIndex;
    mPendingPageIndex = -1;
  }
  UpdateMainLCD();
  UpdateRealtimeControllers();
  // The program tab set not in use stays hidden whatever the mode.
  CTabControl* const idleProgTab = mCurProgTab == mProgMainTab ? mProgEasyEditTab : mProgMainTab;
  if (idleProgTab && idleProgTab->IsVisible()) idleProgTab->Hide(true);
  for (int i = 0; i < 4; ++i) {
    CTabControl* tab = GetMainTab(i);
    if (!tab) continue;
    if (i == view.guiMode) {
      if (ITabPage* page = tab->GetActivePage()) page->RequestRefresh();
      if (!tab->IsVisible()) tab->Show(true);
      if (view.page != kSamePage) tab->SetActivePageByIndex(view.page);
    } else if (tab->IsVisible()) {
      tab->Hide(true);
    }
    if (mModeSelectSwitch[i]) mModeSelectSwitch[i]->SetIntValue(i == view.guiMode ? 1 : 0, true);
  }
  UpdateProgEasySwitch();
  RequestRefresh();
}

void BackgroundLayer::SelectEditTabPage(int mode, int page, int subPage) {
  if (!m_pSynth || mode < 0 || mode == 5 || mode > 6) return;
  if (m_pSynth->GetMode() != mode) {
    mPendingPageIndex = page;
    m_pSynth->PutMode(eMode(mode));
  }
  CTabControl* tab = mode <= 1 ? mCombiMainTab : mode <= 3 ? mCurProgTab : mode == 4 ? mMultiMainTab : mGlobalMainTab;
  if (!tab) return;
  tab->SetActivePageByIndex(page);
  auto* edit = dynamic_cast<EditTabPageLayerBase*>(tab->GetTabPageLayer(page));
  if (edit && subPage != -1) edit->SetActiveSublevelTabIndex(subPage, true);
}

void BackgroundLayer::OnProgramModeChanged(int p) {
  if (!m_pSynth) return;
  const int mode = m_pSynth->GetMode();
  if (mode != Q52230::eModeProgPlay && mode != Q52230::eModeProgEdit) return;
  CTabControl* const before = mCurProgTab;
  if (p == 1) {
    if (mode == Q52230::eModeProgPlay) m_pSynth->PutMode(Q52230::eModeProgEdit);
    if (mCurProgTab != mProgEasyEditTab) {
      mCurProgTab = mProgEasyEditTab;
      mProgEasyEditActive = 1;
    }
  } else if (mCurProgTab == mProgEasyEditTab) {
    mCurProgTab = mProgMainTab;
    mProgEasyEditActive = p;
  }
  // Without a change of mode no mode notice would come to show the other set: the next idle tick shows it.
  if (mCurProgTab != before) mModeChangePending = 1;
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
  int number = s.number + 1;
  while (number <= 127 && !m_pSynth->IsEnableProgramChangeProgram(k, number)) ++number;
  if (number > 127) {
    number = 0;
    uint8_t bank = uint8_t(s.bank + 1);
    for (int tries = 0; tries < 256 && !m_pSynth->IsEnableProgramChangeBank(k, eBankID(bank)); ++tries) ++bank;
    if (bank > n - 1) bank = 0;
    s.bank = bank;
  }
  s.number = uint8_t(number);
  ChangeCurrentSound(s);
  Pause(50);
  return s.number;
}

unsigned char BackgroundLayer::ProgramNumberDec() {
  if (!m_pSynth) return 0;
  SSoundIndex s = m_pSynth->GetCurSound(true);
  const eMode k = eMode(m_pSynth->GetSoundMode());
  const int n = XEUtils::GetBankCount(m_pSynth, k);
  uint8_t number = uint8_t(s.number - 1);
  if (number > 127) {
    number = 127;
    uint8_t bank = uint8_t(s.bank - 1);
    for (int tries = 0; tries < 256 && !m_pSynth->IsEnableProgramChangeBank(k, eBankID(bank)); ++tries) --bank;
    if (int8_t(bank) < 0) bank = uint8_t(n - 1);
    s.bank = bank;
  }
  // Stops at the first multi: with every multi below empty, that one is taken rather than none.
  while (number > 0 && !m_pSynth->IsEnableProgramChangeProgram(k, number)) --number;
  s.number = number;
  ChangeCurrentSound(s);
  Pause(50);
  return s.number;
}

void BackgroundLayer::OnBankSwitch(CLumControl* bankControl) {
  if (!m_pSynth || !bankControl) return;
  const int k = m_pSynth->GetSoundMode();
  if (k == Q52230::eModeMulti) return;
  Q52230::IBankList* banks = m_pSynth->GetAllSounds(k);
  if (!banks) return;
  const SSoundIndex now = m_pSynth->GetCurSound(false);
  CLumPopupMenu menu;
  menu.Create(0, 0);
  const int count = int(banks->GetCount());
  for (int i = 0; i < count; ++i) {
    Q52230::IBank* bank = banks->GetAt(unsigned(i));
    const bool refused = k == Q52230::eModeProgPlay && !m_pSynth->IsEnableProgramChangeBank(eMode(k), eBankID(i));
    menu.InsertItem(i, i + 1, bank ? bank->GetName().c_str() : "", refused ? CLumPopupMenu::kDisabled : 0);
    if (i == now.bank) menu.CheckItem(i, true);
  }
  const tagLumRect r = bankControl->GetRect();
  const int chosen = XEUtils::TrackPopupMenu(&menu, r.left, r.bottom, GetParentWindow());
  if (chosen >= 1 && chosen <= count && chosen - 1 != now.bank) ChangeCurrentSound({uint8_t(chosen - 1), now.number});
}

void BackgroundLayer::CancelBrowserAudition() {
  if (mBlueBrowserData) mBlueBrowserData->CancelAudition();
}

// A tab chosen on a main tab control: the page comes to the front and the instrument goes to the mode that
// page edits (play for the first page).
void BackgroundLayer::OnMainTabChosen(int id, int page) {
  if (!m_pSynth) return;
  const int mode = m_pSynth->GetMode();
  if (id == kIdCombiTab) {
    if (CTabControl* tab = GetMainTab(GetGUIMode())) tab->SetActivePageByIndex(page);
    if (page == 0) m_pSynth->PutMode(Q52230::eModeCombiPlay);
    else if (mode != Q52230::eModeCombiEdit) m_pSynth->PutMode(Q52230::eModeCombiEdit);
  } else if (id == kIdMultiTab) {
    if (CTabControl* tab = GetMainTab(GetGUIMode())) tab->SetActivePageByIndex(page);
    if (page == 0 || mode != Q52230::eModeMulti) m_pSynth->PutMode(Q52230::eModeMulti);
    RequestRefresh();
  } else if (id == kIdProgTab) {
    if (mCurProgTab) mCurProgTab->SetActivePageByIndex(page);
    if (page == 0) m_pSynth->PutMode(Q52230::eModeProgPlay);
    else if (mode != Q52230::eModeProgEdit) m_pSynth->PutMode(Q52230::eModeProgEdit);
  }
}
