/*
 * Collects the choices for copying a drum kit, copying a range of key setups or swapping two of
 * them, and packs the key choices into the command's arguments. Each dialog hands its
 * UtilityCommand to the base class and creates its fields in BuildControls. The two key dialogs
 * share one path: a stepped or typed value passes through Limit, is stored in the control and is
 * shown as a note name. That path serves just the fields AddKeyField has put in mFields, so key
 * fields must be created through it.
 */
#include "Source/Common/Layers/dialogs/DrumKitDialogs.h"

#include <algorithm>
#include <cstring>

#include "framework/CLumCtrlCharEditText.h"
#include "model/EnumConverters.h"
#include "model/Section.h"
#include "model/XEUtils.h"

namespace {

const UtilityCommand kCopyKit{35, UtilityDialogBase::kProtectDrumKits, "Copy DrumKit Error!\nWrite Protected.",
                              "Copy DrumKit Error!", true};
const UtilityCommand kCopyKeys{36, UtilityDialogBase::kProtectDrumKits, "Copy Key Setup Error!\nWrite Protected.",
                               "Copy Key Setup Error!", false};
const UtilityCommand kSwapKeys{37, UtilityDialogBase::kProtectDrumKits, "Swap Key Setup Error!\nWrite Protected.",
                               "Swap Key Setup Error!", false};

// The user kits, then the instrument's preset kits.
constexpr int kLastKit = 56;

}  // namespace

// ---- kit copy -----------------------------------------------------------------------------------------

CopyDKITBrowserLayer::CopyDKITBrowserLayer(IRemoteSynth* synth, int arg, const std::string& title)
    : SingleFieldDialog(synth, arg, title, kCopyKit), mKitNames(synth ? synth->GetDrumKitName() : nullptr) {}

// Opens on the kit being edited, so that stepping starts from its neighbours.
void CopyDKITBrowserLayer::BuildControls() {
  Q52230::IGlobalArraySection* kits = m_pSynth ? m_pSynth->GetDrumKits() : nullptr;
  // The comparison is unsigned, so a selection of -1 would turn into a huge number and end at 56
  // instead of falling below the field's range. Without a synth or kits the field opens on 0.
  const int kit = kits ? int(std::min<unsigned>(kits->GetCurSel(), kLastKit)) : 0;
  // The label above the field: beside it, the dialog has no room for a user kit's full name and number.
  AddLabel(11, 27, "From");
  AddNumberField(11, 45, 210, 16, 34, kIdKit, 0, kLastKit, kit);
}

std::string CopyDKITBrowserLayer::FieldText(int kit) {
  if (!mKitNames) return "";
  // The converter's text is a list of strings: the first is the kit's prefix and name.
  const std::string text = mKitNames->Format(kit);
  // strlen stops at the first NUL inside the string, so "A\0B" is cut to "A".
  return text.substr(0, std::strlen(text.c_str()));
}

int CopyDKITBrowserLayer::TypedValue(const char* text) {
  // A typed 99 becomes 56, the last kit.
  return std::clamp(LeadingNumber(text), 0, kLastKit);
}

// ---- key fields ---------------------------------------------------------------------------------------

int KeySetupDialog::TypedKey(const char* text) {
  // 0 can mean a typed 0 or no number at all, so both go on to the name search. A typed 200
  // becomes 127, and a negative search result becomes 0.
  const int n = LeadingNumber(text);
  if (n != 0) return std::min(n, 127);
  return std::max(XEUtils::SearchKeyNoteNo(text ? text : ""), 0);
}

CLumControl* KeySetupDialog::AddKeyField(int x, int y, int id) {
  CLumControl* field = AddNumberField(x, y, 40, 13, 4, id, 0, 127, 0);
  mFields.push_back(field);
  return field;
}

void KeySetupDialog::UpdateSourceSound() {
  for (CLumControl* field : mFields)
    if (field) ShowText(field, XEUtils::GetKeyNoteString(field->GetIntValue()));
}

void KeySetupDialog::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (std::find(mFields.begin(), mFields.end(), control) == mFields.end()) return;
  // Limit has to run before the value is stored, because the copy dialog's version compares the
  // new key with the values the fields still hold.
  control->SetIntValue(Limit(control->m_iId, value), true);
  UpdateSourceSound();
}

void KeySetupDialog::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  if (std::find(mFields.begin(), mFields.end(), control) == mFields.end()) return;
  // Typed keys pass the same Limit as stepped ones, so typing cannot get round the ordering of the
  // range.
  const int key = Limit(control->m_iId, TypedKey(static_cast<const char*>(pointer)));
  ShowText(control, XEUtils::GetKeyNoteString(key));
  control->SetIntValue(key, false);
}

CopyKeySetupBrowser::CopyKeySetupBrowser(IRemoteSynth* synth, int arg, const std::string& title)
    : KeySetupDialog(synth, arg, title, kCopyKeys) {}

void CopyKeySetupBrowser::BuildControls() {
  AddLabel(15, 45, "From Key");
  AddKeyField(80, 45, kIdFirst);
  AddLabel(137, 48, "~");
  AddKeyField(160, 45, kIdLast);
  AddLabel(15, 90, "To Key");
  AddKeyField(80, 90, kIdTo);
}

int CopyKeySetupBrowser::Limit(int id, int key) {
  if (id == kIdTo) return key;
  // The destination is free; a range end is checked together with both current ends and a flag
  // telling which of them is moving.
  return KeepOrdered(id == kIdFirst, key, ValueOf(kIdFirst), ValueOf(kIdLast));
}

void CopyKeySetupBrowser::GetArguments(int (&a)[4]) {
  // The destination is a single key, so the range travels as its two ends and the destination as
  // one number.
  a[0] = ValueOf(kIdFirst);
  a[1] = ValueOf(kIdLast);
  a[2] = ValueOf(kIdTo);
}

SwapKeySetupBrowser::SwapKeySetupBrowser(IRemoteSynth* synth, int arg, const std::string& title)
    : KeySetupDialog(synth, arg, title, kSwapKeys) {}

void SwapKeySetupBrowser::BuildControls() {
  AddLabel(15, 45, "Source 1");
  AddKeyField(80, 45, kIdFirst);
  AddLabel(15, 90, "Source 2");
  AddKeyField(80, 90, kIdSecond);
}

void SwapKeySetupBrowser::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdFirst);
  a[1] = ValueOf(kIdSecond);
}
