/*
 * Runs the dialog that puts the macro section's current assignment into one record of the preset
 * store. The constructor fixes which half of the store is used, and every record access goes
 * through RecordIndex, which adds that half's offset. OnCreate fills both fields from the preset
 * selected in the macro section. The change handlers then keep the number field's integer value
 * and its displayed text in step. OnOK reads both fields, builds the new record in a local copy,
 * writes it back and makes it the selected preset.
 */
#include "Source/Common/Layers/dialogs/StoreHiLevelParamBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/DialogParts.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/LumMessageBox.h"
#include "highlevel/HiLevelPresetMoves.h"
#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "model/HighLevelParamSection.h"
#include "style/PanelStyle.h"

namespace {

constexpr int kLastPreset = Q52230::kHiLevelSetsPerHalf - 1;
// Wide enough for the whole step texts in the label font.
constexpr int kLabelWidth = 160;
// Black would vanish on the dialog's dark page: the panel's text colour.
constexpr unsigned kBankColour = panelstyle::ArgbOf(panelstyle::kTextOnPanel);

// Bytes from 0x80 up are rejected whether char is signed (they are negative) or unsigned (they are
// above 0x7F).
bool Printable(char c) { return c >= 0x20 && c < 0x7F; }

// Null for a null synth and also for a section of another class, so a non-null result proves both
// to OnOK.
Q52230::ISection* MacroSection(Q52230::IRemoteSynth* synth) {
  return synth ? dynamic_cast<Q52230::CHighLevelParamSectionImpl*>(synth->GetHighLevelParams()) : nullptr;
}

// Leading digits, 0 without any, inside the half.
int ParseNumber(const char* text) {
  // The loop stops once n passes the last preset, so a long run of digits cannot overflow. With 63
  // as the last preset, "075" reads as 0, 7, 75 and is cut to 63, while "012 Name" gives 12.
  long n = 0;
  for (const char* p = text; p && *p >= '0' && *p <= '9' && n <= kLastPreset; ++p) n = n * 10 + (*p - '0');
  return int(std::min<long>(n, kLastPreset));
}

}  // namespace

StoreHiLevelParamBrowser::StoreHiLevelParamBrowser(IRemoteSynth* synth, const std::string& title)
    : CTabPageLayer(synth, title) {
  // Read once here, so the dialog keeps its half while it is open. Without a synth it falls back
  // to the single half.
  const int oscMode = synth ? GetParamValue(Q52230::eModeProgEdit, 0) : 0;
  m_bDouble = oscMode == 1 || oscMode == 3;
}

StoreHiLevelParamBrowser::StoreHiLevelParamBrowser(IRemoteSynth* synth, int, const std::string& title)
    : StoreHiLevelParamBrowser(synth, title) {}

// The number is clamped before the half's offset is added, so it cannot reach into the other half:
// with 64 presets per half, 70 in the double half becomes 64 + 63 = 127.
int StoreHiLevelParamBrowser::RecordIndex(int number) const {
  return (m_bDouble ? Q52230::kHiLevelSetsPerHalf : 0) + std::clamp(number, 0, kLastPreset);
}

std::string StoreHiLevelParamBrowser::PresetName(const char* text) {
  // Starting from blanks lets a skipped character keep its place: "A", a tab and "B" become "A B"
  // and 21 blanks. The loop ends at 24 characters, so the text needs no terminator when it is that
  // long.
  std::string name(kNameLength, ' ');
  for (int i = 0; text && i < kNameLength && text[i]; ++i)
    if (Printable(text[i])) name[size_t(i)] = text[i];
  return name;
}

int StoreHiLevelParamBrowser::OnCreate() {
  using namespace dialogparts;
  Q52230::ISection* macro = m_pSynth ? m_pSynth->GetHighLevelParams() : nullptr;
  // The selector's value indexes the store below, so it is clamped first. Without a macro section
  // the dialog opens on preset 0.
  const int selected = std::clamp(macro ? macro->GetParamI(int(Q52230::hlid::kPresetSelector)) : 0, 0, kLastPreset);

  AddLabel(this, 15, 111, kLabelWidth, "2. Choose Destination");
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  if (CLumControl* bank = creater.CreateStaticText(30, 136, 96, 13, m_bDouble ? "Double OSC Bank" : "Single OSC Bank",
                                                   "FontGeneva9", kBankColour, 0, 0, -1, GetBackground()))
    AddControl(bank, true), bank->Show(false);
  m_pNumberField = AddField(this, 27, 159, kIdNumber, 28, 180);
  if (m_pNumberField) {
    m_pNumberField->SetMinIntValue(0, true);
    m_pNumberField->SetMaxIntValue(kLastPreset, true);
    m_pNumberField->SetIntValue(selected, true);
    UpdateSoundName(selected);
  }

  AddLabel(this, 15, 45, kLabelWidth, "1. Rename Preset Name");
  m_pNameField = AddField(this, 27, 63, kIdName, 27);
  if (m_pNameField) {
    std::string name = PresetName(Q52230::theHiLevelParamStorage[size_t(RecordIndex(selected))].name);
    m_pNameField->SetPtrValue(name.data(), true);
  }

  m_pOKSwitch = static_cast<CLumCtrlSwitch*>(AddSwitch(this, "Switch_Blue_OK", kOKX, kSwitchY, kIdOK));
  m_pCancelSwitch = static_cast<CLumCtrlSwitch*>(AddSwitch(this, "Switch_Blue_Cancel", kCancelX, kSwitchY, kIdCancel));
  return CTabPageLayer::OnCreate();
}

// Shows the destination's stored name, not the one being typed, so the user sees which preset
// would be replaced.
void StoreHiLevelParamBrowser::UpdateSoundName(int number) {
  if (!m_pNumberField) return;
  const int n = std::clamp(number, 0, kLastPreset);
  const Q52230::SHilevelParamSet& record = Q52230::theHiLevelParamStorage[size_t(RecordIndex(n))];
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03d", n);
  // OnOK writes 24 name characters without a terminator, so the name is copied by length into a
  // string before it is used as C text.
  std::string text = std::string(digits) + " " + PresetName(std::string(record.name, kNameLength).c_str());
  m_pNumberField->SetPtrValue(text.data(), true);
}

// The name field is left alone, so a typed name survives a change of destination.
void StoreHiLevelParamBrowser::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control != m_pNumberField) return;
  const int n = std::clamp(value, 0, kLastPreset);
  UpdateSoundName(n);
  control->SetIntValue(n, true);
}

void StoreHiLevelParamBrowser::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const char* text = static_cast<const char*>(pointer);
  if (control == m_pNameField) {
    // Cut or padded to the record's 24 characters.
    std::string name = text ? std::string(text, strnlen(text, kNameLength)) : std::string();
    name.resize(kNameLength, ' ');
    control->SetPtrValue(name.data(), true);
  } else if (control == m_pNumberField) {
    // The field displays the number followed by a name, and just the leading digits count, so the
    // name part may stay in the text while the number is edited.
    const int n = ParseNumber(text);
    control->SetIntValue(n, true);
    UpdateSoundName(n);
  }
}

int StoreHiLevelParamBrowser::OnLumCtrlMouseLButtonDoubleClick(CLumControl* control, int, int, int) {
  return control == m_pNumberField ? 1 : 0;
}

// OK and Cancel are recognised by id and end here. Presses on other controls go on to the page's
// own handling.
int StoreHiLevelParamBrowser::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (control && control->m_iId == kIdOK) {
    OnOK();
    return 1;
  }
  if (control && control->m_iId == kIdCancel) {
    EndModal();
    return 1;
  }
  return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

bool StoreHiLevelParamBrowser::OnOK() {
  Q52230::ISection* macro = MacroSection(m_pSynth);
  if (!macro || !m_pNumberField) {
    // Without the macro section there is no assignment to store: a record would keep its old slots under a new
    // name, so nothing is written.
    LumMessageBoxForWindow("Store Preset Error!", dialogparts::ProductName().c_str(), GetParentWindow(), 0, 4);
    EndModal();
    return false;
  }
  const int d = std::clamp(m_pNumberField->GetIntValue(), 0, kLastPreset);
  // The record is changed as a copy that starts with the old contents, and the store is written in
  // one assignment after the name and the assignment are both in place.
  Q52230::SHilevelParamSet record = Q52230::theHiLevelParamStorage[size_t(RecordIndex(d))];
  const auto* typed = m_pNameField ? static_cast<const char*>(m_pNameField->GetPtrValue()) : nullptr;
  std::memcpy(record.name, PresetName(typed).data(), kNameLength);
  Q52230::StoreEditorParam2Preset(m_pSynth, &record);
  Q52230::theHiLevelParamStorage[size_t(RecordIndex(d))] = record;
  // The store's selection and the macro selector take the number within the half, not the record
  // index. OnCreate reads that selector, so the dialog next opens on this preset.
  if (Q52230::IGlobalArraySection* store = m_pSynth->GetHighLevelStorage()) store->PutCurSel(unsigned(d));
  macro->PutParamI(int(Q52230::hlid::kPresetSelector), d);
  EndModal();
  return true;
}
