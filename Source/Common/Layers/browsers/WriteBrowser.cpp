/*
 * Builds the write dialog and carries the user's choices from its controls to the instrument.
 * OnCreate fixes mSoundMode and adds the controls under the ControlId numbers; the other methods
 * find them again with GetControlById, so until the save the choices live only in the controls.
 * The value handlers store a new value in its control and then refresh what depends on it: the
 * sub-category list after a category, the destination text after a bank or number. OnSave reads
 * the controls back, fills the edit buffer, sends the write command and closes the dialog.
 */
#include "Source/Common/Layers/browsers/WriteBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/framework/DialogParts.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/LumMessageBox.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/XEUtils.h"

using namespace dialogparts;
using Q52230::eBankID;
using Q52230::eMode;

namespace {

// The first three are the status words FailureText has a text for; kNameParam is the id under
// which OnSave puts the sound's name, negative once cast to int.
constexpr uint32_t kWrongBankType = 0xC0000004u, kProtected = 0xC0000002u, kTimeOut = 0x80000004u;
constexpr int kNameParam = int(0xFFFF0000u);

}  // namespace

WriteBrowser::WriteBrowser(IRemoteSynth* synth, int unused, const std::string& title)
    : CTabPageLayer(synth, title), mUnused(unused) {}

// An unlisted status gets the general text. That includes the 0 OnSave starts with, so a command
// that fails without setting a status still has a message.
const char* WriteBrowser::FailureText(uint32_t status) {
  switch (status) {
    case kWrongBankType: return "Write Error!\nProgram bank type is wrong.\nPlease synchronize the program bank before writing.";
    case kProtected: return "Write Error!\nWrite Protected.";
    case kTimeOut: return "Write Error!\nTimeout.";
    default: return "Write Error!";
  }
}

// The qualifier matters: inside the class a plain CutName would find this member first and call
// itself without end.
std::string WriteBrowser::CutName(const char* text) { return dialogparts::CutName(text); }

// Without a synth the dialog falls back to sound 0 of bank 0 and mode 2. A multi has no category
// lists, so those controls don't exist and each later lookup of them has to cope with null.
int WriteBrowser::OnCreate() {
  IRemoteSynth* s = m_pSynth;
  const Q52230::SSoundIndex sound = s ? s->GetCurSound(true) : Q52230::SSoundIndex{0, 0};
  mSoundMode = s ? s->GetSoundMode() : 2;
  const bool multi = mSoundMode == Q52230::eModeMulti;
  const bool program = mSoundMode == Q52230::eModeProgPlay || mSoundMode == Q52230::eModeProgEdit;
  std::fill(std::begin(mBankEnabled), std::end(mBankEnabled), true);
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();

  if (!multi) {
    AddLabel(this, 15, 45, 100, "1. Category");
    AddLabel(this, 15, 115, 110, "2. Sub Category");
    if (XEDropdownList* cat = creater.CreateDropdownList(37, 63, 10, kIdCategory)) {
      AddControl(cat, true);
      cat->m_pListener = this;
      cat->Show(false);
      for (int i = 0; i < 18; ++i) {
        std::string name;
        XEUtils::GetCategoryName(name, s, mSoundMode, i, true);
        cat->AddItem(name.c_str(), name.c_str(), false);
      }
      cat->SetIntValue(XEUtils::GetCurSoundCategory(s, mSoundMode), false);
    }
    if (XEDropdownList* sub = creater.CreateDropdownList(37, 133, 10, kIdSubCategory)) {
      AddControl(sub, true);
      sub->m_pListener = this;
      sub->Show(false);
      // Must run after the category list has its value, because the names depend on the selected
      // category, and before the current sub-category is set, because that needs the items in
      // place.
      UpdateSubCategory();
      sub->SetIntValue(XEUtils::GetCurSoundSubCategory(s, mSoundMode), false);
    }
  }
  // Without the two category lists a multi's remaining rows move up by 148: 193 becomes 45 and 259
  // becomes 111.
  const int nameRow = multi ? 45 : 193, destRow = multi ? 111 : 259;
  AddLabel(this, 15, nameRow, 100, multi ? "1. New Name" : "3. New Name");
  if (CLumCtrlCharEditText* name = AddField(this, 37, nameRow + 18, kIdName, kNameLength))
    SetName(name, XEUtils::GetCurrentProgramName(s, eMode(mSoundMode), true));
  AddLabel(this, 15, destRow, 140, multi ? "2. Choose Destination" : "4. Choose Destination");

  if (XEDropdownList* bank = creater.CreateDropdownList(37, destRow + 18, 11, kIdBank)) {
    AddControl(bank, true);
    bank->m_pListener = this;
    bank->Show(false);
    int count = 0;
    if (multi) {
      // For a multi the list is left empty and count stays 0, so the test below fails and the bank
      // is set to 0.
      bank->SetDisabledAlpha(0.3f);
      bank->Disable(false);
    } else if (Q52230::IBankList* banks = s ? s->GetAllSounds(mSoundMode) : nullptr) {
      count = int(banks->GetCount());
      for (int b = 0; b < count; ++b) {
        const std::string name = banks->GetAt(unsigned(b))->GetName();
        bank->AddItem(name.c_str(), name.c_str(), false);
      }
      if (program) {
        // GM banks are marked as not to be chosen. The loop, the array and the length passed on
        // must all stay at 17.
        for (int b = 0; b < 17; ++b) mBankEnabled[b] = !XEUtils::IsGMBank(s, eMode(mSoundMode), eBankID(b));
        bank->SetEnableParameterList(mBankEnabled, 17);
      }
    }
    // Starts on the sound's own bank if it is listed and enabled, otherwise on bank 0: a program
    // from a GM bank opens the dialog on bank 0. The test for 17 or more comes before the table
    // lookup, so a higher bank never reads past the array.
    const bool usable = sound.bank < count && (!program || sound.bank >= 17 || mBankEnabled[sound.bank]);
    bank->SetIntValue(usable ? sound.bank : 0, false);
  }
  if (CLumCtrlCharEditText* number = AddField(this, 37, destRow + 48, kIdNumber, 28, 180)) {
    number->SetMinIntValue(0, false);
    number->SetMaxIntValue(127, false);
    number->SetIntValue(sound.number, false);
    // A multi is always written to its own number.
    if (multi) number->Disable(false);
  }
  CreateSaveSwitch();
  CreateCancelSwitch();
  // Needs the bank and number controls with their values set, since it reads both to make the
  // text.
  UpdateDestinationSound();
  return CTabPageLayer::OnCreate();
}

int WriteBrowser::OnDestroy() { return CTabPageLayer::OnDestroy(); }

void WriteBrowser::CreateSaveSwitch() { mSaveSwitch = AddSwitch(this, "Switch_Blue_OK", kOKX, kSwitchY, kIdSave); }

void WriteBrowser::CreateCancelSwitch() {
  mCancelSwitch = AddSwitch(this, "Switch_Blue_Cancel", kCancelX, kSwitchY, kIdCancel);
}

// Refills the list with the eight sub-categories of the selected category. The position is kept,
// not the name: entry 3 stays entry 3 under the new category. Does nothing unless both lists
// exist.
void WriteBrowser::UpdateSubCategory() {
  auto* cat = dynamic_cast<XEDropdownList*>(GetControlById(kIdCategory, 0));
  auto* sub = dynamic_cast<XEDropdownList*>(GetControlById(kIdSubCategory, 0));
  if (!cat || !sub) return;
  // Read before the list is emptied, as the selection refers to its items.
  const int keep = sub->GetSelectedItemIndex();
  sub->DeleteAllItems();
  for (int j = 0; j < 8; ++j) {
    std::string name;
    XEUtils::GetSubCategoryName(name, m_pSynth, mSoundMode, cat->GetSelectedItemIndex(), j, true);
    sub->AddItem(name.c_str(), name.c_str(), false);
  }
  sub->SetIntValue(keep, true);
}

// Shows the number and name of the sound now in the chosen slot, so the user sees what the write
// would replace.
void WriteBrowser::UpdateDestinationSound() {
  CLumControl* bank = GetControlById(kIdBank, 0);
  CLumControl* number = GetControlById(kIdNumber, 0);
  if (!number) return;
  const int b = bank ? bank->GetIntValue() & 0xFF : 0;
  const int n = number->GetIntValue() & 0xFF;
  const bool program = mSoundMode == Q52230::eModeProgPlay || mSoundMode == Q52230::eModeProgEdit;
  char digits[8];
  // Program banks from 6 up are shown counting from 1: number 0 reads "001" in bank 6 but "000" in
  // bank 5. Only the text is shifted; the control's integer value, which OnSave sends, stays n.
  // With n masked to a byte the text has at most three digits.
  std::snprintf(digits, sizeof digits, "%03d", n + (program && b >= 6 ? 1 : 0));
  std::string text = std::string(digits) + " " +
                     XEUtils::GetProgramName(m_pSynth, eMode(mSoundMode), eBankID(b), n, false, false);
  number->SetPtrValue(text.data(), true);
}

// The value goes into the control first, because the update methods read it back from there.
// Nothing is sent to the synth from here.
void WriteBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  switch (control->m_iId) {
    case kIdCategory:
      control->SetIntValue(value, true);
      UpdateSubCategory();
      break;
    case kIdSubCategory:
    case kIdBank:
      control->SetIntValue(value, true);
      if (control->m_iId == kIdBank) UpdateDestinationSound();
      break;
    case kIdNumber:
      control->SetIntValue(std::clamp(value, 0, 127), false);
      UpdateDestinationSound();
      break;
    default: break;
  }
}

void WriteBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const char* text = static_cast<const char*>(pointer);
  if (control->m_iId == kIdNumber) {
    control->SetIntValue(std::clamp(text ? std::atoi(text) : 0, 0, 127), false);
    UpdateDestinationSound();
  } else if (control->m_iId == kIdName) {
    SetName(control, text ? text : "");
  }
}

// The switches are recognised by pointer, and a press on either ends here without reaching the
// base class.
int WriteBrowser::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (control == mSaveSwitch) {
    OnSave();
    return 1;
  }
  if (control == mCancelSwitch) {
    OnCancel();
    return 1;
  }
  return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

// Every path closes the dialog, also a refused or failed write, so another attempt means opening
// it again.
void WriteBrowser::OnSave() {
  IRemoteSynth* s = m_pSynth;
  const std::string caption = ProductName();
  if (!s || !s->GetConnected()) {
    LumMessageBoxForWindow("Write Error! (no connect)", caption.c_str(), GetParentWindow(), 0, 2);
    EndModal();
    return;
  }
  // Only the answer 1 goes on. Any other leaves before the edit buffer has been touched.
  if (LumMessageBoxForWindow("Are you sure?", caption.c_str(), GetParentWindow(), 1, 2) != 1) {
    EndModal();
    return;
  }
  const int mode = mSoundMode;
  CLumControl* bank = GetControlById(kIdBank, 0);
  CLumControl* number = GetControlById(kIdNumber, 0);
  const int b = bank ? bank->GetIntValue() & 0xFF : 0;
  const int n = number ? number->GetIntValue() & 0xFF : 0;
  CLumControl* cat = GetControlById(kIdCategory, 0);
  CLumControl* sub = GetControlById(kIdSubCategory, 0);
  Q52230::ISoundSection* buffer = s->GetEditBuffer(mode);
  // What the sound held, for a write that fails.
  const int oldCat = XEUtils::GetCurSoundCategory(s, mode), oldSub = XEUtils::GetCurSoundSubCategory(s, mode);
  const std::string oldName = XEUtils::GetCurrentProgramName(s, eMode(mode), false);
  // The command below carries just mode, bank and number, so category and name must be in the edit
  // buffer before it is sent. The old values are read above, before these lines overwrite them.
  if (cat) XEUtils::SetCurSoundCategory(s, mode, cat->GetIntValue());
  if (cat && sub) XEUtils::SetCurSoundSubCategory(s, mode, sub->GetIntValue());
  CLumControl* field = GetControlById(kIdName, 0);
  const std::string name = CutName(field ? static_cast<const char*>(field->GetPtrValue()) : "");
  if (buffer) buffer->PutParamS(kNameParam, name.c_str());
  // Both switches go dead before the command, so that neither can be pressed again while the write
  // runs.
  DisableNow(mSaveSwitch);
  DisableNow(mCancelSwitch);
  uint32_t status = 0;
  if (!s->ExecCommand(5, mode, b, n, 0, &status)) {
    // Restores under the same conditions as the values were put; for a multi, with no category
    // lists, only the name goes back.
    if (cat) XEUtils::SetCurSoundCategory(s, mode, oldCat);
    if (cat && sub) XEUtils::SetCurSoundSubCategory(s, mode, oldSub);
    if (buffer) buffer->PutParamS(kNameParam, oldName.c_str());
    LumMessageBoxForWindow(FailureText(status), caption.c_str(), GetParentWindow(), 0, 4);
  } else if (mode != Q52230::eModeMulti) {
    // The written slot becomes the current sound on both sides: the LCD and the next Write dialog show it.
    s->PutCurSound({uint8_t(b), uint8_t(n)});
  }
  EndModal();
}
