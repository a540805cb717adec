/*
 * Builds the large browser's controls and keeps its filter switches and labels in step with the
 * BlueBrowserData object. A press on a filter switch lights it and goes to the base class, which
 * stores the filter and asks the data object to update the browsers. UpdateBrowser does not refill
 * the list itself: it raises a flag, and the base class rebuilds at its next idle tick. A switch's
 * m_iUserValue is its filter index plus one, so 0 is ALL and stands for filter -1.
 */
#include "Source/Common/Layers/browsers/BigBlueBrowserLayer.h"

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlListItem.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/LumWindow.h"
#include "framework/ResourceManager.h"
#include "model/Sound.h"
#include "model/XEUtils.h"
#include "style/PanelStyle.h"

namespace {
// A switch's caption is light on its dark face and dark on its lit blue one.
constexpr uint32_t kLabelColour = panelstyle::ArgbOf(panelstyle::kSchemeBlueText),
                   kCaptionColour = panelstyle::ArgbOf(panelstyle::kTextOnPanel), kLitCaptionColour = 0xFF000000u;

// The switch images hold two states one above the other, so half the height is the height of one
// switch. A missing manager or image gives 0.
int HalfHeight(const char* image) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* bmp = r ? r->LoadImage(image) : nullptr;
  return bmp ? bmp->GetHeight() / 2 : 0;
}

int Width(const char* image) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* bmp = r ? r->LoadImage(image) : nullptr;
  return bmp ? bmp->GetWidth() : 0;
}
}  // namespace

BigBlueBrowserLayer::BigBlueBrowserLayer(IRemoteSynth* synth, BlueBrowserData* data, const std::string& caption)
    : BlueBrowserBase(synth, data, caption) {
  // InitSoundListControl works out the scroll range from these two; with more than one column the
  // list scrolls by columns.
  mRows = 23;
  mColumns = 3;
}

int BigBlueBrowserLayer::OnCreate() {
  XEControlCreater make;
  make.m_pBackImage = GetBackground();
  const auto add = [this](CLumControl* c) { return AddOwn(c); };
  CreateFilterCaptions(make);
  // One less than the switch height, so that neighbouring switches share a line of pixels.
  const int categoryPitch = HalfHeight("Switch_Blue_106X17") - 1;
  for (int i = 0; i < kCategorySwitches; ++i) {
    CLumCtrlTextSwitch* s = make.CreateTextSwitch(10, 30 + i * categoryPitch, "Switch_Blue_106X17", 2, kCaptionColour,
                                                  kIdCategory, 0);
    s->m_iUserValue = i;
    s->SetLitColour(kLitCaptionColour);
    add(s);
    s->SetIntValue(i == 0 ? 1 : 0, false);
    mCategory.push_back(s);
  }
  const int bankPitch = HalfHeight("Switch_Blue_52X17") - 1, bankWidth = Width("Switch_Blue_52X17");
  for (int i = 0; i < kBankSwitches; ++i) {
    // The switches fill a column of kBankRows before the next begins: number 18 ends the first
    // column, 19 starts the second, and 24 stands in its row 5.
    CLumCtrlTextSwitch* s = make.CreateTextSwitch(120 + (i / kBankRows) * bankWidth, 30 + (i % kBankRows) * bankPitch,
                                                  "Switch_Blue_52X17", 2, kCaptionColour, kIdBank, 0);
    s->m_iUserValue = i;
    s->SetLitColour(kLitCaptionColour);
    add(s);
    s->SetIntValue(i == 0 ? 1 : 0, false);
    mBank.push_back(s);
  }
  mList = static_cast<CTRZCtrlList*>(add(make.CreateListControl(235, 20, 561, 353, 0, mColumns, mRows, true, kIdList)));
  mList->SetFocusColor(0);
  mScrollBar = static_cast<CTRZCtrlScrollBar*>(add(make.CreateScrollBar(236, 387, 561, 0, 0, kIdScrollBar)));
  // The bar counts columns here, not rows, so a page is the three columns in view.
  mScrollBar->SetPageSize(mColumns, false);
  add(make.CreateStaticText(17, 344, 200, 14, "", "FontHelvB11", kLabelColour, 0, 0, kIdSoundLabel, GetBackground()));
  add(make.CreateStaticText(17, 364, 207, 12, "", "FontGeneva9ForControls", kLabelColour, 0, 0, kIdCategoryLabel,
                            GetBackground()));
  CreateOKSwitch();
  CreateCancelSwitch();
  // Each opening starts with no sound chosen and both filters at ALL.
  if (mData) {
    mData->auditionSound = BlueBrowserData::kNoSound;
    mData->categoryFilter = mData->bankFilter = -1;
  }
  // These calls need the controls made above: the list fill uses the list and scroll bar, and
  // OnUpdateSelection uses the OK and Cancel switches and both labels.
  UpdateCategorySwitch();
  UpdateBankSwitch();
  InitSoundListControl();
  OnUpdateSelection();
  if (CLumWindow* window = GetParentWindow()) window->ReleaseFocus(nullptr);
  return CTabPageLayer::OnCreate();
}

void BigBlueBrowserLayer::UpdateCategorySwitch() {
  if (!mData || !m_pSynth) return;
  // Refreshing the names also puts the filter back to ALL, so the list has to be rebuilt
  // afterwards; OnCreate and UpdateBrowser both see to that.
  mData->categoryFilter = -1;
  const int mode = m_pSynth->GetSoundMode();
  for (int i = 0; i < int(mCategory.size()); ++i) {
    CLumCtrlTextSwitch* s = mCategory[size_t(i)];
    std::string name = "ALL";
    // Switch i stands for category i - 1. Switch 0 skips the lookup and keeps "ALL"; the other 18
    // cover categories 0 to 17, the range GetCategory returns for a sound.
    const bool named = i == 0 || XEUtils::GetCategoryName(name, m_pSynth, mode, i - 1, true);
    s->SetPtrValue(const_cast<char*>(named ? Trimmed(name).c_str() : ""), true);
    // A switch without a category is not shown: an empty cell reads as a fault.
    if (named) {
      s->Enable(true);
      s->Show(true);
    } else {
      s->SetIntValue(0, true);
      s->Disable(true);
      s->Hide(true);
    }
  }
  SetSwitchValues();
}

void BigBlueBrowserLayer::UpdateBankSwitch() {
  if (!mData || !m_pSynth) return;
  // As with the categories, the filter returns to ALL and the list must be rebuilt after this.
  mData->bankFilter = -1;
  const int mode = m_pSynth->GetSoundMode();
  Q52230::IBankList* banks = m_pSynth->GetAllSounds(mode);
  if (!banks) return;
  const int count = int(banks->GetCount());
  for (int i = 0; i < int(mBank.size()); ++i) {
    CLumCtrlTextSwitch* s = mBank[size_t(i)];
    // The bank index behind the switch; -1 for the ALL switch, which is handled first.
    const int b = i - 1;
    if (i == 0) {
      s->SetPtrValue(const_cast<char*>("ALL"), true);
      s->Enable(true);
    } else if (b >= count || count < 2) {
      // Switches past the last bank are hidden. With fewer than two banks only ALL stays, because
      // a filter would change nothing.
      s->SetPtrValue(const_cast<char*>(""), true);
      s->Disable(true);
      s->Hide(true);
    } else {
      s->Show(true);
      Q52230::IBank* bank = banks->GetAt(unsigned(b));
      const std::string name = bank ? Trimmed(bank->GetName()) : std::string();
      s->SetPtrValue(const_cast<char*>(name.c_str()), true);
      // In program play mode a bank the synth does not take program changes for keeps its name but
      // is greyed, just as its rows in the list are disabled.
      const bool refused = mode == Q52230::eModeProgPlay &&
                           !m_pSynth->IsEnableProgramChangeBank(Q52230::eMode(mode), Q52230::eBankID(b));
      refused ? s->Disable(true) : s->Enable(true);
    }
  }
  SetSwitchValues();
}

void BigBlueBrowserLayer::SetSwitchValues() {
  if (!mData) return;
  // Filter -1 lights switch 0 and filter 3 lights switch 4, so one switch at most is lit in each
  // group.
  for (CLumCtrlTextSwitch* s : mCategory) s->SetIntValue(mData->categoryFilter == s->m_iUserValue - 1 ? 1 : 0, true);
  for (CLumCtrlTextSwitch* s : mBank) s->SetIntValue(mData->bankFilter == s->m_iUserValue - 1 ? 1 : 0, true);
}

void BigBlueBrowserLayer::UpdateBrowser(bool full) {
  // Only a full update reads the names again and thereby clears the filters; a filter change
  // passes false, or it would undo itself.
  if (full) {
    UpdateCategorySwitch();
    UpdateBankSwitch();
  }
  SetSwitchValues();
  BackgroundLayer::Pause(50);
  DelayedUpdate(1);
}

void BigBlueBrowserLayer::DelayedUpdate(int phase) {
  // Only a flag is set, so several requests before the next idle tick cost one rebuild.
  if (phase == 1) mUpdateRequested = true;
  else if (phase == 2) RebuildList();
}

void BigBlueBrowserLayer::OnUpdateSelection() {
  // The base call comes first because it refreshes mSelectedItem, which the labels are made from.
  BlueBrowserBase::OnUpdateSelection();
  if (!m_pSynth) return;
  std::string sound, category;  // nothing chosen: no line
  // A negative m_data1 marks a row of a bank that cannot be selected; the labels then stay empty.
  if (mSelectedItem && mSelectedItem->m_data1 >= 0) {
    const int mode = m_pSynth->GetSoundMode();
    // The key is bank * 256 + number: 517 is bank 2, number 5.
    const auto bank = Q52230::eBankID(mSelectedItem->m_data1 / 256);
    const int number = int(mSelectedItem->m_data1 % 256);
    sound = XEUtils::GetBankProgNumberAsString(m_pSynth, Q52230::eMode(mode), bank, number) + " " +
            XEUtils::GetProgramName(m_pSynth, Q52230::eMode(mode), bank, number, false, false);
    Q52230::IBankList* banks = m_pSynth->GetAllSounds(mode);
    Q52230::IBank* b = banks ? banks->GetAt(unsigned(bank)) : nullptr;
    int sub = 0;
    // GetCategory takes a null sound and answers -1, which leaves the category line empty.
    const int c = GetCategory(mode, b ? b->GetAt(unsigned(number)) : nullptr, &sub);
    std::string name, subName;
    if (c >= 0 && XEUtils::GetCategoryName(name, m_pSynth, mode, c, true)) {
      XEUtils::GetSubCategoryName(subName, m_pSynth, mode, c, sub, true);
      category = "Category " + Trimmed(name) + " (" + Trimmed(subName) + ")";
    }
  }
  // Set even when the text is empty, so the labels of an earlier choice are cleared.
  if (CLumControl* label = GetControlById(kIdSoundLabel, 0)) label->SetPtrValue(const_cast<char*>(sound.c_str()), true);
  if (CLumControl* label = GetControlById(kIdCategoryLabel, 0))
    label->SetPtrValue(const_cast<char*>(category.c_str()), true);
}

int BigBlueBrowserLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  const bool category = control->m_iId == kIdCategory, bank = control->m_iId == kIdBank;
  if (!category && !bank) return BlueBrowserBase::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
  // The switches of a group act as radio buttons: the pressed one is lit and the others go dark,
  // and pressing the lit one leaves it lit.
  for (CLumCtrlTextSwitch* s : category ? mCategory : mBank) s->SetIntValue(s == control ? 1 : 0, true);
  category ? OnCategoryChanged(control->m_iUserValue - 1) : OnBankChanged(control->m_iUserValue - 1);
  return 1;
}
