#pragma once
// The program's five LFOs (program edit): each one's waveform drawn as a graph above the sub-level tabs,
// one tab per LFO. A graph is computed at the first idle tick from the memory held, and then again only when
// its waveform, shape or start phase changed since the last one, however many changes came between.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class CLumCtrlLFOGraph;

class ProgLFOsLayer : public ProgEditLayer {
 public:
  enum { kOsc1LFO1, kOsc1LFO2, kOsc2LFO1, kOsc2LFO2, kCommonLFO, kGraphs };
  struct GraphRecord {
    int waveId = -1, shapeId = -1, phaseId = -1;
    bool dirty = false;
  };
  // The parameters of each graph: waveform, shape, start phase.
  static constexpr int kGraphIds[kGraphs][3] = {
      {0x400, 0x405, 0x404}, {0x500, 0x505, 0x504}, {0x1400, 0x1405, 0x1404}, {0x1500, 0x1505, 0x1504},
      {0x200, 0x204, 0x203}};

  explicit ProgLFOsLayer(IRemoteSynth* synth);
  ~ProgLFOsLayer() override;

  CLumCtrlLFOGraph* GetGraph(int graph) const { return graph >= 0 && graph < kGraphs ? m_pGraphs[graph] : nullptr; }
  const GraphRecord& GetRecord(int graph) const { return m_records[graph]; }
  // How often each graph was recomputed.
  int GetCalcCount(int graph) const { return m_calcCount[graph]; }

  int OnCreate() override;
  int OnDestroy() override;
  void OnIdle(int ms) override;
  void OnPostDrawBackground(CLumDrawContext*) override {}
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  int GetCurEditOSC() override;
  void UpdateControlStatus() override;

 private:
  void CraeteLFOsControls();
  void ArmRecords();
  void RefreshGraph(int graph, Q52230::ISection* section);

  CLumCtrlLFOGraph* m_pGraphs[kGraphs] = {};
  GraphRecord m_records[kGraphs];
  // What each graph was last given: a shape or phase that did not change keeps its cached curve.
  int m_shape[kGraphs] = {-1, -1, -1, -1, -1}, m_phase[kGraphs] = {-1, -1, -1, -1, -1};
  int m_calcCount[kGraphs] = {};
};
