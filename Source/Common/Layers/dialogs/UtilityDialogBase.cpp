/*
 * Carries the utility dialogs from creation to the editor command, and holds the helpers that
 * build, fill and read their controls. OnCreate lets the derived class build its controls, adds
 * the switches and then has the derived class bring everything into agreement. A press on OK leads
 * to OnOK, which asks Confirm, detaches the switches, checks write protection, collects the
 * arguments and runs the command. Controls are mostly found by id, so the helpers work on whatever
 * a dialog has built. The soundselect functions at the end translate between source types, sound
 * modes, bank lists and displayed numbers.
 */
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/framework/DialogParts.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/LumMessageBox.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/XEUtils.h"

using Q52230::eBankID;
using Q52230::eMode;

// The command is copied, but its two texts remain plain pointers, so they must outlive the dialog;
// string literals do.
UtilityDialogBase::UtilityDialogBase(IRemoteSynth* synth, int arg, const std::string& title,
                                     const UtilityCommand& command)
    : CTabPageLayer(synth, title), mArg(arg), mCommand(command) {}

int UtilityDialogBase::OnCreate() {
  BuildControls();
  CreateOKSwitch();
  CreateCancelSwitch();
  if (mOKSwitch) mOKSwitch->Enable(false);
  if (mCancelSwitch) {
    mCancelSwitch->SetIntValue(1, false);
    mCancelSwitch->Enable(false);
  }
  // Must follow BuildControls, because the update helpers look up the controls made there.
  UpdateAll();
  return CTabPageLayer::OnCreate();
}

int UtilityDialogBase::OnDestroy() {
  return CTabPageLayer::OnDestroy();
}

void UtilityDialogBase::CreateOKSwitch() {
  mOKSwitch = dialogparts::AddSwitch(this, "Switch_Blue_OK", dialogparts::kOKX, dialogparts::kSwitchY, kIdOK);
}

void UtilityDialogBase::CreateCancelSwitch() {
  mCancelSwitch =
      dialogparts::AddSwitch(this, "Switch_Blue_Cancel", dialogparts::kCancelX, dialogparts::kSwitchY, kIdCancel);
  if (mCancelSwitch) mCancelSwitch->SetIntValue(0, false);
}

// A press that OK or Cancel takes is the switch's last: OK detaches both switches, so the switch must not go
// on to tell its listener about the press.
int UtilityDialogBase::OnLumCtrlMouseLButtonDown(CLumControl* control, int, int, int) {
  // OnOK clears the switches' listener, so a later press on either one stops here and cannot run
  // the command again.
  if (control->m_pListener != this) return 0;
  if (control->m_iId == kIdOK) {
    OnOK();
  } else if (control->m_iId == kIdCancel) {
    EndModal();
  } else {
    return 0;
  }
  return 1;
}

// The result is a parameter id for the global section. OnOK treats 0 as a refusal.
int UtilityDialogBase::ProtectFlagOfSoundMode(int soundMode) {
  switch (soundMode) {
    case Q52230::eModeMulti:
      return kProtectSongs;
    case Q52230::eModeCombiPlay:
    case Q52230::eModeCombiEdit:
      return kProtectCombinations;
    case Q52230::eModeProgPlay:
    case Q52230::eModeProgEdit:
      return kProtectPrograms;
    default:
      return 0;
  }
}

void UtilityDialogBase::Alert(const char* text) {
  LumMessageBoxForWindow(text, dialogparts::ProductName().c_str(), GetParentWindow(), 0, 4);
}

// Each path ends in EndModal, so the dialog closes after a declined question, a refusal, a failed
// command or a success. A declined question leaves before the switches are touched.
void UtilityDialogBase::OnOK() {
  if (!Confirm()) {
    EndModal();
    return;
  }
  for (CLumControl* s : {mOKSwitch, mCancelSwitch}) {
    if (!s) continue;
    dialogparts::DisableNow(s);
    s->m_pListener = nullptr;
  }
  IRemoteSynth* synth = m_pSynth;
  bool refused = false;
  if (mCommand.protect != 0) {
    // kProtectBySoundMode is a marker, not a parameter id, and is replaced here by the flag of the
    // current mode. A null synth passes -1, which has no flag and so is refused.
    const int flag = mCommand.protect == kProtectBySoundMode
                         ? ProtectFlagOfSoundMode(synth ? synth->GetSoundMode() : -1)
                         : mCommand.protect;
    Q52230::ISection* global = synth ? synth->GetGlobal() : nullptr;
    // A mode without memory of its own has nothing a copy may write.
    refused = flag == 0 || !global || global->GetParamI(flag) != 0;
  }
  if (refused) {
    Alert(mCommand.protectedText);
  } else {
    // Zeroed so that a dialog need set just the arguments its command uses.
    int a[4] = {};
    GetArguments(a);
    uint32_t status = 0;
    // A null synth is reported with the same text as a command that fails.
    if (!synth || !synth->ExecCommand(mCommand.code, a[0], a[1], a[2], a[3], mCommand.passesStatus ? &status : nullptr))
      Alert(mCommand.errorText);
  }
  EndModal();
}

XEDropdownList* UtilityDialogBase::AddList(int x, int y, int style, int id, const std::vector<std::string>& items,
                                           int value) {
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  XEDropdownList* list = creater.CreateDropdownList(x, y, style, id);
  if (!list) return nullptr;
  AddControl(list, false);
  list->Show(false);
  list->m_pListener = this;
  SetItems(list, items);
  // The value is an index into the items, so it is set after they are added.
  list->SetIntValue(value, false);
  return list;
}

// The list's value is not set here, so callers choose one afterwards: UpdateTimbreSelect restores
// the old index and UpdateBankSelect takes 0.
void UtilityDialogBase::SetItems(XEDropdownList* list, const std::vector<std::string>& items) {
  if (!list) return;
  list->DeleteAllItems();
  for (const std::string& item : items) list->AddItem(item.c_str(), item.c_str(), false);
}

CLumCtrlCharEditText* UtilityDialogBase::AddNumberField(int x, int y, int width, int height, int length, int id,
                                                        int min, int max, int value) {
  CLumCtrlCharEditText* field = dialogparts::AddField(this, x, y, id, length, width, height);
  if (!field) return nullptr;
  field->SetMinIntValue(min, false);
  field->SetMaxIntValue(max, false);
  // A start value outside the range is pulled in, so 200 in a field of 0..127 starts at 127.
  // std::clamp requires min to be no greater than max.
  field->SetIntValue(std::clamp(value, min, max), false);
  return field;
}

CLumControl* UtilityDialogBase::AddCheckBox(int x, int y, int id) {
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  CLumControl* box = creater.CreateCheckBox(x, y, id, 0);
  if (!box) return nullptr;
  AddControl(box, false);
  box->Show(false);
  box->m_pListener = this;
  // The stored value is 0 or 1. A press is reported differently, and Toggle turns that report into
  // the new state.
  box->SetMinIntValue(0, false);
  box->SetMaxIntValue(1, false);
  box->SetIntValue(0, false);
  return box;
}

void UtilityDialogBase::ShowText(CLumControl* field, const std::string& text) {
  // SetPtrValue takes a non-const pointer, hence the cast. The text may be a temporary, as in
  // ShowSound, which lives just until this call returns.
  if (field) field->SetPtrValue(const_cast<char*>(text.c_str()), true);
}

// The number comes from the field's own value, so that value must be set before this is called.
void UtilityDialogBase::ShowSound(int id, int mode, int bank) {
  if (CLumControl* number = GetControlById(id, 0))
    ShowText(number, soundselect::NumberText(m_pSynth, mode, bank, number->GetIntValue()));
}

CLumControl* UtilityDialogBase::AddLabel(int x, int y, const char* text, int width) {
  return dialogparts::AddLabel(this, x, y, width, text);
}

int UtilityDialogBase::ValueOf(int id) {
  CLumControl* c = GetControlById(id, 0);
  const int v = c ? c->GetIntValue() : 0;
  // The list's marker for no choice must not reach a command argument or a bank index, so it
  // counts as the first entry.
  return v == XEDropdownList::kInvalidValue ? 0 : v;
}

XEDropdownList* UtilityDialogBase::ListOf(int id) {
  return dynamic_cast<XEDropdownList*>(GetControlById(id, 0));
}

bool UtilityDialogBase::SoundModeIsProgram() const {
  const int mode = m_pSynth ? m_pSynth->GetSoundMode() : -1;
  return mode == Q52230::eModeProgPlay || mode == Q52230::eModeProgEdit;
}

// Scanning stops at the first character that is not a digit, so a displayed "012 Name" reads as
// 12. The cast is needed because isdigit is undefined for negative char values other than EOF.
int UtilityDialogBase::LeadingNumber(const char* text) {
  long n = 0;
  for (const char* p = text; p && std::isdigit(static_cast<unsigned char>(*p)); ++p)
    n = std::min(n * 10 + (*p - '0'), long(INT_MAX));
  return int(n);
}

// The edited end gives way and the other stays. With a range of 10..20, a new first value of 25
// becomes 20 and a new last value of 5 becomes 10.
int UtilityDialogBase::KeepOrdered(bool isFirst, int value, int first, int last) {
  return isFirst ? std::min(value, last) : std::max(value, first);
}

bool UtilityDialogBase::Toggle(CLumControl* box, int reported) {
  // Bit 31 makes a reported press negative, so the sign tells it from other reports. The remaining
  // bits hold the old state: 0x80000001 sets the box to 0 and 0x80000000 sets it to 1.
  if (!box || reported >= 0) return false;
  box->SetIntValue((reported & 0x7FFFFFFF) == 0 ? 1 : 0, true);
  return true;
}

void SingleFieldDialog::UpdateSourceSound() {
  if (CLumControl* field = GetControlById(kIdField, 0)) ShowText(field, FieldText(field->GetIntValue()));
}

void SingleFieldDialog::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId != kIdField) return;
  // Stored first, because UpdateSourceSound reads the value back from the field to build its text.
  control->SetIntValue(value, true);
  UpdateSourceSound();
}

void SingleFieldDialog::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdField) return;
  // The typed text is reduced to a value, then replaced by the full text FieldText gives for it.
  control->SetIntValue(TypedValue(static_cast<const char*>(pointer)), false);
  UpdateSourceSound();
}

namespace soundselect {

int ModeOfType(int type) {
  return type == kCombination ? Q52230::eModeCombiPlay : type == kSong ? Q52230::eModeMulti : Q52230::eModeProgPlay;
}

int TypeOfSoundMode(int soundMode) {
  switch (soundMode) {
    case Q52230::eModeCombiPlay:
    case Q52230::eModeCombiEdit:
      return kCombination;
    case Q52230::eModeMulti:
      return kSong;
    // Any other mode, including the -1 passed when there is no synth, starts as a program.
    default:
      return kProgram;
  }
}

const std::vector<std::string>& TypeItems() {
  // The order must match kProgram, kCombination and kSong, because the list index is used directly
  // as the type.
  static const std::vector<std::string> items = {"Program", "Combination", "Song"};
  return items;
}

std::vector<std::string> BankNames(Q52230::IRemoteSynth* synth, int mode) {
  std::vector<std::string> names;
  // Edit modes are looked up as their play modes. The result is empty when there is no synth or no
  // bank list.
  if (mode == Q52230::eModeProgEdit) mode = Q52230::eModeProgPlay;
  if (mode == Q52230::eModeCombiEdit) mode = Q52230::eModeCombiPlay;
  Q52230::IBankList* banks = synth ? synth->GetAllSounds(mode) : nullptr;
  for (unsigned b = 0; banks && b < banks->GetCount(); ++b)
    if (Q52230::IBank* bank = banks->GetAt(b)) names.push_back(bank->GetName());
  return names;
}

std::string NumberText(Q52230::IRemoteSynth* synth, int mode, int bank, int number) {
  const bool program = mode == Q52230::eModeProgPlay || mode == Q52230::eModeProgEdit;
  char digits[16];
  // The shift affects the digits alone, and the name lookup still gets the stored number. Program
  // 4 in bank index 6 shows as "005", but in bank index 2 as "004".
  std::snprintf(digits, sizeof digits, "%03d", number + (program && bank >= 6 ? 1 : 0));
  return std::string(digits) + " " +
         XEUtils::GetProgramName(synth, eMode(program ? Q52230::eModeProgPlay : mode), eBankID(bank), number, false,
                                 false);
}

int TypedNumber(const char* text, int bankIndex) {
  const int n = UtilityDialogBase::LeadingNumber(text);
  // Undoes the shift NumberText applies to programs. At bank index 6 a typed 5 is stored as 4, 0
  // is raised to 1 and stored as 0, and 200 is stored as 127.
  return bankIndex < 6 ? std::clamp(n, 0, 127) : std::clamp(n, 1, 128) - 1;
}

std::vector<std::string> TimbreItems(bool tracks) {
  std::vector<std::string> items;
  // Labels count from 1 and list indices from 0, so "Track 1" is index 0.
  for (int i = 1; i <= 16; ++i) items.push_back((tracks ? "Track " : "Timbre ") + std::to_string(i));
  return items;
}

}  // namespace soundselect
