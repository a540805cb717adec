/*
 * Four dialogs collect the arguments of arpeggio pattern commands. Each passes its command record
 * to the base class and creates its fields in BuildControls. Three read the fields back in
 * GetArguments, while pattern copy supplies the conversions between index and text for its one
 * field. The step-copy dialog has the most to do, because its first and last step must stay in
 * order whether a value is changed as a number or typed.
 */
#include "Source/Common/Layers/dialogs/ArpPatternDialogs.h"

#include <algorithm>
#include <cstdio>

#include "framework/CLumCtrlCharEditText.h"
#include "model/XEUtils.h"

namespace {

const UtilityCommand kCopyPattern{41, UtilityDialogBase::kProtectArpPatterns,
                                  "Copy Arpeggio Pattern Error!\nWrite Protected.", "Copy Arpeggio Pattern Error!",
                                  false};
const UtilityCommand kInitSteps{42, UtilityDialogBase::kProtectArpPatterns, "Initialize Steps Error!\nWrite Protected.",
                                "Initialize Steps Error!", false};
const UtilityCommand kCopySteps{43, UtilityDialogBase::kProtectArpPatterns,
                                "Copy Arpeggio Step Error!\nWrite Protected.", "Copy Arpeggio Step Error!", false};
const UtilityCommand kRotateSteps{46, UtilityDialogBase::kProtectArpPatterns,
                                  "Rotate Arpeggio Error!\nWrite Protected.", "Rotate Arpeggio Step Error!", false};

// Patterns 0..4 are the instrument's own; user pattern u is index u + 5.
constexpr int kFirstUserPattern = 5, kLastUserPattern = 1032;
constexpr int kSteps = 48;

}  // namespace

// ---- pattern copy -------------------------------------------------------------------------------------

CopyArpPatternBrowserLayer::CopyArpPatternBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : SingleFieldDialog(synth, arg, title, kCopyPattern) {}

void CopyArpPatternBrowserLayer::BuildControls() {
  // As the kit copy's: the label above a field that holds a full name and its number.
  AddLabel(11, 27, "From");
  AddNumberField(11, 45, 210, 16, 34, kIdPattern, kFirstUserPattern, kLastUserPattern, kFirstUserPattern);
}

// Index 5 reads U0000 and index 1032 reads U1027, followed by the pattern's name. A lower index
// gives dashes.
std::string CopyArpPatternBrowserLayer::FieldText(int index) {
  if (index < kFirstUserPattern) return "------------------------";
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "U%04d ", index - kFirstUserPattern);
  return prefix + XEUtils::GetArpeggioPatternName(m_pSynth, index);
}

// The user types the number shown after the U, so the limit applies before the offset: 12 gives
// index 17, and 5000 is held to 1027 and gives 1032.
int CopyArpPatternBrowserLayer::TypedValue(const char* text) {
  return std::clamp(LeadingNumber(text), 0, kLastUserPattern - kFirstUserPattern) + kFirstUserPattern;
}

// ---- initialise and rotate ----------------------------------------------------------------------------

InitializeStepsBrowser::InitializeStepsBrowser(IRemoteSynth* synth, int arg, const std::string& title)
    : UtilityDialogBase(synth, arg, title, kInitSteps) {}

void InitializeStepsBrowser::BuildControls() {
  AddLabel(15, 48, "Initialize Type");
  AddList(90, 45, 16, kIdType, {"Empty", "Full"}, 0);
}

void InitializeStepsBrowser::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdType);
}

ARPRotateStepsBrowser::ARPRotateStepsBrowser(IRemoteSynth* synth, int arg, const std::string& title)
    : UtilityDialogBase(synth, arg, title, kRotateSteps) {}

void ARPRotateStepsBrowser::BuildControls() {
  AddLabel(15, 48, "Direction");
  AddList(80, 45, 11, kIdDirection, {"Forward", "Backward"}, 0);
}

void ARPRotateStepsBrowser::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdDirection);
}

// ---- step copy ----------------------------------------------------------------------------------------

ARPCopyStepsBrowser::ARPCopyStepsBrowser(IRemoteSynth* synth, int arg, const std::string& title)
    : UtilityDialogBase(synth, arg, title, kCopySteps) {}

void ARPCopyStepsBrowser::BuildControls() {
  AddLabel(15, 45, "From Step");
  // The control ids double as indexes into mFields, so they must stay 0, 1 and 2.
  mFields[kIdFirst] = AddNumberField(80, 45, 40, 13, 2, kIdFirst, 1, kSteps, 1);
  AddLabel(137, 48, "~");
  mFields[kIdLast] = AddNumberField(160, 45, 40, 13, 2, kIdLast, 1, kSteps, 1);
  AddLabel(15, 90, "To Step");
  mFields[kIdTo] = AddNumberField(80, 90, 40, 13, 2, kIdTo, 1, kSteps, 1);
}

// Rewrites all three fields with two digits, 7 as 07, and skips a field that was not created.
void ARPCopyStepsBrowser::UpdateSourceSound() {
  for (CLumControl* field : mFields) {
    if (!field) continue;
    char text[8];
    std::snprintf(text, sizeof text, "%02d", field->GetIntValue());
    ShowText(field, text);
  }
}

void ARPCopyStepsBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  const int id = control->m_iId;
  // The id must be checked before it indexes mFields; the pointer test then rejects a different
  // control with the same id.
  if (id < kIdFirst || id > kIdTo || control != mFields[id]) return;
  // The two range ends are ordered before the value is stored; the target step has no partner to
  // be ordered with.
  if (id != kIdTo) value = KeepOrdered(id == kIdFirst, value, ValueOf(kIdFirst), ValueOf(kIdLast));
  control->SetIntValue(value, true);
  UpdateSourceSound();
}

void ARPCopyStepsBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const int id = control->m_iId;
  if (id < kIdFirst || id > kIdTo || control != mFields[id]) return;
  int n = LeadingNumber(static_cast<const char*>(pointer));
  if (id == kIdFirst)
    n = std::max(std::min(n, ValueOf(kIdLast)), 1);
  else if (id == kIdLast)
    n = std::max(std::min(n, kSteps), ValueOf(kIdFirst));
  else
    n = std::clamp(n, 1, kSteps);
  control->SetIntValue(n, false);
  ShowText(control, std::to_string(n));
}

// Steps count from 1 on screen and from 0 in the command, so 1..48 becomes 0..47. a[3] stays as
// the caller set it.
void ARPCopyStepsBrowser::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdFirst) - 1;
  a[1] = ValueOf(kIdLast) - 1;
  a[2] = ValueOf(kIdTo) - 1;
}
