// What the panel's controls do when used: the LCD fields, arrows, realtime knobs and their set, the
// drum-track and arpeggiator switches, tempo, the tab controls, the utility, browse and logo switches.
#include <algorithm>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "framework/AudioEffect.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMenu.h"
#include "framework/LumTime.h"
#include "model/XEUtils.h"

using Q52230::eBankID;
using Q52230::eMode;
using Q52230::SSoundIndex;

namespace {
constexpr int kAllSoundOffItem = 100, kAboutItem = 101;
// The keyboard and wheel row: a click there leaves a running audition alone.
constexpr int kKeyboardRowTop = 528;
}  // namespace

void BackgroundLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  CLumAutoLock hold(mCtrlLock);
  const int id = control->m_iId;
  if (id < kIdSoundNumber || id > kIdWheel) return;
  if (id == kIdSoundNumber && m_pSynth) {
    ChangeCurrentSound({m_pSynth->GetCurSound(false).bank, uint8_t(std::clamp(value, 0, 127))});
  } else if (id == kIdTempo) {
    XEUtils::SetTempo(m_pSynth, value);
  } else if (id >= kIdRTKnob && id < kIdRTKnob + 8 && m_pSynth) {
    ISection* rtc = m_pSynth->GetRealtimeControl();
    PARAMDESC desc{};
    const int pid = kRealtimeKnob + id - kIdRTKnob;
    if (rtc && rtc->GetParamDesc(pid, &desc)) rtc->PutParamI(pid, value + desc.minValue);
    SetAutomation(id);
  } else if (id == kIdDrumTrackSwitch || id == kIdArpSwitch) {
    OnPanelSwitch(control, value);
  } else if (id == kIdTempoKnob) {
    XEUtils::SetTempo(m_pSynth, value * 100);
    if (mTempoLedTimer) mTempoLedTimer->SetTempo(value);
  } else if (id == kIdCombiTab || id == kIdMultiTab || id == kIdProgTab) {
    OnMainTabChosen(id, value);
  } else if (id == kIdKeyboard) {
    OnKeyboardNote(value);
  } else if (id == kIdWheel) {
    OnWheel(control, value);
  }
}

// A press reports the state before it with the top bit set; the release's report is not acted on.
void BackgroundLayer::OnPanelSwitch(CLumControl* control, int value) {
  if (value >= 0 || !m_pSynth) return;
  int state = (value & 0x7FFFFFFF) == 0 ? 1 : 0;
  ISection* section = nullptr;
  int pid = -1;
  if (control->m_iId == kIdDrumTrackSwitch) {
    state &= XEUtils::GetDrumTrackEnable(m_pSynth) ? 1 : 0;
    pid = XEUtils::GetDrumTrackSWId(m_pSynth, &section);
  } else {
    pid = XEUtils::GetArpeggiatorSWId(m_pSynth, &section);
  }
  if (section && pid >= 0) section->PutParamI(pid, state);
  control->SetIntValue(state, true);
}

void BackgroundLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const char* text = static_cast<const char*>(pointer);
  if (!text || !m_pSynth) return;
  if (control->m_iId == kIdSoundNumber) {
    // Read in the sound kind the LCD shows the number in: program edit shows a GM bank's numbers from 1 too.
    const SSoundIndex s = m_pSynth->GetCurSound(false);
    const int n = XEUtils::GetProgramNumberByString(m_pSynth, eMode(m_pSynth->GetSoundMode()), eBankID(s.bank), text);
    ChangeCurrentSound({s.bank, uint8_t(std::clamp(n, 0, 127))});
    Pause(100);
  } else if (control->m_iId == kIdTempo) {
    const int tempo = ParseTempoText(text);
    if (tempo >= 0) XEUtils::SetTempo(m_pSynth, tempo);
  }
}

int BackgroundLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int, int, int) {
  const int id = control->m_iId;
  if (id < kIdModeSwitch || id > kIdLogo) return 0;
  if (id >= kIdModeSwitch && id < kIdModeSwitch + 4) {
    if (!Blocked()) {
      CLumAutoLock hold(mCtrlLock);
      OnGUIModeChanged(control->m_iUserValue);
    }
    return 0;
  }
  if (id == kIdArrowUp || id == kIdArrowDown) {
    id == kIdArrowUp ? ProgramNumberInc() : ProgramNumberDec();
    Pause(50);
    return 0;
  }
  if (id == kIdCategory) {
    if (control->GetIntValue() == 1) return 1;
    control->SetIntValue(1, true);
    mCatDropdownReleaseMs = LumGetSystemTimeMs();
    // The field's list is the sound browser, opened on the current sound's category (it opens on all).
    const bool opened = OpenSoundBrowser();
    if (mBlueBrowserData) {
      mBlueBrowserData->categoryFilter = XEUtils::GetCurSoundCategory(m_pSynth, m_pSynth->GetSoundMode());
      if (opened) mBlueBrowserData->UpdateAllBrowsers(nullptr, false);
    }
    return 0;
  }
  if (id == kIdBank) {
    if (control->GetIntValue() == 1) return 1;
    control->SetIntValue(1, true);
    mBankDropdownReleaseMs = LumGetSystemTimeMs();
    if (mBlueBrowserData && m_pSynth) mBlueBrowserData->bankFilter = m_pSynth->GetCurSound(false).bank;
    OnBankSwitch(control);
    return 1;
  }
  if (id == kIdTempo) return XEUtils::IsClockExternal(m_pSynth) ? 1 : 0;
  if (id >= kIdRTKnobSet && id < kIdRTKnobSet + 3) {
    for (int i = 0; i < 3; ++i)
      if (mRTKnobSelectSwitch[i]) mRTKnobSelectSwitch[i]->SetIntValue(i == control->m_iUserValue ? 1 : 0, true);
    if (ISection* rtc = m_pSynth ? m_pSynth->GetRealtimeControl() : nullptr)
      rtc->PutParamI(kRealtimeSet, control->m_iUserValue);
    return 0;
  }
  if (id == kIdUtilitySwitch) {
    if (Blocked()) return 1;
    control->SetIntValue(1, true);
    control->Update(true, true);
    if (mMenu) mMenu->OnUtilitySwitch();
    control->SetIntValue(0, true);
    return 1;
  }
  if (id == kIdBrowseSwitch) {
    OpenSoundBrowser();
    return 1;
  }
  if (id == kIdLogo) {
    OnLogoSwitch(control);
    return 1;
  }
  return 0;
}

// Nothing in GUI mode 3 (only the global switch on) or while the sequencer runs. The browse switch stays lit
// while the browser is open; closing it sets the switch back.
bool BackgroundLayer::OpenSoundBrowser() {
  if (GetGUIMode() == 3 || Blocked()) return false;
  CLumControl* browse = GetControlById(kIdBrowseSwitch, 0);
  if (browse) browse->SetIntValue(1, true);
  if (mMenu && mMenu->OpenBlueBrowser()) return true;
  if (browse) browse->SetIntValue(0, true);
  return false;
}

void BackgroundLayer::OnLogoSwitch(CLumControl* logo) {
  CLumPopupMenu menu;
  menu.Create(0, 0);
  menu.InsertItem(0, kAllSoundOffItem, "All Sound Off", 0);
  menu.InsertItem(1, kAboutItem, ("About " + GetProductName()).c_str(), 0);
  const tagLumRect r = logo->GetRect();
  const int chosen = XEUtils::TrackPopupMenu(&menu, r.left, r.top, GetParentWindow());
  if (chosen == kAllSoundOffItem) AllSoundOff();
  else if (chosen == kAboutItem && mMenu) mMenu->PostCommand(0, 0, 0, 0);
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
  if (key == 30 || key == 31) {
    const int number = key == 30 ? ProgramNumberInc() : ProgramNumberDec();
    Pause(100);
    control->SetIntValue(number, true);
    return 1;
  }
  control->SetIntValue(control->GetIntValue(), true);
  return 0;
}

// A digit typed into the focused sound number starts a new number: one click and the digits, as on the
// instrument, without a double click first.
int BackgroundLayer::OnLumCtrlKeyChar(CLumControl* control, int c) {
  if (control->m_iId != kIdSoundNumber || c < '0' || c > '9') return 0;
  auto* number = dynamic_cast<CLumCtrlCharEditText*>(control);
  if (number && !number->IsEditing()) number->EnterEdit("");
  return 0;
}

void BackgroundLayer::OnLumCtrlBeginEdit(CLumControl* control) {
  const int k = control->m_iId - kIdRTKnob;
  if (mEffect && k >= 0 && k < 8) mEffect->beginEdit(k);
}

void BackgroundLayer::OnLumCtrlEndEdit(CLumControl* control) {
  const int k = control->m_iId - kIdRTKnob;
  if (mEffect && k >= 0 && k < 8) mEffect->endEdit(k);
}

int BackgroundLayer::PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  if (y < kKeyboardRowTop && m_pSynth && m_pSynth->GetAuditionState()) m_pSynth->EndAudition(false);
  return XESynthLayer::PreMouseLButtonDown(mouse, x, y, modifiers);
}
