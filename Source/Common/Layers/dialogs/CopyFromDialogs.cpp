/*
 * Three dialogs collect what to copy from a program, a combination or a song and put it into a
 * command's arguments. A number can be changed as a value or typed as text; both ways store it in
 * the field and then update the sound shown through ShowSound. The program dialog also keeps two
 * timbre choices apart, with mTimbre and mDrumTimbre as the state and two enable tables that block
 * the timbre the other list has taken. Confirm asks about losing song events under conditions that
 * differ by source.
 */
#include "Source/Common/Layers/dialogs/CopyFromDialogs.h"

#include <algorithm>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/framework/DialogParts.h"
#include "framework/LumMessageBox.h"

using namespace soundselect;

namespace {

const UtilityCommand kFromProgram{22, UtilityDialogBase::kProtectBySoundMode,
                                  "Copy From Program Error!\nWrite Protected.", "Copy From Program Error!", false};
const UtilityCommand kFromCombi{19, UtilityDialogBase::kProtectBySoundMode, "Copy From Combi Error!\nWrite Protected.",
                                "Copy From Combi Error!", false};
const UtilityCommand kFromSong{26, UtilityDialogBase::kProtectSongs, "Copy From Song Error!\nWrite Protected.",
                               "Copy From Song Error!", true};

// A null synth counts as not multi, so the program and combination dialogs then skip the question
// about song events.
bool InMulti(Q52230::IRemoteSynth* synth) {
  return synth && synth->GetSoundMode() == Q52230::eModeMulti;
}

bool AskToDeleteSongEvents(CTabPageLayer* page) {
  return LumMessageBoxForWindow(
             "This operation will delete the song events.\nYou can't undo this operation.\nAre you sure?",
             dialogparts::ProductName().c_str(), page->GetParentWindow(), 2, 5) == 1;
}

}  // namespace

// ---- from a program -----------------------------------------------------------------------------------

CopyFromProgramBrowser::CopyFromProgramBrowser(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kFromProgram) {}

void CopyFromProgramBrowser::BuildControls() {
  const bool tracks = InMulti(m_pSynth);
  std::fill(std::begin(mTimbreEnabled), std::end(mTimbreEnabled), true);
  std::fill(std::begin(mDrumTimbreEnabled), std::end(mDrumTimbreEnabled), true);
  // Both tables are filled before the lists receive them. The program's timbre is blocked for the
  // drum track from the start; the opposite block is left to UpdateDrumTrackTimbre, as it depends
  // on the Drum Track box.
  mDrumTimbreEnabled[mTimbre] = false;
  AddLabel(15, 50, "Program");
  mBankList = AddList(50, 70, 11, kIdBank, BankNames(m_pSynth, Q52230::eModeProgPlay), 0);
  AddNumberField(50, 100, 180, 16, 28, kIdNumber, 0, 127, 0);
  const char* boxes[] = {"Effects", "ARP", "Drum Track"};
  // Box i gets the id kIdEffects + i, so the three ids must be consecutive and in the order of
  // these names.
  for (int i = 0; i < 3; ++i) {
    AddCheckBox(50, 125 + 25 * i, kIdEffects + i);
    AddLabel(70, 125 + 25 * i, boxes[i], 200);
  }
  AddLabel(15, 230, "To");
  mTimbreList = AddList(50, 225, 11, kIdTimbre, TimbreItems(tracks), mTimbre);
  if (mTimbreList) mTimbreList->SetEnableParameterList(mTimbreEnabled, 16);
  AddLabel(50, 255, "ARP");
  AddList(110, 250, 16, kIdArpWhich, {"ARP A", "ARP B"}, 0);
  AddLabel(50, 280, "Drum Track");
  mDrumTimbreList = AddList(110, 275, 16, kIdDrumTimbre, TimbreItems(tracks), mDrumTimbre);
  if (mDrumTimbreList) mDrumTimbreList->SetEnableParameterList(mDrumTimbreEnabled, 16);
}

void CopyFromProgramBrowser::UpdateAll() {
  UpdateDestinationProgSound();
  UpdateDrumTrackTimbre();
  UpdateArp();
}

void CopyFromProgramBrowser::UpdateDestinationProgSound() {
  ShowSound(kIdNumber, Q52230::eModeProgPlay, ValueOf(kIdBank));
}

void CopyFromProgramBrowser::UpdateArp() {
  CLumControl* which = GetControlById(kIdArpWhich, 0);
  if (!which) return;
  if (ValueOf(kIdArp))
    which->Enable(true);
  else
    which->Disable(true);
}

void CopyFromProgramBrowser::UpdateDrumTrackTimbre() {
  if (!mDrumTimbreList) return;
  const bool on = ValueOf(kIdDrumTrack) != 0;
  if (on) {
    // Program and drum track must not share a timbre. On a clash the drum track moves to the next
    // one, from 4 to 5, and wraps from 15 to 0.
    if (mDrumTimbre == mTimbre) {
      mDrumTimbre = (mDrumTimbre + 1) % 16;
      mDrumTimbreList->SetIntValue(mDrumTimbre, true);
    }
    mDrumTimbreList->Enable(true);
  } else {
    mDrumTimbreList->Disable(true);
  }
  // Rebuilds the whole table, since the drum timbre may have moved or been released. With the box
  // ticked and drum timbre 5, entry 5 is blocked; with it clear, all sixteen are open.
  for (int t = 0; t < 16; ++t) mTimbreEnabled[t] = !on || t != mDrumTimbre;
}

void CopyFromProgramBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  switch (control->m_iId) {
    case kIdBank:
    case kIdNumber:
      control->SetIntValue(value, true);
      UpdateDestinationProgSound();
      break;
    case kIdEffects:
      Toggle(control, value);
      break;
    case kIdArp:
      if (Toggle(control, value)) UpdateArp();
      break;
    case kIdDrumTrack:
      if (Toggle(control, value)) UpdateDrumTrackTimbre();
      break;
    case kIdTimbre:
      control->SetIntValue(value, true);
      // The old timbre is released before the new one is blocked. In the other order, choosing the
      // same timbre again would leave it open to the drum track.
      mDrumTimbreEnabled[mTimbre] = true;
      mTimbre = std::clamp(value, 0, 15);
      mDrumTimbreEnabled[mTimbre] = false;
      break;
    case kIdDrumTimbre:
      control->SetIntValue(value, true);
      // The same exchange in the other table, which keeps the drum track's timbre out of the
      // program's list.
      mTimbreEnabled[mDrumTimbre] = true;
      mDrumTimbre = std::clamp(value, 0, 15);
      mTimbreEnabled[mDrumTimbre] = false;
      break;
    default:
      break;
  }
}

void CopyFromProgramBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdNumber) return;
  control->SetIntValue(TypedNumber(static_cast<const char*>(pointer), ValueOf(kIdBank)), false);
  UpdateDestinationProgSound();
}

bool CopyFromProgramBrowser::Confirm() {
  // Agrees without asking outside a multi, and in a multi when neither the drum track nor the ARP
  // is copied.
  if (!InMulti(m_pSynth) || (!ValueOf(kIdDrumTrack) && !ValueOf(kIdArp))) return true;
  return AskToDeleteSongEvents(this);
}

void CopyFromProgramBrowser::GetArguments(int (&a)[4]) {
  // Two values share each argument, the first shifted up by 8 bits: bank 2 with number 5 gives
  // 0x205. The mask keeps the lower value within 7 bits.
  a[0] = (ValueOf(kIdBank) << 8) | (ValueOf(kIdNumber) & 0x7F);
  a[1] = (ValueOf(kIdDrumTrack) << 8) | (ValueOf(kIdEffects) & 0x7F);
  // Taken from the members, which the change handler clamps to 0..15. Drum timbre 3 with timbre 1
  // gives 0x301, and the drum timbre is included even when its box is clear.
  a[2] = (mDrumTimbre << 8) | mTimbre;
  a[3] = (ValueOf(kIdArp) << 8) | (ValueOf(kIdArpWhich) & 0x7F);
}

// ---- from a combination -------------------------------------------------------------------------------

CopyFromCombiBrowser::CopyFromCombiBrowser(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kFromCombi) {}

void CopyFromCombiBrowser::BuildControls() {
  AddLabel(15, 50, "Combination");
  AddList(50, 70, 11, kIdBank, BankNames(m_pSynth, Q52230::eModeCombiPlay), 0);
  AddNumberField(50, 100, 180, 16, 28, kIdNumber, 0, 127, 0);
  AddCheckBox(50, 125, kIdEffects);
  AddLabel(75, 125, "Effects", 200);
}

void CopyFromCombiBrowser::UpdateDestinationCombiSound() {
  ShowSound(kIdNumber, Q52230::eModeCombiPlay, ValueOf(kIdBank));
}

void CopyFromCombiBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId == kIdEffects) {
    Toggle(control, value);
  } else if (control->m_iId == kIdBank || control->m_iId == kIdNumber) {
    control->SetIntValue(value, true);
    UpdateDestinationCombiSound();
  }
}

void CopyFromCombiBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdNumber) return;
  // A typed number is held to 0..127, so 200 becomes 127.
  control->SetIntValue(std::clamp(LeadingNumber(static_cast<const char*>(pointer)), 0, 127), false);
  UpdateDestinationCombiSound();
}

bool CopyFromCombiBrowser::Confirm() {
  // In a multi this asks whether or not Effects is ticked; elsewhere it agrees at once.
  return !InMulti(m_pSynth) || AskToDeleteSongEvents(this);
}

void CopyFromCombiBrowser::GetArguments(int (&a)[4]) {
  // Bank, number and effects each take an argument of their own, with no packing as in the program
  // dialog.
  a[0] = ValueOf(kIdBank);
  a[1] = ValueOf(kIdNumber);
  a[2] = ValueOf(kIdEffects);
}

// ---- from a song --------------------------------------------------------------------------------------

CopyFromSongBrowser::CopyFromSongBrowser(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kFromSong) {}

void CopyFromSongBrowser::BuildControls() {
  AddLabel(15, 45, "From");
  AddNumberField(50, 45, 180, 16, 28, kIdNumber, 0, 127, 0);
}

void CopyFromSongBrowser::UpdateDestinationSongSound() {
  // This dialog has no bank list, so the bank passed is a fixed 0.
  ShowSound(kIdNumber, Q52230::eModeMulti, 0);
}

void CopyFromSongBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId != kIdNumber) return;
  control->SetIntValue(value, true);
  UpdateDestinationSongSound();
}

void CopyFromSongBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdNumber) return;
  control->SetIntValue(std::clamp(LeadingNumber(static_cast<const char*>(pointer)), 0, 127), false);
  UpdateDestinationSongSound();
}

bool CopyFromSongBrowser::Confirm() {
  // Asks whatever the sound mode is, unlike the other two dialogs.
  return AskToDeleteSongEvents(this);
}

void CopyFromSongBrowser::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdNumber);
}
