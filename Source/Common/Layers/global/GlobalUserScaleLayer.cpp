/*
 * Builds two keyboards of twelve edit fields once, then reuses the same fields for every scale and
 * octave by moving their parameter bindings. OnCreate loads the two keyboard images, creates both
 * sections and puts each at position 0. Later changes arrive from the scale list and the octave
 * strip through the two OnLumCtrl handlers, which pass them to OnUserOctaveChanged or
 * OnAllNotesOctaveChanged. Those find controls by fixed id, relink each field and then synchronise
 * it, so the controls must exist before either is called. m_iOctave holds the all-notes octave
 * shown and decides which keys are hidden.
 */
#include "Source/Common/Layers/global/GlobalUserScaleLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEKeyboardSelectors.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumBmp.h"
#include "model/XEUtils.h"

namespace {

// Both tables are indexed by semitone from C. A y of 85 is a natural and 30 a sharp; the wider
// step from 126 to 185 is the E to F gap, where no sharp lies.
constexpr int kKeyX[12] = {8, 38, 67, 97, 126, 185, 215, 244, 274, 303, 333, 362};
constexpr int kKeyY[12] = {85, 30, 85, 30, 85, 85, 30, 85, 30, 85, 30, 85};
constexpr const char* kOctaveKeyNames[12] = {"C(Key)", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

}  // namespace

GlobalUserScaleLayer::GlobalUserScaleLayer(IRemoteSynth* synth) : GlobalPageLayerBase(synth, kDumpSwitchId) {}

int GlobalUserScaleLayer::OnCreate() {
  m_pOctaveImage = XEControlCreater::Image("Container_UserScale_Octave");
  m_pOctave10Image = XEControlCreater::Image("Container_UserScale_Octave10");
  CreateUserOctaveControls();
  CreateAllNotesControls();
  // These two calls need the controls created above, and the second also needs both images, as it
  // picks one for the keyboard background.
  OnUserOctaveChanged(0);
  OnAllNotesOctaveChanged(0);
  GlobalPageLayerBase::OnCreate();
  return 1;
}

// baseId selects the keyboard as well as the ids. Each field starts with the same number for
// control id and parameter, baseId + k. The id then stays fixed while the binding moves, which is
// why later lookups use baseId + k whatever is shown.
void GlobalUserScaleLayer::CreateOctaveEdit(XEControlCreater& factory, XEControlContainer* box, int baseId) {
  const bool octaveScale = baseId == kOctaveBase;
  for (int k = 0; k < 12; ++k) {
    // The all-notes names made here are those of notes 0 to 11; OnAllNotesOctaveChanged replaces
    // them for the octave shown.
    const std::string name = octaveScale ? kOctaveKeyNames[k] : XEUtils::GetKeyNoteString(k);
    XEStaticText* label = factory.CreateLabel(kKeyX[k], kKeyY[k] - 18, name.c_str(), 40, 13, 6, 1, 0, -1, nullptr);
    if (label) {
      label->m_iId = (octaveScale ? kOctaveLabelId : kAllNotesLabelId) + k;
      AddControl(label, false);
      box->AddControl(label);
      label->Show(false);
    }
    Place(factory.CreateTextEdit(kKeyX[k], kKeyY[k], 40, 13, baseId + k, false), box, GetTargetMode(), baseId + k);
  }
}

void GlobalUserScaleLayer::CreateUserOctaveControls() {
  PageBox::Title(this, 9, 5, 0, "User Octave Scale");
  PageBox choice(this, "Container_Base", 9, 25, 0, 20);
  choice.Label(10, 4, "Octave Scale", 90, PageBox::kValueLabel);
  XEDropdownList* list = choice.factory.CreateDropdownList(100, 4, 2, kScaleListId);
  if (list) {
    for (int s = 0; s < kScales; ++s) {
      char text[32];
      std::snprintf(text, sizeof text, "User Octave Scale %02d", s);
      list->AddItem(text, false);
    }
    list->SetMinIntValue(0, false);
    // List values are scale numbers counted from 0, so the range 0 to 15 matches the item names 00
    // to 15.
    list->SetMaxIntValue(kScales - 1, false);
    list->m_pListener = this;
  }
  choice.Add(list);
  PageBox area(this, "Container_Base", 9, 46, 0, 140);
  PageBox keyboard(this, "Container_UserScale_Octave", 179, 61, 0, 0);
  CreateOctaveEdit(keyboard.factory, keyboard.box, kOctaveBase);
}

void GlobalUserScaleLayer::CreateAllNotesControls() {
  PageBox::Title(this, 9, 190, 0, "User All Notes Scale", 10, 4);
  PageBox area(this, "Container_Base", 9, 210, 0, 140);
  PageBox keyboard(this, "Container_UserScale_Octave", 179, 225, 0, 0);
  // Kept after the local PageBox is gone, so that an octave change can swap this box's picture.
  m_pAllNotesKeyboard = keyboard.box;
  CreateOctaveEdit(keyboard.factory, keyboard.box, kAllNotesBase);
  PageBox choice(this, "Container_Base", 9, 351, 0, 43);
  auto* selector = new XEOctaveSelector();
  // Added whether or not its keyboard image could be loaded.
  selector->Create(119, 358, XEControlCreater::Image("Container_Base"), 0, 0, kOctaveSelectorId);
  AddControl(selector, false);
  selector->m_pListener = this;
  selector->Show(false);
}

void GlobalUserScaleLayer::OnUserOctaveChanged(int scale) {
  CLumControl* list = GetControlById(kScaleListId, 0);
  if (!list) return;
  list->SetIntValue(scale, true);
  for (int k = 0; k < 12; ++k) {
    CLumControl* field = GetControlById(kOctaveBase + k, 0);
    if (!field) continue;
    // Scales lie one after another, 12 parameters each: scale 2, key 3 is kOctaveBase + 27. The
    // last, scale 15, key 11, is offset 191, still below kAllNotesBase at offset 256.
    RelinkControlWithParam(field, GetTargetMode(), kOctaveBase + 12 * scale + k);
    XESynthLayer::SynchronizeControlWithParam(field, true);
  }
}

// True for a key without a note. Octave 10 starts at note 120, so keys 0 to 7 are notes 120 to 127
// and keys 8 to 11 would be 128 to 131.
bool GlobalUserScaleLayer::IsHiddenKey(int key) const { return m_iOctave == kLastOctave && key >= kKeysInLastOctave; }

void GlobalUserScaleLayer::OnAllNotesOctaveChanged(int octave) {
  CLumControl* selector = GetControlById(kOctaveSelectorId, 0);
  if (!selector) return;
  // Must be stored before the loop, because IsHiddenKey reads it. Out-of-range octaves become the
  // nearest end.
  m_iOctave = std::clamp(octave, 0, kLastOctave);
  selector->SetIntValue(m_iOctave, true);
  for (int k = 0; k < 12; ++k) {
    const bool hidden = IsHiddenKey(k);
    if (CLumControl* label = GetControlById(kAllNotesLabelId + k, 0)) {
      if (hidden) {
        label->Hide(true);
      } else {
        std::string name = XEUtils::GetKeyNoteString(12 * m_iOctave + k);
        label->SetPtrValue(name.data(), true);
        label->Show(true);
      }
    }
    CLumControl* field = GetControlById(kAllNotesBase + k, 0);
    if (!field) continue;
    if (hidden) {
      // No note lies there: the field leaves every parameter, so no re-sync can show it or bind it past 127.
      UnlinkControlWithParam(field);
      field->Hide(true);
    } else {
      // Also restores fields that the last octave unlinked and hid. The relink comes before the
      // synchronisation so that the field takes the new note's value: octave 4, key 9 is offset
      // 57.
      RelinkControlWithParam(field, GetTargetMode(), kAllNotesBase + 12 * m_iOctave + k);
      field->Show(true);
      XESynthLayer::SynchronizeControlWithParam(field, true);
    }
  }
  if (m_pAllNotesKeyboard) m_pAllNotesKeyboard->m_pBackground = m_iOctave == kLastOctave ? m_pOctave10Image : m_pOctaveImage;
  RequestRefresh();
}

void GlobalUserScaleLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId == kScaleListId) OnUserOctaveChanged(value);
  else if (control->m_iId == kOctaveSelectorId) OnAllNotesOctaveChanged(value);
  else GlobalPageLayerBase::OnLumCtrlIntValueChanged(control, value);
}

void GlobalUserScaleLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  if (control->m_iId == kScaleListId && value) {
    // The clamp keeps the scale within the 16 stored ones, so text reading 40 selects scale 15.
    const int scale = std::clamp(std::atoi(static_cast<const char*>(value)), 0, kScales - 1);
    OnUserOctaveChanged(scale);
  }
  XESynthLayer::OnLumCtrlPtrValueChanged(control, value);
}
