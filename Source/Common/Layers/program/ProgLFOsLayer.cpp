/*
 * Changes are gathered and drawn later: events only note in a graph's record which of its
 * parameters moved, and the next idle tick reads those from the edit buffer and computes the curve
 * once. Construction, a reinitialized section and the end of an audition arm the records in full.
 * Drawing needs an edit buffer, and until there is one the records stay dirty and wait. The graphs
 * belong to this page, which deletes them itself when it is destroyed.
 */
#include "Source/Common/Layers/program/ProgLFOsLayer.h"

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Layers/framework/PageBox.h"

namespace {

constexpr int kOscModeId = 0;
constexpr int kHidden = 1000;  // the waveform selectors stand off the page: they only carry changes to it

struct Panel {
  int x, width;
  const char* header;
  int first, count;  // graphs
};
// Graph numbers run on from panel to panel: OSC2 starts at 2 and holds 2, so it shows graphs 2 and
// 3, at x 9 and 169 inside its box.
constexpr Panel kPanels[] = {{9, 317, "OSC1", 0, 2}, {329, 317, "OSC2", 2, 2}, {649, 158, "Common", 4, 1}};

}  // namespace

ProgLFOsLayer::ProgLFOsLayer(IRemoteSynth* synth) : ProgEditLayer(synth) {}

ProgLFOsLayer::~ProgLFOsLayer() = default;

int ProgLFOsLayer::OnCreate() {
  CraeteLFOsControls();
  // A page built on a memory already held draws it at the first idle tick, as after a receive: no event
  // will tell it what that memory holds.
  ArmRecords();
  CreateSublevelTabOfForms("Tab_Low_Prog_LFOs", 130, 76, "",
                           {{0x422, -1}, {0x423, -1}, {0x424, -1}, {0x425, -1}, {0x426, -1}});
  UpdateControlStatus();
  return ProgEditLayer::OnCreate();
}

void ProgLFOsLayer::CraeteLFOsControls() {
  for (const Panel& p : kPanels) {
    PageBox head(this, "Container_Horizontal_1", p.x, 5, p.width, 0);
    head.Label(5, 5, p.header, 80, PageBox::kCategoryLabel);
    PageBox body(this, "Container_Base", p.x, 25, p.width, 101);
    for (int n = 0; n < p.count; ++n) {
      const int g = p.first + n;
      // Control id 0 for every graph: they are found through the page's pointers, not by id.
      m_pGraphs[g] = body.Add(body.factory.CreateLFOGraph(9 + 160 * n, 10, 0));
      if (m_pGraphs[g]) m_pGraphs[g]->Enable(true);
      XEControlCreater offPage;
      auto* wave = offPage.CreateSoundSelector(kHidden, kHidden, 11, 8, kGraphIds[g][0], 0);
      AddControl(wave, false);
      wave->Hide(false);
      LinkControlWithParam(wave, GetTargetMode(), kGraphIds[g][0]);
      SynchronizeControlWithParam(wave, true);
    }
  }
}

int ProgLFOsLayer::OnDestroy() {
  // The loop variable is a reference, so the member itself becomes null and GetGraph and
  // UpdateControlStatus see that the graph is gone.
  for (CLumCtrlLFOGraph*& g : m_pGraphs) {
    if (!g) continue;
    RemoveControl(g, false);
    g->Destroy();
    delete g;
    g = nullptr;
  }
  return ProgEditLayer::OnDestroy();
}

void ProgLFOsLayer::ArmRecords() {
  for (int g = 0; g < kGraphs; ++g) m_records[g] = {kGraphIds[g][0], kGraphIds[g][1], kGraphIds[g][2], true};
}

void ProgLFOsLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  ProgEditLayer::OnIdleSectionParamChanged(section, paramId);
  for (int g = 0; g < kGraphs; ++g)
    for (int f = 0; f < 3; ++f) {
      // Parameter 0x1404 matches graph 2, field 2, so only that record's phaseId is set. Further
      // changes before the tick add to the same record.
      if (kGraphIds[g][f] != paramId) continue;
      int* field[3] = {&m_records[g].waveId, &m_records[g].shapeId, &m_records[g].phaseId};
      *field[f] = paramId;
      m_records[g].dirty = true;
    }
}

void ProgLFOsLayer::OnIdleSectionReinitialized(ISection* section) {
  ProgEditLayer::OnIdleSectionReinitialized(section);
  ArmRecords();
}

void ProgLFOsLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  ProgEditLayer::OnIdleRemoteSynthAuditionStateChanged(synth, running);
  if (!running && IsVisible()) ArmRecords();
}

void ProgLFOsLayer::OnIdle(int ms) {
  Q52230::ISection* section = m_pSynth ? m_pSynth->GetEditBuffer(GetTargetMode()) : nullptr;
  for (int g = 0; section && g < kGraphs; ++g)
    if (m_records[g].dirty) RefreshGraph(g, section);
  ProgEditLayer::OnIdle(ms);
}

void ProgLFOsLayer::RefreshGraph(int g, Q52230::ISection* section) {
  GraphRecord& r = m_records[g];
  CLumCtrlLFOGraph* graph = m_pGraphs[g];
  if (graph) {
    bool changed = false;
    if (r.waveId != -1) {
      graph->SetLFOType(section->GetParamI(r.waveId));
      changed = true;
    }
    if (r.shapeId != -1) {
      const int shape = section->GetParamI(r.shapeId);
      // An unchanged shape alone causes no Calc, while a waveform or phase in the record leads to
      // one even at the same value.
      if (shape != m_shape[g]) {
        m_shape[g] = shape;
        graph->SetShape(shape);
        changed = true;
      }
    }
    if (r.phaseId != -1) {
      const int phase = section->GetParamI(r.phaseId);
      m_phase[g] = phase;
      // The second argument scales degrees so that 360 gives 700; 90 gives 175. Multiplying first
      // keeps the integer division from losing the fraction.
      graph->SetPhase(phase, phase * 700 / 360);
      changed = true;
    }
    if (changed) {
      graph->Calc(true);
      ++m_calcCount[g];
    }
  }
  // Back to no ids and not dirty, also when the graph is null, so the record isn't visited again
  // until something changes.
  r = GraphRecord{};
}

void ProgLFOsLayer::UpdateControlStatus() {
  if (!m_pGraphs[kOsc2LFO1] || !m_pGraphs[kOsc2LFO2]) return;
  const int oscMode = GetParamValue(GetTargetMode(), kOscModeId);
  // Modes 0 and 2 use one oscillator, so oscillator 2's graphs are greyed in them.
  const bool on = oscMode != 0 && oscMode != 2;
  for (int g : {kOsc2LFO1, kOsc2LFO2}) on ? m_pGraphs[g]->Enable(true) : m_pGraphs[g]->Disable(true);
}

// Tabs 0 and 1 belong to oscillator 1, tabs 2 and 3 to oscillator 2; 0 stands for neither.
int ProgLFOsLayer::GetCurEditOSC() {
  const int tab = GetActiveSublevelTabIndex();
  return tab == 0 || tab == 1 ? 1 : tab == 2 || tab == 3 ? 2 : 0;
}
