/*
 * Gives the program edit pages their shared plumbing: registration as a sink of the synth, key
 * ordering and a strip of form tabs. Idle notices about the sound, bank list, audition state or
 * section end in the virtual UpdateControlStatus, so a page states its availability rules in one
 * place. Where a notice is also passed to a base class, that happens first.
 */
#include "Source/Common/Layers/program/ProgEditLayer.h"

#include <algorithm>

ProgEditLayer::ProgEditLayer(IRemoteSynth* synth) : TrackShiftedEditTabPageLayer(synth, Q52230::eModeProgEdit) {}

// The section is tested first so that an absent parameter gives -1, which UsesOsc2 takes as no
// oscillator 2, and cannot pass for mode 0.
int ProgEditLayer::GetOSCMode() const {
  return GetParamSection(GetTargetMode(), 0) ? GetParamValue(GetTargetMode(), 0) : -1;
}

void ProgEditLayer::OnShowing() { UpdateControlStatus(); }

int ProgEditLayer::OnCreate() {
  // The model keeps a sink once: the framework's registration below finds this one in place.
  if (m_pSynth && !m_bAdvised) m_bAdvised = m_pSynth->AdviseSink(this);
  return CTabPageLayer::OnCreate();
}

int ProgEditLayer::OnDestroy() {
  if (m_pSynth && m_bAdvised) m_pSynth->UnadviseSink(this);
  // Clearing the flag lets a later OnCreate register the page again.
  m_bAdvised = false;
  return CTabPageLayer::OnDestroy();
}

// The base resynchronises at once; the availability of controls follows at the idle tick.
void ProgEditLayer::OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                                 const Q52230::SSoundIndex& sound) {
  EditTabPageLayerBase::OnRemoteSynthBankListChanged(synth, mode, sound);
  XERemoteSynthEventHandler::OnRemoteSynthBankListChanged(synth, mode, sound);
}

void ProgEditLayer::OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) {
  UpdateControlStatus();
}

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
  // Only the oscillator mode matters here; a page whose availability hangs on other ids must watch
  // them itself, as the filter page does for its routing.
  if (paramId == 0) UpdateControlStatus();
}

void ProgEditLayer::ApplyKeyValueChange(std::initializer_list<KeyTriple> triples, int paramId, int value) {
  const int mode = GetTargetMode();
  for (const KeyTriple& t : triples) {
    if (paramId != t.low && paramId != t.center && paramId != t.high) continue;
    const int low = GetParamValue(mode, t.low), center = GetParamValue(mode, t.center);
    const int high = GetParamValue(mode, t.high);
    // Only the changed key moves; its neighbours are the limits. With 20, 60, 100 stored, a low of
    // 70 becomes 60 and a center of 110 becomes 100.
    int ordered = value;
    if (paramId == t.low) ordered = std::min(value, center);
    else if (paramId == t.high) ordered = std::max(value, center);
    else ordered = std::min(std::max(value, low), high);
    if (ordered != GetParamValue(mode, paramId)) PutParamValue(mode, paramId, ordered);
    return;
  }
}

bool ProgEditLayer::CreateSublevelTabOfForms(const std::string& image, int y, int tabWidth,
                                             const std::string& background,
                                             std::initializer_list<SublevelForm> forms) {
  // Without a strip no page is made. The order of `forms` matters to callers that derive the
  // oscillator from the tab index.
  if (!EditTabPageLayerBase::CreateSublevelTab(image, y, tabWidth)) return false;
  for (const SublevelForm& f : forms)
    AddSublevelFormPage(new CTabPageLayer(m_pSynth, ""), f.formId, f.mode < 0 ? GetTargetMode() : f.mode, background);
  return true;
}
