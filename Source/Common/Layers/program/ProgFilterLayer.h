#pragma once
// The program's filters (program edit): for each oscillator its routing, its filter EG as a graph, and a
// response graph per filter whose point is cutoff (across) and resonance (up); filter B and oscillator 2
// are usable only where the program uses them. Eight sub-level tabs hold the filters' forms.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class XEControlCreater;

class ProgFilterLayer : public ProgEditLayer {
 public:
  static constexpr int kRoutingId = 0x0700, kTypeAId = 0x0800, kTypeBId = 0x0900, kOsc2 = 0x1000;
  static constexpr int kEGGraphId = 0x19500, kFilterGraphId = 0x19502;
  static constexpr int kResonanceFloor = 99;

  explicit ProgFilterLayer(IRemoteSynth* synth);

  int OnCreate() override;
  int GetCurEditOSC() override;
  void UpdateControlStatus() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  void OnPostDrawBackground(CLumDrawContext* ctx) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnSectionReinitialized(ISection* section) override;
  void OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;

  // The filter of graph index 0-3 (oscillator 1 A, B, oscillator 2 A, B): its parameter ids.
  static int CutoffId(int graph);
  static int ResonanceId(int graph);
  static int BypassId(int graph);

 private:
  void CreateControls();
  void CreateFilterEGControl(int osc, int x, int y, const XEControlCreater& creater);
  void CreateFilterControls(int osc, int x, int y, int yStep, const XEControlCreater& creater);
  void UpdateControls(int id);
  void UpdateRouting(int id);
  void UpdateFilterType(int id);
  void UpdateFreqReso(int graph);
  void RedrawRoutingGraph(bool osc2);
  void DrawRouting(CLumDrawContext* ctx, bool osc2);
  void Enable(int id, bool on);

  int m_iLastEGOsc = -1;
  class CXBCtrlFilterGraph* m_pFilterGraphs[4] = {};
};
