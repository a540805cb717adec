/*
 * Lays out the software setup page and keeps its two MIDI port lists in step with the ports and
 * the link. The check boxes and the file label are bound to parameters of mode 11. The port lists
 * are added without a parameter: FillPortList fills them at creation and again on a connection
 * report, and a pick is written by name into the setup section. The Create methods run before the
 * base OnCreate.
 */
#include "Source/Common/Layers/global/GlobalSoftwareSetupLayer.h"

#include <vector>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Layers/framework/PageBox.h"
#include "framework/CLumBmp.h"
#include "model/XEUtils.h"
#include "platform/MIDIPorts.h"

namespace {

constexpr int kSetupMode = 11;


}  // namespace

GlobalSoftwareSetupLayer::GlobalSoftwareSetupLayer(IRemoteSynth* synth) : GlobalPageLayerBase(synth, -1) {
  // The base constructor has already targeted the global mode, so the page's own mode must be set
  // after it.
  SetTargetMode(kSetupMode);
}

int GlobalSoftwareSetupLayer::OnCreate() {
  CreateTotalRecallSettingControls();
  CreateMIDIAudioControls();
  CreateOtherControls();
  return GlobalPageLayerBase::OnCreate();
}

// The caption starts labelGap to the right of the check box's x: with the default 18, a box at x
// 10 has its caption at x 28.
void GlobalSoftwareSetupLayer::CheckBox(PageBox& box, int x, int y, const char* label, int paramId, int labelWidth,
                                        int labelGap) {
  CLumControl* check = box.factory.CreateCheckBox(x, y, paramId, 0);
  if (check) check->m_pListener = this;
  box.Label(x + labelGap, y, label, labelWidth, PageBox::kValueLabel);
  box.Add(check, kSetupMode, paramId);
}

void GlobalSoftwareSetupLayer::CreateTotalRecallSettingControls() {
  const int W1 = PageBox::ImageWidth("Container_Horizontal_1"), Wb = PageBox::ImageWidth("Container_Base");
  PageBox::Title(this, 9, 5, W1 / 2 - 1, "Total Recall & Data Sync Settings");
  // Returns the panel so that PROG and COMBI can add their bank boxes to it; the other calls need
  // only the heading check box and drop it.
  const auto group = [&](int x, int y, int w, int h, const char* label, unsigned id) {
    PageBox box(this, "Container_Base", x, y, w, h);
    CheckBox(box, 10, 7, label, int(id));
    return box;
  };
  group(9, 25, Wb / 2 - 1, 27, "ALL", 0x80008100u);
  {
    PageBox prog = group(9, 53, Wb / 4 - 1, 158, "PROG", 0x80008200u);
    const char* letters[] = {"A", "B", "C", "D", "E", "F"};
    // A to D fill the left column, E and F the right one. For F, i = 5 gives x 115, y 28 + 26 * 1
    // = 54 and id 0x80008300 + 0x500 = 0x80008800.
    for (int i = 0; i < 6; ++i)
      CheckBox(prog, i < 4 ? 30 : 115, 28 + 26 * (i % 4), letters[i], int(0x80008300u) + 0x100 * i, 20, 22);
  }
  {
    PageBox combi = group(Wb / 4 + 9, 53, Wb / 4, 158, "COMBI", 0x80009100u);
    const char* letters[] = {"A", "B", "C", "D"};
    // The ids step by 0x100, from 0x80009200 for A to 0x80009500 for D.
    for (int i = 0; i < 4; ++i) CheckBox(combi, 30, 28 + 26 * i, letters[i], int(0x80009200u) + 0x100 * i, 20, 22);
  }
  group(9, 212, Wb / 2 - 1, 27, "SEQ", 0x8000A100u);
  group(9, 240, Wb / 2 - 1, 27, "Drum Kit", 0x8000A300u);
  group(9, 268, Wb / 2 - 1, 27, "Arpeggio Pattern", 0x8000A500u);
  PageBox::Title(this, 9, 298, W1, "Auto Load File");
  PageBox autoLoad(this, "Container_Base", 9, 318, W1, 76);
  CheckBox(autoLoad, 10, 10, "Load data file automatically at starting up", int(0x8000AA00u), 300);
  autoLoad.Label(28, 35, "Data file:", 50, PageBox::kValueLabel);
  XEStaticText* file = autoLoad.factory.CreateLabel(80, 34, "", 600, 13, 3, 0, 1, int(0x8000AB00u), nullptr);
  autoLoad.Add(file, kSetupMode, int(0x8000AB00u));
}

void GlobalSoftwareSetupLayer::CreateMIDIAudioControls() {
  const int W1 = PageBox::ImageWidth("Container_Horizontal_1"), Wb = PageBox::ImageWidth("Container_Base");
  PageBox::Title(this, W1 / 2 + 11, 55, W1 / 2 - 2, "MIDI Settings");
  PageBox midi(this, "Container_Base", Wb / 2 + 11, 75, Wb / 2 - 2, 220);
  midi.Label(10, 16, "MIDI IN Port", 120, PageBox::kValueLabel);
  midi.Label(10, 43, "MIDI OUT Port", 120, PageBox::kValueLabel);
  m_pMIDIInList = midi.factory.CreateDropdownList(109, 16, 0, kMIDIInListId);
  m_pMIDIOutList = midi.factory.CreateDropdownList(109, 43, 0, kMIDIOutListId);
  // Both members must be set before this loop, because the Update methods reach the lists through
  // them.
  for (XEDropdownList* list : {m_pMIDIInList, m_pMIDIOutList}) {
    if (!list) continue;
    list->m_pListener = this;
    // Filled before they are shown.
    list == m_pMIDIInList ? UpdateMIDIInDevice() : UpdateMIDIOutDevice();
    midi.Add(list);
  }
  CLumControl* toHost = midi.factory.CreateCheckBox(10, 70, int(0x8000B000u), 0);
  if (toHost) toHost->m_pListener = this;
  // The longest caption of the page, 365 wide to stay inside the panel.
  midi.Label(28, 70, "Send Zemra's MIDI Out data to the host application (VST Plug-In only)", 365, PageBox::kValueLabel);
  midi.Add(toHost, kSetupMode, int(0x8000B000u));
}

void GlobalSoftwareSetupLayer::CreateOtherControls() {
  const int W1 = PageBox::ImageWidth("Container_Horizontal_1"), Wb = PageBox::ImageWidth("Container_Base");
  PageBox::Title(this, W1 / 2 + 11, 5, W1 / 2 - 2, "Local Control");
  PageBox local(this, "Container_Base", Wb / 2 + 11, 25, Wb / 2 - 2, 27);
  CheckBox(local, 10, 7, "Auto Local Control", int(0x8000A800u));
}

// Rebuilds one list from the current ports. With a port open, the items are plain names and the
// open one is selected. With none open, the stored name decides: if it is among the ports it is
// marked in place, otherwise one extra item goes on top. Two ports and a stored name that is
// absent give three items, range 0 to 2, selection 0.
void GlobalSoftwareSetupLayer::FillPortList(XEDropdownList* list, bool input) {
  if (!list) return;
  list->DeleteAllItems();
  MIDIDevKey outKey, inKey;
  // The output key comes first in this call. Without a synth both keys stay as constructed.
  if (m_pSynth) m_pSynth->GetMIDIConnectionState(&outKey, &inKey, nullptr, nullptr, nullptr);
  const MIDIDevKey& open = input ? inKey : outKey;
  const int n = input ? XEUtils::GetMIDIInEntrySize(m_pSynth) : XEUtils::GetMIDIOutEntrySize(m_pSynth);
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(input ? XEUtils::GetMIDIInName(m_pSynth, i) : XEUtils::GetMIDIOutName(m_pSynth, i));
  int selection = 0, count = n;
  if (!open.name.empty()) {
    for (int i = 0; i < n; ++i) {
      list->AddItem(names[i].c_str(), false);
      // Among duplicate names the last match is taken here, while the search for a stored name
      // below stops at the first.
      if (names[i] == open.name) selection = i;
    }
  } else {
    Q52230::ISection* setup = m_pSynth ? m_pSynth->GetSetup() : nullptr;
    std::string stored = setup ? setup->GetParamS(input ? kMIDIInNameId : kMIDIOutNameId) : std::string();
    stored = stored.c_str();  // the section's empty text is a pair of NULs
    int found = -1;
    for (int i = 0; i < n && found < 0; ++i)
      if (!stored.empty() && names[i] == stored) found = i;
    if (stored.empty() || found < 0) {
      list->AddItem(stored.empty() ? kNone : (stored + kNotConnected).c_str(), false);
      // The extra item is at index 0, where the selection already points; the count grows by one
      // so that the range still reaches the last port.
      count = n + 1;
    } else {
      selection = found;
    }
    for (int i = 0; i < n; ++i) list->AddItem(i == found ? (names[i] + kNotConnected).c_str() : names[i].c_str(), false);
  }
  // The range is set before the selection so that the value meets the limits of the new items.
  list->SetMinIntValue(0, true);
  list->SetMaxIntValue(count - 1, true);
  list->SetIntValue(selection, true);
}

void GlobalSoftwareSetupLayer::UpdateMIDIInDevice() { FillPortList(m_pMIDIInList, true); }
void GlobalSoftwareSetupLayer::UpdateMIDIOutDevice() { FillPortList(m_pMIDIOutList, false); }

// The arguments are not looked at: either kind of change rebuilds both lists, since the open port
// decides how the items are marked.
void GlobalSoftwareSetupLayer::OnRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) {
  UpdateMIDIInDevice();
  UpdateMIDIOutDevice();
}

void GlobalSoftwareSetupLayer::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  const int id = control->m_iId;
  if (id == kMIDIInListId || id == kMIDIOutListId) {
    std::string text;
    auto* list = static_cast<XEDropdownList*>(control);
    // Placeholder and marked items are display texts, not port names. A stored name with the mark
    // attached would no longer equal the port's name when FillPortList compares them.
    if (list->GetItemText(text, value) && !text.empty() && text.find(kNone) == std::string::npos &&
        text.find(kNotConnected) == std::string::npos) {
      if (Q52230::ISection* setup = m_pSynth ? m_pSynth->GetSetup() : nullptr)
        setup->PutParamS(id == kMIDIInListId ? kMIDIInNameId : kMIDIOutNameId, text.c_str());
    }
  }
  GlobalPageLayerBase::OnLumCtrlIntValueChanged(control, value);
}
