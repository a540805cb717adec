#pragma once
// The software setup page: the editor's own options kept in its preferences (which data and banks the saved
// state and the connecting transfer take, the auto-load file, automatic local control, the MIDI ports of the
// link, passing the instrument's MIDI output to the host). Its two port lists show the MIDI system's ports
// and are refilled whenever the synth model reports a change of the link's connection.
#include <string>

#include "Source/Common/Layers/global/GlobalPageLayerBase.h"

class PageBox;

class GlobalSoftwareSetupLayer : public GlobalPageLayerBase {
 public:
  static constexpr int kMIDIInListId = int(0xFFFF0001u), kMIDIOutListId = int(0xFFFF0002u);
  static constexpr int kMIDIInNameId = int(0x8000AC00u), kMIDIOutNameId = int(0x8000AD00u);
  static constexpr const char* kNone = "(none)";
  static constexpr const char* kNotConnected = " (not connected)";

  explicit GlobalSoftwareSetupLayer(IRemoteSynth* synth);
  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnRemoteSynthConnectionStateChanged(IRemoteSynth* synth, bool connected, bool reported) override;

  void CreateTotalRecallSettingControls();
  void CreateMIDIAudioControls();
  void CreateOtherControls();
  void UpdateMIDIInDevice();
  void UpdateMIDIOutDevice();
  XEDropdownList* GetMIDIInList() const { return m_pMIDIInList; }
  XEDropdownList* GetMIDIOutList() const { return m_pMIDIOutList; }

 private:
  void CheckBox(PageBox& box, int x, int y, const char* label, int paramId, int labelWidth = 120, int labelGap = 18);
  void FillPortList(XEDropdownList* list, bool input);

  XEDropdownList* m_pMIDIInList = nullptr;
  XEDropdownList* m_pMIDIOutList = nullptr;
};
