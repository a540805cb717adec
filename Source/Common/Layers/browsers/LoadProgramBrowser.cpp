/*
 * Lists the programs of all banks, narrowed by a category and a bank filter in which -1 lets
 * everything through. OnCreate fills the two selectors and settles the filters before the base
 * class creates the list and calls InitListControl. A change in a selector stores the new filter
 * and requests a rebuild, which the base class carries out in OnIdle.
 */
#include "Source/Common/Layers/browsers/LoadProgramBrowser.h"

#include <vector>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/browsers/BlueBrowserBase.h"
#include "Source/Common/Layers/browsers/CategoryBrowsers.h"
#include "model/Sound.h"
#include "model/XEUtils.h"

using Q52230::eModeProgPlay;

namespace {
constexpr int kProgramCategories = 18;
constexpr int kProgramsPerBank = 128;
}  // namespace

int LoadProgramBrowser::GetCategory(int mode, const Q52230::ISound* sound) {
  return BlueBrowserBase::GetCategory(mode, sound);
}

int LoadProgramBrowser::OnCreate() {
  std::vector<std::string> categories;
  for (int i = 0; i < kProgramCategories; ++i) {
    std::string name;
    XEUtils::GetCategoryName(name, m_pSynth, eModeProgPlay, i, true);
    categories.push_back(name);
  }
  m_pCategorySelector = AddRedSelector(this, 10, "CATEGORY", categories, kIdCategorySelector, true);

  std::vector<std::string> banks;
  // Stops at 17 banks, because entry 0 of m_abBankEnabled belongs to "ALL" and bank b uses entry b
  // + 1.
  if (Q52230::IBankList* list = m_pSynth ? m_pSynth->GetAllSounds(eModeProgPlay) : nullptr)
    for (unsigned b = 0; b < list->GetCount() && b + 1 < kBankSelectorItems; ++b)
      banks.push_back(list->GetAt(b)->GetName());
  m_abBankEnabled[0] = true;
  for (size_t b = 0; b < banks.size(); ++b)
    m_abBankEnabled[b + 1] = m_pSynth->IsEnableProgramChangeBank(eModeProgPlay, Q52230::eBankID(b));
  m_pBankSelector = AddRedSelector(this, 120, "BANK", banks, kIdBankSelector, true);
  if (m_pBankSelector) m_pBankSelector->SetEnableParameterList(m_abBankEnabled, int(banks.size()) + 1);

  // For drums the category is fixed and both selectors are locked, so the list shows the drum
  // programs of all banks.
  if (m_bDrum) {
    m_iCategoryFilter = kDrumCategory;
    for (XEDropdownList* s : {m_pCategorySelector, m_pBankSelector})
      if (s) s->Disable(false);
    if (m_pCategorySelector) m_pCategorySelector->SetIntValue(kDrumCategory, false);
  }
  // Has to come last: it fills the list through InitListControl, which already reads both filters.
  return RedBrowserBase::OnCreate();
}

void LoadProgramBrowser::InitListControl() {
  Q52230::IBankList* list = m_pSynth ? m_pSynth->GetAllSounds(eModeProgPlay) : nullptr;
  if (!list || !m_pList) return;
  m_pList->ClearItems();
  for (unsigned b = 0; b < list->GetCount(); ++b) {
    if (m_iBankFilter != -1 && m_iBankFilter != int(b)) continue;
    Q52230::IBank* bank = list->GetAt(b);
    const auto id = Q52230::eBankID(b);
    const bool enabled = m_pSynth->IsEnableProgramChangeBank(eModeProgPlay, id);
    for (unsigned p = 0; p < bank->GetCount(); ++p) {
      const Q52230::ISound* sound = bank->GetAt(p);
      if (m_iCategoryFilter != -1 && GetCategory(eModeProgPlay, sound) != m_iCategoryFilter) continue;
      std::string caption = XEUtils::GetBankProgNumberAsString(m_pSynth, eModeProgPlay, id, int(p));
      // A program in a bank that is not enabled shows its number without a name, and its item is
      // disabled and carries no value.
      if (enabled) caption.append(" ").append(sound->GetName());
      // Program 5 of bank 2 carries 2 * 128 + 5 = 261, counting both from 0.
      AddValueItem(caption, int(b) * kProgramsPerBank + int(p), enabled);
    }
  }
  FinishList();
}

void LoadProgramBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control == m_pCategorySelector || control == m_pBankSelector) {
    (control == m_pCategorySelector ? m_iCategoryFilter : m_iBankFilter) = value;
    control->SetIntValue(value, true);
    // At the rebuild a selected program that passes the new filter stays selected; otherwise
    // OnIdle ends the audition and the old program returns.
    RequestInitListControl();
    return;
  }
  RedBrowserBase::OnLumCtrlIntValueChanged(control, value);
}
