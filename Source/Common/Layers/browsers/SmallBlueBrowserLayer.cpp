/*
 * Builds the compact sound browser and keeps its two dropdown lists in step with the filters in
 * mData. OnCreate makes the controls, fills both dropdowns and then the sound list. A choice in a
 * dropdown is written to mData and announced through UpdateAllBrowsers; UpdateBrowser goes the
 * other way, copying the filters from mData into the dropdowns and requesting a new list.
 */
#include "Source/Common/Layers/browsers/SmallBlueBrowserLayer.h"

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "model/Sound.h"
#include "model/XEUtils.h"

namespace {

constexpr int kFilterStyle = 12;  // the blue browsers' dropdown
constexpr int kCategories = 18;

// A filter's list starts at "ALL" (value -1); its items follow at values 0 up.
void Refill(XEDropdownList* list, const std::vector<std::string>& names) {
  // Expects a list that exists. Whatever was chosen before is dropped, since the value ends at -1;
  // 18 names give the values -1 to 17.
  list->DeleteAllItems();
  list->AddItem("ALL", false);
  for (const std::string& name : names) list->AddItem(name.c_str(), false);
  list->SetMinIntValue(-1, false);  // after the items: adding one starts the values at 0
  // Without names "ALL" is the only entry, so there is nothing to choose and the dropdown is
  // disabled.
  names.empty() ? list->Disable(true) : list->Enable(true);
  list->SetIntValue(-1, true);
}

}  // namespace

SmallBlueBrowserLayer::SmallBlueBrowserLayer(IRemoteSynth* synth, BlueBrowserData* data, const std::string& caption)
    : BlueBrowserBase(synth, data, caption) {
  mRows = kRows;
  mColumns = 1;
}

int SmallBlueBrowserLayer::OnCreate() {
  XEControlCreater make;
  make.m_pBackImage = GetBackground();
  CreateFilterCaptions(make);
  mCategory = static_cast<XEDropdownList*>(AddOwn(make.CreateDropdownList(10, 30, kFilterStyle, kIdCategory)));
  mBank = static_cast<XEDropdownList*>(AddOwn(make.CreateDropdownList(120, 30, kFilterStyle, kIdBank)));
  mList = static_cast<CTRZCtrlList*>(AddOwn(make.CreateListControl(12, 58, 200, 316, 0, 1, kRows, false, kIdList)));
  if (mList) mList->SetFocusColor(0);
  mScrollBar = static_cast<CTRZCtrlScrollBar*>(AddOwn(make.CreateScrollBar(213, 58, 316, 1, 0, kIdScrollBar)));
  if (mScrollBar) mScrollBar->SetPageSize(kRows, false);
  CreateOKSwitch();
  CreateCancelSwitch();
  // Both refills put the shared filters back to -1, so they come before the sound list is filled.
  UpdateCategorySwitch();
  UpdateBankSwitch();
  InitSoundListControl();
  // Goes straight to CTabPageLayer, so an OnCreate in BlueBrowserBase would not run for this
  // browser; the controls are all made above.
  return CTabPageLayer::OnCreate();
}

void SmallBlueBrowserLayer::UpdateCategorySwitch() {
  if (!mCategory || !m_pSynth || !mData) return;
  const int mode = m_pSynth->GetSoundMode();
  std::vector<std::string> names;
  // Categories are offered only in the program and combination play modes; in other modes the
  // dropdown holds just "ALL".
  if (mode == Q52230::eModeCombiPlay || mode == Q52230::eModeProgPlay)
    for (int c = 0; c < kCategories; ++c) {
      std::string name;
      XEUtils::GetCategoryName(name, m_pSynth, mode, c, true);
      names.push_back(Trimmed(name));
    }
  Refill(mCategory, names);
  mData->categoryFilter = mCategory->GetIntValue();
}

void SmallBlueBrowserLayer::UpdateBankSwitch() {
  if (!mBank || !m_pSynth || !mData) return;
  mData->bankFilter = -1;
  Q52230::IBankList* banks = m_pSynth->GetAllSounds(m_pSynth->GetSoundMode());
  std::vector<std::string> names;
  // A single bank leaves nothing to filter, so the dropdown then stays at "ALL" and is disabled.
  if (banks && banks->GetCount() >= 2)
    for (unsigned b = 0; b < banks->GetCount(); ++b) {
      Q52230::IBank* bank = banks->GetAt(b);
      // A bank that is missing still gets an entry, with an empty name, so that the value of each
      // later entry remains its bank number.
      names.push_back(bank ? Trimmed(bank->GetName()) : std::string());
    }
  Refill(mBank, names);
  mData->bankFilter = mBank->GetIntValue();
}

// With `full` the dropdowns are refilled first, for example for another sound mode, and that
// resets both filters to -1. Without it the entries stay and only the filter values are taken over
// from mData.
void SmallBlueBrowserLayer::UpdateBrowser(bool full) {
  if (full) {
    UpdateCategorySwitch();
    UpdateBankSwitch();
  }
  if (mData) {
    if (mCategory) mCategory->SetIntValue(mData->categoryFilter, true);
    if (mBank) mBank->SetIntValue(mData->bankFilter, true);
  }
  // The sound list is not rebuilt here, only marked for it.
  mUpdateRequested = true;
}

void SmallBlueBrowserLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // The test for a null control matters when a dropdown was not created: null would then equal the
  // null member and be used below.
  if ((control != mCategory && control != mBank) || !control || !mData) {
    BlueBrowserBase::OnLumCtrlIntValueChanged(control, value);
    return;
  }
  // A filter chosen here keeps the auditioned sound, whatever the filter was.
  control->SetIntValue(value, true);
  (control == mCategory ? mData->categoryFilter : mData->bankFilter) = control->GetIntValue();
  // The new filter must be in mData by now, because UpdateBrowser takes it from there.
  mData->UpdateAllBrowsers(this, false);
}
