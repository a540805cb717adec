#include "tests/plugin/LayoutGraphRules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "Source/Common/Layers/graphs/VeloZoneGraphManager.h"
#include "Source/Common/Layers/program/ProgFilterLayer.h"
#include "Source/Common/Layers/program/ProgLFOsLayer.h"
#include "model/Section.h"
#include "compat/draw/GrafPort.h"
#include "framework/LumWindowLayer.h"
#include "style/PanelStyle.h"
#include "tests/plugin/LayoutChecker.h"

namespace layoutcheck {

namespace {

// The pictures whose lines route something, drawn in the routing colour.
const char* const kRoutingPictures[] = {"Container_MasterFX_Routing"};

struct RouteRect {
  int left, top, right, bottom;  // window pixels, right and bottom outside
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// What a routing picture's line may end on, and the picture, in window pixels.
struct Picture {
  RouteRect area;
  std::vector<std::pair<RouteRect, std::string>> targets;  // and how a fault names each
};

class RouteLines {
 public:
  // The lines' colour: the picture's commonest colour near the routing colour (the art blends it into its face).
  RouteLines(const GrafPort* port, const Picture& picture, const std::function<bool(int, int)>& covered)
      : m_port(port), m_picture(picture), m_covered(covered) {
    std::map<uint32_t, int> near, all;
    const RouteRect& a = picture.area;
    for (int y = std::max(a.top, 0); y < std::min(a.bottom, port->height); ++y)
      for (int x = std::max(a.left, 0); x < std::min(a.right, port->width); ++x) {
        const uint32_t p = port->Row(y)[x] & 0xFFFFFFu;
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((p >> shift) & 0xFF) - int((kStyle >> shift) & 0xFF));
        if (d < 120) ++near[p];
        ++all[p];
      }
    int most = 0;
    for (const auto& [colour, count] : near)
      if (count > most) most = count, m_colour = colour;
    most = 0;
    for (const auto& [colour, count] : all)
      if (count > most) most = count, m_face = colour;
  }

  // Any ink of the picture but its face: a line, a mark, a letter.
  bool Ink(int x, int y) const {
    if (!m_picture.area.Holds(x, y) || x >= m_port->width || y >= m_port->height || x < 0 || y < 0) return false;
    return (m_port->Row(y)[x] & 0xFFFFFFu) != m_face && !m_covered(x, y);
  }
  bool On(int x, int y) const {
    if (!m_picture.area.Holds(x, y) || x >= m_port->width || y >= m_port->height || x < 0 || y < 0) return false;
    return (m_port->Row(y)[x] & 0xFFFFFFu) == m_colour && !m_covered(x, y);
  }
  // The target an end at (x, y) meets, on in the line's direction (dx, dy): at once, or past the ink that ends
  // the line (an arrowhead) without a pixel of the face between; null when none. A box the line lies in (a
  // panel) is none.
  const std::string* Target(int x, int y, int dx, int dy) const {
    for (int step = 1; step <= 8; ++step) {
      const int tx = x + dx * step, ty = y + dy * step;
      // Either pixel of the line's width.
      for (const auto& [r, name] : m_picture.targets)
        if ((r.Holds(tx, ty) || r.Holds(tx + dy * dy, ty + dx * dx)) && !r.Holds(x, y)) return &name;
      if (step >= 2 && (!m_picture.area.Holds(tx, ty) || (m_port->Row(ty)[tx] & 0xFFFFFFu) == m_face)) return nullptr;
    }
    return nullptr;
  }
  // Whether the line meets the target at the middle of the side it meets (a way in or out of a box).
  bool AtItsMiddle(const std::string* c, int x, int y, int dx) const {
    for (const auto& [r, target] : m_picture.targets)
      if (&target == c) return dx != 0 ? std::abs(y - (r.top + r.bottom) / 2) <= 3 : std::abs(x - (r.left + r.right) / 2) <= 3;
    return false;
  }
  // Whether the line meets another at this end (a corner or a join), beside it across the line's direction.
  bool Joins(int x, int y, int dx, int dy) const {
    for (int side = -3; side <= 3; ++side) {
      if (side >= -1 && side <= 1) continue;
      if (On(x + dy * side, y + dx * side) || On(x + dx + dy * side, y + dy + dx * side)) return true;
    }
    return false;
  }
  // Whether a line of the same row or column goes on past the target, as one running through it.
  bool GoesOnPast(const std::string* c, int x, int y, int dx, int dy) const {
    for (const auto& [r, target] : m_picture.targets) {
      if (&target != c) continue;
      const int px = dx > 0 ? r.right : dx < 0 ? r.left - 1 : x, py = dy > 0 ? r.bottom : dy < 0 ? r.top - 1 : y;
      for (int step = 0; step < 3; ++step)
        if (On(px + dx * step, py + dy * step)) return true;
    }
    return false;
  }

  static constexpr uint32_t kStyle = panelstyle::ArgbOf(panelstyle::kRouteLine);

 private:
  uint32_t m_colour = 0, m_face = 0;
  const GrafPort* m_port;
  const Picture& m_picture;
  const std::function<bool(int, int)>& m_covered;
};

// Each end of each line: on the picture's open left edge (a signal coming in), on a target, or joining another
// line; a line that stops on a target away from the middle of its side and goes on past it runs through it.
std::string RouteFaults(const std::string& where, const RouteLines& lines, const Picture& picture) {
  std::ostringstream out;
  const RouteRect& a = picture.area;
  auto end = [&](int x, int y, int dx, int dy, const char* what) {
    if (dx < 0 && x <= a.left + 1) return;  // where the signal enters
    if (const std::string* c = lines.Target(x, y, dx, dy)) {
      if (!lines.AtItsMiddle(c, x, y, dx) && lines.GoesOnPast(c, x, y, dx, dy)) out << where << ": the routing line " << what << " runs through " << *c << "\n";
      return;
    }
    if (lines.Joins(x, y, dx, dy)) return;
    out << where << ": the routing line " << what << " ends at (" << x << ", " << y << ") on nothing\n";
  };
  // Rows: a line is two pixels thick; its upper row stands for it.
  for (int y = a.top; y < a.bottom; ++y)
    for (int x = a.left; x < a.right;) {
      if (!lines.On(x, y) || lines.On(x, y - 1)) {
        ++x;
        continue;
      }
      int last = x;
      while (lines.On(last + 1, y)) ++last;
      if (last - x >= 6) {
        const std::string what = "along y " + std::to_string(y) + " from x " + std::to_string(x) + " to " +
                                 std::to_string(last);
        end(x, y, -1, 0, what.c_str());
        end(last, y, 1, 0, what.c_str());
      }
      x = last + 1;
    }
  // Columns, by their left column.
  for (int x = a.left; x < a.right; ++x)
    for (int y = a.top; y < a.bottom;) {
      if (!lines.On(x, y) || lines.On(x - 1, y)) {
        ++y;
        continue;
      }
      int last = y;
      while (lines.On(x, last + 1)) ++last;
      if (last - y >= 6) {
        const std::string what = "down x " + std::to_string(x) + " from y " + std::to_string(y) + " to " +
                                 std::to_string(last);
        end(x, y, 0, -1, what.c_str());
        end(x, last, 0, 1, what.c_str());
      }
      y = last + 1;
    }
  return out.str();
}

struct Run {
  int at, from, to;  // the row (or column) and the span along it
};

// The runs of line at least seven pixels long, along rows (`rows`) or down columns; a run two pixels thick is
// read once, by its upper row or left column.
std::vector<Run> Runs(const RouteLines& lines, const RouteRect& a, bool rows) {
  std::vector<Run> runs;
  const int outerFrom = rows ? a.top : a.left, outerTo = rows ? a.bottom : a.right;
  const int innerFrom = rows ? a.left : a.top, innerTo = rows ? a.right : a.bottom;
  auto on = [&](int outer, int inner) { return rows ? lines.On(inner, outer) : lines.On(outer, inner); };
  for (int o = outerFrom; o < outerTo; ++o)
    for (int i = innerFrom; i < innerTo;) {
      if (!on(o, i) || on(o - 1, i)) {
        ++i;
        continue;
      }
      int last = i;
      while (on(o, last + 1)) ++last;
      if (last - i >= 6) runs.push_back({o, i, last});
      i = last + 1;
    }
  return runs;
}

// An insert routing graph: a line that ends on another's middle (a source joining a slot's row) carries the
// junction dot that tells a join from a crossing, and no line runs along the source numbers.
std::string InsertRoutingFaults(const std::string& where, const RouteLines& lines, const RouteRect& a, int labelsTop) {
  std::ostringstream out;
  const std::vector<Run> rows = Runs(lines, a, true), columns = Runs(lines, a, false);
  for (const Run& v : columns)
    for (const Run& h : rows) {
      const int x = v.at, y = h.at;
      // A run that meets another starts or ends a pixel off it: the other's pixel is not its own.
      if (x < h.from - 1 || x > h.to + 1 || y < v.from - 1 || y > v.to + 1) continue;
      const bool hThrough = x - h.from >= 3 && h.to - x >= 3, vThrough = y - v.from >= 3 && v.to - y >= 3;
      if (hThrough == vThrough) continue;  // a crossing, or a corner
      const bool dot = lines.Ink(x + 1, y + 1) || lines.Ink(x - 1, y + 1) || lines.Ink(x + 1, y - 1) ||
                       lines.Ink(x - 1, y - 1);
      if (!dot)
        out << where << ": routing lines join at (" << x << ", " << y << ") without a junction dot, as though they crossed\n";
    }
  // The numbers' top: the first row of ink under the source lines' start.
  int numbersTop = -1;
  for (int y = labelsTop; y < a.bottom && numbersTop < 0; ++y)
    for (int x = a.left; x < a.right && numbersTop < 0; ++x)
      if (lines.Ink(x, y) && !lines.On(x, y)) numbersTop = y;
  if (numbersTop >= 0)
    for (const Run& h : rows)
      if (h.at >= numbersTop - 3)
        out << where << ": the routing line along y " << h.at << " from x " << h.from << " to " << h.to
            << " runs over the source numbers (their top at y " << numbersTop << ")\n";
  return out.str();
}

}  // namespace

std::string RoutingLineFaults(const std::string& where, CLumWindowLayer* layer, const GrafPort* port,
                              const std::function<bool(int, int)>& covered) {
  if (!port || !layer) return {};
  const tagLumRect& lr = layer->GetRect();
  auto window = [&](const CLumControl* c) {
    const tagLumRect& r = c->GetRect();
    return RouteRect{r.left + lr.left, r.top + lr.top, r.right + lr.left, r.bottom + lr.top};
  };
  std::string faults;
  auto* page = dynamic_cast<XESynthLayer*>(layer);
  for (const char* name : kRoutingPictures) {
    const CLumBmp* image = XEControlCreater::Image(name);
    for (int i = 0; page && image && i < page->GetContainerCount(); ++i) {
      const XEControlContainer* box = page->GetContainerByIndex(i);
      if (!box || box->m_pBackground != image || !box->m_bVisible) continue;
      Picture picture{RouteRect{box->m_x + lr.left, box->m_y + lr.top, box->m_x + box->m_width + lr.left,
                                box->m_y + box->m_height + lr.top},
                      {}};
      // Its targets: the shown controls and boxes over it, but for boxes holding it whole (the panel behind it).
      auto target = [&](const RouteRect& r, const std::string& name) {
        const bool holdsIt = r.left <= picture.area.left && r.top <= picture.area.top && r.right >= picture.area.right &&
                             r.bottom >= picture.area.bottom;
        if (!holdsIt) picture.targets.push_back({r, name});
      };
      for (const CLumControl* t : layer->GetControls())
        if (t->IsVisible() && t->GetRect().left < 1000) target(window(t), LayoutChecker::Describe(t));
      for (int j = 0; j < page->GetContainerCount(); ++j) {
        const XEControlContainer* other = page->GetContainerByIndex(j);
        if (j == i || !other || !other->m_bVisible || other->m_x >= 1000) continue;
        // A box stands while anything of it shows: a box whose controls are all hidden is gone.
        bool shows = other->GetCount() == 0;
        for (int k = 0; k < other->GetCount() && !shows; ++k) shows = other->GetAt(k) && other->GetAt(k)->IsVisible();
        if (!shows) continue;
        target(RouteRect{other->m_x + lr.left, other->m_y + lr.top, other->m_x + other->m_width + lr.left,
                         other->m_y + other->m_height + lr.top},
               "the box at (" + std::to_string(other->m_x) + ", " + std::to_string(other->m_y) + " " +
                   std::to_string(other->m_width) + "x" + std::to_string(other->m_height) + ")");
      }
      faults += RouteFaults(where, RouteLines(port, picture, covered), picture);
    }
  }
  // The insert effects' routing: the part that holds the sources' lines.
  for (CLumControl* c : layer->GetControls()) {
    auto* graph = dynamic_cast<CXBCtrlFxRoutingGraph*>(c);
    if (!graph || !graph->IsVisible() || graph->GetRect().left >= 1000) continue;
    const RouteRect area = window(graph);
    if (graph->SourceX(0) < graph->GetRect().left || graph->SourceX(0) >= graph->GetRect().right) continue;
    const Picture picture{area, {}};
    faults += InsertRoutingFaults(where, RouteLines(port, picture, covered), area, graph->SourceTop() + 1 + lr.top);
  }
  return faults;
}

namespace {

constexpr int kOscModeId = 0;

bool OnThePage(const CLumControl* c) { return c && c->IsVisible() && c->GetRect().left < 1000 && c->GetRect().top < 1000; }

// The words of a routing graph's entries it keeps without drawing them: a parameter that reaches these alone is no
// value the graph shows. Each slot's on/off switch (the slot's row beside the graph shows it); the last slot's
// effect type, which shows only as a double size covering the next slot, and the last has none; and the value of a
// program source's kit-bus word, of which only whether it is none shows (its slot is its place, not its value).
void ForgetUndrawn(tagFxRoutingValue& v, int entry) {
  v.slotAux = 0;
  if (entry == CXBCtrlFxRoutingGraph::kSlots - 1) v.slotEffectType = 0;
  if (v.sourceMode != -1)
    for (int32_t& word : v.kitBus) word = word == -1 ? -1 : 0;
}

using Entries = std::vector<tagFxRoutingValue>;

// A routing graph's entries before and after its stand-by bar `bar` of parameter `id` passes `value`; the bar
// and the graph are put back after.
std::pair<Entries, Entries> EntriesAround(XEGraphManager* manager, CXBCtrlFxRoutingGraph* graph, CLumControl* bar,
                                          int id, int value, int mode) {
  auto entries = [&] {
    Entries all(CXBCtrlFxRoutingGraph::kEntries);
    for (int e = 0; e < CXBCtrlFxRoutingGraph::kEntries; ++e) graph->GetFxRoutingValue(&all[size_t(e)], e);
    return all;
  };
  const Entries before = entries();
  const int held = bar->GetIntValue();
  bar->SetIntValue(value, false);
  manager->ParamToControl(bar, id, mode);
  const Entries after = entries();
  bar->SetIntValue(held, false);
  manager->ParamToControl(bar, id, mode);
  return {before, after};
}

bool OnlyUndrawn(XEGraphManager* manager, CLumControl* standBy, int paramId, XESynthLayer* page) {
  auto* graph = dynamic_cast<CXBCtrlFxRoutingGraph*>(manager->Graph());
  if (!graph) return false;
  // Enabled for the trial: a read-only kit-bus word passes as none whatever its value.
  const bool enabled = standBy->IsEnabled();
  standBy->Enable(true);
  const auto [before, after] =
      EntriesAround(manager, graph, standBy, paramId, standBy->GetIntValue() == 0 ? 1 : 0, page->GetTargetMode());
  standBy->Enable(enabled);
  manager->ParamToControl(standBy, paramId, page->GetTargetMode());
  bool kept = false, drawn = false;
  for (size_t e = 0; e < before.size(); ++e) {
    tagFxRoutingValue a = before[e], b = after[e];
    kept = kept || std::memcmp(&a, &b, sizeof a) != 0;
    ForgetUndrawn(a, int(e));
    ForgetUndrawn(b, int(e));
    drawn = drawn || std::memcmp(&a, &b, sizeof a) != 0;
  }
  return kept && !drawn;
}

// A setting where a routing graph shows each of its values: every source on the first slot, every slot single
// and chained into the next, so that each row is reached and each chain, target and type moves a line. Which
// word of the graph's entries a parameter feeds is read from the graph, a value put through its bar.
std::vector<int> RoutingShown(XEGraphManager* manager, const std::vector<CLumControl*>& standBys,
                              const std::vector<Q52230::PARAMDESC>& descs, int mode) {
  auto* graph = dynamic_cast<CXBCtrlFxRoutingGraph*>(manager->Graph());
  std::vector<int> setting(standBys.size());
  for (size_t j = 0; j < standBys.size(); ++j) {
    setting[j] = descs[j].minValue;
    if (!graph) continue;
    CLumControl* bar = standBys[j];
    const int low = descs[j].minValue;
    const auto [before, after] =
        EntriesAround(manager, graph, bar, bar->m_iId, bar->GetIntValue() == low ? low + 1 : low, mode);
    const bool sixteen = before[0].sourceMode == -1;
    for (size_t e = 0; e < before.size(); ++e) {
      const tagFxRoutingValue &a = before[e], &b = after[e];
      if (a.slotChain != b.slotChain) setting[j] = 1;
      if (a.sourceBus != b.sourceBus) setting[j] = sixteen ? 2 : 1;  // "IFX1" in the source's list
      if (a.secondSourceBus != b.secondSourceBus) setting[j] = 2;
    }
  }
  return setting;
}

// A setting where a velocity-zone graph shows each of its values: every zone switched on, their bottoms falling
// evenly through the window, each with a cross-fade of a few steps, the window whole. Zones of the memory sit at
// a bottom of 1, empty lanes whose cross-fades and curves draw nothing. `standBys` carries each parameter's bar.
std::vector<int> VeloZonesShown(const std::vector<CLumControl*>& standBys, const std::vector<Q52230::PARAMDESC>& descs) {
  using M = VeloZoneGraphManager;
  std::vector<int> setting(standBys.size());
  for (size_t j = 0; j < standBys.size(); ++j) {
    const int user = standBys[j]->m_iUserValue;
    int list = M::kLists - 1;
    while (list > 0 && user < M::kFirstUser[list]) --list;
    const int zone = user - M::kFirstUser[list];
    const int value[M::kLists] = {1, 127 - 16 * (zone + 1), 8, descs[j].minValue, 127, 1, descs[j].minValue};
    setting[j] = std::clamp(value[list], descs[j].minValue, descs[j].maxValue);
  }
  return setting;
}

std::vector<uint32_t> GraphPixels(const GrafPort* port, const tagLumRect& r) {
  std::vector<uint32_t> out;
  for (int y = std::max(0, r.top); y < std::min(port->height, r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(port->width, r.right); ++x) out.push_back(port->Row(y)[x] & 0xFFFFFFu);
  return out;
}

}  // namespace

std::vector<GraphSource> GraphSources(CLumWindowLayer* layer) {
  std::vector<GraphSource> out;
  auto* page = dynamic_cast<XESynthLayer*>(layer);
  if (!page) return out;
  // The program's oscillator mode builds its pages anew: it is what pages there are, not a value a graph shows.
  const bool program = page->GetTargetMode() == Q52230::eModeProgPlay || page->GetTargetMode() == Q52230::eModeProgEdit;
  // A manager owns the parameters of the stand-by bars it takes a value from.
  for (int kind = 0; kind < kGraphKindCount; ++kind)
    for (XEGraphManager* manager : page->GetGraphManagers(XEGraphKind(kind))) {
      GraphSource source{manager->Graph(), {manager->Graph()}, {}, {}};
      std::vector<CLumControl*> standBys;
      if (!OnThePage(source.graph)) continue;
      // A routing graph split in two draws its outputs in a second control of its kind with no id.
      for (CLumControl* c : layer->GetControls())
        if (c != source.graph && c->m_iId == -1 && OnThePage(c) && typeid(*c) == typeid(*source.graph))
          source.parts.push_back(c);
      for (CLumControl* c : layer->GetControls()) {
        const SParamIdInfo info = page->GetParameterIdByControl(c);
        if (!info.section || OnThePage(c) || (program && info.paramId == kOscModeId) ||
            !manager->ParamToControl(c, info.paramId, page->GetTargetMode()) || OnlyUndrawn(manager, c, info.paramId, page))
          continue;
        const std::pair<Q52230::ISection*, int> param{info.section, info.paramId};
        if (std::find(source.params.begin(), source.params.end(), param) == source.params.end()) {
          source.params.push_back(param);
          standBys.push_back(c);
        }
      }
      if (source.params.empty()) continue;
      std::vector<Q52230::PARAMDESC> descs(source.params.size());
      for (size_t j = 0; j < descs.size(); ++j) source.params[j].first->GetParamDesc(source.params[j].second, &descs[j]);
      if (kind == kGraphVeloZone) source.shows = VeloZonesShown(standBys, descs);
      if (kind == kGraphFxRouting) source.shows = RoutingShown(manager, standBys, descs, page->GetTargetMode());
      out.push_back(source);
    }
  // The program pages that feed their graphs themselves, from the sections the page reads.
  auto add = [&](CLumControl* graph, std::initializer_list<int> ids) {
    GraphSource source{graph, {graph}, {}, {}};
    for (int id : ids)
      if (Q52230::ISection* s = page->GetParamSection(page->GetTargetMode(), id)) source.params.push_back({s, id});
    if (OnThePage(graph) && !source.params.empty()) out.push_back(source);
  };
  if (auto* lfos = dynamic_cast<ProgLFOsLayer*>(page))
    for (int g = 0; g < ProgLFOsLayer::kGraphs; ++g)
      add(lfos->GetGraph(g), {ProgLFOsLayer::kGraphIds[g][0], ProgLFOsLayer::kGraphIds[g][1], ProgLFOsLayer::kGraphIds[g][2]});
  if (dynamic_cast<ProgFilterLayer*>(page))
    for (int g = 0; g < 4; ++g) {
      const int osc = g >= 2 ? ProgFilterLayer::kOsc2 : 0;
      add(page->GetControlById(ProgFilterLayer::kFilterGraphId + g, 0),
          {(g % 2 ? ProgFilterLayer::kTypeBId : ProgFilterLayer::kTypeAId) + osc, ProgFilterLayer::BypassId(g),
           ProgFilterLayer::CutoffId(g), ProgFilterLayer::ResonanceId(g)});
    }
  return out;
}

namespace {

// Settings of a graph's other parameters tried before a parameter is taken to show nothing.
constexpr uint32_t kContexts = 14;

// A fixed draw for parameter `j` in setting `context`.
uint32_t Draw(uint32_t context, uint32_t j) {
  uint32_t x = context * 0x9E3779B9u ^ (j + 1) * 0x85EBCA6Bu;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  return x;
}

std::string Hex(int id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(id));
  return text;
}

// A parameter's lowest, middle and highest value, each once.
std::vector<int> Probes(const Q52230::PARAMDESC& d) {
  std::vector<int> v{d.minValue, (d.minValue + d.maxValue) / 2, d.maxValue};
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace

std::string GraphValueFaults(const std::string& where, CLumWindowLayer* layer, const std::vector<GraphSource>& graphs,
                             const GrafPort* port, const std::function<void()>& show) {
  if (!port || !layer) return {};
  const tagLumRect& lr = layer->GetRect();
  std::ostringstream out;
  for (const GraphSource& source : graphs) {
    // A disabled graph may show its values or not (a graph of an oscillator the program does not play).
    if (!source.graph->IsEnabled()) continue;
    auto pixels = [&] {
      std::vector<uint32_t> all;
      for (const CLumControl* part : source.parts) {
        const tagLumRect& r = part->GetRect();
        const std::vector<uint32_t> p =
            GraphPixels(port, {r.left + lr.left, r.top + lr.top, r.right + lr.left, r.bottom + lr.top});
        all.insert(all.end(), p.begin(), p.end());
      }
      return all;
    };
    std::vector<Q52230::PARAMDESC> descs(source.params.size());
    std::vector<int> held(source.params.size());
    for (size_t i = 0; i < source.params.size(); ++i) {
      source.params[i].first->GetParamDesc(source.params[i].second, &descs[i]);
      held[i] = source.params[i].first->GetParamI(source.params[i].second);
    }
    auto put = [&](size_t i, int v) { return source.params[i].first->PutParamI(source.params[i].second, v); };
    for (size_t i = 0; i < source.params.size(); ++i) {
      Q52230::ISection* section = source.params[i].first;
      const int id = source.params[i].second;
      const std::vector<int> values = Probes(descs[i]);
      if (values.size() < 2) continue;
      // The parameter at its values with the graph's others as the memory holds them; where that shows nothing
      // (a zone switched off hides its curve), with the others at values of a few fixed draws.
      bool changes = false, steady = false, taken = false;
      for (uint32_t context = 0; context < kContexts && !changes; ++context) {
        // The memory's setting first, then the graph's own where it shows its values, then every other value at
        // its lowest (each timbre's bus on its kit, whose words then show), then the draws.
        if (context == 1 && source.shows.empty()) continue;
        std::vector<int> setting = context == 1 ? source.shows : held;
        for (size_t j = 0; j < source.params.size() && context == 2; ++j) setting[j] = descs[j].minValue;
        for (size_t j = 0; j < source.params.size() && context > 2; ++j) {
          const uint32_t span = uint32_t(descs[j].maxValue - descs[j].minValue) + 1;
          if (j != i && span > 1) setting[j] = descs[j].minValue + int(Draw(context - 2, uint32_t(j)) % span);
        }
        for (size_t j = 0; j < source.params.size(); ++j)
          if (j != i) put(j, setting[j]);
        // A setting where the memory keeps the value (a start phase is read-only under a random waveform) tells
        // nothing; another setting may take it.
        std::set<int> holds;
        for (int v : values) {
          put(i, v);
          holds.insert(section->GetParamI(id));
        }
        if (holds.size() < 2) continue;
        taken = true;
        for (size_t j = 0; j < source.params.size(); ++j)
          if (j != i) put(j, setting[j]);
        // The first value drawn again last: a graph that draws one value two ways tells nothing in this setting.
        std::vector<int> order = values;
        order.push_back(values.front());
        std::vector<std::vector<uint32_t>> drawn;
        for (size_t k = 0; k < order.size(); ++k) {
          // The others as the setting has them again before the first value comes back: a value may move
          // another (a key track's break keys keep their order).
          put(i, order[k]);
          if (k + 1 == order.size()) {
            for (size_t j = 0; j < source.params.size(); ++j)
              if (j != i) put(j, setting[j]);
            put(i, order[k]);
          }
          show();
          if (!layer->IsVisible()) {
            out << where << ": the page left the window when parameter " << Hex(id) << " changed\n";
            break;
          }
          drawn.push_back(pixels());
        }
        if (drawn.size() < order.size()) break;
        if (drawn.front() != drawn.back()) continue;
        steady = true;
        changes = std::any_of(drawn.begin(), drawn.end(), [&](const auto& p) { return p != drawn[0]; });
      }
      for (size_t j = 0; j < source.params.size(); ++j) put(j, held[j]);
      show();
      if (changes) continue;
      if (!taken) continue;  // a value the memory changes in no setting (a read-only kit bus) is not judged
      // A graph that drew the first value two ways in every setting (a random wave drawn anew, a highlight
      // that follows the last point changed) is not judged.
      if (!steady) continue;
      out << where << ": " << LayoutChecker::Describe(source.graph) << " draws the same at";
      for (size_t k = 0; k < values.size(); ++k) out << (k ? k + 1 == values.size() ? " and " : ", " : " ") << values[k];
      out << " of parameter " << Hex(id) << "\n";
    }
  }
  return out.str();
}

}  // namespace layoutcheck
