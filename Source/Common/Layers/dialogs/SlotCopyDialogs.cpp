/*
 * Drives the copies of effects, arpeggiator and drum track from a chosen sound, and the swaps of
 * two effect slots. In the copies, a change of sound type is stored, then the bank list is
 * refilled, the sound's name refreshed and the dependent controls updated, in that order. The
 * subclasses decide how a refill treats the chosen bank: the insert effect copy returns to the
 * first, the master effect copy keeps it where it can, and the other two skip the refill while the
 * type stays the same. GetArguments finally packs the choices for the command.
 */
#include "Source/Common/Layers/dialogs/SlotCopyDialogs.h"

#include <algorithm>

#include "Source/Common/Controls/XEDropdownList.h"

using namespace soundselect;

namespace {

const UtilityCommand kCopyIFX{15, 0, "", "Copy IFX Error!", false};
const UtilityCommand kSwapIFX{16, 0, "", "Swap IFX Error!", false};
const UtilityCommand kCopyMFX{17, 0, "", "Copy MFX/TFX Error!", false};
const UtilityCommand kSwapMFX{18, 0, "", "Swap MFX/TFX Error!", false};
const UtilityCommand kCopyARP{12, 0, "", "Copy ARP Error!", false};
const UtilityCommand kCopyDrumTrack{13, 0, "", "Copy Drum Track Error!", false};

// The position in these lists is what the commands receive, so the order matters: TFX is 2 among
// the master slots.
const std::vector<std::string> kInsertSlots = {"IFX1", "IFX2", "IFX3", "IFX4", "IFX5"};
const std::vector<std::string> kMasterSlots = {"MFX1", "MFX2", "TFX"};

}  // namespace

// ---- the source-sound selector ------------------------------------------------------------------------

void SourceSoundCopyDialog::AddSourceSelector(const std::vector<std::string>& banks, int bank) {
  IRemoteSynth* s = m_pSynth;
  AddLabel(15, 48, "From");
  mTypeList = AddList(50, 45, 11, kIdType, TypeItems(), TypeOfSoundMode(s ? s->GetSoundMode() : -1));
  mBankList = AddList(50, 70, 11, kIdBank, banks, bank);
  // The number starts from the current sound even where the caller opens the bank list on bank 0.
  AddNumberField(50, 100, 180, 16, 28, kIdNumber, 0, 127, s ? s->GetCurSound(true).number : 0);
}

void SourceSoundCopyDialog::ShowSongBank() {
  if (!mBankList) return;
  SetItems(mBankList, {" "});
  // Set after the items are replaced, so that no bank index from the previous type is left over
  // and a song is sent with bank 0.
  mBankList->SetIntValue(0, true);
  mBankList->Disable(true);
}

void SourceSoundCopyDialog::FillBanks(int type) {
  if (!mBankList) return;
  if (type == kSong) return ShowSongBank();
  // Undoes the disabling that a song leaves behind. The selected index is left to the callers,
  // which treat it differently.
  mBankList->Enable(true);
  SetItems(mBankList, BankNames(m_pSynth, ModeOfType(type)));
}

// The list built with the dialog counts as built for the type it opened with.
void SourceSoundCopyDialog::FillBanksOnTypeChange() {
  const int type = Type();
  // Going from program to song and back refills the list both times, because the song is
  // remembered in mBankType as well. A repeated call for the same program or combination type
  // returns here and leaves the chosen bank alone.
  if (!mBankList || (type != kSong && type == mBankType)) return;
  FillBanks(type);
  if (type != kSong) mBankList->SetIntValue(0, true);
  mBankType = type;
}

void SourceSoundCopyDialog::UpdateSourceSound() {
  const int type = Type();
  // A song has no bank, so 0 is passed whatever the list holds.
  ShowSound(kIdNumber, ModeOfType(type), type == kSong ? 0 : ValueOf(kIdBank));
}

void SourceSoundCopyDialog::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  switch (control->m_iId) {
    case kIdType:
      control->SetIntValue(value, true);
      // The bank list comes first because the name refresh reads the bank from it.
      UpdateBankList();
      UpdateSourceSound();
      UpdateForType();
      break;
    case kIdBank:
      control->SetIntValue(value, true);
      // Left out for the effect copies: the insert effect version of UpdateBankList sets bank 0
      // and would undo the choice just stored. The versions used here return early while the type
      // is unchanged.
      if (mBanksPerType) UpdateBankList();
      UpdateSourceSound();
      break;
    case kIdNumber:
      control->SetIntValue(value, true);
      UpdateSourceSound();
      break;
    case kIdSource:
      // What a source choice affects differs by dialog, and for the drum track this control is a
      // check box, so the subclass stores the value itself.
      OnSourceReported(control, value);
      break;
    default:
      break;
  }
}

void SourceSoundCopyDialog::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdNumber) return;
  control->SetIntValue(TypedNumber(static_cast<const char*>(pointer), ValueOf(kIdBank)), false);
  UpdateSourceSound();
}

void SourceSoundCopyDialog::GetArguments(int (&a)[4]) {
  a[0] = Type();
  a[1] = ValueOf(kIdBank);
  a[2] = ValueOf(kIdNumber);
  // Source in the high byte, destination in the low one: source 2 and destination 1 give 0x0201,
  // or 513. The masks keep each within its byte.
  a[3] = ((ValueOf(kIdSource) << 8) & 0xFF00) | (ValueOf(kIdDestination) & 0xFF);
}

// ---- insert effects -----------------------------------------------------------------------------------

CopyIFXBrowserLayer::CopyIFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : EffectCopyDialog(synth, arg, title, kCopyIFX) {}

void CopyIFXBrowserLayer::BuildControls() {
  const int mode = m_pSynth ? m_pSynth->GetSoundMode() : -1;
  const bool song = TypeOfSoundMode(mode) == kSong;
  // Songs have no bank names to list, so the list starts out empty and is disabled.
  AddSourceSelector(song ? std::vector<std::string>{} : BankNames(m_pSynth, mode), 0);
  if (song && mBankList) mBankList->Disable(false);
  // Entry 0 stands for all slots, so a single source counts from 1 while the destination counts
  // from 0: IFX3 to IFX1 is sent as 0x0300.
  AddList(50, 125, 11, kIdSource, {"All IFXs", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5"}, 0);
  AddLabel(15, 223, "To");
  mDestinationList = AddList(50, 220, 11, kIdDestination, kInsertSlots, 0);
}

void CopyIFXBrowserLayer::UpdateAll() {
  UpdateSourceSound();
  UpdateDestnationFX();
  UpdateBankList();
}

void CopyIFXBrowserLayer::UpdateBankList() {
  FillBanks(Type());
  // A new type always starts at its first bank; for a song, ShowSongBank has already set 0.
  if (mBankList && Type() != kSong) mBankList->SetIntValue(0, true);
}

void EffectCopyDialog::OnSourceReported(CLumControl* source, int value) {
  source->SetIntValue(value, true);
  // The source must be stored before this call, which reads it back to decide whether a
  // destination can be chosen.
  UpdateDestnationFX();
}

// "All" copies every slot to its own place: no destination to choose.
void EffectCopyDialog::UpdateDestnationFX() {
  if (!mDestinationList) return;
  if (ValueOf(kIdSource) != 0)
    mDestinationList->Enable(true);
  else
    mDestinationList->Disable(true);
}

// ---- master and total effects -------------------------------------------------------------------------

CopyMFXBrowserLayer::CopyMFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : EffectCopyDialog(synth, arg, title, kCopyMFX) {}

void CopyMFXBrowserLayer::BuildControls() {
  // The list starts empty; UpdateAll fills it through UpdateBankList.
  AddSourceSelector({}, 0);
  // Insert effects are offered as sources too, so MFX1 is source 6 here but destination 0.
  AddList(50, 125, 10, kIdSource, {"All MFXs & TFX", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5", "MFX1", "MFX2", "TFX"}, 0);
  AddLabel(15, 223, "To");
  mDestinationList = AddList(50, 220, 11, kIdDestination, kMasterSlots, 0);
}

void CopyMFXBrowserLayer::UpdateAll() {
  UpdateSourceSound();
  UpdateBankList();
  // UpdateBankList keeps an earlier choice, so the first bank is selected explicitly when
  // everything is updated.
  if (mBankList) mBankList->SetIntValue(0, true);
  UpdateDestnationFX();
}

void CopyMFXBrowserLayer::UpdateBankList() {
  if (!mBankList) return;
  // Read before FillBanks replaces the items the index refers to.
  const int remembered = ValueOf(kIdBank);
  const int type = Type();
  FillBanks(type);
  if (type == kSong) return;
  // Bank 6 becomes 3 if the new type has four banks. The inner max covers an empty list, where the
  // upper bound would be -1 and std::clamp would have no defined result.
  mBankList->SetIntValue(std::clamp(remembered, 0, std::max(mBankList->GetItemCount() - 1, 0)), true);
  if (type == kProgram)
    if (CLumControl* number = GetControlById(kIdNumber, 0)) number->SetMaxIntValue(127, false);
}

// ---- arpeggiator --------------------------------------------------------------------------------------

CopyARPBrowserLayer::CopyARPBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : SourceSoundCopyDialog(synth, arg, title, kCopyARP) {}

void CopyARPBrowserLayer::BuildControls() {
  const int mode = m_pSynth ? m_pSynth->GetSoundMode() : -1;
  AddSourceSelector(BankNames(m_pSynth, mode), 0);
  // Type() can be read once the selector exists. Recording it here makes the first UpdateBankList
  // keep the list just built, unless the type is a song, which is refilled with its blank entry.
  mBankType = Type();
  mBanksPerType = true;
  std::vector<std::string> sources = {"ARP A", "ARP B"};
  // A program has one arpeggiator: both at once only into a combination or song.
  if (!SoundModeIsProgram()) sources.push_back("ARP A & B");
  // UpdateDestnationARP tests for position 2, so "ARP A & B" has to stay third.
  mSourceList = AddList(50, 125, 11, kIdSource, sources, 0);
  AddLabel(15, 223, "To");
  mDestinationList = AddList(50, 220, 11, kIdDestination, {"ARP A", "ARP B"}, 0);
}

void CopyARPBrowserLayer::UpdateAll() {
  UpdateSourceSound();
  UpdateSourceARP();
  UpdateDestnationARP();
  UpdateBankList();
}

void CopyARPBrowserLayer::UpdateBankList() {
  FillBanksOnTypeChange();
}

void CopyARPBrowserLayer::UpdateForType() {
  // Both lists depend on the source's type, so a type change re-evaluates each of them.
  UpdateSourceARP();
  UpdateDestnationARP();
}

void CopyARPBrowserLayer::OnSourceReported(CLumControl* source, int value) {
  source->SetIntValue(value, true);
  UpdateDestnationARP();
}

void CopyARPBrowserLayer::UpdateSourceARP() {
  if (!mSourceList) return;
  // With a single arpeggiator in a program there is nothing to choose between on the source side.
  if (Type() == kProgram)
    mSourceList->Disable(true);
  else
    mSourceList->Enable(true);
}

void CopyARPBrowserLayer::UpdateDestnationARP() {
  if (!mDestinationList) return;
  // The current sound decides first: a program offers no choice of destination. Between
  // combinations and songs, source 2 copies both arpeggiators at once, so the destination is
  // closed for it and open for A or B alone.
  if (SoundModeIsProgram()) {
    mDestinationList->Disable(true);
  } else if (Type() != kProgram) {
    if (ValueOf(kIdSource) == 2)
      mDestinationList->Disable(true);
    else
      mDestinationList->Enable(true);
  }
}

// ---- drum track ---------------------------------------------------------------------------------------

CopyDrumTrkBrowserLayer::CopyDrumTrkBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : SourceSoundCopyDialog(synth, arg, title, kCopyDrumTrack) {}

void CopyDrumTrkBrowserLayer::BuildControls() {
  const int mode = m_pSynth ? m_pSynth->GetSoundMode() : -1;
  // A multi opens on bank 0, since a song's list has just one entry; other modes open on the
  // current sound's own bank.
  const int bank = m_pSynth && mode != Q52230::eModeMulti ? m_pSynth->GetCurSound(true).bank : 0;
  AddSourceSelector(BankNames(m_pSynth, mode), bank);
  // As the type is recorded now, the UpdateBankList call in UpdateAll leaves the opening bank
  // selected for a program or combination.
  mBankType = Type();
  mBanksPerType = true;
  AddLabel(75, 130, "Program Setting too", 200);
  // The box takes the source control's id, so its reports reach OnSourceReported, which toggles
  // it, and ValueOf(kIdSource) reads its state.
  mProgramToo = AddCheckBox(50, 130, kIdSource);
}

void CopyDrumTrkBrowserLayer::UpdateAll() {
  UpdateSourceSound();
  UpdateProgramToo();
  UpdateBankList();
}

void CopyDrumTrkBrowserLayer::UpdateBankList() {
  FillBanksOnTypeChange();
}

// A program's own drum-track settings exist only from program to program; the box keeps its value.
void CopyDrumTrkBrowserLayer::UpdateProgramToo() {
  if (!mProgramToo) return;
  if (Type() == kProgram && SoundModeIsProgram())
    mProgramToo->Enable(true);
  else
    mProgramToo->Disable(true);
}

void CopyDrumTrkBrowserLayer::GetArguments(int (&a)[4]) {
  SourceSoundCopyDialog::GetArguments(a);
  // Has to follow the base call, which fills a[3] with a source and destination pair. There is no
  // destination here, so the box's value replaces the whole word.
  a[3] = ValueOf(kIdSource);
}

// ---- swaps --------------------------------------------------------------------------------------------

SlotSwapDialog::SlotSwapDialog(IRemoteSynth* synth, int arg, const std::string& title, const UtilityCommand& command,
                               std::vector<std::string> slots)
    : UtilityDialogBase(synth, arg, title, command), mSlots(std::move(slots)) {}

void SlotSwapDialog::BuildControls() {
  AddLabel(15, 48, "Source 1");
  AddList(65, 45, 11, kIdFirst, mSlots, 0);
  AddLabel(15, 123, "Source 2");
  AddList(65, 120, 11, kIdSecond, mSlots, 0);
}

void SlotSwapDialog::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // The choice is just stored: neither list restricts the other.
  if (control->m_iId == kIdFirst || control->m_iId == kIdSecond) control->SetIntValue(value, true);
}

void SlotSwapDialog::GetArguments(int (&a)[4]) {
  // Both slots are sent as positions from 0, so swapping MFX1 with TFX sends 0 and 2.
  a[0] = ValueOf(kIdFirst);
  a[1] = ValueOf(kIdSecond);
}

SwapIFXBrowserLayer::SwapIFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : SlotSwapDialog(synth, arg, title, kSwapIFX, kInsertSlots) {}

// Master and total effects share one list, so a master effect can change places with the total
// effect.
SwapMFXBrowserLayer::SwapMFXBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : SlotSwapDialog(synth, arg, title, kSwapMFX, kMasterSlots) {}
