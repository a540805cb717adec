/*
 * Provides two dialogs that turn the user's choices into the four integers of an editor command,
 * while UtilityDialogBase handles OK, the protect check and the call itself. In the copy dialog
 * the type list leads: changing it rebuilds the bank list, relabels or disables the timbre list,
 * and then renews the sound shown in the number field. The reset dialog has a single list and
 * needs no updates.
 */
#include "Source/Common/Layers/dialogs/ToneAdjustDialogs.h"

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEStaticText.h"

using namespace soundselect;

namespace {
// What gets written is the current sound, so the flag to check is found from the sound mode when
// OK is pressed.
const UtilityCommand kCopy{14, UtilityDialogBase::kProtectBySoundMode, "Copy ToneAdjust Error!\nWrite Protected.",
                           "Copy ToneAdjust Error!", false};
const UtilityCommand kReset{20, UtilityDialogBase::kProtectBySoundMode, "Reset ToneAdjust Error!\nWrite Protected.",
                            "Reset ToneAdjust Error!", false};
}  // namespace

CopyToneAdjustBrowserLayer::CopyToneAdjustBrowserLayer(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kCopy) {}

// The lists start as program banks and timbres whatever the first type is. UpdateAll, which
// OnCreate calls afterwards, makes them fit the type.
void CopyToneAdjustBrowserLayer::BuildControls() {
  IRemoteSynth* s = m_pSynth;
  AddLabel(15, 50, "From");
  AddList(50, 45, 11, kIdType, TypeItems(), TypeOfSoundMode(s ? s->GetSoundMode() : -1));
  mBankList = AddList(50, 70, 11, kIdBank, BankNames(s, Q52230::eModeProgPlay), 0);
  mBankKind = 1;
  AddNumberField(50, 100, 180, 16, 28, kIdNumber, 0, 127, s ? s->GetCurSound(true).number : 0);
  mTimbreLabel = dynamic_cast<XEStaticText*>(AddLabel(15, 150, "Timbre"));
  mTimbreList = AddList(50, 150, 11, kIdTimbre, TimbreItems(false), 0);
  mTimbreKind = 1;
  AddList(50, 175, 10, kIdWhat, {"All", "Assignments Only"}, 0);
}

void CopyToneAdjustBrowserLayer::UpdateAll() {
  UpdateDestinationProgSound();
  UpdateTimbreSelect();
  UpdateBankSelect();
}

std::string CopyToneAdjustBrowserLayer::GetTimbreLabel() const {
  return mTimbreLabel ? mTimbreLabel->GetText() : "";
}

void CopyToneAdjustBrowserLayer::UpdateTimbreSelect() {
  const int type = ValueOf(kIdType);
  if (!mTimbreList || !mBankList) return;
  if (type == kProgram) {
    mTimbreList->Disable(true);
    mBankList->Enable(true);
    return;
  }
  const int kind = type == kSong ? 2 : 1;
  if (mTimbreKind != kind) {
    // The chosen index is carried over the rebuild, so "Timbre 5" (index 4) becomes "Track 5".
    const int keep = mTimbreList->GetIntValue();
    SetItems(mTimbreList, TimbreItems(kind == 2));
    mTimbreList->SetIntValue(keep, true);
    ShowText(mTimbreLabel, kind == 2 ? "Track" : "Timbre");
    mTimbreKind = kind;
  }
  mTimbreList->Enable(true);
  if (type == kSong)
    mBankList->Disable(true);
  else
    mBankList->Enable(true);
}

// A song leaves the old bank items in place, as UpdateTimbreSelect disables the list for that
// type. Otherwise the choice returns to the first bank, since an index into the old list means
// nothing in the new one.
void CopyToneAdjustBrowserLayer::UpdateBankSelect() {
  const int type = ValueOf(kIdType);
  if (!mBankList || type == kSong) return;
  mBankKind = type == kProgram ? 1 : 0;
  SetItems(mBankList, BankNames(m_pSynth, ModeOfType(type)));
  mBankList->SetIntValue(0, true);
}

void CopyToneAdjustBrowserLayer::UpdateDestinationProgSound() {
  const int type = ValueOf(kIdType);
  // The disabled bank list still holds a choice from an earlier type, so a song passes 0 instead.
  ShowSound(kIdNumber, ModeOfType(type), type == kSong ? 0 : ValueOf(kIdBank));
}

void CopyToneAdjustBrowserLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  switch (control->m_iId) {
    case kIdType:
      // The new type is stored first because the helpers read it back through ValueOf. The sound
      // is shown last because UpdateBankSelect may have reset the bank.
      control->SetIntValue(value, true);
      UpdateBankSelect();
      UpdateTimbreSelect();
      UpdateDestinationProgSound();
      break;
    case kIdBank:
    case kIdNumber:
      control->SetIntValue(value, true);
      UpdateDestinationProgSound();
      break;
    default:
      break;
  }
}

// Typed numbers follow the bank list's value whatever the type.
void CopyToneAdjustBrowserLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdNumber) return;
  control->SetIntValue(TypedNumber(static_cast<const char*>(pointer), ValueOf(kIdBank)), false);
  UpdateDestinationProgSound();
}

void CopyToneAdjustBrowserLayer::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdType) & 0x7F;
  // The bank sits above the low byte and the number in the low seven bits: bank 2, number 5 gives
  // 0x205.
  a[1] = (ValueOf(kIdBank) << 8) | (ValueOf(kIdNumber) & 0x7F);
  a[2] = ValueOf(kIdTimbre) & 0x7F;
  a[3] = ValueOf(kIdWhat) & 0x7F;
}

ResetToneAdjustBrowserLayer::ResetToneAdjustBrowserLayer(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kReset) {}

void ResetToneAdjustBrowserLayer::BuildControls() {
  AddLabel(15, 48, "To");
  AddList(50, 45, 10, kIdHow, {"All Off", "Default Setting"}, 0);
}

void ResetToneAdjustBrowserLayer::GetArguments(int (&a)[4]) {
  // Index 0 is "All Off" and 1 is "Default Setting". The other three arguments keep the zeros OnOK
  // gave them.
  a[0] = ValueOf(kIdHow) & 0x7F;
}
