#pragma once
// The base of the program edit pages (basic, pitch, filter, amplifier, LFOs, AMS mixer, easy edit): a page of
// the program edit buffer (mode 3) that knows the program's oscillator mode and which oscillator its visible
// sub-level tab edits, and brings its controls' availability in line with the parameters in one hook,
// UpdateControlStatus, at every event that can change it.
#include <initializer_list>
#include <list>
#include <string>

#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

class ProgEditLayer : public TrackShiftedEditTabPageLayer {
 public:
  // The oscillator modes of parameter 0.
  enum { kOscSingle = 0, kOscDouble = 1, kOscDrums = 2, kOscDoubleDrums = 3 };
  // Oscillator-2 parameters lie this far above their oscillator-1 twins.
  static constexpr int kOsc2Offset = 0x1000;

  explicit ProgEditLayer(IRemoteSynth* synth);

  // The program's oscillator mode; -1 when no section holds parameter 0.
  int GetOSCMode() const;
  // Double and Double Drums use oscillator 2.
  static bool UsesOsc2(int oscMode) { return oscMode == kOscDouble || oscMode == kOscDoubleDrums; }
  // The oscillator the visible sub-level tab edits: 0 common (or no strip), 1, 2.
  virtual int GetCurEditOSC() { return 0; }
  virtual void UpdateControlStatus() {}

  void OnShowing() override;
  int OnCreate() override;
  int OnDestroy() override;
  void OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode,
                                        const Q52230::SSoundIndex& sound) override;
  using XESynthLayer::OnIdleRemoteSynthBankListChanged;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;

  // A key track's three note parameters: low, center and high key.
  struct KeyTriple {
    int low, center, high;
  };
  // Keeps low <= center <= high after a change of one of `triples`' ids to `value`: writes the ordered value
  // back when it differs (the second notice then finds the triple in order). Other ids: nothing.
  void ApplyKeyValueChange(std::initializer_list<KeyTriple> triples, int paramId, int value);

 protected:
  struct SublevelForm {
    int formId;
    int mode;  // the page's own when -1
  };
  // The sub-level tab strip with one plain page per form, in order (the tab index is the form's place).
  bool CreateSublevelTabOfForms(const std::string& image, int y, int tabWidth, const std::string& background,
                                std::initializer_list<SublevelForm> forms);
};
