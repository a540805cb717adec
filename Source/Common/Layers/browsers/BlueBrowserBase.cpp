/*
 * Holds what the sound browsers share: filling the list from the synth's banks, following the
 * sound being auditioned, and closing with OK or Cancel. A row picked in the list goes through
 * RequestSetCurrentSound to the BlueBrowserData object, which keeps the audition sound and both
 * filters. OnUpdateSelection then marks that sound's row and sets the switches. Derived classes
 * create the controls and may put off a list rebuild to the next idle tick by setting
 * mUpdateRequested. In multi mode OK may first have to create a song.
 */
#include "Source/Common/Layers/browsers/BlueBrowserBase.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "framework/CLumCtrlListItem.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMessageBox.h"
#include "model/Sound.h"
#include "model/XEUtils.h"
#include "style/PanelStyle.h"

using Q52230::SSoundIndex;

namespace {

constexpr int kNewSongCommand = 23;
constexpr unsigned kProgramCategoryOffset = 846, kCombiCategoryOffset = 824;
constexpr int kLastCategory = 17;

// A status without a case of its own still gets the general heading, so the message is never
// empty.
const char* NewSongError(uint32_t status) {
  switch (status) {
    case 0xC0000001u: return "Create New Song Error\nDATA LEN BAD.";
    case 0xC0000002u: case 0xC00000FFu: return "Create New Song Error\nWrite Protected.";
    case 0xC0000003u: return "Create New Song Error\nNOT EXIST OBJECT.";
    case 0xC0000004u: return "Create New Song Error\nMODE BAD";
    case 0xC0000005u: return "Create New Song Error\nMEMORY OVERFLOW";
    case 0xC0000040u: return "Create New Song Error\nANOTHER ERR";
    case 0xC0000041u: return "Create New Song Error\nISPRESET";
    case 0x80000004u: return "Create New Song Error\nTime Out.";
    default: return "Create New Song Error";
  }
}

// Reverses the key InitSoundListControl stores in a row: 517 gives bank 2, number 5. Callers must
// keep out the -1 of disabled rows.
SSoundIndex FromKey(intptr_t key) { return {uint8_t(key / 256), uint8_t(key % 256)}; }

}  // namespace

// One row and one column until a derived class sets its own; mRows must stay above zero, since the
// scroll range is divided by it.
BlueBrowserBase::BlueBrowserBase(IRemoteSynth* synth, BlueBrowserData* data, const std::string& caption)
    : CTabPageLayer(synth, caption), mRows(1), mColumns(1), mData(data) {}

// Answers -1 for a null sound, for modes other than program and combi play, and when the byte
// cannot be read; under a category filter such a sound is left out of the list.
int BlueBrowserBase::GetCategory(int mode, const Q52230::ISound* sound, int* subCategory) {
  if (!sound || (mode != Q52230::eModeProgPlay && mode != Q52230::eModeCombiPlay)) return -1;
  uint8_t byte = 0;
  if (sound->RawGet(&byte, mode == Q52230::eModeProgPlay ? kProgramCategoryOffset : kCombiCategoryOffset, 1) != 1)
    return -1;
  // One byte holds both: the upper three bits are the subcategory and the lower five the category,
  // so 0x65 gives subcategory 3, category 5.
  if (subCategory) *subCategory = byte >> 5;
  // Five bits reach 31, so values above 17 are counted as category 17.
  return std::min(byte & 0x1F, kLastCategory);
}

void BlueBrowserBase::InitSoundListControl() {
  if (!m_pSynth || !mList || !mData) return;
  const int mode = m_pSynth->GetSoundMode();
  Q52230::IBankList* banks = m_pSynth->GetAllSounds(mode);
  if (!banks) return;
  mList->ClearItems();
  // The pointer belongs to a row that has just been cleared and must not outlive it.
  mSelectedItem = nullptr;
  for (unsigned b = 0; b < banks->GetCount(); ++b) {
    Q52230::IBank* bank = banks->GetAt(b);
    if (!bank) continue;
    // Only program play mode can refuse a bank; its sounds are still listed, but disabled and
    // without a name.
    const bool selectable =
        mode != Q52230::eModeProgPlay || m_pSynth->IsEnableProgramChangeBank(Q52230::eMode(mode), Q52230::eBankID(b));
    if (mData->bankFilter != -1 && mData->bankFilter != int(b)) continue;
    for (unsigned n = 0; n < bank->GetCount(); ++n) {
      if (mData->categoryFilter != -1 && GetCategory(mode, bank->GetAt(n)) != mData->categoryFilter) continue;
      std::string caption =
          XEUtils::GetBankProgNumberAsString(m_pSynth, Q52230::eMode(mode), Q52230::eBankID(b), int(n));
      CLumCtrlListItem* item = mList->AddItem();
      if (!item) return;
      if (selectable) {
        Q52230::ISound* sound = bank->GetAt(n);
        caption.append(" ").append(sound ? sound->GetName() : std::string());
        // The row carries its sound as bank * 256 + number, which SelectKey, FromKey and
        // RebuildList rely on.
        item->m_data1 = intptr_t(b * 256 + n);
      } else {
        item->SetEnabled(false);
        // Never a valid key, so SelectKey and the select event pass this row over.
        item->m_data1 = -1;
      }
      item->SetCaption(caption.c_str());
    }
  }
  const int items = mList->GetNumItems();
  // One column scrolls by rows: 100 items in 23 rows give 77. Several columns scroll by columns,
  // with a part-filled one counted whole: 100 items in 23 rows fill 5 columns, and with 3 in view
  // the maximum is 2.
  const int max = mColumns == 1 ? items - mRows : (items + mRows - 1) / mRows - mColumns;
  if (mScrollBar) {
    // A list that fits its window would give a negative maximum, hence the lower bound of 0.
    mScrollBar->SetMaxIntValue(std::max(max, 0), true);
    mScrollBar->SetIntValue(0, true);
  }
  mList->SetCurrentLine(0);
  mList->SetDirty();
}

bool BlueBrowserBase::SelectKey(int key) {
  // Negative keys are turned away because -1 would match the first disabled row.
  if (!mList || key < 0) return false;
  for (int i = 0; i < mList->GetNumItems(); ++i) {
    if (mList->GetItem(i)->m_data1 != key) continue;
    mList->SetItemSelected(i, true);
    mList->AutoScroll(i, 0);
    // AutoScroll may have moved the first visible line, so the bar is set from the list and not
    // from the row index.
    if (mScrollBar) mScrollBar->SetIntValue(mList->GetCurrentLine(), true);
    return true;
  }
  return false;
}

void BlueBrowserBase::OnUpdateSelection() {
  if (!mList || !mData) return;
  const int index = mList->GetSelectedItemIndex();
  mSelectedItem = mList->GetItem(index);
  // The old mark goes first, so that a sound the filters leave out does not leave another row
  // selected.
  if (index >= 0) mList->SetItemSelected(index, false);
  // Bank and number both 255 mean that no sound is chosen, and OK then has nothing to confirm.
  if (mData->auditionSound.bank == 255 && mData->auditionSound.number == 255) {
    if (mOK) {
      mOK->SetIntValue(0, true);
      mOK->Disable(true);
    }
  } else {
    // When the sound has no row in the list, the view goes back to the top.
    if (!SelectKey(SoundKey(mData->auditionSound)) && mList->GetCurrentLine() != 0) mList->SetCurrentLine(0);
    if (mScrollBar) mScrollBar->SetIntValue(mList->GetCurrentLine(), true);
    if (mOK) {
      mOK->Enable(true);
      mOK->SetIntValue(1, true);
    }
  }
  if (mCancel) {
    mCancel->Enable(true);
    mCancel->SetIntValue(1, true);
  }
  // Read again because SelectKey may have moved the selection; the labels of the large browser
  // depend on it.
  mSelectedItem = mList->GetItem(mList->GetSelectedItemIndex());
  mList->SetDirty();
}

void BlueBrowserBase::RequestSetCurrentSound(const SSoundIndex& sound) {
  if (!mData) return;
  // The sound is stored before the update, since OnUpdateSelection reads it from the data object.
  mData->SetCurrentSound(sound);
  mData->UpdateSelection();
  BackgroundLayer::Pause(200);
}

void BlueBrowserBase::EnableAll(bool on) {
  // A browser need not have all four controls; the null ones are skipped.
  for (CLumControl* c : {static_cast<CLumControl*>(mList), static_cast<CLumControl*>(mScrollBar),
                         static_cast<CLumControl*>(mOK), static_cast<CLumControl*>(mCancel)})
    if (c) on ? c->Enable(true) : c->Disable(true);
}

void BlueBrowserBase::OnOK() {
  // A second OK while the first still runs (its alerts and pauses) does nothing.
  static std::atomic<bool> running{false};
  if (running.exchange(true) || !m_pSynth || !mData) {
    return;
  }
  // Clears the flag on each way out below, so that a later OK is accepted again.
  struct Done {
    ~Done() { running = false; }
  } done;
  // Outside multi mode there is nothing to create. The list is cut off from this listener and the
  // controls are disabled before the audition is confirmed, so no list event comes in while
  // closing.
  if (m_pSynth->GetMode() != Q52230::eModeMulti) {
    if (mList) mList->m_pListener = nullptr;
    EnableAll(false);
    mData->OKAudition(true);
    EndModal();
    return;
  }
  const SSoundIndex s = mData->auditionSound;
  // The synth accepts this song number as it is, so the sound is confirmed without a question.
  if (m_pSynth->IsEnableProgramChangeProgBank(Q52230::eModeMulti, Q52230::eBankID(s.bank), s.number)) {
    mData->OKAudition(true);
    EndModal();
    return;
  }
  char song[8];
  // Number 7 gives "S007"; the number is at most 255, so the text fits the buffer.
  std::snprintf(song, sizeof song, "S%03d", s.number);
  const std::string product = XEUtils::mProductName;
  // An answer other than 1 confirms the sound and closes without creating a song.
  if (LumMessageBoxForWindow((std::string(song) + "\nCreate New Song?").c_str(), product.c_str(), GetParentWindow(),
                             1, 5) != 1) {
    mData->OKAudition(true);
    EndModal();
    return;
  }
  // Disabled only after the question, so that nothing in the browser can be pressed while the
  // command runs.
  EnableAll(false);
  uint32_t status = 0;
  // One command makes the song: it names it, marks it in use, selects and stores it on the instrument.
  const bool made = m_pSynth->ExecCommand(kNewSongCommand, Q52230::eModeMulti, s.bank, s.number, 255, &status);
  if (made) {
    m_pSynth->RenameMultiName(s.number, "NEW SONG");
    m_pSynth->SetMultiEmptyStat(s.number);
    m_pSynth->PutCurSound(s);
  } else {
    LumMessageBoxForWindow((std::string(song) + "\n" + NewSongError(status)).c_str(), product.c_str(),
                           GetParentWindow(), 0, 4);
  }
  // Kept only when the song was made; a failure brings back the sound current before the browser.
  mData->OKAudition(made);
  EndModal();
}

void BlueBrowserBase::OnCancel() {
  // The audition is called off before the dialog ends.
  if (mData) mData->CancelAudition();
  EndModal();
}

void BlueBrowserBase::OnCategoryChanged(int category) {
  if (!mData) return;
  // The chosen sound is dropped only on a change from one category straight to another: 3 to 5
  // drops it, while 3 to ALL or ALL to 5 keeps it.
  if (mData->categoryFilter != -1 && category != -1 && mData->categoryFilter != category)
    mData->auditionSound = BlueBrowserData::kNoSound;
  mData->categoryFilter = category;
  // Passing false asks for a partial update; a full one would reset the filter just stored.
  mData->UpdateAllBrowsers(this, false);
}

void BlueBrowserBase::OnBankChanged(int bank) {
  if (!mData) return;
  // The same rule as for categories: only a change between two single banks drops the chosen
  // sound.
  if (mData->bankFilter != -1 && bank != -1 && mData->bankFilter != bank) mData->auditionSound = BlueBrowserData::kNoSound;
  mData->bankFilter = bank;
  mData->UpdateAllBrowsers(this, false);
}

void BlueBrowserBase::RebuildList() {
  // The key is taken before the refill because the rows are cleared there. Without a selection it
  // is -1, which SelectKey refuses.
  const int key = mList && mList->GetSelectedItem() ? int(mList->GetSelectedItem()->m_data1) : -1;
  InitSoundListControl();
  SelectKey(key);
  // The selected sound did not survive the filters, or none was selected: OK is disabled, a
  // running audition ends, and Cancel alone is enabled again.
  if (mList && mList->GetSelectedItemIndex() < 0) {
    for (CLumCtrlSwitch* s : {mCancel, mOK})
      if (s) {
        s->SetIntValue(0, true);
        s->Disable(true);
      }
    if (m_pSynth && m_pSynth->GetAuditionState()) m_pSynth->EndAudition(false);
    if (mCancel) {
      mCancel->Enable(true);
      mCancel->SetIntValue(1, true);
    }
  }
  RequestRefresh();
  // Without this the idle handler would rebuild the list at each tick.
  mUpdateRequested = false;
}

void BlueBrowserBase::OnIdle(int ms) {
  if (mUpdateRequested) RebuildList();
  CTabPageLayer::OnIdle(ms);
}

int BlueBrowserBase::OnDestroy() {
  CTabPageLayer::OnDestroy();
  // An audition still running must not outlast the browser that started it.
  if (m_pSynth && m_pSynth->GetAuditionState()) m_pSynth->EndAudition(false);
  return 1;
}

void BlueBrowserBase::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId == kIdScrollBar && mList) {
    // The value is put into the control and read back, so the list follows what the bar really
    // holds.
    control->SetIntValue(value, true);
    mList->SetCurrentLine(control->GetIntValue());
  }
}

int BlueBrowserBase::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  // After OK or Cancel the press still goes on to the base, unlike a press on a filter switch of
  // the large browser.
  if (control == mOK) OnOK();
  else if (control == mCancel) OnCancel();
  return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

int BlueBrowserBase::OnLumCtrlKeyDown(CLumControl*, int key, int, int) {
  // Escape acts as Cancel; other keys are reported as not handled.
  if (key != kEscape) return 0;
  OnCancel();
  return 1;
}

int BlueBrowserBase::OnLumCtrlEvent(CLumControl* control, int code, int index, void* data) {
  if (control != mList || !mList) return 0;
  // A select event counts only with index 1 and an item; for the out-of-view event below, index is
  // the row to scroll to.
  if (code == CLumCtrlList::kEvSelect && index == 1 && data) {
    const intptr_t key = static_cast<CLumCtrlListItem*>(data)->m_data1;
    // Rows of refused banks carry -1 and start no audition.
    if (key >= 0) RequestSetCurrentSound(FromKey(key));
  } else if (code == CLumCtrlList::kEvActivate) {
    OnOK();
  } else if (code == CTRZCtrlList::kEvOutOfView) {
    mList->AutoScroll(index, 0);
    if (mScrollBar) mScrollBar->SetIntValue(mList->GetCurrentLine(), true);
  }
  return 0;
}

int BlueBrowserBase::PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  // Goes straight to XELayerBase, passing over the tab page's own handling.
  return XELayerBase::PreMouseLButtonDown(mouse, x, y, modifiers);
}

CLumControl* BlueBrowserBase::AddOwn(CLumControl* control) {
  // A null control is handed back unchanged, so the result of a create call can be passed in
  // directly.
  if (!control) return control;
  AddControl(control, true);
  // Routes the control's events to this browser's handlers.
  control->m_pListener = this;
  // The argument is the update flag, not the visibility: the control is shown without an immediate
  // redraw, and hiding has its own call.
  control->Show(false);
  return control;
}

void BlueBrowserBase::CreateFilterCaptions(const XEControlCreater& make) {
  constexpr uint32_t kCaptionColour = panelstyle::ArgbOf(panelstyle::kSchemeBlueText);
  AddOwn(make.CreateStaticText(13, 19, 100, 12, "CATEGORY", "FontGeneva10", kCaptionColour, 0, 0, 0, GetBackground()));
  AddOwn(make.CreateStaticText(123, 19, 100, 12, "BANK", "FontGeneva10", kCaptionColour, 0, 0, 0, GetBackground()));
}

// Cuts trailing blanks and zero bytes, which pad a name to its length; leading blanks stay, and a
// name of blanks alone becomes empty.
std::string BlueBrowserBase::Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

void BlueBrowserBase::CreateOKSwitch() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  mOK = creater.CreateSwitch(140, 385, "Switch_Blue_OK", 2, kIdOK, 0);
  AddControl(mOK, true);
  mOK->m_pListener = this;
  mOK->Show(false);
  // Starts dark and disabled; OnUpdateSelection enables it once a sound is chosen.
  mOK->SetIntValue(0, false);
  mOK->Disable(false);
}

void BlueBrowserBase::CreateCancelSwitch() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  mCancel = creater.CreateSwitch(49, 385, "Switch_Blue_Cancel", 2, kIdCancel, 0);
  AddControl(mCancel, true);
  mCancel->m_pListener = this;
  mCancel->Show(false);
  // Starts dark but not disabled; OnUpdateSelection lights it.
  mCancel->SetIntValue(0, false);
}
