#pragma once
// The checker's rules for pictures drawn from the page's own state: the lines of a routing picture end on what
// they route to (a row, a knob's plate, another line, or the picture's open edge where a signal comes in) and
// never run on through a control; and a graph drawn from values changes when one of them does.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CLumControl;
class CLumWindowLayer;
struct GrafPort;
namespace Q52230 {
class ISection;
}

namespace layoutcheck {

// The routing pictures among `layer`'s shown controls, read from the composed window `port`; each fault a line
// starting with `where`. `covered` says whether a window pixel lies under a layer above.
std::string RoutingLineFaults(const std::string& where, CLumWindowLayer* layer, const GrafPort* port,
                              const std::function<bool(int, int)>& covered);

// A graph and the parameters it is drawn from.
struct GraphSource {
  CLumControl* graph;
  std::vector<CLumControl*> parts;  // the graph and any control drawing part of it
  std::vector<std::pair<Q52230::ISection*, int>> params;
  std::vector<int> shows;  // a value for each parameter where the graph shows each of them; empty when none is known
};

// The shown graphs of a page with what they are drawn from: each graph a manager feeds through its stand-by bars,
// the LFO page's waveforms and the filter page's responses.
std::vector<GraphSource> GraphSources(CLumWindowLayer* page);

// Each graph drawn at the lowest, middle and highest value of each of its parameters, the others as the memory holds
// them, then as the graph's `shows`, then all at their lowest, then at a few fixed draws of their values: a graph
// whose pixels are the same at every value in every one of those is named with `where`, the graph and the parameter.
// A parameter the memory changes in none of them, or whose first value the graph draws two ways in every setting, is
// not judged. `show` brings a changed value to the page
// and composes the window `port`; every value is put back after.
std::string GraphValueFaults(const std::string& where, CLumWindowLayer* page, const std::vector<GraphSource>& graphs,
                             const GrafPort* port, const std::function<void()>& show);

}  // namespace layoutcheck
