/*
 * Leads page display, sound, bank list and audition events, section reloads and oscillator mode
 * changes to UpdateControlStatus. Where a base handler exists in the chain it runs first, so the
 * hook sees the state it left. The synth subscription lasts from OnCreate to OnDestroy and is
 * skipped without a synth.
 */
#include "Source/Common/Layers/ProgEditLayer.h"

namespace {
constexpr int kOscModeId = 0;
}

ProgEditLayer::ProgEditLayer(IRemoteSynth* synth) : TrackShiftedEditTabPageLayer(synth, Q52230::eModeProgEdit) {}

int ProgEditLayer::GetOSCMode() const {
  // The section is tested first, so a missing one gives -1 and is not mistaken for mode 0.
  return GetParamSection(GetTargetMode(), kOscModeId) ? GetParamValue(GetTargetMode(), kOscModeId) : -1;
}

int ProgEditLayer::Show(bool update) {
  const int shown = CTabPageLayer::Show(update);
  UpdateControlStatus();
  return shown;
}

int ProgEditLayer::OnCreate() {
  if (m_pSynth) m_pSynth->AdviseSink(this);
  return CTabPageLayer::OnCreate();
}

int ProgEditLayer::OnDestroy() {
  // Unsubscribed before the base takes the page down, so that no synth event arrives in between.
  if (m_pSynth) m_pSynth->UnadviseSink(this);
  return CTabPageLayer::OnDestroy();
}

void ProgEditLayer::OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) { UpdateControlStatus(); }

void ProgEditLayer::OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                     const Q52230::SSoundIndex& sound) {
  XESynthLayer::OnIdleRemoteSynthBankListChanged(synth, mode, sound);
  UpdateControlStatus();
}

void ProgEditLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  XESynthLayer::OnIdleRemoteSynthAuditionStateChanged(synth, running);
  UpdateControlStatus();
}

void ProgEditLayer::OnIdleSectionReinitialized(ISection* section) {
  CTabPageLayer::OnIdleSectionReinitialized(section);
  UpdateControlStatus();
}

void ProgEditLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  CTabPageLayer::OnIdleSectionParamChanged(section, paramId);
  // A page whose controls depend on a further parameter has to override this and call the hook
  // itself.
  if (paramId == kOscModeId) UpdateControlStatus();
}
