/*
 * Puts the optional dump switch on a global page and runs the dump when it is pressed. OnCreate
 * makes the switch before the base class creates the tab. The page is the switch's listener, so a
 * press arrives in OnLumCtrlIntValueChanged, which leads through the confirmation box to one synth
 * command.
 */
#include "Source/Common/Layers/global/GlobalPageLayerBase.h"

#include <string>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/DialogParts.h"
#include "framework/LumMessageBox.h"
#include "synth/RemoteSynthCommands.h"

GlobalPageLayerBase::GlobalPageLayerBase(IRemoteSynth* synth, int dumpSwitchId)
    : EditTabPageLayerBase(synth, Q52230::eModeGlobal),
      m_bHasDumpSwitch(dumpSwitchId != -1),
      m_iDumpSwitchId(dumpSwitchId) {}

bool GlobalPageLayerBase::CreateDumpSwitch() {
  XEControlCreater creater;
  creater.m_pBackImage = GetBackground();
  // One frame: a single state, a push that reports only its press.
  CLumCtrlSwitch* dump = creater.CreateSwitch(698, 6, "Switch_GlobalDump", 1, m_iDumpSwitchId, 0);
  // A switch that could not be made is skipped and still reported as success.
  if (!dump) return true;
  AddControl(dump, false);
  dump->m_pListener = this;
  dump->Show(true);
  return true;
}

int GlobalPageLayerBase::OnCreate() {
  if (m_bHasDumpSwitch) CreateDumpSwitch();
  return CTabPageLayer::OnCreate();
}

void GlobalPageLayerBase::DumpGlobal() {
  const std::string product = dialogparts::ProductName();
  if (LumMessageBoxForWindow(kDumpMessage, product.c_str(), GetParentWindow(), 1, 5) != 1) return;
  uint32_t status = 0;
  // Without a synth nothing is sent and no message appears; the status text is shown only when the
  // command returns false.
  if (m_pSynth && !m_pSynth->ExecCommand(Q52230::RSCMD_TRANSMITGLOBAL, 0, 0, 0, 0, &status)) {
    const std::string text = std::string(kDumpMessage) + " " + Q52230::CommandStatusText(status);
    LumMessageBoxForWindow(text.c_str(), product.c_str(), GetParentWindow(), 0, 4);
  }
}

void GlobalPageLayerBase::OnLumCtrlIntValueChanged(CLumControl* control, int value) {
  if (m_bHasDumpSwitch && control->m_iId == m_iDumpSwitchId) {
    if (value >= 0) return;  // only the press (bit 31 set) asks for the dump
    DumpGlobal();
  }
  // A press goes on to the base handler after the dump; other values of the dump switch have
  // already returned.
  XESynthLayer::OnLumCtrlIntValueChanged(control, value);
}
