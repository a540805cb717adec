/*
 * Edits the oscillator mode, the scale and five key zones, and runs the drum track's sub-page.
 * Each zone has a bar to drag and two hidden fields bound to its bottom and top keys. A drag or a
 * typed key goes through FindKey and ApplyKeyValueChange, which limits it and writes the
 * parameter; synchronising the fields then calls OnPostSynchronizeControlWithParam, which moves
 * the bar. The bars therefore follow the parameters and are not set directly by the drag handler.
 * The sub-page keeps a table of selectable buses that depends on the drum track's program.
 */
#include "Source/Common/Layers/program/ProgBasicLayer.h"

#include <algorithm>
#include <cstdlib>

#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumDrawContext.h"
#include "framework/ResourceManager.h"
#include "model/StringConverter.h"
#include "model/XEUtils.h"

// Each row gives the label, the bottom key's id, the top key's id and the mode. The ARP row's
// bottom id is the higher of the two, so a top id cannot be derived by adding one. Row positions
// matter as well: the status updates address OSC2 as row 1 and DrTrk as row 4.
const ProgBasicLayer::KeyRow ProgBasicLayer::kKeyRows[kRows] = {
    {"OSC1", 0x12, 0x13, -1},
    {"OSC2", 0x14, 0x15, -1},
    {"Hold", 0x0D, 0x0E, -1},
    {"ARP", 0x70B, 0x70A, Q52230::eModeProgPlay},
    {"DrTrk", 0xB05, 0xB06, Q52230::eModeProgPlay},
};

namespace {

constexpr int kOscModeSwitchId = 0;
constexpr int kKeyboardX = 273, kKeyboardY = 97, kZoneBarWidth = 525;

// A zone bar over the whole keyboard picture: the factory's bar on images as wide as the keyboard.
Q95ZoneSlopeBar* MakeKeyZoneBar(const XEControlCreater& c, int x, int y, int id) {
  tagP8CtrlZoneSlopeBarParam p = c.ZoneSlopeBarParam(x, y, kZoneBarWidth);
  p.backImage = XEControlCreater::Image("ZoneSlopeBarBack_Keys");
  p.zoneBarImage = XEControlCreater::Image("ZoneBar_Keys");
  p.slopeBarImage = XEControlCreater::Image("SlopeBar_Keys");
  auto* bar = new Q95ZoneSlopeBar();
  // Without the back or zone image, or when creation fails, the bar is deleted and null returned.
  // A row can thus have no bar, and code that uses m_zoneBars has to test for it.
  if (!p.backImage || !p.zoneBarImage || !bar->Create(&p, id, 0)) {
    delete bar;
    return nullptr;
  }
  // The bar starts over the full range of 0 to 127; the first synchronisation then narrows it to
  // the stored keys.
  bar->SetParamZoneMin(0, false);
  bar->SetParamZoneMax(127, false);
  bar->SetParamSlopeMin(0, false);
  bar->SetParamSlopeMax(127, false);
  return bar;
}

}  // namespace

ProgBasicLayer::ProgBasicLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

int ProgBasicLayer::OnCreate() {
  CreateControls();
  // Must come before CreateKeyZoneControls, whose synchronisation already reads these pointers.
  std::fill(std::begin(m_zoneBars), std::end(m_zoneBars), nullptr);
  CreateKeyZoneControls();
  if (EditTabPageLayerBase::CreateSublevelTab("Tab_Low_Prog_Basic", 130, 76)) {
    const int play = Q52230::eModeProgPlay;
    // The first two forms use the page's own mode, the other three the play mode. The last needs
    // its own class because its bus list changes with the program.
    AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x412, GetTargetMode(), "");
    AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x413, GetTargetMode(), "");
    AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x405, play, "");
    AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), 0x407, play, "");
    AddSublevelFormPage(new CProgBasicDrumTrackTabPageLayer(m_pSynth, ""), 0x404, play, "");
  }
  // Needs the zone bars, since it enables or disables two of them.
  UpdateControlStatus();
  // The drum track's trigger mode decides whether its zone can be moved.
  LinkWithParameter(Q52230::eModeProgPlay, kDrumTrackTriggerMode);
  return ProgEditLayer::OnCreate();
}

void ProgBasicLayer::CreateControls() {
  const int mode = GetTargetMode();
  XEControlCreater c;
  AddBox(-1, 9, 5, 94, 20, "Container_Horizontal_1", &c);
  Place(c.CreateLabel(5, 4, "OSC Mode", 80, 13, 1, 0, 0, -1, c.m_pBackImage), nullptr);
  XEControlContainer* box = AddBox(-1, 9, 25, 94, 101, "Container_Base", &c);
  Place(c.CreateSlideSwitch(8, 8, "Switch_OscillatorMode", 4, kOscModeSwitchId), box, mode, 0x0000);

  AddBox(-1, 105, 5, 130, 20, "Container_Horizontal_1", &c);
  Place(c.CreateLabel(5, 4, "Scale", 80, 13, 1, 0, 0, -1, c.m_pBackImage), nullptr);
  box = AddBox(-1, 105, 25, 130, 101, "Container_Base", &c);
  Place(c.CreateLabel(8, 6, "Type", 60, 13, 0, 0, 0, -1, c.m_pBackImage), box);
  Place(c.CreateDropdownList(1, 22, 2, 0x0F), box, mode, 0x0F);
  Place(c.CreateLabel(8, 44, "Key", 50, 13, 0, 0, 0, -1, c.m_pBackImage), box);
  Place(c.CreateDropdownList(58, 44, 6, 0x10), box, mode, 0x10);
  Place(c.CreateLabel(8, 62, "Random", 50, 13, 0, 0, 0, -1, c.m_pBackImage), box);
  Place(c.CreateDropdownList(58, 62, 6, 0x11), box, mode, 0x11);
}

void ProgBasicLayer::CreateKeyZoneControls() {
  XEControlCreater c;
  AddBox(-1, 237, 5, 570, 20, "Container_Horizontal_1", &c);
  Place(c.CreateLabel(5, 4, "Key Zone / Scan Zone / Trigger Zone", 260, 13, 1, 0, 0, -1, c.m_pBackImage), nullptr);
  XEControlContainer* box = AddBox(-1, 237, 25, 570, 101, "Container_Base", &c);
  for (int row = 0; row < kRows; ++row) {
    // The label stops where the bar begins, so the longest ("DrTrk") stays whole.
    Place(c.CreateLabel(3, 5 + 13 * row, kKeyRows[row].label, 34, 13, 0, 0, 0, -1, c.m_pBackImage), box);
    // The row is coded in the low four bits of the bar's id, and OnLumCtrlPtrValueChanged reads it
    // back from there.
    m_zoneBars[row] = static_cast<Q95ZoneSlopeBar*>(Place(MakeKeyZoneBar(c, 37, 8 + 13 * row, kZoneBarId + row), box));
  }
  // Hidden fields bound to the ten keys: their synchronisation moves the bars.
  for (int row = 0; row < kRows; ++row)
    for (int key : {kKeyRows[row].bottom, kKeyRows[row].top}) {
      // The control's id is the parameter id itself, so FindKey works for a control and for a
      // parameter alike. The field lies far off the page and is hidden as well.
      CLumControl* field = Place(c.CreateTextEdit(1000, 1000, 40, 13, key, false), nullptr, RowMode(row), key);
      if (field) field->Hide(false);
    }
  // Runs once all rows have their bar and fields, so that both ends of every zone are brought in
  // line with the parameters.
  SynchronizeAllControlWithParam(nullptr, true);
}

void ProgBasicLayer::OnPostDrawBackground(CLumDrawContext* ctx) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* keyboard = r ? r->LoadImage("Image_Keyboard") : nullptr;
  // The keyboard is only a picture painted over the background, not a control; without its image
  // nothing is drawn.
  if (ctx && keyboard) ctx->CopyBmp(kKeyboardX, kKeyboardY, keyboard->GetWidth(), keyboard->GetHeight(), keyboard, 0, 0);
}

// Sets `end` to 0 for a bottom key and 1 for a top key. Both outputs are left untouched when the
// id is no zone key, so callers must check the result first.
bool ProgBasicLayer::FindKey(int paramId, int* row, int* end) {
  for (int r = 0; r < kRows; ++r)
    if (paramId == kKeyRows[r].bottom || paramId == kKeyRows[r].top) {
      *row = r;
      *end = paramId == kKeyRows[r].top;
      return true;
    }
  return false;
}

void ProgBasicLayer::ApplyKeyValueChange(int paramId, int value) {
  int row = 0, end = 0;
  if (!FindKey(paramId, &row, &end)) return;
  const int mode = RowMode(row);
  // The other end of the zone is the limit and never moves. In a zone from 60 to 72, a bottom key
  // of 80 is stored as 72 and a top key of 50 as 60, so the ends can meet but not cross.
  const int partner = GetParamValue(mode, end ? kKeyRows[row].bottom : kKeyRows[row].top);
  PutParamValue(mode, paramId, end ? std::max(value, partner) : std::min(value, partner));
}

void ProgBasicLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  int row = 0, end = 0;
  // Zone keys return before the base handler, which would otherwise be handed the unlimited value.
  if (FindKey(control->m_iId, &row, &end)) {
    ApplyKeyValueChange(control->m_iId, value);
    return;
  }
  XESynthLayer::OnLumCtrlIntValueChanged(control, value);
  if (control->m_iId == kOscModeSwitchId) RequestRefresh();
}

void ProgBasicLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const int id = control->m_iId;
  int row = 0, end = 0;
  // Ignoring the low four bits matches the bars of all rows at once; kZoneBarId + 3, for example,
  // gives row 3, ARP.
  if ((id & 0xFFFF0) == kZoneBarId) {
    const auto* v = static_cast<const tagZoneSlopeBarValue*>(pointer);
    row = id & 15;
    // Kinds 0 and 1 are the bottom and top ends. Another kind, a null value or a row outside the
    // table is dropped, without going on to the base handler.
    if (v && row < kRows && (v->kind == 0 || v->kind == 1))
      ApplyKeyValueChange(v->kind == 0 ? kKeyRows[row].bottom : kKeyRows[row].top, v->value);
    return;
  }
  if (dynamic_cast<CLumCtrlCharEditText*>(control) && FindKey(id, &row, &end)) {
    const char* text = pointer ? static_cast<const char*>(pointer) : "";
    int value = std::atoi(text);
    // atoi gives 0 for text that does not start with a number, so "C#4" lands here while "64" is
    // taken as it is. A typed 0 or 128 also goes to the converter; if the parameter has none, the
    // number stays.
    if (value < 1 || value > 127) {
      // Note names ("C#4") go through the parameter's own converter.
      PARAMDESC d;
      if (!GetParamDesc(&d, RowMode(row), id)) return;
      value = d.converter ? d.converter->Parse(text) : value;
    }
    ApplyKeyValueChange(id, value);
    return;
  }
  XESynthLayer::OnLumCtrlPtrValueChanged(control, pointer);
}

void ProgBasicLayer::OnPostSynchronizeControlWithParam(CLumControl*, ISection*, int paramId) {
  int row = 0, end = 0;
  // Called for other parameters too, and for rows whose bar could not be made.
  if (!FindKey(paramId, &row, &end) || !m_zoneBars[row]) return;
  const int v = GetParamValue(RowMode(row), paramId);
  if (end) {
    // Zone and slope get the same end, so the bar shows no slope part beyond the zone.
    m_zoneBars[row]->SetParamZoneMax(v, true);
    m_zoneBars[row]->SetParamSlopeMax(v, true);
  } else {
    m_zoneBars[row]->SetParamZoneMin(v, true);
    m_zoneBars[row]->SetParamSlopeMin(v, true);
  }
}

void ProgBasicLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  ProgEditLayer::OnIdleSectionParamChanged(section, paramId);
  // The trigger mode has no control among those made here, so the linked section's notice is what
  // updates the bar.
  if (section && paramId == kDrumTrackTriggerMode) UpdateDrTrkZone();
}

void ProgBasicLayer::UpdateControlStatus() {
  UpdateOSCModeSelector();
  UpdateDrTrkZone();
}

void ProgBasicLayer::UpdateOSCModeSelector() {
  // Row 1 is OSC2, whose zone can be moved only while the oscillator mode uses that oscillator.
  if (Q95ZoneSlopeBar* bar = m_zoneBars[1]) UsesOsc2(GetOSCMode()) ? bar->Enable(true) : bar->Disable(true);
}

void ProgBasicLayer::UpdateDrTrkZone() {
  // Start Immediately (0) plays the pattern without a key: its trigger zone means nothing then.
  if (Q95ZoneSlopeBar* bar = m_zoneBars[4])
    GetParamValue(Q52230::eModeProgPlay, kDrumTrackTriggerMode) != 0 ? bar->Enable(true) : bar->Disable(true);
}

// ---- the drum-track sub-page ---------------------------------------------------------------------------------

CProgBasicDrumTrackTabPageLayer::CProgBasicDrumTrackTabPageLayer(IRemoteSynth* synth, std::string caption)
    : CTabPageLayer(synth, std::move(caption)) {}

int CProgBasicDrumTrackTabPageLayer::OnCreate() {
  if (m_pSynth) {
    // The sections are looked up by a parameter they hold: one in the program edit buffer, one in
    // the play buffer that carries the drum track's program number. Their changes reach this
    // sub-page through the links made below.
    const std::pair<int, int> owners[2] = {{Q52230::eModeProgEdit, 0x0000}, {Q52230::eModeProgPlay, kDrumTrackProgramId}};
    for (int i = 0; i < 2; ++i) {
      ISection* s = nullptr;
      if (Q52230::ISoundSection* buffer = m_pSynth->GetEditBuffer(Q52230::eMode(owners[i].first)))
        buffer->FindSectionByPID(owners[i].second, &s);
      if (s) {
        LinkWithParameter(s);
        // Remembered so that OnDestroy can undo exactly the links made here; a section that was
        // not found is skipped.
        m_sections[i] = s;
      }
    }
  }
  return CTabPageLayer::OnCreate();
}

int CProgBasicDrumTrackTabPageLayer::OnDestroy() {
  // The links are undone before the base class tears the page down, and clearing each pointer
  // keeps a second call from unlinking again.
  for (ISection*& s : m_sections) {
    if (s) UnlinkWithParameter(s);
    s = nullptr;
  }
  return CTabPageLayer::OnDestroy();
}

void CProgBasicDrumTrackTabPageLayer::OnRefresh() {
  XESynthLayer::OnRefresh();
  InitBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::InitBusSelectDropdownList() {
  auto* list = dynamic_cast<XEDropdownList*>(GetControlById(kBusSelectId, 0));
  // The table is handed over once for each list object; a refresh that finds the same list only
  // recalculates the entries.
  if (list && list != m_busList) {
    list->SetEnableParameterList(m_busEnabled, kBusItems);
    m_busList = list;
  }
  UpdateBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::UpdateBusSelectDropdownList() {
  // Every entry is reset first, so each early return below leaves all buses offered and nothing
  // remains from the previous program.
  std::fill(std::begin(m_busEnabled), std::end(m_busEnabled), true);
  Q52230::ISoundSection* buffer = m_pSynth ? m_pSynth->GetEditBuffer(Q52230::eMode(GetTargetMode())) : nullptr;
  if (!buffer) return;
  const int program = buffer->GetParamI(kDrumTrackProgramId);
  Q52230::eBankID bank{};
  // The drum track's program is stored as one number, which has to be split into bank and program
  // before the synth can be asked for its mode.
  int number = 0;
  // A number that names no program leaves every bus offered.
  if (!XEUtils::Int2BankProg(program, &bank, &number, Q52230::eModeProgPlay)) return;
  const int mode = m_pSynth->GetProgramMode(bank, number);
  // Only the first entry ever gets turned off: a program of mode 2 or 3 keeps it, and one of mode
  // 0, for example, loses it.
  if (mode != 2 && mode != 3) m_busEnabled[0] = false;
}

void CProgBasicDrumTrackTabPageLayer::OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) {
  // The table depends on the current sound, the bank list and the program's mode, so the notices
  // from here on all recalculate it in full.
  UpdateBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                                       const Q52230::SSoundIndex& sound) {
  XESynthLayer::OnIdleRemoteSynthBankListChanged(synth, mode, sound);
  UpdateBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  XESynthLayer::OnIdleRemoteSynthAuditionStateChanged(synth, running);
  UpdateBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  UpdateBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  CTabPageLayer::OnIdleSectionParamChanged(section, paramId);
  // Not filtered by id: any parameter change recalculates the table, which covers the drum track's
  // program number without naming it.
  UpdateBusSelectDropdownList();
}

void CProgBasicDrumTrackTabPageLayer::OnIdleRemoteSynthProgramModeChanged(IRemoteSynth*, int) {
  UpdateBusSelectDropdownList();
}
