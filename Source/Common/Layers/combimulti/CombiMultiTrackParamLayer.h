#pragma once
// The per-timbre (per-track) parameters that have no page of their own, as four sub-level tabs of 16-column
// grids built from forms (MIDI and oscillator, pitch and delay, MIDI filters, realtime-control filters), under
// the scale of the whole combination or multi. In a multi three of the tabs read their controls again when the
// instrument's sequencer starts or stops.
#include "Source/Common/Layers/combimulti/CombiMultiLayerBase.h"

class CombiMultiTrackParamLayer : public CombiMultiLayerBase {
 public:
  static constexpr int kTabs = 4;

  CombiMultiTrackParamLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect);
  // 0, 1, 2: the scale's type, key and random amount; -1 for any other index.
  virtual int GetParamId(int index) const = 0;

  int OnCreate() override;
  void CreateOtherSectionControls();
  void CreateSublevelTab();
};

class CombiTimbreParamLayer : public CombiMultiTrackParamLayer {
 public:
  explicit CombiTimbreParamLayer(IRemoteSynth* synth);
  int GetParamId(int index) const override;
};

class MultiTimbreParamLayer : public CombiMultiTrackParamLayer {
 public:
  explicit MultiTimbreParamLayer(IRemoteSynth* synth);
  int GetParamId(int index) const override;
};

// A multi's grid tab: what the sequencer plays may change its tracks' values, so a start or stop shows them again.
class CMultiTrackParamTabPageLayer : public CTabPageLayer {
 public:
  CMultiTrackParamTabPageLayer(IRemoteSynth* synth, const std::string& caption);
  void OnIdleRemoteSynthSeqStateChanged(IRemoteSynth* synth, bool running) override;
};
