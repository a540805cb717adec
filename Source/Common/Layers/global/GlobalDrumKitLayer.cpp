/*
 * Edits one key of one drum kit at a time, with controls on the page and on four tabs linked to
 * parameters that carry the key in their id. Key and kit changes from notifications, MIDI input
 * and typed text are only recorded as requests; OnIdle applies them, so the callbacks do not
 * rebuild controls themselves. A new key relinks the controls of the page and then of the tabs,
 * while a new kit keeps the links and only reloads values. MIDI input is registered in OnCreate
 * and released in OnDestroy, or in the destructor if that did not happen.
 */
#include "Source/Common/Layers/global/GlobalDrumKitLayer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEKeyboardSelectors.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumCtrlCharEditText.h"
#include "model/StringConverter.h"
#include "model/XEUtils.h"

namespace {

constexpr int kBank16 = 16;  // the bank of sounds that are never drum programs

// A parameter id holds the sub id in its low byte and the key in the seven bits above it: key 60
// with sub 2 is 0x3C02, and KeyOf gives 60 back.
int Sub(int pid) { return pid & 0xFF; }
int KeyOf(int pid) { return (pid >> 8) & 0x7F; }
int Pid(int key, int sub) { return key << 8 | sub; }

}  // namespace

// Moves a layer's kit controls to another key by replacing the key part of each linked id and
// keeping the sub id. Controls linked to other sections, or to nothing, are left alone, and
// without a synth nothing changes. Shared by the page and its tabs.
void RebindDrumKitControls(XESynthLayer* layer, int key) {
  Q52230::ISection* kits = layer->GetRemoteSynth() ? layer->GetRemoteSynth()->GetDrumKits() : nullptr;
  // Walks a copy of the control list, so relinking cannot disturb the iteration.
  for (CLumControl* c : std::vector<CLumControl*>(layer->GetControls())) {
    const SParamIdInfo info = layer->GetParameterIdByControl(c);
    if (!kits || info.section != kits || info.paramId < 0) continue;
    layer->RelinkControlWithParam(c, GlobalDrumKitLayer::kDrumKitMode, Pid(key, Sub(info.paramId)));
    layer->SynchronizeControlWithParam(c, true);
  }
}

// ---- the sub-level tabs ------------------------------------------------------------------------------------

CGlobalDrumkitTabPageLayer::CGlobalDrumkitTabPageLayer(IRemoteSynth* synth, GlobalDrumKitLayer* owner,
                                                       const std::string& title)
    : CTabPageLayer(synth, title), m_pOwner(owner) {}

// Covers only this tab's own controls. The section's selected key is set by the page's
// ChangeCurrentNote, which OnIdle therefore calls first.
void CGlobalDrumkitTabPageLayer::ChangeCurrentNote(int key) {
  RebindDrumKitControls(this, key);
  RequestRefresh();
}

// ---- the page ----------------------------------------------------------------------------------------------

GlobalDrumKitLayer::GlobalDrumKitLayer(IRemoteSynth* synth) : GlobalPageLayerBase(synth, -1) {
  SetTargetMode(kDrumKitMode);
}

GlobalDrumKitLayer::~GlobalDrumKitLayer() {
  // The flag is already cleared if OnDestroy ran, so the sink is not released twice.
  if (m_bAdvisedMIDI && m_pSynth) m_pSynth->UnadviseMIDISink(this);
}

Q52230::IGlobalArraySection* GlobalDrumKitLayer::Kits() const { return m_pSynth ? m_pSynth->GetDrumKits() : nullptr; }

int GlobalDrumKitLayer::LastKit() const {
  Q52230::PARAMDESC d;
  // The highest kit number the section's kit row accepts. Without a descriptor it is 0, which
  // leaves only kit 0 selectable.
  return GetParamDesc(&d, kDrumKitMode, Pid(0, kKitSub)) ? d.maxValue : 0;
}

int GlobalDrumKitLayer::OnCreate() {
  // Requests left over from before the page was created are dropped here and in the block below.
  m_bKitRequest = false;
  {
    CLumAutoLock hold(m_queueLock);
    m_notes.clear();
  }
  CreateMainControls();
  // Called directly instead of being queued, so the controls just made are linked to key 60 before
  // the tabs copy m_iKey.
  ChangeCurrentNote(60);
  CreateSublevelTab("Tab_Low_Global_DrumKit", 136, 76);
  for (int i = 0; i < 4; ++i) {
    auto* tab = new CGlobalDrumkitTabPageLayer(m_pSynth, this);
    m_pTabs[i] = static_cast<CGlobalDrumkitTabPageLayer*>(
        AddSublevelFormPage(tab, kFirstForm + i, kDrumKitMode, "Background_SubTab_Small"));
    // The tabs are made after the page took its first key: they start on it too.
    if (m_pTabs[i]) m_pTabs[i]->ChangeCurrentNote(m_iKey);
  }
  SetActiveSublevelTabIndex(0, false);
  // Registered after the controls and tabs exist and the queue is empty. The result is kept so
  // that only a successful registration is released later.
  if (m_pSynth) m_bAdvisedMIDI = m_pSynth->AdviseMIDISink(this);
  return GlobalPageLayerBase::OnCreate();
}

int GlobalDrumKitLayer::OnDestroy() {
  // Reads and clears the flag in one step, so the release happens once even if this method is
  // reached again.
  if (m_bAdvisedMIDI.exchange(false) && m_pSynth) m_pSynth->UnadviseMIDISink(this);
  return GlobalPageLayerBase::OnDestroy();
}

void GlobalDrumKitLayer::CreateMainControls() {
  const int mode = kDrumKitMode;
  {
    PageBox top(this, "Container_Horizontal_1", 9, 5, 0, 0);
    top.Label(5, 5, "Drum Kit", 80, PageBox::kCategoryLabel);
    // Created for key 0, like the other kit controls here; ChangeCurrentNote then puts the real
    // key into the links.
    CLumControl* kit = top.factory.CreateSoundSelector(80, 4, XESoundSelector::kDrumKit, 11, Pid(0, kKitSub), 0);
    if (kit) kit->m_pListener = this;
    top.Add(kit, mode, Pid(0, kKitSub));
  }
  // The page starts on kit 0. ChangeCurrentNote keeps the selected kit, so this choice stays until
  // a kit is picked.
  if (Q52230::IGlobalArraySection* kits = Kits()) kits->Select(0, 0);

  PageBox keyBox(this, "Container_Base", 9, 25, 0, 39);
  auto* selector = new XEKeySelector();
  // The second pair of coordinates is the same point seen from the box, which lies at (9, 25): 161
  // - 9 = 152 and 28 - 25 = 3.
  selector->Create(161, 28, keyBox.box->m_pBackground, 161 - 9, 28 - 25, kKeySelectorId);
  AddControl(selector, false);
  selector->m_pListener = this;
  selector->Show(false);
  keyBox.Label(10, 5, "Key", 30, PageBox::kValueLabel);
  // The key field is not linked to a parameter; its input is handled by the two value-changed
  // methods and ends up in the request queue.
  CLumCtrlCharEditText* key = keyBox.factory.CreateTextEdit(60, 5, 40, 13, kKeyFieldId, false);
  if (key) {
    key->SetMinIntValue(0, false);
    key->SetMaxIntValue(XEUtils::GetKeyNoteCount() - 1, false);
    key->m_pListener = this;
  }
  keyBox.Add(key);
  CLumControl* assign = keyBox.factory.CreateCheckBox(60, 23, Pid(0, kAssignSub), 0);
  if (assign) assign->m_pListener = this;
  keyBox.Add(assign, mode, Pid(0, kAssignSub));
  keyBox.Label(78, 23, "Assign", 60, PageBox::kValueLabel);
  CLumControl* chase = keyBox.factory.CreateCheckBox(710, 13, kKeyChaseId, 0);
  if (chase) chase->m_pListener = this;
  keyBox.Add(chase);
  keyBox.Label(728, 13, "Key Chase", 60, PageBox::kValueLabel);

  PageBox samples(this, "Container_Base", 9, 65, 0, 70);
  const int half = samples.box->m_width / 2;
  static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
  // Slots 1 to 4 fill the left half and 5 to 8 the right: slot 6 has x = half + 20 and y = 15,
  // from index (6 - 1) % 4 = 1.
  for (int n = 1; n <= 8; ++n) {
    const int x = n <= 4 ? 20 : half + 20, y = (int[]){1, 15, 30, 45}[(n - 1) % 4];
    CreateSampleControls(x, y, samples, kNumbers[n - 1], SampleSub(n, 0), SampleSub(n, 1), SampleSub(n, 2));
  }
}

void GlobalDrumKitLayer::CreateSampleControls(int x, int y, PageBox& box, const char* label, int switchSub,
                                              int bankSub, int sampleSub) {
  const int mode = kDrumKitMode;
  box.Label(x + 10, y + 4, label, 10, PageBox::kValueLabel);
  // The bare sub id serves as the control id, which equals the parameter id for key 0.
  CLumControl* on = box.factory.CreateCheckBox(x + 23, y + 4, switchSub, 0);
  CLumControl* bank = box.factory.CreateDropdownList(x + 43, y + 4, 6, bankSub);
  CLumControl* sample = box.factory.CreateSoundSelector(x + 116, y + 4, XESoundSelector::kDrumSample, 11, sampleSub, 0);
  for (const auto& [control, sub] : {std::pair{on, switchSub}, std::pair{bank, bankSub}, std::pair{sample, sampleSub}}) {
    if (control) control->m_pListener = this;
    box.Add(control, mode, sub);
  }
}

// ---- keys and kits -----------------------------------------------------------------------------------------

void GlobalDrumKitLayer::RequestChangeNote(int key) {
  // Only records the key. The lock keeps this push apart from OnIdle, which reads and empties the
  // queue.
  CLumAutoLock hold(m_queueLock);
  m_notes.push_back(key);
}

void GlobalDrumKitLayer::RequestChangeDrumkit(int kit) {
  m_bKitRequest = true;
  m_iRequestedKit = kit;
}

void GlobalDrumKitLayer::ChangeCurrentNote(int key) {
  // The key is clamped to the existing notes, and the clamped value is what the field, the
  // selector, the section and the links get. Tabs are not touched here, so a caller that changes
  // the key must pass it on to them.
  m_iKey = std::clamp(key, 0, XEUtils::GetKeyNoteCount() - 1);
  if (CLumControl* field = GetControlById(kKeyFieldId, 0)) {
    field->SetIntValue(m_iKey, false);
    std::string name = XEUtils::GetKeyNoteString(m_iKey);
    field->SetPtrValue(name.data(), true);
  }
  if (CLumControl* selector = GetControlById(kKeySelectorId, 0)) selector->SetIntValue(m_iKey, true);
  // Keeps the selected kit and moves only the key, before the controls are relinked and read their
  // values.
  if (Q52230::IGlobalArraySection* kits = Kits()) kits->Select(kits->GetSelection().first, unsigned(m_iKey));
  RebindDrumKitControls(this, m_iKey);
}

void GlobalDrumKitLayer::ChangeSelectedDrumKit(int kit) {
  Q52230::IGlobalArraySection* kits = Kits();
  if (!kits) return;
  // Programs also name preset kits beyond the section's own; those cannot be edited here, and clamping them
  // would show and edit another kit: the page stays on its kit.
  const int selected = kit >= 0 && kit <= LastKit() ? kit : int(kits->GetSelection().first);
  // The key is passed along so that changing the kit does not move the page to another key.
  kits->Select(unsigned(selected), unsigned(m_iKey));
  OnChangeSelectedDrumKit();
}

// The linked ids contain key and sub id but no kit, so after a kit change the values are reloaded
// without relinking.
void GlobalDrumKitLayer::OnChangeSelectedDrumKit() { SynchronizeAllControlWithParam(Kits(), true); }

void GlobalDrumKitLayer::OnIdle(int ms) {
  if (m_bKitRequest) {
    // Cleared before the kit is applied, so a request that arrives meanwhile is kept for the next
    // tick.
    m_bKitRequest = false;
    ChangeSelectedDrumKit(m_iRequestedKit);
  }
  int key = -1;
  {
    CLumAutoLock hold(m_queueLock);
    // Only the newest key counts: with 60, 64 and 67 waiting, the page goes straight to 67. The
    // lock is released before any control is changed.
    if (!m_notes.empty()) key = m_notes.back();
    m_notes.clear();
  }
  if (key >= 0) {
    // The page goes first because it clamps the key and moves the section's selection; the tabs
    // then take over the resulting m_iKey.
    ChangeCurrentNote(key);
    for (CGlobalDrumkitTabPageLayer* tab : m_pTabs)
      if (tab) tab->ChangeCurrentNote(m_iKey);
  }
  GlobalPageLayerBase::OnIdle(ms);
}

// ---- showing -----------------------------------------------------------------------------------------------

int GlobalDrumKitLayer::Show(bool update) {
  const int shown = GlobalPageLayerBase::Show(update);
  m_bShown = true;
  if (!m_pSynth) return shown;
  const int soundMode = m_pSynth->GetSoundMode();
  const int oscMode = GetParamValue(Q52230::eModeProgEdit, 0);
  const Q52230::SSoundIndex sound = m_pSynth->GetCurSound(true);
  // Outside the two program modes there is no program kit to follow, so the page only refreshes
  // its current key.
  if (soundMode != Q52230::eModeProgPlay && soundMode != Q52230::eModeProgEdit) {
    RequestChangeNote(m_iKey);
    return shown;
  }
  // A program's kit is followed only with oscillator mode 2 or 3 and outside kBank16.
  const bool drums = (oscMode == 2 || oscMode == 3) && sound.bank != kBank16;
  if (drums) {
    const int osc = m_pSynth->GetProgOsc();
    int pid = -1;
    // Mode 2 reads the first oscillator's kit regardless of the selected one; mode 3 reads the kit
    // of whichever of the two oscillators is selected.
    if (oscMode == 2 || (oscMode == 3 && osc == Q52230::eProgOsc1)) pid = 0x302;
    else if (oscMode == 3 && osc == Q52230::eProgOsc2) pid = 0x1302;
    if (pid < 0) {
      // With neither oscillator selected no kit can be read. The -2 differs from -1, which is
      // turned into kit 0 further down, so a later visit without a drum program leaves the kit
      // alone.
      m_iRememberedKit = -2;
      return shown;
    }
    m_iRememberedKit = GetParamValue(Q52230::eModeProgEdit, pid);
  } else if (m_iRememberedKit >= 0) {
    RequestChangeNote(m_iKey);
    return shown;
  }
  if (m_iRememberedKit == -1) m_iRememberedKit = 0;
  if (m_iRememberedKit < 0) return shown;
  // A preset kit of the program is not one of the section's: the page keeps its kit.
  if (m_iRememberedKit <= LastKit()) {
    // Written with the notify flag; once the change is reported to OnSectionParamChanged, the kit
    // is queued and OnIdle applies it.
    if (Q52230::ISection* kits = Kits())
      kits->PutParamIEx(Pid(m_iKey, kKitSub), m_iRememberedKit, Q52230::PUTFLAG_NOTIFY, Q52230::eChgSource(0));
  }
  RequestChangeNote(m_iKey);
  return shown;
}

int GlobalDrumKitLayer::Hide(bool update) {
  // Once hidden, the page ignores played notes and mode changes, both of which test this flag.
  m_bShown = false;
  return GlobalPageLayerBase::Hide(update);
}

// ---- reactions ---------------------------------------------------------------------------------------------

void GlobalDrumKitLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (control->m_iId == kKeyFieldId) RequestChangeNote(value);
  else GlobalPageLayerBase::OnLumCtrlIntValueChanged(control, value);
}

void GlobalDrumKitLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* value) {
  if (control->m_iId != kKeyFieldId) {
    GlobalPageLayerBase::OnLumCtrlPtrValueChanged(control, value);
    return;
  }
  const char* text = value ? static_cast<const char*>(value) : "";
  const int number = std::atoi(text);
  int key = -1;
  // The number must match the text exactly: "60" is key 60, while "060", "60x" and "0" go to the
  // converter as names.
  if (number >= 1 && number <= 127 && std::to_string(number) == text) {
    key = number;
  } else {
    Q52230::PARAMDESC d;
    if (GetParamDesc(&d, kDrumKitMode, Pid(m_iKey, kKeySub)) && d.converter) key = d.converter->Parse(text);
  }
  // A converter result outside 0 to 127, or no converter at all, counts as unknown and changes no
  // key.
  if (key >= 0 && key <= 127) RequestChangeNote(key);
  else ChangeCurrentNote(m_iKey);  // an unknown name: the field shows the key again
}

int GlobalDrumKitLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (control->m_iId == kKeyChaseId) {
    // The check box has no parameter behind it, so the press toggles it here, stores the state in
    // m_bKeyChase and returns without calling the base class.
    const int on = control->GetIntValue() ? 0 : 1;
    control->SetIntValue(on, true);
    m_bKeyChase = on != 0;
    return 1;
  }
  return EditTabPageLayerBase::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}

void GlobalDrumKitLayer::OnIdleRemoteSynthModeChanged(IRemoteSynth* synth, int mode) {
  GlobalPageLayerBase::OnIdleRemoteSynthModeChanged(synth, mode);
  // Queues the key already shown, which makes the next idle tick relink and reload the controls.
  if (m_bShown && (mode == Q52230::eModeGlobal || mode == kDrumKitMode)) RequestChangeNote(m_iKey);
}

void GlobalDrumKitLayer::OnIdleSectionReinitialized(ISection* section) {
  if (section == Kits()) SynchronizeAllControlWithParam(section, true);
  GlobalPageLayerBase::OnIdleSectionReinitialized(section);
}

// The kit chosen is taken when it is told: the selection row is rewritten by any key change that the idle tick
// applies before it would read the row.
void GlobalDrumKitLayer::OnSectionParamChanged(ISection* section, int paramId) {
  if (section && section == Kits() && Sub(paramId) == kKitSub) RequestChangeDrumkit(section->GetParamI(paramId));
  GlobalPageLayerBase::OnSectionParamChanged(section, paramId);
}

void GlobalDrumKitLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  // The key comes from the parameter id and not from its value: a change at 0x3C00 plus kKeySub
  // requests key 60.
  if (section && section == Kits() && Sub(paramId) == kKeySub) RequestChangeNote(KeyOf(paramId));
  GlobalPageLayerBase::OnIdleSectionParamChanged(section, paramId);
}

void GlobalDrumKitLayer::KeyChase(int status, int note) {
  // The low four bits of the status are the MIDI channel, so note-on is accepted on any channel:
  // 0x93 passes and 0x83, a note-off, does not.
  if (m_bShown && m_bKeyChase && (status & 0xF0) == 0x90) RequestChangeNote(note & 0x7F);
}

void GlobalDrumKitLayer::OnMidiIn(unsigned char status, unsigned char data1, unsigned char) { KeyChase(status, data1); }

void GlobalDrumKitLayer::OnRemoteSynthMIDIIn(IRemoteSynth*, const void* data, unsigned int length) {
  // Status and note number are both needed, so shorter data is ignored. Only the first two bytes
  // are looked at.
  if (!data || length < 2) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  KeyChase(bytes[0], bytes[1]);
}
