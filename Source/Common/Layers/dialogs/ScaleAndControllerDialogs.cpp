/*
 * Runs the scale copy, where the choices restrict one another, and the controller reset, which is
 * a single choice. UpdateFromDDList holds the copy's rules: from the source and destination it
 * works out the key list's state, whether the stretch scale is offered and whether OK can be
 * pressed. It therefore has to run after a change of either list, but not after a change of key.
 */
#include "Source/Common/Layers/dialogs/ScaleAndControllerDialogs.h"

#include <algorithm>
#include <cstdio>

#include "Source/Common/Controls/XEDropdownList.h"

namespace {

const UtilityCommand kCopyScale{30, 0, "", "Copy Scale Error!", false};
const UtilityCommand kResetCC{31, 0, "", "Reset CC Assign Error!", false};

// The first three are positions in SourceScales and the last is a position in DestinationScales,
// so they must move along if those lists are reordered.
constexpr int kPureMajor = 1, kPureMinor = 2, kStretch = 9, kAllNotes = 16;

std::vector<std::string> UserOctaveScales() {
  std::vector<std::string> names;
  for (int i = 0; i < 16; ++i) {
    char name[32];
    // Numbered from 00 to 15, so the name shows the same number as the scale's index.
    std::snprintf(name, sizeof name, "User Octave Scale %02d", i);
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> SourceScales() {
  std::vector<std::string> names = {"Equal Temperament", "Pure Major", "Pure Minor", "Arabic", "Pythagoras",
                                    "Werkmeister",       "Kirnberger", "Slendro",    "Pelog",  "Stretch"};
  // Ten presets and sixteen user scales make the 26 entries of kSources; user scale 03 is
  // therefore source 13.
  for (const std::string& user : UserOctaveScales()) names.push_back(user);
  return names;
}

std::vector<std::string> DestinationScales() {
  std::vector<std::string> names = UserOctaveScales();
  // Comes after the sixteen octave scales, which puts it at 16, the value of kAllNotes.
  names.push_back("User All Notes Scale");
  return names;
}

}  // namespace

CopyScaleBrowser::CopyScaleBrowser(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kCopyScale) {}

void CopyScaleBrowser::BuildControls() {
  std::fill(std::begin(mSourceEnabled), std::end(mSourceEnabled), true);
  AddLabel(15, 48, "From");
  mSourceList = AddList(50, 45, 10, kIdFrom, SourceScales(), 0);
  if (mSourceList) mSourceList->SetEnableParameterList(mSourceEnabled, kSources);
  AddLabel(15, 73, "Key");
  mKeyList = AddList(50, 70, 11, kIdKey, {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}, 0);
  AddLabel(15, 223, "To");
  AddList(50, 220, 10, kIdTo, DestinationScales(), 0);
}

void CopyScaleBrowser::UpdateFromDDList() {
  const int source = ValueOf(kIdFrom);
  if (mKeyList) {
    if (source == kPureMajor || source == kPureMinor)
      mKeyList->Enable(true);
    else
      mKeyList->Disable(true);
  }
  // Must be set before IsSourceOffered reads it below. With stretch (9) as source, destination 0
  // disables OK and destination 16 enables it again.
  mSourceEnabled[kStretch] = ValueOf(kIdTo) == kAllNotes;
  // A source chosen before the destination ruled it out stays chosen: OK waits for a copy that can be done.
  if (mOKSwitch) {
    if (IsSourceOffered(source))
      mOKSwitch->Enable(true);
    else
      mOKSwitch->Disable(true);
  }
}

void CopyScaleBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  const int id = control->m_iId;
  if (id != kIdFrom && id != kIdKey && id != kIdTo) return;
  control->SetIntValue(value, true);
  if (id != kIdKey) UpdateFromDDList();
}

// The key goes along whatever its list's state.
void CopyScaleBrowser::GetArguments(int (&a)[4]) {
  a[0] = ValueOf(kIdFrom);
  a[1] = ValueOf(kIdKey);
  a[2] = ValueOf(kIdTo);
}

ResetCCAsgnBrowser::ResetCCAsgnBrowser(IRemoteSynth* synth, const std::string& title)
    : UtilityDialogBase(synth, 0, title, kResetCC) {}

void ResetCCAsgnBrowser::BuildControls() {
  AddLabel(15, 47, "To");
  AddList(50, 45, 10, kIdHow, {"All Off", "Default Setting"}, 0);
}

void ResetCCAsgnBrowser::GetArguments(int (&a)[4]) {
  // Sends the list position: 0 for "All Off", 1 for "Default Setting".
  a[0] = ValueOf(kIdHow);
}
