/*
 * Lets the user pick a stored program, an element in it and a destination element, and sends the
 * four choices as bank, number, source and destination. The base class does the building, naming
 * and packing, while the derived constructors supply just a command and a Layout. A change of bank
 * or number is stored first and then renames the sound shown in the number field, since that name
 * depends on both.
 */
#include "Source/Common/Layers/dialogs/ProgramPartCopyDialogs.h"

#include <algorithm>

#include "Source/Common/Controls/XEDropdownList.h"

using namespace soundselect;

namespace {
// Unlike the drum kit commands, these name no protect flag, and their write-protected text is
// empty.
const UtilityCommand kCopyOsc{6, 0, "", "Copy OSC Error!", false};
const UtilityCommand kCopyEG{8, 0, "", "Copy EG Error!", false};
const UtilityCommand kCopyLFO{9, 0, "", "Copy LFO Error!", false};
}  // namespace

ProgramPartCopyDialog::ProgramPartCopyDialog(IRemoteSynth* synth, const std::string& title,
                                             const UtilityCommand& command, Layout layout)
    : UtilityDialogBase(synth, 0, title, command), mLayout(std::move(layout)) {}

void ProgramPartCopyDialog::BuildControls() {
  IRemoteSynth* s = m_pSynth;
  const Q52230::SSoundIndex sound = s ? s->GetCurSound(true) : Q52230::SSoundIndex{0, 0};
  const std::vector<std::string> banks = BankNames(s, s ? s->GetSoundMode() : -1);
  std::fill(std::begin(mBankEnabled), std::end(mBankEnabled), true);
  // The cap matches the size of mBankEnabled, which keeps the index in the next statement inside
  // the array.
  const int count = std::min(int(banks.size()), 17);
  // Opens on the current sound's bank if the list has it: with 5 banks, bank 7 falls back to 0.
  // The range test must stand before the array access.
  const int bank = int(sound.bank) < count && mBankEnabled[sound.bank] ? int(sound.bank) : 0;
  AddLabel(15, 48, "From");
  // Rows from the top: the source list stands above the bank list in two of the three dialogs.
  const auto addSource = [&] { AddList(50, mLayout.sourceY, mLayout.elementStyle, kIdSource, mLayout.elements, 0); };
  if (mLayout.sourceY < mLayout.bankY) addSource();
  if (XEDropdownList* list = AddList(50, mLayout.bankY, 11, kIdBank, banks, bank))
    list->SetEnableParameterList(mBankEnabled, 17);
  AddNumberField(50, mLayout.numberY, 180, 16, 28, kIdNumber, 0, 127, sound.number);
  // The envelope dialog has its source at 100 and its bank at 45, so its source list is added
  // here, after the number field.
  if (mLayout.sourceY > mLayout.bankY) addSource();
  AddLabel(15, 223, "To");
  AddList(50, 220, mLayout.elementStyle, kIdDestination, mLayout.elements, 0);
}

void ProgramPartCopyDialog::UpdateFromSoundName() {
  ShowSound(kIdNumber, m_pSynth ? m_pSynth->GetSoundMode() : -1, ValueOf(kIdBank));
}

void ProgramPartCopyDialog::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  // The source and destination elements have no part in the displayed name, so their reports need
  // no refresh.
  if (control->m_iId != kIdBank && control->m_iId != kIdNumber) return;
  control->SetIntValue(value, true);
  UpdateFromSoundName();
}

void ProgramPartCopyDialog::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (control->m_iId != kIdNumber) return;
  // The typed text is read against the bank now chosen, the same one the refreshed name uses.
  control->SetIntValue(TypedNumber(static_cast<const char*>(pointer), ValueOf(kIdBank)), false);
  UpdateFromSoundName();
}

void ProgramPartCopyDialog::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdBank);
  a[1] = ValueOf(kIdNumber);
  // Elements are sent as positions in the layout's list: "Filter EG (OSC2)" goes out as 3.
  // Reordering a list would change what is copied.
  a[2] = ValueOf(kIdSource);
  a[3] = ValueOf(kIdDestination);
}

CopyOSCBrowser::CopyOSCBrowser(IRemoteSynth* synth, const std::string& title)
    : ProgramPartCopyDialog(synth, title, kCopyOsc, {70, 100, 45, 11, {"OSC1", "OSC2"}}) {}

CopyEGBrowser::CopyEGBrowser(IRemoteSynth* synth, const std::string& title)
    : ProgramPartCopyDialog(
          synth, title, kCopyEG,
          {45, 75, 100, 10, {"Pitch EG", "Filter EG (OSC1)", "Amp EG (OSC1)", "Filter EG (OSC2)", "Amp EG (OSC2)"}}) {}

CopyLFOBrowser::CopyLFOBrowser(IRemoteSynth* synth, const std::string& title)
    : ProgramPartCopyDialog(
          synth, title, kCopyLFO,
          {70, 100, 45, 10, {"LFO1 (OSC1)", "LFO2 (OSC1)", "LFO1 (OSC2)", "LFO2 (OSC2)", "Common LFO"}}) {}
