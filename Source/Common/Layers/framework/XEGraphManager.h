#pragma once
// What a page asks of a graph manager: the managers turn one graph's value record into single parameter
// writes and back. Each kind has its own manager class (envelopes, key tracking, ...); the page keeps one
// list per kind, owns what is in them, and offers values in the order its synchronisation rules say.
class CLumControl;

enum XEGraphKind {
  kGraphEnvelope, kGraphKeyTrk, kGraphVeloZone, kGraphFxRouting, kGraphOscImage, kGraphArpPat, kGraphArpAssign,
  kGraphKindCount
};

class XEGraphManager {
 public:
  virtual ~XEGraphManager() = default;
  // A bound control's value changed: copy it into the graph. True when the control is one of the manager's.
  virtual bool ParamToControl(CLumControl* control, int paramId, int targetMode) = 0;
  // The graph reported a value record: write its parameters. True when the graph is the manager's.
  virtual bool ControlToParam(CLumControl* graph, void* value) = 0;
  // The graph it feeds; null when it has none.
  virtual CLumControl* Graph() const = 0;
};
