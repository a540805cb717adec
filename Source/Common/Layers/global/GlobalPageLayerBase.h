#pragma once
// The base of the Global tab control's pages: an edit page bound to the global section unless a page names
// another mode, with an optional push switch in the top right corner that sends the editor's whole global
// data block to the instrument after the user confirms it.
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class GlobalPageLayerBase : public EditTabPageLayerBase {
 public:
  static constexpr int kDumpSwitchId = 0x100000;
  static constexpr const char* kDumpMessage = "Dump Global Setting";

  // dumpSwitchId -1: the page has no dump switch.
  GlobalPageLayerBase(IRemoteSynth* synth, int dumpSwitchId);

  bool CreateDumpSwitch();
  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  bool HasDumpSwitch() const { return m_bHasDumpSwitch; }

 protected:
  // Confirms, sends the global dump and shows a failure with its status text.
  void DumpGlobal();

  bool m_bHasDumpSwitch;
  int m_iDumpSwitchId;
};
