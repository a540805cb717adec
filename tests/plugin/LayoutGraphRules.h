#pragma once
// The checker's rules for pictures drawn from the page's own state: the lines of a routing picture end on what
// they route to (a row, a knob's plate, another line, or the picture's open edge where a signal comes in) and
// never run on through a control.
#include <functional>
#include <string>

class CLumWindowLayer;
struct GrafPort;

namespace layoutcheck {

// The routing pictures among `layer`'s shown controls, read from the composed window `port`; each fault a line
// starting with `where`. `covered` says whether a window pixel lies under a layer above.
std::string RoutingLineFaults(const std::string& where, CLumWindowLayer* layer, const GrafPort* port,
                              const std::function<bool(int, int)>& covered);

}  // namespace layoutcheck
